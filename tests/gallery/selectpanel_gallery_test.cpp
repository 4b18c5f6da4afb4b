// The selection panel in each of its looks, read from a form resource and shown with its views.
#include "components/F2Button.h"
#include "components/SelectPnl.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtViews.h"
#include "tests/gallery/GalleryForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

using namespace vcl;
using namespace components;

namespace {

QString PanelRenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Values as a user would have them: a reversed range, rows in the lists.
TfrmPanels* MakeForm() {
    auto* form = Create<TfrmPanels>(nullptr);
    form->spCustomer->edBegin->SetText("C0001");
    form->spCustomer->edFinal->SetText("C0999");
    form->spDate->edBegin->SetText("20040401");
    form->spDate->edFinal->SetText("20040430");
    for (auto* panel : {form->spDept, form->spCurrency}) {
        panel->ListBox->AddRow({"D01", "财务部"});
        panel->ListBox->AddRow({"D02", "业务二部"});
        panel->ListBox->AddRow({"D10", "仓储管理部"});
    }
    form->spSales->edBegin->SetText("S001");
    return form;
}

QRect Rect(TControl* c) {
    return QRect(c->Left(), c->Top(), c->Width(), c->Height());
}

TEST(SelectPanelGallery, EachLookFromTheResourceRenderedWithoutOverlaps) {
    TfrmPanels* form = MakeForm();
    form->Show();
    QWidget* window = qt::WidgetOf(*form);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().toImage().save(PanelRenderPath("selectpanel.png")));

    // Sizes read from the resource are kept: the size swap waits until the form is read.
    EXPECT_EQ(Rect(form->spDept), QRect(216, 64, 200, 105));
    EXPECT_EQ(Rect(form->spDate), QRect(8, 64, 200, 105));
    EXPECT_EQ(form->spDept->Style(), TSelectStyle::sp_Discrete);
    EXPECT_TRUE(form->spDept->pnlList->Visible());
    EXPECT_FALSE(form->spCurrency->UserChoice());
    EXPECT_TRUE(form->spCurrency->pnlList->Visible());
    EXPECT_EQ(form->spSales->lblBegin->Caption(), "自");
    EXPECT_EQ(form->spDate->EmptyMaskText(), "    /  /  ");
    EXPECT_EQ(form->spDate->edBegin->Text(), "2004/04/01");

    // Inside every shown value panel the children stay apart and within it.
    for (TSelectPanel* p :
         {form->spCustomer, form->spDate, form->spDept, form->spSales, form->spCurrency}) {
        SCOPED_TRACE(p->Name());
        for (TPanel* inner : {p->pnlRange, p->pnlList}) {
            if (!inner->Visible()) continue;
            QRect area(0, 0, inner->Width(), inner->Height());
            std::vector<QRect> shown;
            for (int i = 0; i < inner->ControlCount(); ++i) {
                TControl* c = inner->Controls(i);
                if (!c->Visible()) continue;
                EXPECT_TRUE(area.contains(Rect(c))) << c->Name();
                for (const QRect& r : shown)
                    EXPECT_FALSE(r.intersects(Rect(c))) << c->Name();
                shown.push_back(Rect(c));
            }
        }
        // The value panel starts below the caption (and the choice box).
        TControl* top = p->chkChoice->Visible() ? static_cast<TControl*>(p->chkChoice) : nullptr;
        TPanel* active = p->pnlRange->Visible() ? p->pnlRange : p->pnlList;
        if (top) {
            EXPECT_GE(active->Top(), top->Top() + top->Height());
        }
        EXPECT_LE(active->Top() + active->Height(), p->Height());
    }
    delete form;
}

TEST(SelectPanelGallery, ScreenShotOfARealWindow) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no display";
    TfrmPanels* form = MakeForm();
    form->Show();
    QWidget* w = qt::WidgetOf(*form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(200);
    EXPECT_TRUE(w->grab().toImage().save(PanelRenderPath("selectpanel-window.png")));
    QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(PanelRenderPath("selectpanel-screen.png")));
    delete form;
}

} // namespace
