// The string grid with per-cell settings: what applies where, the walk over every kept text
// and font that a converter rewrites, and the drawing by those settings.
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

using namespace vcl;

namespace {

// Each test starts from a 3 x 3 grid read from a resource, with grid-wide alignment taCenter and
// no per-column, per-row or per-cell settings.
struct AlignGridTest : ::testing::Test {
    AlignGridTest() {
        ReadFormResource(Form, R"(object Form1: TForm
  object sg: TStringAlignGrid
    ColCount = 3
    RowCount = 3
    Alignment = taCenter
  end
end
)",
                         "Form1.dfm");
        Grid = static_cast<TStringAlignGrid*>(Form->FindComponent("sg"));
    }
    ~AlignGridTest() override { delete Form; }
    TForm* Form = new TForm(nullptr);
    TStringAlignGrid* Grid = nullptr;
};

// The arguments are (column, row): after the row 1 and column 1 settings, (2, 1) takes row 1's
// left alignment because column 2 has none.
TEST_F(AlignGridTest, CellSettingsBeatColumnThenRowThenGrid) {
    ASSERT_TRUE(Grid);
    EXPECT_EQ(Grid->AlignCell(1, 1), TAlignment::taCenter);
    Grid->SetAlignRow(1, TAlignment::taLeftJustify);
    EXPECT_EQ(Grid->AlignCell(1, 1), TAlignment::taLeftJustify);
    Grid->SetAlignCol(1, TAlignment::taRightJustify);
    EXPECT_EQ(Grid->AlignCell(1, 1), TAlignment::taRightJustify);
    EXPECT_EQ(Grid->AlignCell(2, 1), TAlignment::taLeftJustify);
    Grid->SetAlignCell(1, 1, TAlignment::taCenter);
    EXPECT_EQ(Grid->AlignCell(1, 1), TAlignment::taCenter);
    // Removing the cell's own setting falls back to column 1's taRightJustify.
    Grid->ResetAlignCell(1, 1);
    EXPECT_EQ(Grid->AlignCell(1, 1), TAlignment::taRightJustify);

    Grid->SetHintRow(2, "row");
    Grid->SetHintCol(2, "col");
    Grid->SetHintCell(2, 2, "cell");
    Grid->SetHint("grid");
    // The hints follow the same order: cell (2, 2), then column 2 for (2, 1), then row 2 for (1,
    // 2), then the grid's hint for (1, 1).
    EXPECT_EQ(Grid->HintOf(2, 2), "cell");
    EXPECT_EQ(Grid->HintOf(2, 1), "col");
    EXPECT_EQ(Grid->HintOf(1, 2), "row");
    EXPECT_EQ(Grid->HintOf(1, 1), "grid");

    // A cell's own font starts as the font that applied to it.
    Grid->ColFont(1)->SetName("Courier");
    // FontOf returns the font in effect, and no cell font exists yet. CellFont then creates one
    // copied from that font, so it keeps Courier and only its colour changes.
    EXPECT_EQ(Grid->FontOf(1, 2)->GetName(), "Courier");
    EXPECT_FALSE(Grid->HasCellFont(1, 2));
    Grid->CellFont(1, 2)->SetColor(clRed);
    EXPECT_EQ(Grid->FontOf(1, 2)->GetName(), "Courier");
    EXPECT_EQ(Grid->FontOf(1, 2)->GetColor(), clRed);
    EXPECT_NE(Grid->FontOf(1, 1)->GetColor(), clRed);

    // Negative column or row indices throw instead of growing the per-cell storage.
    EXPECT_THROW(Grid->SetHintCell(-1, 0, "x"), EInvalidGridOperation);
    EXPECT_THROW(Grid->CellFont(0, -1), EInvalidGridOperation);
}

TEST_F(AlignGridTest, EveryKeptTextFontAndListCanBeRewritten) {
    Grid->SetCells(1, 1, "a");
    Grid->SetHintCell(1, 1, "h1");
    Grid->SetHintCol(2, "h2");
    Grid->SetHintRow(0, "h3");
    // Merely calling CellFont, ColFont and RowFont creates the three kept fonts that ForEachFont
    // visits.
    Grid->CellFont(1, 1);
    Grid->ColFont(0);
    Grid->RowFont(2);
    Grid->CellItems(1, 1)->Add("i1");
    Grid->ColItems(0)->Add("i2");
    Grid->RowItems(2)->Add("i3");

    int hints = 0, fonts = 0, lists = 0;
    Grid->ForEachHint([&](std::string& h) {
        h += "!";
        ++hints;
    });
    Grid->ForEachFont([&](TFont& f) {
        f.SetName("SimSun");
        ++fonts;
    });
    Grid->ForEachItems([&](TStrings& l) {
        l.Put(0, l.Get(0) + "!");
        ++lists;
    });
    // The count of 3 for each shows that only the kept cell, column and row entries are visited;
    // the grid's own font and hint are not.
    EXPECT_EQ(hints, 3);
    EXPECT_EQ(fonts, 3);
    EXPECT_EQ(lists, 3);
    EXPECT_EQ(Grid->HintCell(1, 1), "h1!");
    EXPECT_EQ(Grid->HintCol(2), "h2!");
    EXPECT_EQ(Grid->HintRow(0), "h3!");
    EXPECT_EQ(Grid->FontOf(0, 1)->GetName(), "SimSun");
    EXPECT_EQ(Grid->RowItems(2)->Get(0), "i3!");
    EXPECT_EQ(Grid->ColItems(0)->Get(0), "i2!");
}

TEST_F(AlignGridTest, CellsDrawInTheirAlignmentAndColour) {
    Grid->SetParent(Form);
    Grid->SetColor(int(uint32_t(clWhite)));
    // Row 2 holds no current cell (1, 1), which would show selected.
    Grid->SetCells(1, 2, "WWW");
    Grid->SetCells(2, 2, "WWW");
    Grid->SetAlignCell(1, 2, TAlignment::taLeftJustify);
    Grid->SetAlignCell(2, 2, TAlignment::taRightJustify);
    Grid->SetColorCell(2, 1, int(uint32_t(clLime)));
    // inkIn reports whether any pixel in the rectangle is not white, ignoring the alpha byte.
    const QImage& img = Grid->PaintImage();
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu) return true;
        return false;
    };
    const TRect a = Grid->CellRect(1, 2), b = Grid->CellRect(2, 2);
    const int mid = (a.Left + a.Right) / 2;
    // Left-aligned "WWW" puts ink left of the cell's middle and none right of it; the
    // right-aligned cell shows the reverse. The 6 and 10 pixel margins keep the text edges out of
    // the "no ink" ranges.
    EXPECT_TRUE(inkIn(a.Left + 1, mid - 6, a.Top + 2, a.Bottom - 2));
    EXPECT_FALSE(inkIn(mid + 10, a.Right - 1, a.Top + 2, a.Bottom - 2));
    const int midB = (b.Left + b.Right) / 2;
    EXPECT_FALSE(inkIn(b.Left + 1, midB - 10, b.Top + 2, b.Bottom - 2));
    EXPECT_TRUE(inkIn(midB + 6, b.Right - 1, b.Top + 2, b.Bottom - 2));
    const TRect c = Grid->CellRect(2, 1);
    // Cell (2, 1) is not the current cell, so its own colour, lime, fills it near its top-left
    // corner.
    EXPECT_EQ(img.pixel(c.Left + 3, c.Top + 3) & 0xFFFFFF, 0x00FF00u);
}

} // namespace
