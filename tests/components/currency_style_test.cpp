// Amounts drawn ledger-style on a bare canvas: columns, separators and their colours, the
// digits in their columns, overflow, the negative sign, zero as an empty grid; and the rules
// of the style's settings.
#include "tests/components/Fixture.h"

#include "components/FDBGrid.h"

#include "platform/vcl/Controls.h"

#include <QDir>
#include <QImage>

#include <string>
#include <vector>

using namespace vcl;
using namespace components;

namespace {

QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

bool Dark(TColor c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
}

// Ten columns of 11 pixels with 1-pixel lines and 2 pixels left over: column k starts at
// 2 + 12 k, the line before it is at 1 + 12 k.
constexpr int kCellWidth = 121, kCellHeight = 20;
int ColumnLeft(int k) {
    return 2 + 12 * k;
}

struct LedgerTest : ::testing::Test {
    LedgerTest() {
        Bitmap.SetSize(kCellWidth + 20, kCellHeight + 10);
        Canvas = Bitmap.Canvas();
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect({0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()});
        Style.SetEnabled(true);
        Style.SetFixColWidth(false);
        Style.CurrencyFont()->SetName("Arial");
        Style.CurrencyFont()->SetHeight(-12);
        Style.CurrencyFont()->SetColor(clBlack);
        Canvas->Pen()->SetColor(clSilver); // as a grid leaves it after its lines
    }
    void Draw(double amount, int decimals = 2) {
        Style.DrawWithDecimals(*Canvas, Cell, false, 0, decimals, amount);
    }
    // The characters in the columns: a column holds the character whose drawing alone (in a
    // fresh cell) gives the same pixels; ' ' for an empty column, '?' for none of "0-9#-".
    std::string Columns() {
        std::string out;
        const int textTop = Cell.Top + (Cell.Height() - Canvas->TextHeight("0")) / 2 + 1;
        for (int k = 0; k < 10; ++k) {
            TRect col{ColumnLeft(k), Cell.Top, ColumnLeft(k) + 11, Cell.Bottom};
            if (k == 0) col.Left = Cell.Left;
            auto ink = [&](TBitmap& b) {
                std::vector<bool> v;
                for (int y = col.Top + 1; y < col.Bottom - 1; ++y)
                    for (int x = col.Left + 1; x < col.Right - 1; ++x)
                        v.push_back(Dark(b.Canvas()->Pixel(x, y)));
                return v;
            };
            std::vector<bool> seen = ink(Bitmap);
            char found = '?';
            if (std::find(seen.begin(), seen.end(), true) == seen.end()) found = ' ';
            for (char ch : std::string("0123456789#-")) {
                if (found != '?') break;
                TBitmap ref;
                ref.SetSize(Bitmap.GetWidth(), Bitmap.GetHeight());
                ref.Canvas()->Font()->Assign(Style.CurrencyFont());
                const int zero = ref.Canvas()->TextWidth("0");
                ref.Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
                ref.Canvas()->TextRect(col, ColumnLeft(k) + (11 - zero) / 2, textTop,
                                       std::string(1, ch));
                if (ink(ref) == seen) found = ch;
            }
            out += found;
        }
        return out;
    }
    TColor LineAt(int i) { return Canvas->Pixel(1 + 12 * i, Cell.Top + 5); }

    TBitmap Bitmap;
    TCanvas* Canvas;
    TCurrencyStyle Style;
    TRect Cell{0, 5, kCellWidth, 5 + kCellHeight};
};

TEST_F(LedgerTest, DigitsInTheirColumnsAndTheSeparatorColours) {
    Draw(1234.5);
    Bitmap.SaveToFile(RenderPath("ledger-1234.5.png").toStdString());
    EXPECT_EQ(Columns(), "    123450");
    for (int i = 1; i < 10; ++i) {
        TColor expected = i == 8 ? clRed : (i == 5 || i == 2) ? clGreen : clSilver;
        EXPECT_EQ(LineAt(i), expected) << "line before column " << i;
    }
    // The left-over pixels belong to column 0, whose background they keep.
    EXPECT_EQ(Canvas->Pixel(0, 10), clWhite);
    EXPECT_EQ(Canvas->Pixel(kCellWidth, 10), clWhite); // nothing right of the cell
}

TEST_F(LedgerTest, OverflowNegativeSignZeroAndDecimalCounts) {
    struct Case {
        double amount;
        int decimals;
        bool zeroEmpty, sign;
        const char* columns;
    } cases[] = {
        {12345678901.0, 2, false, true, "##########"}, // 8 "#", the point, 2 "#"
        {-12, 2, false, true, "     -1200"},           // the sign in a column of its own
        {-12, 2, false, false, "      1200"},
        {0, 2, true, true, "          "},
        {0, 2, false, true, "       000"},
        {987654321, 0, false, true, " 987654321"},
        {0.125, 3, false, true, "      0125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount));
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect({0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()});
        Style.SetZeroEmpty(c.zeroEmpty);
        Style.SetShowNegativeSign(c.sign);
        Draw(c.amount, c.decimals);
        EXPECT_EQ(Columns(), c.columns);
        // The decimal point is the red line, wherever the decimals put it.
        if (c.decimals > 0) {
            EXPECT_EQ(LineAt(10 - c.decimals), clRed);
        }
    }
}

} // namespace
