// The system's data grid: alternating row colours with a highlighted current row, empty rows
// painted below the last record (a click there appends one), check-box cells drawn with the
// library's pictures, and amounts drawn ledger-style, one digit per column with coloured
// separators.
#pragma once

#include "platform/db/wwDBGrid.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <string>

namespace components {

class TFDBGrid;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TFont;
using vcl::TRect;

enum class TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
const rtl::TTypeInfo* TextLayoutTypeInfo();

// How amounts are drawn in ledger style: a fixed number of digit columns, the last
// DecimalNumber of them for the decimals, a red line at the decimal point, green lines every
// three integer digits and silver ones elsewhere. Owned by a grid, which it repaints when a
// setting that shows changes.
class TCurrencyStyle : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TCurrencyStyle, rtl::TPersistent)
public:
    using OwnerType = vcl::TControl;
    explicit TCurrencyStyle(vcl::TControl* grid = nullptr);
    ~TCurrencyStyle() override;
    // Copies CurrencyFont only (through its setter, so without its style).
    void Assign(const rtl::TPersistent* source) override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    // Entries separated by ";" or line breaks: a field name, or name "=" decimals.
    const std::string& CurrencyNames() const { return FCurrencyNames; }
    void SetCurrencyNames(const std::string& v);
    // Refused unless DecimalNumber <= v <= 18.
    int DigitalNumber() const { return FDigitalNumber; }
    void SetDigitalNumber(int v);
    // Refused unless 0 <= v < DigitalNumber.
    int DecimalNumber() const { return FDecimalNumber; }
    void SetDecimalNumber(int v);
    bool FixColWidth() const { return FFixColWidth; }
    void SetFixColWidth(bool v);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int v);
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor v);
    TColor KilobitSeparatorColor() const { return FKilobitSeparatorColor; }
    void SetKilobitSeparatorColor(TColor v);
    TColor DecimalSeparatorColor() const { return FDecimalSeparatorColor; }
    void SetDecimalSeparatorColor(TColor v);
    // The background; taken from the canvas brush at each drawing with ColorUseGridCellColor.
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    bool ColorUseGridCellColor() const { return FColorUseGridCellColor; }
    void SetColorUseGridCellColor(bool v);
    // Setting copies the font and clears its style.
    TFont* CurrencyFont() const { return FCurrencyFont.get(); }
    void SetCurrencyFont(TFont* v);
    TFont* NegativeFont() const { return FNegativeFont.get(); }
    void SetNegativeFont(TFont* v);
    bool ShowNegativeFont() const { return FShowNegativeFont; }
    void SetShowNegativeFont(bool v);
    TColor NegativeColor() const { return FNegativeColor; }
    void SetNegativeColor(TColor v);
    bool ShowNegativeColor() const { return FShowNegativeColor; }
    void SetShowNegativeColor(bool v);
    bool ShowNegativeSign() const { return FShowNegativeSign; }
    void SetShowNegativeSign(bool v);
    const std::string& CurrencySymbol() const { return FCurrencySymbol; }
    void SetCurrencySymbol(const std::string& v);
    bool CurrencySymbolAligned() const { return FCurrencySymbolAligned; }
    void SetCurrencySymbolAligned(bool v);
    bool ZeroEmpty() const { return FZeroEmpty; }
    void SetZeroEmpty(bool v);
    TTextLayout TextLayout() const { return FTextLayout; }
    void SetTextLayout(TTextLayout v);
    // Refused unless 0 <= v <= 18; kept, nothing draws by it.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v);
    // Only its sign matters: the negative settings repaint while it is below zero.
    double Value() const { return FValue; }
    void SetValue(double v) { FValue = v; }

    // Metrics of CurrencyFont: the width of "0" and the height of "09"; the size of "分" in a
    // font as high as "分" and with characters three quarters as wide as "0".
    int CHNWidth() const;
    int CHNHeight() const;
    int ENGWidth() const;
    int ENGHeight() const;

    // The decimals of a field drawn in ledger style (its "=" count, else DecimalNumber); false
    // when the field is not one of CurrencyNames.
    bool FieldDecimals(const std::string& fieldName, int& decimals) const;
    // Draws amount in r when the field is one of CurrencyNames (and the style is enabled).
    // empty draws the digit grid without digits; lineExtension lets the separators reach up
    // into the grid line above the cell.
    void DrawByField(TCanvas& canvas, const TRect& r, bool empty, int lineExtension, double amount,
                     const std::string& fieldName);
    void DrawWithDecimals(TCanvas& canvas, const TRect& r, bool empty, int lineExtension,
                          int decimals, double amount);

private:
    void Changed();
    void NegativeChanged(); // only while Value is negative
    void CurrencyFontChanged(rtl::TObject*) { Changed(); }
    void NegativeFontChanged(rtl::TObject*) { NegativeChanged(); }
    template <class T> void Update(T& field, const T& v, bool negativeOnly = false);
    void EngMetrics(int& width, int& height) const;

    vcl::TControl* FGrid;
    bool FEnabled = false;
    std::string FCurrencyNames = ";;";
    int FDigitalNumber = 10, FDecimalNumber = 2;
    bool FFixColWidth = true;
    int FGridLineWidth = 1;
    TColor FGridLineColor = vcl::clSilver, FKilobitSeparatorColor = vcl::clGreen,
           FDecimalSeparatorColor = vcl::clRed, FColor = vcl::clWhite;
    bool FColorUseGridCellColor = true;
    std::unique_ptr<TFont> FCurrencyFont, FNegativeFont;
    bool FShowNegativeFont = false;
    TColor FNegativeColor = vcl::clRed;
    bool FShowNegativeColor = false, FShowNegativeSign = true;
    std::string FCurrencySymbol;
    bool FCurrencySymbolAligned = false, FZeroEmpty = false;
    TTextLayout FTextLayout = TTextLayout::tlCenter;
    int FMaxLength = 18;
    double FValue = 0;

public:
    // Events (docs/conventions.md).
    const rtl::TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const rtl::TNotifyEvent& handler) { FOnChange = handler; }

protected:
    rtl::TNotifyEvent FOnChange;
};

// The row colours of a grid; a change that alters a colour lays the grid out again.
class TFDBGridColors : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TFDBGridColors, rtl::TPersistent)
public:
    using OwnerType = TFDBGrid;
    explicit TFDBGridColors(TFDBGrid* grid = nullptr) : FGrid(grid) {}
    void Assign(const rtl::TPersistent* source) override;

    TColor OddRecColor() const { return FOddRecColor; }
    void SetOddRecColor(TColor v) { Update(FOddRecColor, v); }
    TColor EvenRecColor() const { return FEvenRecColor; }
    void SetEvenRecColor(TColor v) { Update(FEvenRecColor, v); }
    TColor FocusRecColor() const { return FFocusRecColor; }
    void SetFocusRecColor(TColor v) { Update(FFocusRecColor, v); }

private:
    void Update(TColor& field, TColor v);
    TFDBGrid* FGrid;
    TColor FOddRecColor = 0xECFFFB;   // pale yellow
    TColor FEvenRecColor = 0xE7F9CE;  // pale green
    TColor FFocusRecColor = 0xF2DCB7; // light blue
};

// The data grid of the system's forms.
class TFDBGrid : public db::TwwDBGrid {
    RTL_DECLARE_CLASS(TFDBGrid, db::TwwDBGrid)
public:
    explicit TFDBGrid(TComponent* owner);
    ~TFDBGrid() override;

    TFDBGridColors* GridColors() const { return FGridColors.get(); }
    void SetGridColors(TFDBGridColors* v) { FGridColors->Assign(v); }
    TCurrencyStyle* CHNCurrencyFields() const { return FCurrencyStyle.get(); }
    // Paint the area below the last record as further empty rows.
    bool GrawGridInBlank() const { return FGrawGridInBlank; }
    void SetGrawGridInBlank(bool v);
    // The colour of the last row painted: records set it, the empty rows continue from it.
    TColor LastRowColor() const { return FLastRowColor; }

    void Paint() override;
    // A press in the empty rows appends a record (when the grid may insert one).
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

protected:
    void CalcCellColors(db::TField* field, vcl::TGridDrawState state, bool highlight,
                        vcl::TFont* font, vcl::TBrush* brush) override;
    void DrawDataCell(const TRect& rect, db::TField* field, vcl::TGridDrawState state) override;
    void DrawCheckBoxCell(const TRect& rect, db::TField* field, vcl::TCheckBoxState checkState,
                          vcl::TGridDrawState state) override;

private:
    friend class TFDBGridColors;
    void Relayout();
    // The bottom of the last record row (the title rows when there is none).
    int RecordsBottom() const;
    int BottomLimit() const;
    // Whether the window of rows reaches the last record.
    bool LastRecordShown() const;
    void PaintEmptyRows();
    void ClickBelowRecords(int x, int y);

    std::unique_ptr<TFDBGridColors> FGridColors;
    std::unique_ptr<TCurrencyStyle> FCurrencyStyle;
    std::unique_ptr<vcl::TBitmap> FChecked, FUnchecked;
    bool FGrawGridInBlank = true;
    TColor FLastRowColor = 0;
};

} // namespace components
