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

namespace {

int CountColor(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

} // namespace

TEST(BaseGeneView, TheSchemePanelShowsItsPictures) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    ASSERT_TRUE(form->ImageList1 && form->ImageList2);
    EXPECT_EQ(form->ImageList1->Count(), 7);
    EXPECT_EQ(form->ImageList1->Width(), 18);
    EXPECT_EQ(form->ImageList2->Count(), 1);
    EXPECT_EQ(form->ImageList2->Height(), 24);
    EXPECT_EQ(form->ToolBar1->Images(), form->ImageList1);
    EXPECT_EQ(form->lstCondition->LargeImages(), form->ImageList2);
    EXPECT_EQ(form->lstCondition->SmallImages(), form->ImageList1);

    // Save is a navy floppy disk, delete a red cross; a disabled cross keeps no red.
    const QRgb navy = qRgb(0, 0, 0x80), red = qRgb(0xFF, 0, 0);
    EXPECT_GT(CountColor(form->btnInsert->PaintImage(), navy), 60);
    EXPECT_GT(CountColor(form->btnDelete->PaintImage(), red), 30);
    form->btnDelete->SetEnabled(false);
    EXPECT_EQ(CountColor(form->btnDelete->PaintImage(), red), 0);
    form->btnDelete->SetEnabled(true);

    // The scheme list's two columns, as the panel lists its rows.
    for (const char* caption : {"方案名称", "创建时间"}) {
        vcl::TListColumn* column = form->lstCondition->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(72);
    }
    for (const char* name : {"月报", "年报"}) {
        vcl::TListItem* item = form->lstCondition->Items()->Add();
        item->SetCaption(name);
        item->SetImageIndex(0);
        item->SubItems()->Add("2026/12/13");
    }
    form->Show();
    QApplication::processEvents();
    QWidget* window = vcl::qt::WidgetOf(*form);
    QWidget* list = vcl::qt::WidgetOf(*form->lstCondition);
    ASSERT_TRUE(window && list);
    // The scheme page's lines are navy: 24 × 24 pictures in icon style, 18 × 18 in the others.
    int large = CountColor(list->grab().toImage(), navy);
    EXPECT_TRUE(window->grab().save(RenderPath("basegene-schemes-icon.png")));
    form->lstCondition->SetViewStyle(vcl::TViewStyle::vsReport);
    QApplication::processEvents();
    int small = CountColor(list->grab().toImage(), navy);
    EXPECT_TRUE(window->grab().save(RenderPath("basegene-schemes-report.png")));
    EXPECT_GT(small, 2 * 30);
    EXPECT_GT(large, small);
}
