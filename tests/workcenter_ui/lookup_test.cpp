// The lookup window run modally and worked through the seam as a user would: filter, keys,
// ticks, cancel.
#include "suite/workcenter/F2Window.h"
#include "tests/workcenter_ui/PickerFixture.h"

#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtViews.h"

#include "tests/support/GuiEnvironment.h"

#include <QApplication>

using namespace vcl;
using namespace picker_test;
using workcenter::TfrmF2Window;
using workcenter::TLookupRequest;

namespace {

// Registered at static initialisation: a QApplication environment that installs the Qt views. The
// variable is never read.
[[maybe_unused]] auto* const gGui = testing_support::AddGuiEnvironment<QApplication>(
    "test_workcenter_ui", [] { qt::InstallQtViews(); });

// The rows are chosen to exercise the filter's ranking. There are codes starting with C00, a code
// that only contains it (XC003), a row matching only in another column (A100's address) and a
// catalogue order that is not code order.
TLookupRequest Customers() {
    TLookupRequest r;
    r.Caption = "客户查询";
    r.Columns = {{"MA001", "客户编号"}, {"MA002", "客户名称"}, {"MA003", "地址"}};
    r.Rows = {{"C001", "华东贸易", "上海"},
              {"C002", "北方钢铁", "天津"},
              {"A100", "Acme 公司", "C00 路"},
              {"XC003", "华南电子", "广州"},
              {"C003", "西部物流", "成都"}};
    return r;
}

using Shown = std::vector<size_t>;

// Run queues the responder. ShowLookupWindow then opens the window and returns the chosen indexes
// into request.Rows.
class LookupWindow : public HeadlessPicker {
protected:
    void Run(std::function<void(TfrmF2Window&)> act) { OnModal<TfrmF2Window>(std::move(act)); }
};

// For "c00", rows whose key starts with the text come first, in catalogue order (0, 1, 4). Next
// comes 3, whose key contains it, then 2, which matches only its address. Matching ignores letter
// case, and the surrounding spaces of " C002 " are dropped. The count label reads shown / total.
TEST_F(LookupWindow, FilterListsTheKeyColumnsMatchesFirst) {
    const struct {
        const char* filter;
        Shown shown;
        const char* count;
    } cases[] = {
        {"", {0, 1, 2, 3, 4}, "显示 5 / 5 笔"},
        // key starts with it, key holds it, another column holds it; letters without case
        {"c00", {0, 1, 4, 3, 2}, "显示 5 / 5 笔"},
        {"华", {0, 3}, "显示 2 / 5 笔"},
        {" C002 ", {1}, "显示 1 / 5 笔"},
        {"acme", {2}, "显示 1 / 5 笔"},
        {"没有", {}, "显示 0 / 5 笔"},
    };
    TLookupRequest request = Customers();
    Run([&](TfrmF2Window& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.filter);
            f.edSearch->UserInput(c.filter);
            EXPECT_EQ(f.Shown(), c.shown);
            EXPECT_EQ(f.lblCount->Caption(), c.count);
            // the cursor goes to the first match
            EXPECT_EQ(f.Current(), c.shown.empty() ? std::string::npos : c.shown.front());
        }
        // Cancelled so the run ends; nothing is chosen.
        f.SetModalResult(mrCancel);
    });
    EXPECT_TRUE(workcenter::ShowLookupWindow(request).empty());
}

// Keys sent to the search box move the list's cursor while the focus stays in the box. Down on the
// last row and Up on the first stay put. With five rows, PageDown and PageUp reach the ends.
// Return answers the current row, 2.
TEST_F(LookupWindow, KeysMoveFromTheSearchBoxAndEnterChooses) {
    TLookupRequest request = Customers();
    Run([](TfrmF2Window& f) {
        ASSERT_EQ(f.ActiveControl(), f.edSearch);
        EXPECT_EQ(f.Caption(), "客户查询");
        const struct {
            uint16_t key;
            size_t current;
        } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1},  {kEnd, 4},
                     {VK_DOWN, 4}, {kHome, 0},   {VK_UP, 0},  {kPageDown, 4},
                     {kPageUp, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}};
        for (const auto& s : steps) {
            Key(f.edSearch, s.key);
            EXPECT_EQ(f.Current(), s.current) << "after key " << s.key;
        }
        EXPECT_EQ(f.ActiveControl(), f.edSearch); // the focus stays where the user types
        Key(f.edSearch, VK_RETURN);
        EXPECT_EQ(f.ModalResult(), mrOk);
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), Shown{2});
}

// Escape, the Cancel button and a responder that does nothing each answer nothing, even with the
// cursor moved.
TEST_F(LookupWindow, CancelAnswersNothing) {
    TLookupRequest request = Customers();
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        Run([how](TfrmF2Window& f) {
            Key(f.edSearch, VK_DOWN);
            if (how == 0) Key(f.edSearch, VK_ESCAPE);
            if (how == 1) f.btnCancel->Click();
            // how == 2: nobody answers (the window closed by its frame)
        });
        EXPECT_TRUE(workcenter::ShowLookupWindow(request).empty());
    }
}

// While the filter shows no row, neither Return nor OK closes the window. Once "c002" shows row 1,
// OK answers it.
TEST_F(LookupWindow, EnterOnAnEmptyListKeepsTheWindowOpen) {
    TLookupRequest request = Customers();
    Run([](TfrmF2Window& f) {
        f.edSearch->UserInput("zzz");
        Key(f.edSearch, VK_RETURN);
        f.btnOk->Click();
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.edSearch->UserInput("c002");
        f.btnOk->Click();
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), Shown{1});
}

// Ticks belong to catalogue rows, so they survive a new filter. The answer {0, 4} is in catalogue
// order, not tick order. In the grid, column 0 is the tick box and row r holds listed row r-1, so
// grid row 3 is the third listed row, catalogue row 4.
TEST_F(LookupWindow, TicksAnswerEveryTickedRowInTheCataloguesOrder) {
    TLookupRequest request = Customers();
    request.MultiSelect = true;
    Run([](TfrmF2Window& f) {
        Key(f.edSearch, VK_SPACE); // row 0
        Key(f.edSearch, VK_DOWN);
        Key(f.edSearch, VK_DOWN);
        Key(f.edSearch, VK_SPACE); // row 2
        EXPECT_TRUE(f.Ticked(0) && f.Ticked(2));
        EXPECT_EQ(f.edSearch->Text(), ""); // Space ticks, it is not typed
        EXPECT_EQ(f.lblCount->Caption(), "显示 5 / 5 笔，已选 2 笔");
        // Ticks outlive the filter; Space again unticks.
        f.edSearch->UserInput("c00"); // 0, 1, 4, 3, 2
        Key(f.edSearch, kEnd);
        Key(f.edSearch, VK_SPACE);
        EXPECT_FALSE(f.Ticked(2));
        // Ctrl+click on the third listed row (4) ticks it; a plain click only moves.
        TRect third = f.grdRows->CellRect(2, 3);
        f.grdRows->MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssCtrl}, third.Left + 2,
                             third.Top + 2);
        EXPECT_TRUE(f.Ticked(4));
        EXPECT_EQ(f.Current(), 4u);
        TRect second = f.grdRows->CellRect(2, 2);
        f.grdRows->MouseDown(TMouseButton::mbLeft, {}, second.Left + 2, second.Top + 2);
        EXPECT_FALSE(f.Ticked(1));
        // A click on the tick box ticks without Ctrl.
        TRect tick = f.grdRows->CellRect(0, 4);
        f.grdRows->MouseDown(TMouseButton::mbLeft, {}, tick.Left + 2, tick.Top + 2);
        EXPECT_TRUE(f.Ticked(3));
        f.grdRows->MouseDown(TMouseButton::mbLeft, {}, tick.Left + 2, tick.Top + 2);
        EXPECT_FALSE(f.Ticked(3));
        Key(f.edSearch, VK_RETURN);
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), (Shown{0, 4}));
}

// With multi-select but no ticks, Return answers the row under the cursor.
TEST_F(LookupWindow, WithoutTicksEnterAnswersTheCurrentRow) {
    TLookupRequest request = Customers();
    request.MultiSelect = true;
    Run([](TfrmF2Window& f) {
        Key(f.edSearch, VK_DOWN);
        Key(f.edSearch, VK_RETURN);
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), Shown{1});
}

// A character typed while the list has the focus moves the focus to the search box and is appended
// there. A backspace removes the last character. Keys the list uses, such as Down and Return, stay
// with the list.
TEST_F(LookupWindow, TypingInTheListGoesOnInTheSearchBox) {
    TLookupRequest request = Customers();
    Run([](TfrmF2Window& f) {
        f.grdRows->SetFocus();
        Char(f.grdRows, U'c');
        EXPECT_EQ(f.ActiveControl(), f.edSearch);
        f.edSearch->UserInput(f.edSearch->Text() + "0"); // typed in the box itself
        f.grdRows->SetFocus();
        Char(f.grdRows, U'华');
        EXPECT_EQ(f.edSearch->Text(), "c0华");
        EXPECT_EQ(f.Shown(), Shown{});
        f.grdRows->SetFocus();
        Char(f.grdRows, U'\b');
        EXPECT_EQ(f.edSearch->Text(), "c0");
        EXPECT_EQ(f.Shown().size(), 5u);
        // keys of the list still move when it holds the focus
        f.grdRows->SetFocus();
        Key(f.grdRows, VK_DOWN);
        EXPECT_EQ(f.Current(), 1u);
        Key(f.grdRows, VK_RETURN);
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), Shown{1});
}

// InitialFilter is applied on opening: C003 starts with it and XC003 contains it, giving {4, 3}.
// Down then a double click chooses row 3.
TEST_F(LookupWindow, InitialFilterAndDoubleClick) {
    TLookupRequest request = Customers();
    request.InitialFilter = "C003";
    request.KeyColumn = 0;
    Run([](TfrmF2Window& f) {
        EXPECT_EQ(f.edSearch->Text(), "C003");
        EXPECT_EQ(f.Shown(), (Shown{4, 3}));
        Key(f.edSearch, VK_DOWN);
        f.grdRows->DblClick();
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), Shown{3});
}

// The third field of a column is a width in characters, and the fourth marks right alignment.
// Column widths take the larger of the caption and the widest text. Column 2, at 20 characters, is
// wider than column 3, at 4.
TEST_F(LookupWindow, ColumnsAreAsWideAsTheirContents) {
    TLookupRequest request;
    request.Columns = {{"A", "编号"}, {"B", "名称"}, {"C", "备注", 20}, {"D", "金额", 4, true}};
    request.Rows = {{"1", "短", "", "1"},
                    {"22", "一个相当长的客户名称有限公司", "", "2"},
                    {"333", "中", "", "3"}};
    Run([](TfrmF2Window& f) {
        // the caption when the texts are shorter; the widest text otherwise
        EXPECT_GE(f.ColumnWidth(0), f.grdRows->Canvas()->TextWidth("编号"));
        EXPECT_GT(f.ColumnWidth(1), f.grdRows->Canvas()->TextWidth("一个相当长的客户名称"));
        // a width in characters
        EXPECT_GT(f.ColumnWidth(2), f.ColumnWidth(3));
        EXPECT_EQ(f.grdRows->ColWidths(1), f.ColumnWidth(1));
        f.SetModalResult(mrCancel);
    });
    workcenter::ShowLookupWindow(request);
}

// Row 1 keeps only its code, so its address no longer matches. KeyColumn 7 does not exist, so no
// column ranks first. Painting must cope with the missing cells.
TEST_F(LookupWindow, RowsShorterThanTheColumnsAndNoRowsAtAll) {
    TLookupRequest request = Customers();
    request.Rows[1].resize(1); // a ragged row: its missing cells are empty
    request.KeyColumn = 7;     // no such column: every column is searched alike
    Run([](TfrmF2Window& f) {
        f.edSearch->UserInput("天津");
        EXPECT_EQ(f.Shown(), Shown{});
        f.edSearch->UserInput("c002");
        EXPECT_EQ(f.Shown(), Shown{1});
        f.grdRows->PaintImage();
        Key(f.edSearch, VK_RETURN);
    });
    EXPECT_EQ(workcenter::ShowLookupWindow(request), Shown{1});

    // With no rows, Current is npos, and Down and Return neither move nor close. Painting the
    // empty grid must not fail, and the answer is empty.
    TLookupRequest empty;
    empty.Columns = {{"A", "编号"}};
    Run([](TfrmF2Window& f) {
        EXPECT_EQ(f.Current(), std::string::npos);
        Key(f.edSearch, VK_DOWN);
        Key(f.edSearch, VK_RETURN);
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.grdRows->PaintImage();
    });
    EXPECT_TRUE(workcenter::ShowLookupWindow(empty).empty());
}

} // namespace
