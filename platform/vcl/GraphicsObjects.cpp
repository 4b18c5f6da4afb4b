/*
 * Fonts, brushes and pens hold plain values, and each setter stores a value only when it differs
 * and then calls Changed, which fires the OnChange handler with the object itself. Assign copies
 * all values from an object of the same class in one step and announces the copy with a single
 * Changed. TFont keeps its height in pixels and derives the point size from it through
 * PixelsPerInch, using MulDiv's rounding. The type-info builders list the enumeration names in
 * declaration order for the published properties.
 */
#include "platform/vcl/GraphicsObjects.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace vcl {

namespace {

// Built once, on the first call. The style enumeration is wrapped as a set type because Style
// holds any combination of the four styles.
const rtl::TTypeInfo* FontStylesTypeInfo() {
    static const rtl::TTypeInfo* ti = rtl::SetTypeInfo(
        "TFontStyles",
        rtl::EnumTypeInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
    return ti;
}

const rtl::TTypeInfo* FontPitchTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::EnumTypeInfo("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
    return ti;
}

const rtl::TTypeInfo* BrushStyleTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::EnumTypeInfo("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                          "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    return ti;
}

const rtl::TTypeInfo* PenStyleTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::EnumTypeInfo("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                                        "psClear", "psInsideFrame"});
    return ti;
}

// The names follow TPenMode's order, so each name's position is its enumerator's value.
const rtl::TTypeInfo* PenModeTypeInfo() {
    static const rtl::TTypeInfo* ti = rtl::EnumTypeInfo(
        "TPenMode", {"pmBlack", "pmNotMerge", "pmMaskNotPen", "pmNotCopy", "pmMaskPenNot", "pmNot",
                     "pmXor", "pmNotMask", "pmMask", "pmNotXor", "pmNop", "pmMergeNotPen", "pmCopy",
                     "pmMergePenNot", "pmMerge", "pmWhite"});
    return ti;
}

// Windows' MulDiv: rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // The product is formed in 64 bits, so it cannot overflow before the division. Adding half the
    // divisor to the magnitude rounds to the nearest whole, and the sign is put back afterwards:
    // MulDiv(8, 96, 72) is 1608 / 144 = 11, and MulDiv(-11, 72, 96) is -(1680 / 192) = -8.
    int64_t n = int64_t(a) * b;
    int64_t q = (std::llabs(n) * 2 + std::llabs(c)) / (2 * std::llabs(c));
    return int(((n < 0) != (c < 0)) ? -q : q);
}

} // namespace

RTL_BEGIN_ABSTRACT_CLASS(TGraphicsObject, TPersistent)
RTL_END_CLASS

void TGraphicsObject::Changed() {
    FOnChange(this);
}

RTL_BEGIN_CLASS(TFont, TGraphicsObject)
c.Int("Charset", &TFont::GetCharset, &TFont::SetCharset, CharsetTypeInfo());
c.Int("Color", &TFont::GetColor, &TFont::SetColor, ColorTypeInfo());
c.Int("Height", &TFont::GetHeight, &TFont::SetHeight);
c.Str("Name", &TFont::GetName, &TFont::SetName);
c.Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch, FontPitchTypeInfo());
c.Int("Size", &TFont::GetSize, &TFont::SetSize);
c.Set("Style", &TFont::GetStyle, &TFont::SetStyle, FontStylesTypeInfo());
RTL_END_CLASS

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Assign(const TPersistent* source) {
    if (auto* f = dynamic_cast<const TFont*>(source)) {
        // Assigning a font to itself changes nothing and fires no OnChange.
        if (f == this) return;
        // PixelsPerInch itself is not copied. At a different resolution the height is recomputed
        // from the source's point size: -16 pixels at 120 ppi is 10 points, which becomes -13 at
        // 96 ppi.
        FName = f->FName;
        // Heights are pixels of the source's resolution.
        FHeight = f->PixelsPerInch == PixelsPerInch ? f->FHeight
                                                    : -MulDiv(f->GetSize(), PixelsPerInch, 72);
        FColor = f->FColor;
        FStyle = f->FStyle;
        FCharset = f->FCharset;
        FPitch = f->FPitch;
        // Fires once for the whole copy, even when every value was already equal.
        Changed();
        return;
    }
    // Any other source goes to the inherited Assign.
    inherited::Assign(source);
}

void TFont::SetName(const std::string& value) {
    // An empty name leaves the current face in place.
    if (value.empty() || value == FName) return;
    FName = value;
    Changed();
}

int TFont::GetSize() const {
    // At the default 96 ppi, a height of -11 gives 8 points.
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int value) {
    // Goes through SetHeight, so a size that rounds to the current height fires no OnChange; 8
    // points at 96 ppi is a height of -11.
    SetHeight(-MulDiv(value, PixelsPerInch, 72));
}

void TFont::SetHeight(int value) {
    if (value == FHeight) return;
    FHeight = value;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TFont::SetCharset(int value) {
    // Only the low byte is kept, so 0x1FF is stored as 0xFF and may then equal the current value.
    value &= 0xFF;
    if (value == FCharset) return;
    FCharset = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == FPitch) return;
    FPitch = value;
    Changed();
}

RTL_BEGIN_CLASS(TBrush, TGraphicsObject)
c.Int("Color", &TBrush::GetColor, &TBrush::SetColor, ColorTypeInfo());
c.Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle, BrushStyleTypeInfo());
RTL_END_CLASS

void TBrush::Assign(const TPersistent* source) {
    // A brush assigned to itself still fires OnChange.
    if (auto* b = dynamic_cast<const TBrush*>(source)) {
        FColor = b->FColor;
        FStyle = b->FStyle;
        Changed();
        return;
    }
    inherited::Assign(source);
}

void TBrush::SetColor(TColor value) {
    // On a clear brush, setting the same colour still goes ahead, because it turns the brush solid
    // and fires OnChange.
    if (value == FColor && FStyle != TBrushStyle::bsClear) return;
    FColor = value;
    // Choosing a colour makes a clear brush solid again, as the VCL does.
    if (FStyle == TBrushStyle::bsClear) FStyle = TBrushStyle::bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

RTL_BEGIN_CLASS(TPen, TGraphicsObject)
c.Int("Color", &TPen::GetColor, &TPen::SetColor, ColorTypeInfo());
c.Enum("Mode", &TPen::GetMode, &TPen::SetMode, PenModeTypeInfo());
c.Enum("Style", &TPen::GetStyle, &TPen::SetStyle, PenStyleTypeInfo());
c.Int("Width", &TPen::GetWidth, &TPen::SetWidth);
RTL_END_CLASS

void TPen::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPen*>(source)) {
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    inherited::Assign(source);
}

void TPen::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value) {
    value = std::max(1, value);
    // Compared after the clamp, so setting 0 on a width of 1 fires nothing.
    if (value == FWidth) return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value) {
    if (value == FMode) return;
    FMode = value;
    Changed();
}

} // namespace vcl
