// The pickers with their Qt views (offscreen unless QT_QPA_PLATFORM says otherwise): real key
// and mouse events reach the models, and each window is rendered for a person to look at
// ($ORVANE_RENDER_DIR: lookup.png, lookup-multi.png, inputday.png, phrase.png).
#include "suite/workcenter/F2Window.h"
#include "suite/workcenter/InputDay.h"
#include "suite/workcenter/PhraseWindow.h"

#include "platform/vcl/Grids.h"
#include "platform/vcl/MonthCal.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtViews.h"

#include "tests/support/ScriptedDialogs.h"
#include "tests/workcenter_ui/Catalogue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

using namespace vcl;
using workcenter::TfrmF2Window;
using workcenter::TfrmInputDay;
using workcenter::TfrmPhrase;

namespace {

// Falls back to the system temporary directory when ORVANE_RENDER_DIR is unset. It creates the
// directory first so that saving the picture does not fail on a missing path.
QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

QWidget* W(TControl* c) {
    return qt::WidgetOf(*c);
}

// Shows the window as the screen would and saves its picture.
void Render(TCustomForm& form, const char* name) {
    QWidget* w = W(&form);
    ASSERT_NE(w, nullptr);
    w->show();
    // Handling pending events lets the shown widget lay out and paint before grab() copies it.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(RenderPath(name))) << name;
}

class PickerViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The Qt views are installed before every test, and the assertion stops a test that would
        // otherwise drive forms with no widgets behind them.
        qt::InstallQtViews();
        ASSERT_TRUE(ViewsEnabled());
    }
    template <class Form> void OnModal(std::function<void(Form&)> act) {
        // The scripted dialogs run this callback when a modal form opens. If the form is of
        // another type, the ASSERT returns only from this lambda, and the test fails there.
        Dialogs.R->Modal = [act](TCustomForm& form) {
            auto* f = dynamic_cast<Form*>(&form);
            ASSERT_NE(f, nullptr);
            act(*f);
        };
    }
    testing_support::ScriptedDialogs Dialogs;
};

using workcentertest::Catalogue;

TEST_F(PickerViews, LookupWindowTakesRealKeys) {
    auto request = Catalogue(40);
    OnModal<TfrmF2Window>([](TfrmF2Window& f) {
        QWidget* search = W(f.edSearch);
        ASSERT_NE(search, nullptr);
        Render(f, "lookup.png");
        QTest::keyClicks(search, "c001");
        EXPECT_EQ(f.edSearch->Text(), "c001");
        EXPECT_EQ(f.Shown().size(), 10u); // C0010..C0019
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        // Index 11 is C0012, so the filter left the cursor on C0010 at index 9, and two Down
        // presses moved it to 11.
        EXPECT_EQ(f.Current(), 11u); // C0012
        // the wheel over the list moves in it
        QWheelEvent wheel(QPointF(20, 40), W(f.grdRows)->mapToGlobal(QPointF(20, 40)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A delta of -120 is one wheel notch downward; it moves the cursor one row, from 11 to 12.
        QApplication::sendEvent(W(f.grdRows), &wheel);
        EXPECT_EQ(f.Current(), 12u);
        QTest::keyClick(search, Qt::Key_Up);
        // typed on the list, a letter goes on in the search box
        f.grdRows->SetFocus();
        QTest::keyClick(W(f.grdRows), Qt::Key_5);
        EXPECT_EQ(f.edSearch->Text(), "c0015");
        // Both the model's text and the Qt line edit are checked, so the edit shows the character
        // passed on from the grid.
        EXPECT_EQ(static_cast<QLineEdit*>(search)->text(), "c0015");
        QTest::keyClick(search, Qt::Key_Return);
    });
    // Up moved the cursor back to 11, then "c0015" filtered to C0015 at index 14, which Return
    // picked.
    EXPECT_EQ(workcenter::ShowLookupWindow(request), std::vector<size_t>{14});
}

TEST_F(PickerViews, LookupWindowTicksWithSpaceAndCtrlClick) {
    auto request = Catalogue(40);
    request.MultiSelect = true;
    OnModal<TfrmF2Window>([](TfrmF2Window& f) {
        QWidget* search = W(f.edSearch);
        // With multi-select on, Space ticks the current row, here item 0, instead of typing into
        // the search box.
        QTest::keyClick(search, Qt::Key_Space);
        EXPECT_EQ(f.edSearch->Text(), "");
        QTest::keyClick(search, Qt::Key_PageDown);
        const TRect row = f.grdRows->CellRect(2, 3);
        // Ctrl-click ticks item 2 without clearing the tick Space made.
        QTest::mouseClick(W(f.grdRows), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(row.Left + 4, row.Top + 4));
        EXPECT_TRUE(f.Ticked(0));
        EXPECT_TRUE(f.Ticked(2));
        Render(f, "lookup-multi.png");
        QTest::keyClick(search, Qt::Key_Escape);
    });
    // Escape cancels, so the ticks are discarded and nothing is returned.
    EXPECT_TRUE(workcenter::ShowLookupWindow(request).empty());

    OnModal<TfrmF2Window>([](TfrmF2Window& f) {
        const TRect row = f.grdRows->CellRect(2, 4);
        // Grid row 4 maps to item 3, just as row 3 mapped to item 2 above. A double-click picks
        // that row alone.
        QTest::mouseDClick(W(f.grdRows), Qt::LeftButton, {}, QPoint(row.Left + 4, row.Top + 4));
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), std::vector<size_t>{3});
}

TEST_F(PickerViews, DatePickerTakesRealKeys) {
    OnModal<TfrmInputDay>([](TfrmInputDay& f) {
        f.calDay->SetToday(2024, 12, 13);
        Render(f, "inputday.png");
        QWidget* cal = W(f.calDay);
        QTest::keyClick(cal, Qt::Key_Right);
        QTest::keyClick(cal, Qt::Key_Down);
        QTest::keyClick(cal, Qt::Key_PageUp);
        EXPECT_EQ(f.calDay->DateText(), "20241128");
        QTest::keyClick(cal, Qt::Key_Return);
    });
    EXPECT_EQ(workcenter::ShowInputDayWindow("坏账日期", "20241220"), "20241128");
}

TEST_F(PickerViews, PhrasePickerTakesRealKeys) {
    const std::vector<std::string> phrases = {
        "货款已收", "客户倒闭，无法收回", "Bad debt written off", "无法联系客户", "客户破产清算"};
    OnModal<TfrmPhrase>([](TfrmPhrase& f) {
        Render(f, "phrase.png");
        QWidget* filter = W(f.edFilter);
        // Only "Bad debt written off", index 2, contains "debt".
        QTest::keyClicks(filter, "debt");
        EXPECT_EQ(f.Shown(), std::vector<size_t>{2});
        QTest::keyClick(filter, Qt::Key_Backspace);
        QTest::keyClick(filter, Qt::Key_Backspace);
        QTest::keyClick(filter, Qt::Key_Backspace);
        QTest::keyClick(filter, Qt::Key_Backspace);
        // Four Backspaces clear the filter so that all five phrases show, and Down moves from the
        // first phrase to index 1, which Return picks.
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Return);
    });
    EXPECT_EQ(workcenter::ShowPhraseWindow("常用语", phrases), "客户倒闭，无法收回");
}

} // namespace
