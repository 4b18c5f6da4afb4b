/*
 * Extends the data grid with alternating row colours, a focused-row colour, check-box pictures,
 * ledger-style amount cells and blank rows painted below the last record. TCurrencyStyle holds the
 * ledger settings and draws an amount as fixed digit columns split by coloured lines. The grid
 * calls it from DrawDataCell for the fields listed in CurrencyNames, and from PaintEmptyRows with
 * empty cells. TFDBGridColors holds the three row colours and relayouts the grid when one changes.
 * CalcCellColors, Paint and PaintEmptyRows share FLastRowColor, so the blank rows carry on the
 * alternation. A left click below the records on the last screen appends a record when the grid
 * allows inserting.
 */
#include "components/FDBGrid.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace components {

using namespace vcl;

// Built once, on the first call.
const rtl::TTypeInfo* TextLayoutTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    return t;
}

// ---- Ledger style ------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCurrencyStyle, rtl::TPersistent)
c.Bool("_Enabled", &TCurrencyStyle::Enabled, &TCurrencyStyle::SetEnabled);
c.Str("CurrencyNames", &TCurrencyStyle::CurrencyNames, &TCurrencyStyle::SetCurrencyNames);
c.Int("DigitalNumber", &TCurrencyStyle::DigitalNumber, &TCurrencyStyle::SetDigitalNumber);
c.Int("DecimalNumber", &TCurrencyStyle::DecimalNumber, &TCurrencyStyle::SetDecimalNumber);
c.Bool("FixColWidth", &TCurrencyStyle::FixColWidth, &TCurrencyStyle::SetFixColWidth);
c.Int("GridLineWidth", &TCurrencyStyle::GridLineWidth, &TCurrencyStyle::SetGridLineWidth);
c.Int("GridLineColor", &TCurrencyStyle::GridLineColor, &TCurrencyStyle::SetGridLineColor,
      ColorTypeInfo());
c.Int("KilobitSeparatorColor", &TCurrencyStyle::KilobitSeparatorColor,
      &TCurrencyStyle::SetKilobitSeparatorColor, ColorTypeInfo());
c.Int("DecimalSeparatorColor", &TCurrencyStyle::DecimalSeparatorColor,
      &TCurrencyStyle::SetDecimalSeparatorColor, ColorTypeInfo());
c.Int("Color", &TCurrencyStyle::Color, &TCurrencyStyle::SetColor, ColorTypeInfo());
c.Bool("ColorUseGridCellColor", &TCurrencyStyle::ColorUseGridCellColor,
       &TCurrencyStyle::SetColorUseGridCellColor);
c.Obj("CurrencyFont", &TCurrencyStyle::CurrencyFont, &TCurrencyStyle::SetCurrencyFont);
c.Obj("NegativeFont", &TCurrencyStyle::NegativeFont, &TCurrencyStyle::SetNegativeFont);
c.Bool("ShowNegativeFont", &TCurrencyStyle::ShowNegativeFont, &TCurrencyStyle::SetShowNegativeFont);
c.Int("NegativeColor", &TCurrencyStyle::NegativeColor, &TCurrencyStyle::SetNegativeColor,
      ColorTypeInfo());
c.Bool("ShowNegativeColor", &TCurrencyStyle::ShowNegativeColor,
       &TCurrencyStyle::SetShowNegativeColor);
c.Bool("ShowNegativeSign", &TCurrencyStyle::ShowNegativeSign, &TCurrencyStyle::SetShowNegativeSign);
c.Str("CurrencySymbol", &TCurrencyStyle::CurrencySymbol, &TCurrencyStyle::SetCurrencySymbol);
c.Bool("CurrencySymbolAligned", &TCurrencyStyle::CurrencySymbolAligned,
       &TCurrencyStyle::SetCurrencySymbolAligned);
c.Bool("ZeroEmpty", &TCurrencyStyle::ZeroEmpty, &TCurrencyStyle::SetZeroEmpty);
c.Enum("TextLayout", &TCurrencyStyle::TextLayout, &TCurrencyStyle::SetTextLayout,
       TextLayoutTypeInfo());
c.Int("MaxLength", &TCurrencyStyle::MaxLength, &TCurrencyStyle::SetMaxLength);
c.Float("Value", &TCurrencyStyle::Value, &TCurrencyStyle::SetValue);
// These four have no setter: each read measures CurrencyFont again.
c.Int("CHNWidth", &TCurrencyStyle::CHNWidth);
c.Int("CHNHeight", &TCurrencyStyle::CHNHeight);
c.Int("ENGWidth", &TCurrencyStyle::ENGWidth);
c.Int("ENGHeight", &TCurrencyStyle::ENGHeight);
c.Event("OnChange", &TCurrencyStyle::FOnChange);
RTL_END_CLASS

TCurrencyStyle::TCurrencyStyle(vcl::TControl* grid)
    : FGrid(grid), FCurrencyFont(std::make_unique<TFont>()),
      FNegativeFont(std::make_unique<TFont>()) {
    FCurrencyFont->SetOnChange(rtl::MethodOf<&TCurrencyStyle::CurrencyFontChanged>(this));
    FNegativeFont->SetOnChange(rtl::MethodOf<&TCurrencyStyle::NegativeFontChanged>(this));
}

TCurrencyStyle::~TCurrencyStyle() = default;

void TCurrencyStyle::Assign(const rtl::TPersistent* source) {
    // Only the currency font is copied from another style; every other setting stays as it was.
    // Any other source goes to the inherited Assign.
    if (source && source->InheritsFrom(StaticClassInfo())) {
        SetCurrencyFont(static_cast<const TCurrencyStyle*>(source)->CurrencyFont());
        return;
    }
    rtl::TPersistent::Assign(source);
}

void TCurrencyStyle::Changed() {
    // The listeners hear of the change first, then the grid repaints.
    FOnChange(this);
    if (FGrid) FGrid->Invalidate();
}

void TCurrencyStyle::NegativeChanged() {
    // The negative-only settings show only on a negative Value, so nothing is signalled for zero
    // or positive values.
    if (FValue < 0) Changed();
}

// Equal values do nothing. negativeOnly routes the notice through NegativeChanged.
template <class T> void TCurrencyStyle::Update(T& field, const T& v, bool negativeOnly) {
    if (field == v) return;
    field = v;
    if (negativeOnly)
        NegativeChanged();
    else
        Changed();
}

void TCurrencyStyle::SetEnabled(bool v) {
    Update(FEnabled, v);
}
void TCurrencyStyle::SetCurrencyNames(const std::string& v) {
    Update(FCurrencyNames, v);
}
void TCurrencyStyle::SetDigitalNumber(int v) {
    // Must lie between DecimalNumber and 18, otherwise it is ignored. With 2 decimals, 1 is
    // refused and 2 is accepted.
    if (v < FDecimalNumber || v > 18) return;
    Update(FDigitalNumber, v);
}
void TCurrencyStyle::SetDecimalNumber(int v) {
    // Must stay below the digit count: with 10 digits, 0 to 9 are accepted.
    if (v < 0 || v >= FDigitalNumber) return;
    Update(FDecimalNumber, v);
}
void TCurrencyStyle::SetFixColWidth(bool v) {
    Update(FFixColWidth, v);
}
void TCurrencyStyle::SetGridLineWidth(int v) {
    // Negative widths become 0, and DrawWithDecimals then draws no separator lines.
    Update(FGridLineWidth, std::max(v, 0));
}
void TCurrencyStyle::SetGridLineColor(TColor v) {
    Update(FGridLineColor, v);
}
void TCurrencyStyle::SetKilobitSeparatorColor(TColor v) {
    Update(FKilobitSeparatorColor, v);
}
void TCurrencyStyle::SetDecimalSeparatorColor(TColor v) {
    Update(FDecimalSeparatorColor, v);
}
void TCurrencyStyle::SetColorUseGridCellColor(bool v) {
    Update(FColorUseGridCellColor, v);
}
// A null font is ignored. The style is cleared, so bold or italic is never kept.
void TCurrencyStyle::SetCurrencyFont(TFont* v) {
    if (!v) return;
    FCurrencyFont->Assign(v);    // tells of the change itself
    FCurrencyFont->SetStyle({}); // and again when there was a style to clear
}
void TCurrencyStyle::SetNegativeFont(TFont* v) {
    // No Changed call here; any notice has to come from the font's own change event.
    if (v) FNegativeFont->Assign(v);
}
void TCurrencyStyle::SetShowNegativeFont(bool v) {
    Update(FShowNegativeFont, v, true);
}
void TCurrencyStyle::SetNegativeColor(TColor v) {
    Update(FNegativeColor, v, true);
}
void TCurrencyStyle::SetShowNegativeColor(bool v) {
    Update(FShowNegativeColor, v, true);
}
void TCurrencyStyle::SetShowNegativeSign(bool v) {
    Update(FShowNegativeSign, v, true);
}
void TCurrencyStyle::SetCurrencySymbol(const std::string& v) {
    Update(FCurrencySymbol, v);
}
void TCurrencyStyle::SetCurrencySymbolAligned(bool v) {
    Update(FCurrencySymbolAligned, v);
}
void TCurrencyStyle::SetZeroEmpty(bool v) {
    Update(FZeroEmpty, v);
}
void TCurrencyStyle::SetTextLayout(TTextLayout v) {
    Update(FTextLayout, v);
}
void TCurrencyStyle::SetMaxLength(int v) {
    // Out of range is ignored, and even a valid value sends no notice and no repaint.
    if (v >= 0 && v <= 18) FMaxLength = v;
}

namespace {

// A canvas to measure text on, when none is at hand.
TCanvas& MeasureCanvas() {
    // One shared 1 × 1 bitmap serves every measurement, so each metric assigns its own font before
    // measuring.
    static TBitmap* bitmap = [] {
        auto* b = new TBitmap; // lives for the process
        b->SetSize(1, 1);
        return b;
    }();
    return *bitmap->Canvas();
}

} // namespace

int TCurrencyStyle::CHNWidth() const {
    TCanvas& c = MeasureCanvas();
    c.Font()->Assign(FCurrencyFont.get());
    // Width of "0" in the currency font; CHNHeight measures the height of "09".
    return c.TextWidth("0");
}

int TCurrencyStyle::CHNHeight() const {
    TCanvas& c = MeasureCanvas();
    c.Font()->Assign(FCurrencyFont.get());
    return c.TextHeight("09");
}

void TCurrencyStyle::EngMetrics(int& width, int& height) const {
    TCanvas& c = MeasureCanvas();
    c.Font()->Assign(FCurrencyFont.get());
    const int zero = c.TextWidth("0");
    // The font is resized to the height measured for the ideograph. The result is that ideograph's
    // width × 0.75, scaled back by the change in the width of "0". With "0" 8 before and 10 after,
    // and the ideograph 16: 16 × 0.75 × 8 / 10 = 9.6, which rounds to 10.
    c.Font()->SetHeight(c.TextHeight("分"));
    // Fonts here have no width of their own: the narrower characters are the measured ones
    // scaled to three quarters of "0".
    const int zeroThere = c.TextWidth("0");
    // A width of 0 for "0" gives 0 and avoids dividing by zero.
    width = zeroThere > 0 ? int(std::lround(c.TextWidth("分") * 0.75 * zero / zeroThere)) : 0;
    height = c.TextHeight("分");
}

int TCurrencyStyle::ENGWidth() const {
    int w, h;
    EngMetrics(w, h);
    return w;
}

int TCurrencyStyle::ENGHeight() const {
    int w, h;
    EngMetrics(w, h);
    return h;
}

// Entries are split by ';', CR or LF. Each is "Field" or "Field=decimals", trimmed and compared
// without case. With "Amount=2;Tax": "amount" gives 2, "Tax" gives DecimalNumber, "Amount=x" gives
// the default and "Amount=25" gives 18. The loop ends once start passes names.size().
bool TCurrencyStyle::FieldDecimals(const std::string& fieldName, int& decimals) const {
    if (fieldName.empty()) return false;
    const std::string& names = FCurrencyNames;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find_first_of(";\r\n", start);
        if (end == std::string::npos) end = names.size();
        std::string_view entry(names.data() + start, end - start);
        const size_t eq = entry.find('=');
        // With no '=' the substring is the whole entry.
        if (rtl::SameText(rtl::Trim(entry.substr(0, eq)), fieldName)) {
            decimals = FDecimalNumber;
            int n;
            // A count that is no number (or a negative one) leaves the default decimals.
            if (eq != std::string_view::npos &&
                rtl::TryStrToInt(rtl::Trim(entry.substr(eq + 1)), n) && n >= 0)
                decimals = std::min(n, 18);
            return true;
        }
        start = end + 1;
    }
    return false;
}

void TCurrencyStyle::DrawByField(TCanvas& canvas, const TRect& r, bool empty, int lineExtension,
                                 double amount, const std::string& fieldName) {
    // A disabled style or an empty name draws nothing, not even the background.
    if (!FEnabled || fieldName.empty()) return;
    int decimals;
    if (FieldDecimals(fieldName, decimals))
        DrawWithDecimals(canvas, r, empty, lineExtension, decimals, amount);
}

void TCurrencyStyle::DrawWithDecimals(TCanvas& canvas, const TRect& r, bool empty,
                                      int lineExtension, int decimals, double amount) {
    if (!FEnabled) return;
    // The canvas's font and brush as they were, put back however the drawing ends.
    struct TKept {
        TCanvas& Canvas;
        TFont Font;
        TColor Brush;
        TBrushStyle Style;
        explicit TKept(TCanvas& c)
            : Canvas(c), Brush(c.Brush()->GetColor()), Style(c.Brush()->GetStyle()) {
            Font.Assign(c.Font());
        }
        ~TKept() {
            Canvas.Font()->Assign(&Font);
            Canvas.Brush()->SetColor(Brush);
            Canvas.Brush()->SetStyle(Style);
        }
    } kept(canvas);

    // Negative decimal counts mean 0, with no point.
    const int d = std::max(decimals, 0);
    const bool dot = d > 0;
    const bool neg = amount < 0;
    canvas.Font()->Assign(neg && FShowNegativeFont ? FNegativeFont.get() : FCurrencyFont.get());

    // Column geometry: N columns of cw pixels with lw-pixel lines between them; the pixels
    // left over widen column 0.
    const int lw = FGridLineWidth, width = r.Right - r.Left;
    int zeroWidth = canvas.TextWidth("0");
    int cw;
    if (FFixColWidth) {
        cw = zeroWidth + 1;
        FDigitalNumber = width / (lw + cw); // follows the cell, without telling of it
    } else {
        cw = FDigitalNumber > 0 ? (width - lw * (FDigitalNumber - 1)) / FDigitalNumber : 0;
    }
    const int n = FDigitalNumber;
    const int rest = width - lw * (n - 1) - n * cw;
    // colLeft shifts every column by rest, and colRect stretches column 0 back to the cell's left
    // edge, so column 0 takes the spare pixels.
    auto colLeft = [&](int k) { return r.Left + rest + k * (lw + cw); };
    auto colRect = [&](int k) {
        return TRect{k == 0 ? r.Left : colLeft(k), r.Top, colLeft(k) + cw, r.Bottom};
    };

    // Copies the brush colour the caller set (the row colour) into Color, and it stays there after
    // this call.
    if (FColorUseGridCellColor) FColor = kept.Brush;
    const TColor back = neg && FShowNegativeColor ? FNegativeColor : FColor;
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(back);
    canvas.FillRect(r);

    if (n < 1 || cw < 1) return; // a cell too narrow for one digit column

    if (lw > 0) {
        TPen* pen = canvas.Pen();
        const TColor keptPenColor = pen->GetColor();
        const int keptPenWidth = pen->GetWidth();
        const TPoint keptPos = canvas.PenPos;
        pen->SetWidth(lw);
        for (int i = 1; i < n; ++i) {
            const int x = colLeft(i) - lw;
            const int fromPoint = n - d - i;
            pen->SetColor(fromPoint == 0       ? FDecimalSeparatorColor
                          : fromPoint % 3 == 0 ? FKilobitSeparatorColor
                                               : FGridLineColor);
            canvas.MoveTo(x, r.Top - lineExtension);
            canvas.LineTo(x, r.Bottom);
        }
        pen->SetColor(keptPenColor);
        pen->SetWidth(keptPenWidth);
        canvas.PenPos = keptPos;
    }

    // The columns are in the background colour already (the whole cell was filled above):
    // an empty grid is done, free columns need nothing more.
    if (empty || (FZeroEmpty && amount == 0)) return;

    std::string format = "0";
    if (dot) format += "." + std::string(size_t(d), '0');
    // With ShowNegativeSign off, a negative amount is formatted as its absolute value, so no "-"
    // appears.
    std::string text = rtl::FormatFloat(format, neg && !FShowNegativeSign ? -amount : amount);
    int len = int(text.size());
    const int s = FCurrencySymbol.empty() ? 0 : 1;
    // The text needs len − 1 columns (the point takes none), plus one for a symbol. With n 5, d 2
    // and "1234.50": 5 + 1 − 7 < 0, so the text becomes "###.##".
    if (n + int(dot) - len < s) { // does not fit: all "#"
        text = std::string(size_t(std::max(n - d - s, 0)), '#');
        if (dot) text += ".";
        text += std::string(size_t(d), '#');
        len = int(text.size());
    }

    // Places narrower than a digit: the digits are set smaller until one fits, rather than
    // cut at the separators.
    for (int px = std::abs(canvas.Font()->GetHeight()); zeroWidth > cw && px > 4; --px) {
        canvas.Font()->SetHeight(-(px - 1));
        zeroWidth = canvas.TextWidth("0");
    }
    const int textHeight = canvas.TextHeight("0");
    const int h = FTextLayout == TTextLayout::tlTop      ? 0
                  : FTextLayout == TTextLayout::tlBottom ? r.Height() - textHeight
                                                         : (r.Height() - textHeight) / 2 + 1;
    const int y = r.Top + h;

    // The free columns left of the first digit, one of them perhaps for the symbol.
    const int free = n + int(dot) - len;
    auto drawIn = [&](const TRect& cell, int x, const std::string& what) {
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        canvas.TextRect(cell, x, y, what);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    };
    if (s && free >= 1) {
        // Right before the digits, or in column 0 (centred over it and half the extra width).
        const int symbolWidth = canvas.TextWidth(FCurrencySymbol);
        // The symbol goes in column 0 when aligned or when only one column is free; otherwise just
        // left of the first digit. With free 4 that is column 3.
        const int symbolCol = FCurrencySymbolAligned || free == 1 ? 0 : free - 1;
        const int x = symbolCol == 0 ? r.Left + rest / 2 + (cw - symbolWidth) / 2
                                     : colLeft(symbolCol) + (cw - symbolWidth) / 2;
        drawIn(colRect(symbolCol), x, FCurrencySymbol);
    }

    // The digits: the integer part (with its "-") ends left of the decimal columns; the point
    // itself takes no column, the red line stands for it.
    // Every place looks alike: a filled one gets no outline of its own (the separators are
    // the places' only lines), and a digit stays inside its place.
    auto digit = [&](int col, char ch) {
        // Places outside columns 0 to n − 1 are skipped.
        if (col < 0 || col >= n) return;
        const TRect cell = colRect(col);
        drawIn(cell, colLeft(col) + (cw - zeroWidth) / 2, std::string(1, ch));
    };
    // For "1234.50" with d 2, intChars is 4. With free 4 and n 10, the digits go in columns 4 to
    // 7, and the decimals in columns 8 and 9.
    const int intChars = len - d - int(dot);
    for (int i = 0; i < intChars; ++i)
        digit(free + i, text[size_t(i)]);
    // The index check keeps text[] in range when the text is shorter than the decimals.
    for (int i = 0; i < d && len - d + i >= 0; ++i)
        digit(n - d + i, text[size_t(len - d + i)]);
}

// ---- Row colours -------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TFDBGridColors, rtl::TPersistent)
c.Int("OddRecColor", &TFDBGridColors::OddRecColor, &TFDBGridColors::SetOddRecColor,
      ColorTypeInfo());
c.Int("EvenRecColor", &TFDBGridColors::EvenRecColor, &TFDBGridColors::SetEvenRecColor,
      ColorTypeInfo());
c.Int("FocusRecColor", &TFDBGridColors::FocusRecColor, &TFDBGridColors::SetFocusRecColor,
      ColorTypeInfo());
RTL_END_CLASS

void TFDBGridColors::Assign(const rtl::TPersistent* source) {
    // Copies through the setters, so each colour that differs triggers a relayout.
    if (source && source->InheritsFrom(StaticClassInfo())) {
        auto* s = static_cast<const TFDBGridColors*>(source);
        SetOddRecColor(s->FOddRecColor);
        SetEvenRecColor(s->FEvenRecColor);
        SetFocusRecColor(s->FFocusRecColor);
        return;
    }
    rtl::TPersistent::Assign(source);
}

void TFDBGridColors::Update(TColor& field, TColor v) {
    if (field == v) return;
    field = v;
    // Any change relayouts, which also repaints the blank rows.
    if (FGrid) FGrid->Relayout();
}

// ---- The grid ----------------------------------------------------------------------------

RTL_BEGIN_CLASS(TFDBGrid, db::TwwDBGrid)
c.Obj("GridColors", &TFDBGrid::GridColors, &TFDBGrid::SetGridColors);
c.Obj("CHNCurrencyFields", &TFDBGrid::CHNCurrencyFields);
c.Bool("GrawGridInBlank", &TFDBGrid::GrawGridInBlank, &TFDBGrid::SetGrawGridInBlank);
RTL_END_CLASS

TFDBGrid::TFDBGrid(TComponent* owner)
    : db::TwwDBGrid(owner), FGridColors(std::make_unique<TFDBGridColors>(this)),
      FCurrencyStyle(std::make_unique<TCurrencyStyle>(this)), FChecked(std::make_unique<TBitmap>()),
      FUnchecked(std::make_unique<TBitmap>()) {
    // These are the names that BtChkBox.cpp registers.
    FChecked->LoadFromResourceName("CHECKED");
    FUnchecked->LoadFromResourceName("UNCHECKED");
    // The lower-left pixel's colour is left out.
    FChecked->SetTransparent(true);
    FUnchecked->SetTransparent(true);
}

TFDBGrid::~TFDBGrid() = default;

void TFDBGrid::SetGrawGridInBlank(bool v) {
    if (v == FGrawGridInBlank) return;
    FGrawGridInBlank = v;
    Relayout();
}

void TFDBGrid::Relayout() {
    LayoutChanged(); // repaints as well
}

void TFDBGrid::CalcCellColors(db::TField* field, TGridDrawState state, bool highlight, TFont* font,
                              TBrush* brush) {
    db::TDataSet* data = DataSet();
    if (data) {
        // Titles and fixed cells keep their look, without the colour event either.
        if (state == TGridDrawState{TGridDrawStateItem::gdFixed}) return;
        // Each record's cells set this, so after the records are painted it holds the last
        // record's row colour, which PaintEmptyRows carries on from. The focused-row colour never
        // goes into it.
        FLastRowColor =
            PaintRecNo() % 2 == 0 ? FGridColors->EvenRecColor() : FGridColors->OddRecColor();
        brush->SetColor(FLastRowColor);
        if (PaintRecNo() == data->RecNo()) brush->SetColor(FGridColors->FocusRecColor());
        // These are the defaults; the inherited call below still runs and may change them.
        font->SetColor(Font()->GetColor());
    }
    db::TwwDBGrid::CalcCellColors(field, state, highlight, font, brush);
}

void TFDBGrid::DrawDataCell(const TRect& rect, db::TField* field, TGridDrawState state) {
    int decimals;
    if (!field || !FCurrencyStyle->Enabled() ||
        !FCurrencyStyle->FieldDecimals(field->FieldName(), decimals)) {
        db::TwwDBGrid::DrawDataCell(rect, field, state);
        return;
    }
    // A ledger amount covers its whole cell, so the platform's own text is not drawn first.
    double amount = 0;
    // TextOf takes a zero-based index. Text that does not parse draws as 0.
    if (!rtl::TryTextToFloat(field->TextOf(PaintRecNo() - 1, false), amount)) amount = 0;
    TCanvas& canvas = *Canvas();
    canvas.Pen()->SetColor(clSilver); // the digit boxes are framed like the grid's lines
    // The line width is passed as the extension, so the separator lines also cover the row line
    // above the cell.
    FCurrencyStyle->DrawWithDecimals(canvas, rect, false, GridLineWidth(), decimals, amount);
}

void TFDBGrid::DrawCheckBoxCell(const TRect& rect, db::TField*, TCheckBoxState checkState,
                                TGridDrawState) {
    TCanvas& canvas = *Canvas();
    canvas.FillRect(rect);
    // The grayed state uses the checked picture; only the unchecked state differs.
    const TBitmap& picture = checkState == TCheckBoxState::cbUnchecked ? *FUnchecked : *FChecked;
    canvas.Draw(rect.Left + (rect.Width() - picture.GetWidth()) / 2 + 2,
                rect.Top + (rect.Height() - picture.GetHeight()) / 2 + 1, &picture);
}

int TFDBGrid::RecordsBottom() const {
    const bool rowLines = Options().Contains(db::TwwDBGridOption::dgRowLines);
    const int lw = rowLines ? GridLineWidth() : 0;
    int used = 0;
    for (int row = 0; row < RowCount(); ++row) {
        if (row >= TitleRowCount() && RecordOfRow(row) < 0) break;
        used += RowHeights(row) + lw;
    }
    return used > 0 ? used - lw : 0;
}

// True when no data set is active. With FirstRecord 90, 10 record rows shown and 100 records, this
// gives true.
bool TFDBGrid::LastRecordShown() const {
    db::TDataSet* data = DataSet();
    if (!data || !data->Active()) return true;
    int shown = 0;
    for (int row = TitleRowCount(); row < RowCount(); ++row)
        if (RecordOfRow(row) >= 0) ++shown;
    return FirstRecord() + shown >= data->DisplayRecordCount();
}

// Heights are those of the part the cells take: scroll bars are not client area.
int TFDBGrid::BottomLimit() const {
    return GridHeight() - ReservedBottomHeight() - GridLineWidth();
}

void TFDBGrid::Paint() {
    FLastRowColor = FGridColors->EvenRecColor(); // the rows below an empty set start odd
    db::TwwDBGrid::Paint();
    // Rows here are whole rows: the gap below a window of records that goes on is no room
    // for new ones.
    db::TDataSet* data = DataSet();
    // Blank rows are painted only when the option is on, the set is active, controls are enabled
    // and the last record is on screen.
    if (FGrawGridInBlank && data && data->Active() && !data->ControlsDisabled() &&
        LastRecordShown())
        PaintEmptyRows();
}

void TFDBGrid::PaintEmptyRows() {
    const int lw = GridLineWidth();
    const bool rowLines = Options().Contains(db::TwwDBGridOption::dgRowLines) && lw > 0;
    const bool colLines = Options().Contains(db::TwwDBGridOption::dgColLines) && lw > 0;
    const int used = RecordsBottom();
    const int limit = BottomLimit();
    // The room between the records and the reserved bottom, less one line.
    const int room = GridHeight() - used - lw - ReservedBottomHeight();
    if (room < 0) return;
    // The step uses the first data row's height, or row 0's when there is no data row. The loop
    // allows n + 1 rows but stops at limit, and the last row may be cut.
    const int rowStep = RowHeights(RowCount() > TitleRowCount() ? TitleRowCount() : 0) + lw;
    const int n = room / std::max(1, rowStep);

    TCanvas& canvas = *Canvas();
    // The cell drawing changes the brush and pen, so both are copied here and put back at the end.
    TBrush keptBrush;
    keptBrush.Assign(canvas.Brush());
    TPen keptPen;
    keptPen.Assign(canvas.Pen());

    const std::vector<TVisibleCol> columns = VisibleCols();
    const TColor titleColor = TColor(uint32_t(TitleColor()));
    const TColor shadow = clBtnShadow;
    const int height = DefaultRowHeight() + (rowLines ? lw : 0);
    int y = used;
    for (int i = 0; i <= n && y < limit; ++i, y += height) {
        const bool cut = y + height > limit;
        const int bottom = cut ? limit : y + height;
        // Each blank row takes the opposite of the previous row's colour; after an odd-coloured
        // record the first blank row is even.
        const TColor rowColor = FLastRowColor == FGridColors->OddRecColor()
                                    ? FGridColors->EvenRecColor()
                                    : FGridColors->OddRecColor();
        FLastRowColor = rowColor;
        for (const TVisibleCol& col : columns) {
            // Fixed columns take the title colour and a black edge.
            const bool fixed = col.Col < FixedColCount();
            const int right = col.Rect.Right + (colLines ? lw : 0);
            const TRect cell{col.Rect.Left, y, right, bottom};
            canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(fixed ? titleColor : rowColor);
            canvas.FillRect(cell);
            if (!fixed) {
                const int column = ColumnOfCol(col.Col);
                if (column >= 0 && column < ColumnCount()) {
                    canvas.Pen()->SetColor(clSilver);
                    // Ledger columns are drawn as empty digit grids below the top line, so their
                    // column lines carry on through the blank rows.
                    FCurrencyStyle->DrawByField(
                        canvas, {col.Rect.Left, y + (rowLines ? lw : 0), col.Rect.Right, bottom},
                        true, rowLines ? lw : 0, 0, Columns(column).Field->FieldName());
                }
            }
            const TColor edge = fixed ? clBlack : shadow;
            // White along the top and left, the edge colour along the bottom and right. A cut row
            // gets no horizontal lines.
            if (rowLines && !cut) {
                canvas.Brush()->SetColor(clWhite);
                canvas.FillRect({cell.Left, y, cell.Right, y + lw});
                canvas.Brush()->SetColor(edge);
                canvas.FillRect({cell.Left, bottom - lw, cell.Right, bottom});
            }
            if (colLines) {
                canvas.Brush()->SetColor(clWhite);
                canvas.FillRect({cell.Left, y, cell.Left + lw, bottom});
                canvas.Brush()->SetColor(edge);
                canvas.FillRect({cell.Right - lw, y, cell.Right, bottom});
            }
        }
    }
    canvas.Brush()->Assign(&keptBrush);
    canvas.Pen()->Assign(&keptPen);
}

void TFDBGrid::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    db::TwwDBGrid::MouseDown(button, shift, x, y);
    // Only the left button goes on, after the inherited handling.
    if (button != vcl::TMouseButton::mbLeft) return;
    ClickBelowRecords(x, y);
}

void TFDBGrid::ClickBelowRecords(int x, int y) {
    db::TDataSet* data = DataSet();
    if (!data || !data->Active() || !LastRecordShown()) return;
    // The press must lie between the fixed columns and the end of the data columns, below
    // the last record row and above the bottom limit.
    int fixedRight = 0, dataRight = 0;
    // Scans row 0: fixed columns, then the data columns from LeftCol on. The first empty data cell
    // ends the scan, so dataRight is the right edge of the last visible column.
    for (int c = 0; c < ColCount(); ++c) {
        if (c >= FixedColCount() && c < LeftCol()) continue;
        const TRect r = CellRect(c, 0);
        if (r.IsEmpty()) {
            if (c >= FixedColCount()) break;
            continue;
        }
        if (c < FixedColCount()) fixedRight = r.Right;
        dataRight = r.Right;
    }
    const int recordsBottom = RecordsBottom();
    // The comparisons are strict, so a press on any boundary is ignored.
    if (!(x > fixedRight && x < dataRight && y > recordsBottom && y < BottomLimit())) return;

    const bool rowSelect = Options().Contains(db::TwwDBGridOption::dgRowSelect);
    auto selectColumnAt = [&](int rowY) {
        // With row select on, no column is chosen.
        if (rowSelect) return;
        const vcl::TGridCoord cell = MouseCoord(x, rowY);
        if (cell.X >= FixedColCount()) SetSelectedIndex(ColumnOfCol(cell.X));
    };
    try {
        // An untouched insert at the end is kept and only a column is chosen. Anywhere else it is
        // cancelled and a new record is appended.
        if (data->State() == db::TDataSetState::dsInsert && !data->Modified() &&
            !EditorModified()) {
            if (data->RecNo() == data->DisplayRecordCount()) { // at the end
                selectColumnAt(recordsBottom - 1);
                return;
            }
            data->Cancel();
        }
        // Appends only when the set can be modified, editing is on, the grid is not read-only and
        // inserting is allowed.
        if (data->CanModify() && Options().Contains(db::TwwDBGridOption::dgEditing) &&
            !ReadOnly() && KeyOptions().Contains(db::TwwDBGridKeyOption::dgAllowInsert)) {
            // Text typed into the editor goes into its record before the next one is added.
            CloseEditor();
            HideControls();
            data->Append();
            // Measured again after the append, so the new record's row is the one used.
            selectColumnAt(RecordsBottom() - 1);
        }
    } catch (const std::exception& e) {
        // Exceptions from Cancel or Append are shown through the interaction object and go no
        // further than MouseDown.
        Interaction().ShowException(e);
    }
}

} // namespace components
