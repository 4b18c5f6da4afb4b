// The condition form on screen: its scheme panel, condition page and system page rendered with
// the Qt views (offscreen, or under a real X server), saved under $ORVANE_RENDER_DIR for people
// to look at, and checked where the layout matters.
#include "tests/basegene/GeneFixture.h"

#include "components/DBLabel.h"
#include "components/F2Button.h"

#include "platform/vcl/ListView.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/qt/QtViews.h"
#include "tests/support/GuiEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

using namespace genetest;

namespace {

[[maybe_unused]] auto* const gGui = testing_support::AddGuiEnvironment<QApplication>(
    "test_basegene_view", [] { vcl::qt::InstallQtViews(); });

QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

} // namespace

TEST(BaseGeneView, RendersTheSchemePanelAndBothPages) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->SetRequiredFields("edCode");
    form->Show();
    QApplication::processEvents();
    QWidget* window = vcl::qt::WidgetOf(*form);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->grab().save(RenderPath("basegene-conditions.png")));

    // The scheme panel on the left, the splitter, the pages filling the rest above the buttons.
    EXPECT_EQ(form->pnlCondition->Left(), 0);
    EXPECT_EQ(form->pnlCondition->Width(), 151);
    EXPECT_EQ(form->pgOption->Left(), 154);
    EXPECT_EQ(form->pgOption->Left() + form->pgOption->Width(), form->ClientWidth());
    EXPECT_EQ(form->Panel1->Top() + form->Panel1->Height(), form->ClientHeight());
    EXPECT_EQ(form->pgOption->Top() + form->pgOption->Height(), form->Panel1->Top());
    EXPECT_GT(form->btnCancel->Left(), form->btnOk->Left());
    EXPECT_LE(form->btnCancel->Left() + form->btnCancel->Width(), form->Panel1->Width());

    form->pgOption->SetActivePage(form->tsOption2);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(RenderPath("basegene-system.png")));
    EXPECT_EQ(form->lblToday->Left(), 8);
    EXPECT_EQ(form->edPrintDate->Left(), 60);
    EXPECT_EQ(form->btnPrintDate->Left(), 60 + 85 + 2);
    EXPECT_GE(form->Width(), 315);
}
