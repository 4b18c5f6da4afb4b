#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

struct GridLog : TObject {
    std::vector<std::string> Events;
    int RefuseCol = -1;
    void Select(TObject*, int c, int r, bool& can) {
        Events.push_back("select " + std::to_string(c) + "," + std::to_string(r));
        if (c == RefuseCol) can = false;
    }
    void SetEdit(TObject*, int c, int r, const std::string& v) {
        Events.push_back("edit " + std::to_string(c) + "," + std::to_string(r) + "=" + v);
    }
    std::vector<std::string> Drawn;
    std::vector<int> Rows;
    void Draw(TObject* s, int c, int r, const TRect& rect, TGridDrawState st) {
        if (c == 1) Rows.push_back(r);
        if (c == 2 && r == 2) {
            auto* g = static_cast<TStringGrid*>(s);
            g->Canvas()->Brush()->SetColor(clLime);
            g->Canvas()->FillRect(rect);
        }
        if (st.Contains(TGridDrawStateItem::gdFixed)) Drawn.push_back("fixed");
        if (st.Contains(TGridDrawStateItem::gdSelected)) Drawn.push_back("sel");
    }
};

struct GridTest : ::testing::Test {
    GridTest() {
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 200, 100);
        // The geometry below is measured without bars (ScrollBarsShowWhereTheCellsDoNotFit).
        Grid->SetScrollBars(TScrollStyle::ssNone);
        Grid->SetOnSelectCell(rtl::MethodOf<&GridLog::Select>(&L));
        Grid->SetOnSetEditText(rtl::MethodOf<&GridLog::SetEdit>(&L));
    }
    ~GridTest() override { delete Form; }
    void Key(uint16_t k, TShiftState s = {}) { Grid->DoKeyDown(k, s); }
    TForm* Form = new TForm(nullptr);
    TStringGrid* Grid = new TStringGrid(Form);
    GridLog L;
};

TEST_F(GridTest, SizesAndFixedCountsAreChecked) {
    EXPECT_EQ(Grid->ColCount(), 5);
    EXPECT_EQ(Grid->ColWidths(4), 64);
    Grid->SetColWidths(1, 30);
    try {
        Grid->SetColWidths(5, 10);
        FAIL();
    } catch (const EInvalidGridOperation& e) {
        EXPECT_STREQ(e.what(), "Grid index out of range");
    }
    EXPECT_THROW(Grid->SetFixedRows(5), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetCol(9), EInvalidGridOperation);
    Grid->SetColCount(1); // fixed columns give way
    EXPECT_EQ(Grid->FixedCols(), 0);
    EXPECT_EQ(Grid->Col(), 0);
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->ColWidths(2), 64);
}

TEST_F(GridTest, FewerFixedColumnsAndRowsShowTheFirstOnes) {
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    EXPECT_EQ(Grid->LeftCol(), 0);
    EXPECT_EQ(Grid->TopRow(), 0);
    EXPECT_EQ(Grid->Col(), 0);
    EXPECT_EQ(Grid->Row(), 0);
    EXPECT_FALSE(Grid->CellRect(0, 0).IsEmpty());
}

TEST_F(GridTest, ALongGridPaintsWhatIsInView) {
    Grid->SetRowCount(200000);
    Grid->SetRow(150000);
    Grid->SetOnDrawCell(rtl::MethodOf<&GridLog::Draw>(&L));
    Grid->PaintImage();
    // the heading, then from the top row down as far as the grid is high
    const int top = Grid->TopRow();
    EXPECT_EQ(L.Rows, (std::vector<int>{0, top, top + 1, top + 2}));
    EXPECT_EQ(top + 2, 150000);
}

TEST_F(GridTest, TheWheelMovesTheCurrentRowANotchARow) {
    Grid->SetOnSelectCell({});
    EXPECT_TRUE(Grid->MouseWheel({}, -240, 5, 5));
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_TRUE(Grid->MouseWheel({}, 120, 5, 5));
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_TRUE(Grid->MouseWheel({}, -1200, 5, 5)); // stops at the last row
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_FALSE(Grid->MouseWheel({}, 60, 5, 5)); // less than a notch
}

TEST_F(GridTest, CellsRowsAndColumns) {
    Grid->SetCells(1, 2, "x");
    EXPECT_EQ(Grid->Cells(1, 2), "x");
    EXPECT_EQ(Grid->Cols(1)->Get(2), "x");
    Grid->Rows(0)->SetCommaText("a,b,c");
    EXPECT_EQ(Grid->Cells(2, 0), "c");
    EXPECT_EQ(Grid->Rows(0)->Count(), 5);
    EXPECT_EQ(Grid->Rows(0)->Add("d"), 3);
    EXPECT_THROW(Grid->Rows(0)->Insert(0, "no"), EInvalidGridOperation);
    EXPECT_THROW(Grid->Rows(0)->Get(5), rtl::EStringListError);
    // Beyond the grid's size cells are kept, and show once the grid grows.
    Grid->SetCells(9, 9, "far");
    EXPECT_EQ(Grid->Cells(8, 8), "");
    Grid->SetColCount(10);
    Grid->SetRowCount(10);
    EXPECT_EQ(Grid->Cols(9)->Get(9), "far");
    EXPECT_THROW(Grid->Cells(-1, 0), EInvalidGridOperation);
    TObject marker;
    Grid->SetObjects(3, 3, &marker);
    EXPECT_EQ(Grid->Rows(3)->GetObject(3), &marker);
}

TEST_F(GridTest, GeometryOfCellsAndPoints) {
    // Widths 64, lines of one pixel: column 2 starts at 2 × 65.
    EXPECT_EQ(Grid->CellRect(2, 1), (TRect{130, 25, 194, 49}));
    int c, r;
    Grid->MouseToCell(131, 26, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 1);
    Grid->MouseToCell(194, 26, c, r); // on the line after the cell: still that column
    EXPECT_EQ(c, 2);
    Grid->MouseToCell(250, 26, c, r);
    EXPECT_EQ(c, -1);
    Grid->SetOptions(Grid->Options().Exclude(TGridOption::goVertLine));
    EXPECT_EQ(Grid->CellRect(2, 1).Left, 65 + 64);
    EXPECT_EQ(Grid->VisibleColCount(), 2);
    EXPECT_EQ(Grid->VisibleRowCount(), 3);
}

TEST_F(GridTest, MovingAsksSelectCellAndScrolls) {
    Form->Show();
    Grid->SetFocus();
    L.RefuseCol = 3;
    Key(VK_RIGHT);
    Key(VK_RIGHT); // refused
    EXPECT_EQ(Grid->Col(), 2);
    L.RefuseCol = -1;
    Key(0x23 /* End */, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->TopRow(), 2); // three rows fit: the current one is scrolled into view
    EXPECT_GE(Grid->LeftCol(), 3);
    EXPECT_EQ(L.Events, (std::vector<std::string>{"select 2,1", "select 3,1", "select 4,4"}));

    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(VK_DOWN, {TShiftStateItem::ssShift});
    Key(VK_RIGHT, {TShiftStateItem::ssShift});
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 2}));
    Grid->MouseDown(TMouseButton::mbLeft, {}, 5, 5); // a heading: no move
    EXPECT_EQ(Grid->Col(), 2);

    // Tab goes cell by cell with goTabs, otherwise on to the next control.
    auto* next = new TEdit(Form);
    next->SetParent(Form);
    Key(VK_TAB);
    EXPECT_EQ(Form->ActiveControl(), next);
    Grid->SetFocus();
    Grid->SetOptions(Grid->Options().Include(TGridOption::goTabs));
    Grid->SetCol(4);
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(GridTest, EditorWritesThroughToCells) {
    Grid->SetCells(1, 1, "old");
    char32_t ch = U'n';
    Grid->KeyPress(ch);
    EXPECT_FALSE(Grid->EditorMode()); // no goEditing
    Grid->SetOptions(Grid->Options().Include(TGridOption::goEditing));
    uint16_t f2 = VK_F2;
    Grid->KeyDown(f2, {});
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), "old");
    Grid->UserEditText("new");
    EXPECT_EQ(Grid->Cells(1, 1), "new");
    char32_t esc = 27;
    Grid->KeyPress(esc);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Grid->Cells(1, 1), "old");
    Grid->SetCol(2);
    ch = U'7';
    Grid->KeyPress(ch); // typing opens the editor on the character
    EXPECT_EQ(Grid->Cells(2, 1), "7");
    EXPECT_EQ(L.Events, (std::vector<std::string>{"edit 1,1=new", "edit 1,1=old", "select 2,1",
                                                  "edit 2,1=7"}));
    Grid->SetOptions(Grid->Options().Include(TGridOption::goRowSelect));
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 4, 1}));
    Grid->SetEditorMode(true);
    EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(GridTest, PaintDrawsFixedCellsLinesTextAndTheHandler) {
    Grid->SetColor(int(uint32_t(clWhite)));
    Grid->SetColCount(3);
    Grid->SetCells(1, 0, "Head");
    Grid->SetCells(1, 1, "Body");
    Grid->SetOnDrawCell(rtl::MethodOf<&GridLog::Draw>(&L));
    const QImage& img = Grid->PaintImage();
    auto px = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(px(64, 40), 0x000000u);  // fixed column's line
    EXPECT_EQ(px(129, 40), 0xC0C0C0u); // line between scrolling columns
    EXPECT_EQ(px(30, 12), 0xC0C0C0u);  // fixed cell in the button face
    EXPECT_EQ(px(150, 60), 0x00FF00u); // the handler drew cell (2, 2)
    bool ink = false;
    for (int x = 67; x < 100; ++x)
        for (int y = 27; y < 45; ++y)
            ink = ink || px(x, y) != 0xFFFFFFu;
    EXPECT_TRUE(ink);                  // "Body"
    EXPECT_EQ(px(197, 50), 0xFFFFFFu); // beyond the last column
    EXPECT_NE(std::find(L.Drawn.begin(), L.Drawn.end(), "fixed"), L.Drawn.end());
}

// Five columns 64 wide and five rows 24 high with one-pixel lines reach 324 × 124.
TEST_F(GridTest, ScrollBarsShowWhereTheCellsDoNotFit) {
    using S = TScrollStyle;
    struct Case {
        int W, H;
        S Bars;
        bool Horz, Vert;
    } cases[] = {
        {400, 200, S::ssBoth, false, false},      // room to spare
        {330, 130, S::ssBoth, false, false},      // just fits
        {200, 200, S::ssBoth, true, false},       // too narrow
        {400, 100, S::ssBoth, false, true},       // too low
        {330, 100, S::ssBoth, true, true},        // the vertical bar leaves too little width
        {200, 130, S::ssBoth, true, true},        // the horizontal bar leaves too little height
        {200, 130, S::ssVertical, false, false},  // no horizontal bar to take the height
        {200, 100, S::ssVertical, false, true},   // the one allowed
        {200, 100, S::ssHorizontal, true, false}, // the one allowed
        {200, 100, S::ssNone, false, false},      // none allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " bars " +
                     std::to_string(int(c.Bars)));
        Grid->SetBounds(0, 0, c.W, c.H);
        Grid->SetScrollBars(c.Bars);
        EXPECT_EQ(Grid->HorzScrollBarHeight(), c.Horz ? 16 : 0);
        EXPECT_EQ(Grid->VertScrollBarWidth(), c.Vert ? 16 : 0);
    }
    // Wider columns (or more rows) bring the bar, narrower ones take it away again.
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetScrollBars(TScrollStyle::ssBoth);
    Grid->SetColWidths(3, 200);
    EXPECT_EQ(Grid->HorzScrollBarHeight(), 16);
    Grid->SetColWidths(3, 64);
    EXPECT_EQ(Grid->HorzScrollBarHeight(), 0);
    Grid->SetRowCount(9);
    EXPECT_EQ(Grid->VertScrollBarWidth(), 16);
    Grid->SetOptions(Grid->Options()
                         .Exclude(TGridOption::goHorzLine)
                         .Exclude(TGridOption::goFixedHorzLine)); // 9 × 24 still reaches past 200
    EXPECT_EQ(Grid->VertScrollBarWidth(), 16);
    Grid->SetDefaultRowHeight(20);
    EXPECT_EQ(Grid->VertScrollBarWidth(), 0);
}

TEST_F(GridTest, TheCellsKeepClearOfTheBars) {
    Grid->SetScrollBars(TScrollStyle::ssBoth); // 200 × 100: both bars
    EXPECT_EQ(Grid->GridWidth(), 184);
    EXPECT_EQ(Grid->GridHeight(), 84);
    EXPECT_EQ(Grid->VisibleColCount(), 1); // 65 + 65 + 64 > 184
    EXPECT_EQ(Grid->VisibleRowCount(), 2); // 25 + 25 + 25 + 24 > 84
    EXPECT_EQ(Grid->MaxTopRow(), 3);       // rows 3 and 4 fill the 59 pixels under the heading
    EXPECT_EQ(Grid->MaxLeftCol(), 4);
    EXPECT_EQ(Grid->CellRect(2, 3), (TRect{130, 75, 184, 84})); // cut off by both bars
    EXPECT_EQ(Grid->MouseCoord(190, 30), (TGridCoord{-1, -1}));
    // Moving down keeps the current row above the bar.
    Grid->SetRow(3);
    EXPECT_EQ(Grid->TopRow(), 2);
    const QImage& img = Grid->PaintImage();
    EXPECT_EQ(img.pixel(195, 50) & 0xFFFFFF, 0xC0C0C0u); // the bar's place in the button face
}

TEST_F(GridTest, FewerRowsBringTheScrolledAwayOnesBack) {
    Grid->SetScrollBars(TScrollStyle::ssBoth);
    Grid->SetRowCount(40);
    Grid->SetColCount(2); // no horizontal bar: three rows under the heading
    Grid->SetTopRow(30);
    Grid->SetRowCount(3); // they all fit again, and no bar would reach the first
    EXPECT_EQ(Grid->TopRow(), 1);
    EXPECT_EQ(Grid->VertScrollBarWidth(), 0);
    Grid->SetRowCount(40);
    Grid->SetTopRow(30);
    Grid->SetRowCount(20); // the last rows at the bottom edge
    EXPECT_EQ(Grid->TopRow(), Grid->MaxTopRow());
    EXPECT_EQ(Grid->TopRow(), 17);
}

TEST(GridScrollBarsTest, AFormFileSetsThemAndTheDefaultIsBoth) {
    TForm* form = new TForm(nullptr);
    ReadFormResource(form, R"(object Form1: TForm
  object g1: TDrawGrid
    ScrollBars = ssVertical
  end
  object g2: TStringGrid
  end
end
)",
                     "Form1.dfm");
    auto* g1 = static_cast<TDrawGrid*>(form->FindComponent("g1"));
    auto* g2 = static_cast<TStringGrid*>(form->FindComponent("g2"));
    ASSERT_TRUE(g1 && g2);
    EXPECT_EQ(g1->ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_EQ(g2->ScrollBars(), TScrollStyle::ssBoth);
    EXPECT_EQ(rtl::GetEnumProp(g1, "ScrollBars"), "ssVertical");
    delete form;
}

} // namespace
