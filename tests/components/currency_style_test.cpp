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

TEST_F(LedgerTest, FilledAndFreePlacesLookAlikeAndDigitsStayInNarrowPlaces) {
    // No outline around filled places: the top and bottom rows of a filled place are the
    // background, as those of a free one.
    Draw(1234.5);
    for (int x : {ColumnLeft(1) + 3, ColumnLeft(6) + 3}) {
        EXPECT_EQ(Canvas->Pixel(x, Cell.Top), clWhite) << x;
        EXPECT_EQ(Canvas->Pixel(x, Cell.Bottom - 1), clWhite) << x;
    }
    // Places of 4 pixels, narrower than a 12-pixel digit: every separator keeps its colour
    // from top to bottom, and each digit still leaves ink in its place.
    struct Case {
        double amount;
        const char* label;
    } cases[] = {{1234.5, "fits"}, {98765432109.0, "overflow"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect({0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()});
        const TRect narrow{0, 5, 49, 5 + kCellHeight}; // 10 places of 4 pixels, 9 lines
        Style.DrawWithDecimals(*Canvas, narrow, false, 0, 2, c.amount);
        for (int i = 1; i < 10; ++i) {
            const int x = 5 * i - 1 + 0; // rest 0: the line before place i
            const TColor line = Canvas->Pixel(x, narrow.Top + 2);
            for (int y = narrow.Top; y < narrow.Bottom; ++y)
                ASSERT_EQ(Canvas->Pixel(x, y), line) << "line " << i << " at y " << y;
        }
        int inked = 0;
        for (int k = 0; k < 10; ++k) {
            bool ink = false;
            for (int y = narrow.Top; y < narrow.Bottom; ++y)
                for (int x = 5 * k; x < 5 * k + 4; ++x)
                    ink = ink || Dark(Canvas->Pixel(x, y));
            inked += ink;
        }
        EXPECT_EQ(inked, std::string(c.label) == "fits" ? 6 : 10);
    }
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

namespace {

struct Counter : rtl::TObject {
    int Count = 0;
    void Changed(rtl::TObject*) { ++Count; }
};

TEST_F(LedgerTest, SymbolBackgroundAndNegativeLook) {
    // The symbol stands right before the digits, or in column 0 when aligned.
    Style.SetCurrencySymbol("$");
    Draw(12.5);
    EXPECT_EQ(Columns(), "     ?1250");
    Style.SetCurrencySymbolAligned(true);
    Draw(12.5);
    EXPECT_EQ(Columns(), "?     1250");
    // With the symbol one column fewer is left for digits.
    Draw(123456789);
    EXPECT_EQ(Columns(), "?#########");

    // The background follows the canvas brush; without that, Color.
    Style.SetCurrencySymbol("");
    Canvas->Brush()->SetColor(clYellow);
    Draw(1);
    EXPECT_EQ(Canvas->Pixel(ColumnLeft(0) + 3, Cell.Top + 2), clYellow);
    EXPECT_EQ(Style.Color(), clYellow);
    EXPECT_EQ(Canvas->Brush()->GetColor(), clYellow); // the canvas is left as it was
    Style.SetColorUseGridCellColor(false);
    Style.SetColor(clAqua);
    Draw(1);
    EXPECT_EQ(Canvas->Pixel(ColumnLeft(0) + 3, Cell.Top + 2), clAqua);

    // A negative amount: its own background and font when asked for.
    Style.SetShowNegativeColor(true);
    Style.SetShowNegativeFont(true);
    Style.NegativeFont()->Assign(Style.CurrencyFont());
    Style.NegativeFont()->SetColor(clBlue);
    Draw(-7);
    EXPECT_EQ(Canvas->Pixel(ColumnLeft(0) + 3, Cell.Top + 2), clRed);
    int blue = 0;
    for (int y = Cell.Top; y < Cell.Bottom; ++y)
        for (int x = ColumnLeft(7); x < ColumnLeft(8) - 1; ++x)
            if (GetBValue(Canvas->Pixel(x, y)) > 150 && GetRValue(Canvas->Pixel(x, y)) < 100)
                ++blue;
    EXPECT_GT(blue, 5); // the "7" in blue
    EXPECT_EQ(Canvas->Font()->GetColor(), clWindowText);
}

TEST_F(LedgerTest, TextLayoutPlacesTheDigitsVertically) {
    Cell = {0, 0, kCellWidth, 30};
    Bitmap.SetSize(kCellWidth, 30);
    auto firstInkRow = [&] {
        for (int y = 0; y < 30; ++y)
            for (int x = ColumnLeft(9) + 1; x < ColumnLeft(9) + 10; ++x)
                if (Dark(Canvas->Pixel(x, y))) return y;
        return -1;
    };
    int tops[3];
    for (TTextLayout layout : {TTextLayout::tlTop, TTextLayout::tlCenter, TTextLayout::tlBottom}) {
        Canvas->Brush()->SetColor(clWhite);
        Style.SetTextLayout(layout);
        Draw(8);
        tops[int(layout)] = firstInkRow();
    }
    // The glyph's own top lies the same distance below each placement: 0, centred + 1, and
    // the cell height less the text height.
    Canvas->Font()->Assign(Style.CurrencyFont());
    const int th = Canvas->TextHeight("0");
    EXPECT_GE(tops[0], 0);
    EXPECT_EQ(tops[1] - tops[0], (30 - th) / 2 + 1);
    EXPECT_EQ(tops[2] - tops[0], 30 - th);
}

TEST_F(LedgerTest, FixedColumnWidthSetsTheColumnCountFromTheCell) {
    Style.SetFixColWidth(true);
    const int zero = Style.CHNWidth();
    Counter counter;
    Style.SetOnChange(rtl::MethodOf<&Counter::Changed>(&counter));
    Draw(5);
    EXPECT_EQ(Style.DigitalNumber(), kCellWidth / (zero + 2));
    EXPECT_EQ(counter.Count, 0); // drawing repaints nothing
    // A cell narrower than one column draws its background only.
    Canvas->Brush()->SetColor(clWhite);
    Style.DrawWithDecimals(*Canvas, {0, 0, zero / 2, 10}, false, 0, 2, 5);
    EXPECT_EQ(Style.DigitalNumber(), 0);
}

TEST(CurrencyStyle, SettingsRefusedRepaintsAndAssignment) {
    TCurrencyStyle style;
    Counter counter;
    style.SetOnChange(rtl::MethodOf<&Counter::Changed>(&counter));
    auto changes = [&](auto&& set) {
        counter.Count = 0;
        set();
        return counter.Count;
    };
    EXPECT_EQ(changes([&] { style.SetEnabled(true); }), 1);
    EXPECT_EQ(changes([&] { style.SetEnabled(true); }), 0);
    EXPECT_EQ(changes([&] { style.SetGridLineColor(clBlue); }), 1);
    EXPECT_EQ(changes([&] { style.SetTextLayout(TTextLayout::tlBottom); }), 1);
    EXPECT_EQ(changes([&] { style.CurrencyFont()->SetHeight(-20); }), 1);
    // Never repainting: the background, the stored length, the value.
    EXPECT_EQ(changes([&] { style.SetColor(clRed); }), 0);
    EXPECT_EQ(changes([&] { style.SetMaxLength(5); }), 0);
    EXPECT_EQ(changes([&] { style.SetValue(-3); }), 0);
    // The negative look repaints only while the value is negative.
    EXPECT_EQ(changes([&] { style.SetNegativeColor(clGreen); }), 1);
    EXPECT_EQ(changes([&] { style.NegativeFont()->SetHeight(-20); }), 1);
    style.SetValue(3);
    EXPECT_EQ(changes([&] {
                  style.SetShowNegativeSign(false);
                  style.SetShowNegativeColor(true);
                  style.SetShowNegativeFont(true);
                  style.SetNegativeColor(clBlue);
              }),
              0);
    EXPECT_TRUE(style.ShowNegativeColor());

    // Out of range: refused and unchanged.
    EXPECT_EQ(changes([&] { style.SetDigitalNumber(19); }), 0);
    style.SetDigitalNumber(1);
    style.SetDecimalNumber(10);
    style.SetDecimalNumber(-1);
    EXPECT_EQ(style.DigitalNumber(), 10);
    EXPECT_EQ(style.DecimalNumber(), 2);
    style.SetDecimalNumber(9);
    EXPECT_EQ(style.DecimalNumber(), 9);
    style.SetDigitalNumber(8); // below the decimals
    EXPECT_EQ(style.DigitalNumber(), 10);
    style.SetMaxLength(19);
    style.SetMaxLength(-1);
    EXPECT_EQ(style.MaxLength(), 5);

    // Assigning copies the font only, without its style.
    TCurrencyStyle other;
    other.CurrencyFont()->SetName("Courier New");
    other.CurrencyFont()->SetStyle(TFontStyles{TFontStyle::fsBold});
    other.SetDigitalNumber(16);
    style.Assign(&other);
    EXPECT_EQ(style.CurrencyFont()->GetName(), "Courier New");
    EXPECT_TRUE(style.CurrencyFont()->GetStyle().Empty());
    EXPECT_EQ(style.DigitalNumber(), 10);
    EXPECT_TRUE(style.Enabled());
}

TEST(CurrencyStyle, FieldsAndTheirDecimals) {
    TCurrencyStyle style;
    int d = -1;
    EXPECT_FALSE(style.FieldDecimals("", d));
    EXPECT_FALSE(style.FieldDecimals("TA0293031", d));
    style.SetCurrencyNames("TA0293031;TA0293031C1=3\r\nAMT=x\nNEG=-2; SPACED = 1 ");
    struct Case {
        const char* field;
        bool found;
        int decimals;
    } cases[] = {{"TA0293031", true, 2}, {"ta0293031c1", true, 3}, {"AMT", true, 2},
                 {"NEG", true, 2},       {"SPACED", true, 1},      {"TA029", false, 0},
                 {"x", false, 0}};
    for (const Case& c : cases) {
        d = 0;
        EXPECT_EQ(style.FieldDecimals(c.field, d), c.found) << c.field;
        EXPECT_EQ(d, c.decimals) << c.field;
    }
    // Drawing by field: nothing for other fields, nor while the style is off.
    TBitmap bitmap;
    bitmap.SetSize(60, 10);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect({0, 0, 60, 10});
    style.SetFixColWidth(false);
    style.DrawByField(*bitmap.Canvas(), {0, 0, 60, 10}, true, 0, 1, "TA0293031");
    style.SetEnabled(true);
    style.DrawByField(*bitmap.Canvas(), {0, 0, 60, 10}, true, 0, 1, "MA017");
    for (int x = 0; x < 60; ++x)
        ASSERT_EQ(bitmap.Canvas()->Pixel(x, 5), clWhite);
    style.DrawByField(*bitmap.Canvas(), {0, 0, 60, 10}, true, 0, 1, "AMT");
    int lines = 0;
    for (int x = 0; x < 60; ++x)
        lines += bitmap.Canvas()->Pixel(x, 5) != clWhite;
    EXPECT_EQ(lines, 9);
}

} // namespace
