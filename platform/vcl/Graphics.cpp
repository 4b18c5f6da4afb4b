/*
 * Implements the drawing layer over Qt images. Colour, cursor and charset identifiers are looked
 * up for streaming, and fonts, brushes and pens report each real change through OnChange. TCanvas
 * draws into whatever QImage a subclass exposes through Image(). Shapes are rendered by Qt into a
 * coverage image and then merged pixel by pixel with the pen mode, while copies go through ternary
 * raster operations. TBitmap owns a QImage and a canvas that rethresholds monochrome images after
 * each change. TPicture wraps one bitmap made on demand, TImageList slices bitmaps into equal
 * cells with a transparency flag per pixel, and named bitmap resources come from producers kept in
 * a locked table.
 */
#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace vcl {

// ---- Geometry ----------------------------------------------------------------------------

TRect IntersectRect(const TRect& a, const TRect& b) {
    // Takes the larger left and top and the smaller right and bottom: {0,0,10,10} and {5,5,20,20}
    // give {5,5,10,10}.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    // Rectangles that only touch at an edge, or do not meet at all, come back as all zero rather
    // than with inverted edges.
    if (r.IsEmpty()) return {};
    return r;
}

// Positive dx and dy grow both sides, so the width rises by 2*dx; negative values shrink it and
// can leave it inverted.
void InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx;
    r.Top -= dy;
    r.Right += dx;
    r.Bottom += dy;
}

void OffsetRect(TRect& r, int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

// ---- Colours -----------------------------------------------------------------------------

namespace {

// The classic Windows scheme, indexed by the system colour number.
constexpr TColor kSysPalette[31] = {
    0xC0C0C0, // scroll bar
    0x808000, // desktop
    0x800000, // active caption
    0x808080, // inactive caption
    0xC0C0C0, // menu
    0xFFFFFF, // window
    0x000000, // window frame
    0x000000, // menu text
    0x000000, // window text
    0xFFFFFF, // caption text
    0xC0C0C0, // active border
    0xC0C0C0, // inactive border
    0x808080, // application work space
    0x800000, // highlight
    0xFFFFFF, // highlight text
    0xC0C0C0, // button face
    0x808080, // button shadow
    0x808080, // grey text
    0x000000, // button text
    0xC0C0C0, // inactive caption text
    0xFFFFFF, // button highlight
    0x000000, // 3-D dark shadow
    0xC0C0C0, // 3-D light
    0x000000, // info text
    0xE1FFFF, // info background
    0xC0C0C0, // (unused)
    0x800000, // hot light
    0xD08410, // gradient active caption
    0xB5B5B5, // gradient inactive caption
    0x800000, // menu highlight
    0xC0C0C0, // menu bar
};

// Pairs a colour value with the identifier used when properties are streamed; both directions scan
// the table below linearly.
struct ColorName {
    TColor Value;
    const char* Name;
};

// ColorToIdent returns the first entry whose value matches, so if two identifiers ever shared a
// value, the earlier one would be written out.
const ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

struct CursorName {
    TCursor Value;
    const char* Name;
};

// Cursor identifiers for streaming; IdentToCursor and CursorToIdent scan this table in order and
// stop at the first match.
const CursorName kCursorNames[] = {
    {crDefault, "crDefault"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    {crNone, "crNone"},
};

struct CharsetName {
    int Value;
    const char* Name;
};

// Charset numbers and their identifiers; a number that is not listed has no identifier, and
// CharsetToIdent returns false for it.
const CharsetName kCharsetNames[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// Adapters in the int64 form that rtl::IntegerTypeInfo takes. They forward to the typed lookups
// defined below and leave value untouched when the identifier is unknown.
bool ColorIdentToInt(std::string_view ident, int64_t& value) {
    TColor c;
    if (!IdentToColor(ident, c)) return false;
    value = c;
    return true;
}

// The streamed number is cast to TColor before the search, so only a value that survives that cast
// can find its name.
bool ColorIntToIdent(int64_t value, std::string& ident) {
    return ColorToIdent(TColor(value), ident);
}

bool CursorIdentToInt(std::string_view ident, int64_t& value) {
    TCursor c;
    if (!IdentToCursor(ident, c)) return false;
    value = c;
    return true;
}

bool CursorIntToIdent(int64_t value, std::string& ident) {
    return CursorToIdent(TCursor(value), ident);
}

bool CharsetIdentToInt(std::string_view ident, int64_t& value) {
    int c;
    if (!IdentToCharset(ident, c)) return false;
    value = c;
    return true;
}

bool CharsetIntToIdent(int64_t value, std::string& ident) {
    // int(value) narrows the streamed number before the charset table is scanned.
    return CharsetToIdent(int(value), ident);
}

} // namespace

// Negative colours are system colours, and their low byte indexes kSysPalette: a system colour
// whose low byte is 15 gives kSysPalette[15], while an index past the table's 31 entries gives 0.
// Non-negative values are already 0x00BBGGRR and pass through unchanged.
TColor ColorToRGB(TColor color) {
    if (color < 0) {
        int index = color & 0xFF;
        return index < int(std::size(kSysPalette)) ? kSysPalette[index] : 0;
    }
    return color;
}

// Each name is compared with rtl::SameText in table order; on no match color is left as it was and
// false comes back.
bool IdentToColor(std::string_view ident, TColor& color) {
    for (const auto& n : kColorNames)
        if (rtl::SameText(ident, n.Name)) {
            color = n.Value;
            return true;
        }
    return false;
}

bool ColorToIdent(TColor color, std::string& ident) {
    for (const auto& n : kColorNames)
        if (n.Value == color) {
            ident = n.Name;
            return true;
        }
    return false;
}

// Named colours are written as their identifier. Any other value becomes '$' followed by eight hex
// digits of its 32-bit pattern, so 0x00123456 gives "$00123456" and a negative system colour keeps
// all its bits.
std::string ColorToString(TColor color) {
    std::string s;
    if (ColorToIdent(color, s)) return s;
    std::string hex = "$";
    hex += rtl::IntToHex(uint32_t(color), 8);
    return hex;
}

// Tries an identifier first and then a number. The accepted range runs from INT32_MIN up to
// UINT32_MAX, so the signed and the unsigned spelling of the same 32 bits reach the same TColor
// through the uint32_t cast.
TColor StringToColor(std::string_view text) {
    TColor c;
    if (IdentToColor(text, c)) return c;
    int64_t v;
    // "$8000000F" does not fit an int but is a colour.
    if (rtl::TryStrToInt64(text, v) && v >= INT32_MIN && v <= int64_t(UINT32_MAX))
        return TColor(uint32_t(v));
    // Text that is neither a known identifier nor an in-range number raises EConvertError, which
    // callers reading streamed properties will see.
    throw rtl::EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// Built on the first call and kept in a function-local static, so every Color property registered
// below shares one type-info object; the cursor and charset versions work the same way.
const rtl::TTypeInfo* ColorTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::IntegerTypeInfo("TColor", &ColorIdentToInt, &ColorIntToIdent);
    return ti;
}

bool IdentToCursor(std::string_view ident, TCursor& cursor) {
    for (const auto& n : kCursorNames)
        if (rtl::SameText(ident, n.Name)) {
            cursor = n.Value;
            return true;
        }
    return false;
}

bool CursorToIdent(TCursor cursor, std::string& ident) {
    for (const auto& n : kCursorNames)
        if (n.Value == cursor) {
            ident = n.Name;
            return true;
        }
    return false;
}

const rtl::TTypeInfo* CursorTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::IntegerTypeInfo("TCursor", &CursorIdentToInt, &CursorIntToIdent);
    return ti;
}

bool IdentToCharset(std::string_view ident, int& charset) {
    for (const auto& n : kCharsetNames)
        if (rtl::SameText(ident, n.Name)) {
            charset = n.Value;
            return true;
        }
    return false;
}

bool CharsetToIdent(int charset, std::string& ident) {
    for (const auto& n : kCharsetNames)
        if (n.Value == charset) {
            ident = n.Name;
            return true;
        }
    return false;
}

const rtl::TTypeInfo* CharsetTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::IntegerTypeInfo("TFontCharset", &CharsetIdentToInt, &CharsetIntToIdent);
    return ti;
}

// ---- Fonts, brushes, pens ----------------------------------------------------------------

namespace {

// Type infos for the enum and set properties registered further down; each name list follows the
// order of the enumerators it describes.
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

const rtl::TTypeInfo* PenModeTypeInfo() {
    // The position of each name is the mode's number, and ApplyRop2 reads that number as a truth
    // table: pmBlack is 0, pmCopy 12 and pmWhite 15.
    static const rtl::TTypeInfo* ti = rtl::EnumTypeInfo(
        "TPenMode", {"pmBlack", "pmNotMerge", "pmMaskNotPen", "pmNotCopy", "pmMaskPenNot", "pmNot",
                     "pmXor", "pmNotMask", "pmMask", "pmNotXor", "pmNop", "pmMergeNotPen", "pmCopy",
                     "pmMergePenNot", "pmMerge", "pmWhite"});
    return ti;
}

// Windows' MulDiv: rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // Computes a*b in 64 bits so that large products do not overflow, then rounds |n|/|c| to
    // nearest by adding half of |c| before dividing, and finally restores the sign. MulDiv(3, 1,
    // 2): n=3, q=(6+2)/4=2, so 1.5 rounds up to 2; MulDiv(-11, 72, 96): q=(1584+96)/192=8, result
    // -8.
    int64_t n = int64_t(a) * b;
    int64_t q = (std::llabs(n) * 2 + std::llabs(c)) / (2 * std::llabs(c));
    return int(((n < 0) != (c < 0)) ? -q : q);
}

bool HaveGui() {
    // Without a QGuiApplication Qt has no fonts, so text metrics fall back to estimates and text
    // is not painted.
    return QGuiApplication::instance() != nullptr;
}

} // namespace

// Abstract base for fonts, brushes and pens; it only supplies Changed, which raises OnChange.
RTL_BEGIN_ABSTRACT_CLASS(TGraphicsObject, TPersistent)
RTL_END_CLASS

void TGraphicsObject::Changed() {
    // The setters below call Changed only when a stored value really changes, so each OnChange
    // means a visible difference.
    OnChange(this);
}

// Streamed properties of a font. Color and Charset are written as identifiers through their type
// infos. Size and Height both end up in FHeight, because SetSize converts points to pixels and
// passes the result to SetHeight.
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

// Copies every field from another TFont and fires Changed once; assigning a font to itself returns
// without an event. When the resolutions differ, the height is rebuilt from the source's point
// size: a 9-point source on a font at 120 ppi gives -MulDiv(9, 120, 72) = -15. Anything other than
// a TFont goes to the inherited Assign.
void TFont::Assign(const TPersistent* source) {
    if (auto* f = dynamic_cast<const TFont*>(source)) {
        if (f == this) return;
        FName = f->FName;
        // Heights are pixels of the source's resolution.
        FHeight = f->PixelsPerInch == PixelsPerInch ? f->FHeight
                                                    : -MulDiv(f->GetSize(), PixelsPerInch, 72);
        FColor = f->FColor;
        FStyle = f->FStyle;
        FCharset = f->FCharset;
        FPitch = f->FPitch;
        Changed();
        return;
    }
    inherited::Assign(source);
}

void TFont::SetName(const std::string& value) {
    // A name equal to the current one, or an empty one, changes nothing and fires no event.
    if (value.empty() || value == FName) return;
    FName = value;
    Changed();
}

int TFont::GetSize() const {
    // Points from the pixel height at this font's resolution: a height of -16 at 96 ppi gives
    // -MulDiv(-16, 72, 96) = 12. A positive (cell) height therefore gives a negative size.
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int value) {
    // Stores the size as a negative (em) height: 10 points at 96 ppi is -MulDiv(10, 96, 72) = -13,
    // with 13.33 rounded down.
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
    // Only the low byte is kept, so 256 is stored as 0. The mask is applied before the comparison,
    // so such a value fires no change when FCharset is already 0.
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

// Builds the QFont used for measuring and painting. A listed Windows face name is replaced through
// kFaces, a CJK-capable family is appended as a fallback, the pixel size is derived from FHeight,
// and the style bits are copied one by one.
QFont TFont::ToQFont() const {
    static const char* const kCjk = "WenQuanYi Micro Hei";
    // Windows face names the forms use, and what stands in for them here.
    static const std::map<std::string, const char*> kFaces = {
        {"宋体", kCjk},
        {"SimSun", kCjk},
        {"新宋体", kCjk},
        {"NSimSun", kCjk},
        {"新細明體", kCjk},
        {"MingLiU", kCjk},
        {"PMingLiU", kCjk},
        {"细明体", kCjk},
        {"黑体", kCjk},
        {"SimHei", kCjk},
        {"微软雅黑", kCjk},
        {"Microsoft YaHei", kCjk},
        {"Tahoma", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Microsoft Sans Serif", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"System", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono"},
        {"Fixedsys", "DejaVu Sans Mono"},
        {"Times New Roman", "DejaVu Serif"},
    };
    QStringList families;
    auto it = kFaces.find(FName);
    // A face that is not in kFaces goes to Qt under its own name.
    families << QString::fromUtf8(it != kFaces.end() ? it->second : FName.c_str());
    // setFamilies takes an ordered list, so placing the CJK face second lets Qt fall back to it
    // for glyphs the first family lacks; it is not added twice when it is already first.
    if (families.front() != kCjk) families << kCjk;
    QFont f;
    f.setFamilies(families);
    // A negative height is the em size; a positive one the cell, about 6/5 of the em.
    int px = FHeight < 0 ? -FHeight : FHeight > 0 ? std::max(1, FHeight * 5 / 6) : 11;
    // Worked through: FHeight -13 gives 13 px, FHeight 16 gives 16*5/6 = 13 px, and FHeight 0
    // gives 11 px. A cell height of 1 still yields one pixel through the inner max.
    f.setPixelSize(std::max(1, px));
    f.setBold(FStyle.Contains(TFontStyle::fsBold));
    f.setItalic(FStyle.Contains(TFontStyle::fsItalic));
    f.setUnderline(FStyle.Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(FStyle.Contains(TFontStyle::fsStrikeOut));
    // Only fpFixed sets Qt's fixed pitch; fpDefault and fpVariable leave Qt's own choice.
    if (FPitch == TFontPitch::fpFixed) f.setFixedPitch(true);
    return f;
}

// Streamed brush properties; Color is written as a colour identifier when one exists.
RTL_BEGIN_CLASS(TBrush, TGraphicsObject)
c.Int("Color", &TBrush::GetColor, &TBrush::SetColor, ColorTypeInfo());
c.Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle, BrushStyleTypeInfo());
RTL_END_CLASS

void TBrush::Assign(const TPersistent* source) {
    // Copies colour and style and fires Changed. There is no self test, so assigning a brush to
    // itself still raises OnChange.
    if (auto* b = dynamic_cast<const TBrush*>(source)) {
        FColor = b->FColor;
        FStyle = b->FStyle;
        Changed();
        return;
    }
    inherited::Assign(source);
}

void TBrush::SetColor(TColor value) {
    // The same colour still counts as a change while the brush is clear, because the style must
    // turn solid below and that has to be reported.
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
    // Copies all four pen fields and fires Changed once; a source that is not a TPen goes to the
    // inherited Assign.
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
    // Widths below one are raised to one, so 0 or -3 become 1 and a pen is never narrower than a
    // pixel.
    value = std::max(1, value);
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

// ---- Pixels ------------------------------------------------------------------------------

namespace {

// Pixels as 0x00BBGGRR, read and written straight on the image's bytes.
TColor ReadPx(const QImage& img, int x, int y) {
    // Known 24- and 32-bit layouts are read straight from the bytes, in the B, G, R order this
    // code uses for them; any other format goes through QImage::pixel. With bytes 0x10, 0x20, 0x30
    // the result is 0x102030, that is red 0x30 and blue 0x10. Coordinates are not checked here,
    // and every caller keeps them inside the image.
    const uint8_t* p = img.constScanLine(y);
    switch (img.format()) {
    case QImage::Format_BGR888:
        p += x * 3;
        return TColor(p[2] | (p[1] << 8) | (p[0] << 16));
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        p += x * 4;
        return TColor(p[2] | (p[1] << 8) | (p[0] << 16));
    default: {
        QRgb c = img.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    }
}

void WritePx(QImage& img, int x, int y, TColor c) {
    // The inverse of ReadPx. The fourth byte of a 32-bit pixel is set to 0xFF, so ARGB images stay
    // opaque. As in ReadPx, the caller must pass coordinates inside the image.
    uint8_t* p = img.scanLine(y);
    switch (img.format()) {
    case QImage::Format_BGR888:
        p += x * 3;
        p[0] = uint8_t(GetBValue(c));
        p[1] = uint8_t(GetGValue(c));
        p[2] = uint8_t(GetRValue(c));
        return;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        p += x * 4;
        p[0] = uint8_t(GetBValue(c));
        p[1] = uint8_t(GetGValue(c));
        p[2] = uint8_t(GetRValue(c));
        p[3] = 0xFF;
        return;
    default:
        img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
}

// One row of pixels from x0 up to x1 in one colour: the scan line is found once, and 32-bit
// pixels are written whole (grids fill most of their area this way).
void FillSpan(QImage& img, int y, int x0, int x1, TColor c) {
    // An empty or inverted span writes nothing. x0 and x1 must already lie within the row;
    // FillRect clips them before calling.
    if (x0 >= x1) return;
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        auto* p = reinterpret_cast<uint32_t*>(img.scanLine(y)) + x0;
        // qRgb packs 0xFFRRGGBB, the same word the 32-bit formats keep per pixel, so a single
        // fill_n sets the whole span.
        std::fill_n(p, x1 - x0, uint32_t(qRgb(GetRValue(c), GetGValue(c), GetBValue(c))));
        return;
    }
    case QImage::Format_BGR888: {
        uint8_t* p = img.scanLine(y) + x0 * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            p[0] = uint8_t(GetBValue(c));
            p[1] = uint8_t(GetGValue(c));
            p[2] = uint8_t(GetRValue(c));
        }
        return;
    }
    default:
        for (int x = x0; x < x1; ++x)
            WritePx(img, x, y, c);
    }
}

QColor ToQColor(TColor c) {
    // System colours are resolved first, and then 0x00BBGGRR is split into Qt's red, green and
    // blue arguments.
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect ToQRect(const TRect& r) {
    // TRect's exclusive Right and Bottom become Qt's width and height, so Rect(2,3,10,8) is
    // QRect(2,3,8,5).
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

TRect Normalized(int x1, int y1, int x2, int y2) {
    // Orders the corners so that left <= right and top <= bottom: (10,5,2,8) becomes {2,5,10,8}.
    // Drawing therefore accepts corners in either order.
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

TColor MonoOf(TColor c) {
    // Splits at half of the greatest channel sum (765). Mid grey 0x808080 sums to 384 and becomes
    // white; 0x7F7F7F sums to 381 and becomes black.
    return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384 ? clWhite : clBlack;
}

// The pen's binary raster operation: the mode's number is the truth table over (pen, dest).
uint32_t ApplyRop2(TPenMode mode, uint32_t pen, uint32_t dest) {
    // Bit i of the mode covers the case where the pen bit equals bit 1 of i and the destination
    // bit equals bit 0 of i; the result ORs the terms whose bits are set. pmCopy (12, bits 2 and
    // 3) gives pen&~dest | pen&dest = pen, and pmXor (6) gives pen ^ dest.
    unsigned t = unsigned(mode);
    uint32_t r = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (t >> i & 1) r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
    // Working on whole words applies the table to all 24 colour bits at once; the top byte is
    // dropped so the result stays a plain RGB TColor.
    return r & 0xFFFFFF;
}

// Renders a shape without antialiasing into a coverage image of its bounds, then combines
// each covered pixel with the colour by the pen mode.
template <class F>
void PaintCovered(QImage& img, QRect bounds, TColor color, TPenMode mode, F draw) {
    // The bounds are clipped to the image first, so a shape partly or wholly off the canvas costs
    // only its visible area. pmNop would leave every pixel as it is, so it returns at once.
    QRect b = bounds.intersected(img.rect());
    if (b.isEmpty() || mode == TPenMode::pmNop) return;
    // Premultiplied ARGB cleared to transparent: anything the lambda paints, in any opaque colour,
    // marks coverage, and later only the alpha is read.
    QImage cov(b.size(), QImage::Format_ARGB32_Premultiplied);
    cov.fill(Qt::transparent);
    {
        // The painter lives in its own block so it has finished writing cov before the loop below
        // reads it. The translation lets the lambda draw in canvas coordinates while the pixels
        // land in the small coverage image.
        QPainter p(&cov);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-b.topLeft());
        draw(p);
    }
    // System colours are resolved once here, before the per-pixel loop.
    uint32_t pen = uint32_t(ColorToRGB(color)) & 0xFFFFFF;
    for (int y = 0; y < b.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(cov.constScanLine(y));
        for (int x = 0; x < b.width(); ++x) {
            // A pixel with alpha under half counts as uncovered and keeps its destination value.
            if (qAlpha(line[x]) < 128) continue;
            int ix = b.left() + x, iy = b.top() + y;
            uint32_t d = uint32_t(ReadPx(img, ix, iy));
            WritePx(img, ix, iy, TColor(ApplyRop2(mode, pen, d)));
        }
    }
}

// bsSolid, and any style not listed, maps to a solid Qt pattern; bsClear maps to no brush.
Qt::BrushStyle ToQBrushStyle(TBrushStyle s) {
    switch (s) {
    case TBrushStyle::bsHorizontal:
        return Qt::HorPattern;
    case TBrushStyle::bsVertical:
        return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal:
        return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal:
        return Qt::BDiagPattern;
    case TBrushStyle::bsCross:
        return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross:
        return Qt::DiagCrossPattern;
    case TBrushStyle::bsClear:
        return Qt::NoBrush;
    default:
        return Qt::SolidPattern;
    }
}

// The pixels of a one-pixel line from a to b, b itself left out, as GDI draws it; the pen
// style's dash pattern decides which are set.
void LinePixels(TPoint a, TPoint b, TPenStyle style, std::vector<TPoint>& out) {
    // Each character is one step along the line: '1' sets the pixel and '0' skips it, and the
    // pattern repeats. kDash gives 18 pixels on and 6 off, and kDot gives 3 on and 3 off.
    static const char* const kDash = "111111111111111111000000";
    static const char* const kDot = "111000";
    static const char* const kDashDot = "111111111111000111000";
    static const char* const kDashDotDot = "111111111111000111000111000";
    const char* pattern = nullptr;
    switch (style) {
    case TPenStyle::psDash:
        pattern = kDash;
        break;
    case TPenStyle::psDot:
        pattern = kDot;
        break;
    case TPenStyle::psDashDot:
        pattern = kDashDot;
        break;
    case TPenStyle::psDashDotDot:
        pattern = kDashDotDot;
        break;
    default:
        break;
    }
    // plen is read only when a pattern exists; for solid styles the pattern test short-circuits
    // and every step is emitted.
    size_t plen = pattern ? std::strlen(pattern) : 1;
    // Integer line stepping with the error term err = dx + dy, where dy is kept negative. Each
    // step moves x when 2*err >= dy and y when 2*err <= dx; a diagonal step moves both.
    int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy, x = a.X, y = a.Y;
    size_t n = 0;
    // The loop stops on reaching b before emitting it, so the end point is never set and a == b
    // gives no pixels. From (0,0) to (3,1) the pixels are (0,0), (1,0) and (2,1). Consecutive
    // LineTo calls therefore never set a shared corner twice, which matters for XOR modes.
    while (x != b.X || y != b.Y) {
        // n counts every step, set or skipped, so the pattern phase follows the distance along the
        // line.
        if (!pattern || pattern[n % plen] == '1') out.push_back({x, y});
        ++n;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Line height and ascent in pixels, either measured by Qt or estimated when there is no GUI.
struct TextMetrics {
    int Height = 0, Ascent = 0;
};

// Without a GUI application Qt has no fonts; text is then measured by estimate and not drawn.
int EstimateWidth(const TFont& font, const std::string& text) {
    // Height 0 falls back to 11 pixels, the same default ToQFont uses. The character length is
    // taken from the UTF-8 lead byte. Three- and four-byte characters take a full em and the rest
    // about 11/20 em: with height -13, "ab" is 2*((143+10)/20) = 14 pixels.
    int em = std::abs(font.GetHeight()) ? std::abs(font.GetHeight()) : 11;
    int w = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = uint8_t(text[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += len >= 3 ? em : (em * 11 + 10) / 20;
        i += len;
    }
    return w;
}

TextMetrics MetricsOf(const TFont& font) {
    if (!HaveGui()) {
        int em = std::abs(font.GetHeight()) ? std::abs(font.GetHeight()) : 11;
        // The estimated line height is em + em/4 + 1, with the ascent equal to em: em 13 gives
        // 13+3+1 = 17.
        return {em + em / 4 + 1, em};
    }
    QFontMetrics fm(font.ToQFont());
    return {fm.height(), fm.ascent()};
}

int WidthOf(const TFont& font, const std::string& text) {
    // Empty text is zero wide and needs no font at all.
    if (text.empty()) return 0;
    if (!HaveGui()) return EstimateWidth(font, text);
    return QFontMetrics(font.ToQFont()).horizontalAdvance(QString::fromStdString(text));
}

} // namespace

uint32_t ApplyRop3(TCopyMode rop, uint32_t pattern, uint32_t source, uint32_t dest) {
    // Bits 16 to 23 of the code are its truth table over (pattern, source, dest): bit i is chosen
    // by pattern = bit 2, source = bit 1 and dest = bit 0 of i. A table byte of 0xCC sets bits 2,
    // 3, 6 and 7, all with the source bit set, so the result is the source.
    unsigned t = (uint32_t(rop) >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (t >> i & 1)
            r |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                 ((i & 1) ? dest : ~dest);
    return r & 0xFFFFFF;
}

// ---- Canvas ------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCanvas, TPersistent)
RTL_END_CLASS

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::Changed() {
    OnChange(this);
}

// Returns -1 when there is no image or the point is outside it; otherwise returns the stored RGB,
// which is never a system colour.
TColor TCanvas::Pixel(int x, int y) const {
    QImage* img = Image();
    if (!img || !img->rect().contains(x, y)) return -1;
    return ReadPx(*img, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    // System colours are resolved before writing. A point off the image is ignored and fires no
    // Changed.
    QImage* img = Image();
    if (!img || !img->rect().contains(x, y)) return;
    WritePx(*img, x, y, ColorToRGB(color));
    Changed();
}

// Fills with the brush only; a clear brush draws nothing and fires no change. A solid fill writes
// clipped spans straight into the image. A hatched fill goes through PaintCovered with pmCopy, so
// the canvas pen mode never affects FillRect.
void TCanvas::FillRect(const TRect& r) {
    QImage* img = Image();
    if (!img || FBrush->GetStyle() == TBrushStyle::bsClear) return;
    TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (FBrush->GetStyle() == TBrushStyle::bsSolid) {
        // Clipping to the image keeps FillSpan inside each row; a rectangle wholly outside the
        // image gives the all-zero rectangle and so no rows.
        TRect c = IntersectRect(n, {0, 0, img->width(), img->height()});
        TColor col = ColorToRGB(FBrush->GetColor());
        for (int y = c.Top; y < c.Bottom; ++y)
            FillSpan(*img, y, c.Left, c.Right, col);
    } else {
        // Only coverage counts inside PaintCovered, so the hatch lines take the brush colour and
        // the gaps between them keep the old pixels.
        QBrush brush(ToQColor(FBrush->GetColor()), ToQBrushStyle(FBrush->GetStyle()));
        PaintCovered(*img, ToQRect(n), FBrush->GetColor(), TPenMode::pmCopy,
                     [&](QPainter& p) { p.fillRect(ToQRect(n), brush); });
    }
    Changed();
}

// Draws a one-pixel border in the brush colour, not the pen's, and ignores both the brush style
// and the pen mode. Right-1 and Bottom-1 are the last pixels inside, because Right and Bottom lie
// outside.
void TCanvas::FrameRect(const TRect& r) {
    QImage* img = Image();
    if (!img) return;
    TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (n.IsEmpty()) return;
    TColor col = ColorToRGB(FBrush->GetColor());
    auto put = [&](int x, int y) {
        if (img->rect().contains(x, y)) WritePx(*img, x, y, col);
    };
    for (int x = n.Left; x < n.Right; ++x) {
        put(x, n.Top);
        put(x, n.Bottom - 1);
    }
    for (int y = n.Top; y < n.Bottom; ++y) {
        put(n.Left, y);
        put(n.Right - 1, y);
    }
    Changed();
}

// The interior uses the brush and the frame uses the pen; both are merged through the pen mode.
// Either part is skipped when its style is clear.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    QImage* img = Image();
    if (!img) return;
    TRect n = Normalized(x1, y1, x2, y2);
    if (n.IsEmpty()) return;
    TPenMode mode = FPen->GetMode();
    if (FBrush->GetStyle() != TBrushStyle::bsClear) {
        QBrush brush(ToQColor(FBrush->GetColor()), ToQBrushStyle(FBrush->GetStyle()));
        PaintCovered(*img, ToQRect(n), FBrush->GetColor(), mode,
                     [&](QPainter& p) { p.fillRect(ToQRect(n), brush); });
    }
    if (FPen->GetStyle() != TPenStyle::psClear) {
        int w = FPen->GetWidth();
        PaintCovered(*img, ToQRect(n), FPen->GetColor(), mode, [&](QPainter& p) {
            // The frame lies inside the rectangle, w pixels wide.
            QRect q = ToQRect(n);
            // Each band is capped at the rectangle's size, so a pen wider than the rectangle fills
            // it instead of spreading beyond it. QRect's right() and bottom() are inclusive, hence
            // the +1.
            p.fillRect(QRect(q.left(), q.top(), q.width(), std::min(w, q.height())), Qt::black);
            p.fillRect(QRect(q.left(), q.bottom() - w + 1, q.width(), std::min(w, q.height())),
                       Qt::black);
            p.fillRect(QRect(q.left(), q.top(), std::min(w, q.width()), q.height()), Qt::black);
            p.fillRect(QRect(q.right() - w + 1, q.top(), std::min(w, q.width()), q.height()),
                       Qt::black);
        });
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    QImage* img = Image();
    if (!img) return;
    TRect n = Normalized(x1, y1, x2, y2);
    if (n.IsEmpty()) return;
    // q is n less one pixel in width and height. The outline is drawn on q and the fill on q grown
    // back by one, which matches n's size.
    QRect q(n.Left, n.Top, n.Width() - 1, n.Height() - 1);
    TPenMode mode = FPen->GetMode();
    if (FBrush->GetStyle() != TBrushStyle::bsClear) {
        // Drawn in black on transparent only to mark coverage; PaintCovered then applies the real
        // brush colour and the pen mode.
        QBrush brush(Qt::black, ToQBrushStyle(FBrush->GetStyle()));
        PaintCovered(*img, ToQRect(n), FBrush->GetColor(), mode, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawEllipse(q.adjusted(0, 0, 1, 1));
        });
    }
    if (FPen->GetStyle() != TPenStyle::psClear) {
        PaintCovered(*img, ToQRect(n), FPen->GetColor(), mode, [&](QPainter& p) {
            // A Qt pen width of 0 is a cosmetic one-pixel pen; wider pens keep their width.
            p.setPen(QPen(Qt::black, FPen->GetWidth() > 1 ? FPen->GetWidth() : 0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(q);
        });
    }
    Changed();
}

void TCanvas::LineTo(int x, int y) {
    QImage* img = Image();
    // PenPos moves to (x, y) even when nothing is drawn, so the next LineTo always starts from
    // here.
    TPoint from = PenPos;
    PenPos = {x, y};
    if (!img || FPen->GetStyle() == TPenStyle::psClear) return;
    int w = FPen->GetWidth();
    // The end point gets +1 because Normalized's Right and Bottom are exclusive. The bounds are
    // then padded by w on every side so that thick round-capped lines are not clipped.
    QRect bounds = ToQRect(Normalized(from.X, from.Y, x + 1, y + 1)).adjusted(-w, -w, w, w);
    PaintCovered(*img, bounds, FPen->GetColor(), FPen->GetMode(), [&](QPainter& p) {
        // Thin lines use the pixel stepping above, which honours the dash styles. Thicker lines
        // are drawn solid by Qt with round caps, so dash styles apply only at width one.
        if (w <= 1) {
            std::vector<TPoint> pts;
            LinePixels(from, {x, y}, FPen->GetStyle(), pts);
            for (TPoint pt : pts)
                p.fillRect(pt.X, pt.Y, 1, 1, Qt::black);
        } else {
            p.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap));
            // The +0.5 runs the line through pixel centres, so its width spreads evenly around the
            // integer points.
            p.drawLine(QPointF(from.X + 0.5, from.Y + 0.5), QPointF(x + 0.5, y + 0.5));
        }
    });
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    // Draws segment by segment through LineTo, each segment leaving out its end point, and then
    // puts the pen position back. An empty list draws nothing, and a single point draws nothing
    // either.
    if (points.empty()) return;
    TPoint keep = PenPos;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    PenPos = keep;
}

// Fills the polygon with the brush under the odd-even rule, merged by the pen mode, and then
// outlines it as a closed Polyline with the pen. Fewer than two points draw nothing.
void TCanvas::Polygon(const std::vector<TPoint>& points) {
    QImage* img = Image();
    if (!img || points.size() < 2) return;
    QPolygon poly;
    for (TPoint pt : points)
        poly << QPoint(pt.X, pt.Y);
    QRect bounds = poly.boundingRect().adjusted(-1, -1, 1, 1);
    if (FBrush->GetStyle() != TBrushStyle::bsClear) {
        QBrush brush(Qt::black, ToQBrushStyle(FBrush->GetStyle()));
        PaintCovered(*img, bounds, FBrush->GetColor(), FPen->GetMode(), [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawPolygon(poly, Qt::OddEvenFill);
        });
    }
    std::vector<TPoint> closed = points;
    // Repeating the first point closes the outline. The first segment already set that point, and
    // LineTo leaves out each end point, so it is drawn only once.
    closed.push_back(points.front());
    Polyline(closed);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    QImage* img = Image();
    if (!img) return;
    TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (n.IsEmpty()) return;
    auto flip = [&](int x, int y) {
        // Only pixels with an even x+y are touched, which gives the dotted look; XOR with 0xFFFFFF
        // inverts all three channels.
        if (((x + y) & 1) || !img->rect().contains(x, y)) return;
        WritePx(*img, x, y, ReadPx(*img, x, y) ^ 0xFFFFFF);
    };
    // Each frame pixel once, so that a second call undoes the first.
    for (int x = n.Left; x < n.Right; ++x) {
        flip(x, n.Top);
        // In a one-row rectangle the top and bottom are the same row, and this test stops that row
        // from being flipped back. The column test further down does the same for a one-column
        // rectangle.
        if (n.Bottom - 1 > n.Top) flip(x, n.Bottom - 1);
    }
    for (int y = n.Top + 1; y < n.Bottom - 1; ++y) {
        flip(n.Left, y);
        if (n.Right - 1 > n.Left) flip(n.Right - 1, y);
    }
    Changed();
}

int TCanvas::TextWidth(const std::string& text) const {
    return WidthOf(*FFont, text);
}

// The text is ignored, so a string with line breaks still reports the height of a single line.
int TCanvas::TextHeight(const std::string& text) const {
    (void)text;
    return MetricsOf(*FFont).Height;
}

TSize TCanvas::TextExtent(const std::string& text) const {
    return {TextWidth(text), TextHeight(text)};
}

namespace {

// Draws a line of text with its top at y; the font colour, no background.
void PaintText(QImage& img, const TFont& font, int x, int y, const QString& text,
               const TRect* clip) {
    // Without a GUI nothing is painted, though callers still fill backgrounds and fire Changed.
    if (!HaveGui() || text.isEmpty()) return;
    QPainter p(&img);
    if (clip) p.setClipRect(ToQRect(*clip));
    QFont qf = font.ToQFont();
    p.setFont(qf);
    p.setPen(ToQColor(font.GetColor()));
    // y is the top of the line, while Qt draws at the baseline, hence the ascent is added.
    p.drawText(x, y + QFontMetrics(qf).ascent(), text);
}

} // namespace

// Fills the text box with the brush unless it is clear, paints the text, and moves PenPos to the
// end of the text on the same row. TextOut(10, 5, s) with s 40 pixels wide leaves PenPos at (50,
// 5). PenPos moves even when there is no image.
void TCanvas::TextOut(int x, int y, const std::string& text) {
    QImage* img = Image();
    TSize ext = TextExtent(text);
    if (img) {
        if (FBrush->GetStyle() != TBrushStyle::bsClear) {
            TRect box = Bounds(x, y, ext.cx, ext.cy);
            TRect c = IntersectRect(box, {0, 0, img->width(), img->height()});
            TColor col = ColorToRGB(FBrush->GetColor());
            for (int yy = c.Top; yy < c.Bottom; ++yy)
                for (int xx = c.Left; xx < c.Right; ++xx)
                    WritePx(*img, xx, yy, col);
        }
        PaintText(*img, *FFont, x, y, QString::fromStdString(text), nullptr);
    }
    PenPos = {x + ext.cx, y};
    if (img) Changed();
}

// The brush fills all of r, not only the text's box, and the text is clipped to r. x and y place
// the text and may lie outside r.
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    QImage* img = Image();
    if (!img) return;
    if (FBrush->GetStyle() != TBrushStyle::bsClear) {
        TRect c = IntersectRect(r, {0, 0, img->width(), img->height()});
        TColor col = ColorToRGB(FBrush->GetColor());
        for (int yy = c.Top; yy < c.Bottom; ++yy)
            for (int xx = c.Left; xx < c.Right; ++xx)
                WritePx(*img, xx, yy, col);
    }
    PaintText(*img, *FFont, x, y, QString::fromStdString(text), &r);
    Changed();
}

namespace {

struct PixelSource {
    const QImage* Img;
    bool Mono;
};

// Copies src (a rectangle of a source image) into dest of img, scaled by nearest pixel,
// pixel by pixel through `combine(sourcePixel, destPixel, &out)`.
template <class F>
void Blit(QImage& img, const TRect& dest, const QImage& src, const TRect& srcRect, F combine) {
    // Nearest-pixel scaling of srcRect onto dest. Only dest pixels inside the image are visited,
    // and source positions outside src are skipped, which leaves those dest pixels unchanged.
    if (dest.IsEmpty() || srcRect.IsEmpty()) return;
    TRect c = IntersectRect(dest, {0, 0, img.width(), img.height()});
    int dw = dest.Width(), dh = dest.Height(), sw = srcRect.Width(), sh = srcRect.Height();
    for (int y = c.Top; y < c.Bottom; ++y) {
        // Dest row y samples source row Top + (y - dest.Top)*sh/dh, truncated and computed in 64
        // bits. Stretching 10 source rows over 20 dest rows maps dest rows 0 and 1 to source row
        // 0.
        int sy = srcRect.Top + int(int64_t(y - dest.Top) * sh / dh);
        if (sy < 0 || sy >= src.height()) continue;
        for (int x = c.Left; x < c.Right; ++x) {
            int sx = srcRect.Left + int(int64_t(x - dest.Left) * sw / dw);
            if (sx < 0 || sx >= src.width()) continue;
            TColor out;
            // combine returns false to keep the destination pixel, which is how the transparent
            // copies skip key-coloured pixels.
            if (combine(ReadPx(src, sx, sy), ReadPx(img, x, y), out)) WritePx(img, x, y, out);
        }
    }
}

} // namespace

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect) {
    QImage* img = Image();
    if (!img || !source || !source->Image()) return;
    // A copy when both are the same image, so that overlapping rectangles read the old pixels.
    QImage own;
    const QImage* src = source->Image();
    // Two canvases can wrap the same pixels through different QImage objects, so the buffers are
    // compared as well as the pointers.
    if (src == img || src->constBits() == img->constBits()) {
        own = img->copy();
        src = &own;
    }
    // The brush colour is the pattern operand of the raster operation.
    uint32_t pat = uint32_t(ColorToRGB(FBrush->GetColor()));
    // When a colour source is copied into a monochrome canvas, the source's brush colour becomes
    // white and every other colour black before the ROP, the way GDI converts colour to mono
    // through the background colour.
    bool toMono = Monochrome() && !source->Monochrome();
    uint32_t srcBk = uint32_t(ColorToRGB(source->Brush()->GetColor()));
    TCopyMode rop = CopyMode;
    Blit(*img, dest, *src, sourceRect, [&](TColor s, TColor d, TColor& out) {
        uint32_t sv = uint32_t(s);
        if (toMono) sv = sv == srcBk ? 0xFFFFFF : 0;
        out = TColor(ApplyRop3(rop, pat, sv, uint32_t(d)));
        return true;
    });
    Changed();
}

// Copies from the bitmap and replaces pixels of the key colour with the brush colour. With a clear
// brush those pixels keep the destination instead. No ROP or pen mode takes part.
void TCanvas::BrushCopy(const TRect& dest, const TBitmap* bitmap, const TRect& source,
                        TColor color) {
    QImage* img = Image();
    if (!img || !bitmap || bitmap->Empty()) return;
    TColor key = ColorToRGB(color);
    bool clear = FBrush->GetStyle() == TBrushStyle::bsClear;
    TColor fill = ColorToRGB(FBrush->GetColor());
    QImage own;
    const QImage* src = &bitmap->Image();
    // The bitmap may be the one this canvas draws on, and a private copy keeps the source pixels
    // unchanged while the destination is written.
    if (src->constBits() == img->constBits()) {
        own = src->copy();
        src = &own;
    }
    Blit(*img, dest, *src, source, [&](TColor s, TColor, TColor& out) {
        if (s != key) {
            out = s;
            return true;
        }
        out = fill;
        return !clear;
    });
    Changed();
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // Draws at the graphic's own size; the graphic's Draw does the work.
    graphic->Draw(*this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // Stretches the whole graphic into r; the scaling is nearest-pixel when the graphic is a
    // TBitmap.
    graphic->Draw(*this, r);
}

// Lays out the text in r according to the DT_ flags and returns the total height of all lines.
// Unless DT_SINGLELINE is set, CR, LF or CRLF start a new line. Unless DT_NOPREFIX is set, '&'
// marks the next character for underlining and '&&' gives a literal '&'. DT_CALCRECT only moves
// r's Right and Bottom to the widest line and the total height, and draws nothing.
int DrawTextRect(TCanvas& canvas, const std::string& text, TRect& r, unsigned flags) {
    const TFont& font = *canvas.Font();
    // Lines, with the accelerator marks taken out and the underlined character remembered.
    struct Line {
        std::string Text;
        int Underline = -1; // byte offset in Text
    };
    std::vector<Line> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (!(flags & DT_SINGLELINE) && (ch == '\n' || ch == '\r')) {
            // CRLF counts as a single break; a lone CR or a lone LF also breaks.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        if (!(flags & DT_NOPREFIX) && ch == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                lines.back().Text += '&';
                ++i;
            } else if (i + 1 < text.size()) {
                lines.back().Underline = int(lines.back().Text.size());
            }
            continue;
        }
        lines.back().Text += ch;
    }
    // All lines share one height, so the total is that height times the line count: three lines at
    // 17 pixels give 51.
    int lh = MetricsOf(font).Height;
    int total = lh * int(lines.size());
    int maxw = 0;
    for (const Line& l : lines)
        maxw = std::max(maxw, WidthOf(font, l.Text));
    if (flags & DT_CALCRECT) {
        r.Right = r.Left + maxw;
        r.Bottom = r.Top + total;
        return total;
    }
    QImage* img = canvas.Image();
    if (!img) return total;
    int top = r.Top;
    // Vertical centring and bottom alignment apply only to single-line text; multi-line text
    // always starts at r.Top. With r 30 pixels high and a 17-pixel line, DT_VCENTER puts the top
    // at r.Top + 6.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            top = r.Top + (r.Height() - total) / 2;
        else if (flags & DT_BOTTOM)
            top = r.Bottom - total;
    }
    // DT_NOCLIP lets both the text and its background spread outside r.
    const TRect* clip = (flags & DT_NOCLIP) ? nullptr : &r;
    bool opaque = canvas.Brush()->GetStyle() != TBrushStyle::bsClear;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int w = WidthOf(font, l.Text);
        // DT_CENTER wins over DT_RIGHT. A line wider than r gets a negative offset and starts left
        // of r when centred or right-aligned.
        int left = (flags & DT_CENTER)  ? r.Left + (r.Width() - w) / 2
                   : (flags & DT_RIGHT) ? r.Right - w
                                        : r.Left;
        int y = top + int(i) * lh;
        // The opaque background covers each line's own box, not all of r.
        if (opaque) {
            TRect box = Bounds(left, y, w, lh);
            if (clip) box = IntersectRect(box, *clip);
            TColor col = ColorToRGB(canvas.Brush()->GetColor());
            box = IntersectRect(box, {0, 0, img->width(), img->height()});
            for (int yy = box.Top; yy < box.Bottom; ++yy)
                for (int xx = box.Left; xx < box.Right; ++xx)
                    WritePx(*img, xx, yy, col);
        }
        PaintText(*img, font, left, y, QString::fromStdString(l.Text), clip);
        if (l.Underline >= 0) {
            // end steps over UTF-8 continuation bytes (10xxxxxx), so the underline spans the whole
            // of a multi-byte marked character.
            size_t end = l.Underline + 1;
            while (end < l.Text.size() && (uint8_t(l.Text[end]) & 0xC0) == 0x80)
                ++end;
            int ux = left + WidthOf(font, l.Text.substr(0, size_t(l.Underline)));
            int uw = WidthOf(font, l.Text.substr(size_t(l.Underline), end - l.Underline));
            // The underline is drawn one pixel below the baseline in the font colour, clipped to r
            // unless DT_NOCLIP is set.
            int uy = y + MetricsOf(font).Ascent + 1;
            TColor col = ColorToRGB(font.GetColor());
            for (int xx = ux; xx < ux + uw; ++xx)
                if (img->rect().contains(xx, uy) && (!clip || clip->Contains({xx, uy})))
                    WritePx(*img, xx, uy, col);
        }
    }
    canvas.Changed();
    return total;
}

// ---- Graphics ----------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TGraphic, TPersistent)
c.Bool("Transparent", &TGraphic::GetTransparent, &TGraphic::SetTransparent);
RTL_END_CLASS

void TGraphic::SetTransparent(bool value) {
    // Setting the same value fires nothing; otherwise OnChange fires through Changed.
    if (value == FTransparent) return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed() {
    OnChange(this);
}

namespace {

QImage::Format QFormatOf(TPixelFormat pf) {
    // pf32bit keeps 32-bit RGB, while pf1bit and pf24bit both use packed 24-bit. A monochrome
    // bitmap is therefore held as black and white colours, not as one bit per pixel.
    return pf == TPixelFormat::pf32bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

void Threshold(QImage& img) {
    // Forces every pixel to pure black or white by MonoOf, and writes only the pixels that change.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            TColor c = ReadPx(img, x, y);
            TColor m = MonoOf(c);
            if (c != m) WritePx(img, x, y, m);
        }
}

// Handle numbers advance by two so that each bitmap handle h leaves h+1 free for its mask.
std::atomic<uintptr_t> gNextHandle{0x1000};

} // namespace

// Canvas over a TBitmap's image. An empty bitmap exposes no image, so every drawing call on it
// does nothing.
class TBitmap::BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap* owner) : FOwner(owner) {}
    QImage* Image() const override { return FOwner->Empty() ? nullptr : &FOwner->Image(); }
    bool Monochrome() const override { return FOwner->GetMonochrome(); }

protected:
    void Changed() override {
        // The bitmap is brought back to black and white and its handle reset, and its own OnChange
        // fires before the canvas's.
        FOwner->ImageChanged();
        TCanvas::Changed();
    }

private:
    TBitmap* FOwner;
};

// Streamed bitmap properties; Monochrome and TransparentColor go through the setters below, so
// loading them converts or rekeys the image.
RTL_BEGIN_ABSTRACT_CLASS(TBitmap, TGraphic)
c.Bool("Monochrome", &TBitmap::GetMonochrome, &TBitmap::SetMonochrome);
c.Int("TransparentColor", &TBitmap::GetTransparentColor, &TBitmap::SetTransparentColor,
      ColorTypeInfo());
c.Int("Width", &TBitmap::GetWidth, &TBitmap::SetWidth);
c.Int("Height", &TBitmap::GetHeight, &TBitmap::SetHeight);
RTL_END_CLASS

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}
TBitmap::~TBitmap() = default;

int TBitmap::GetWidth() const {
    return FImage->width();
}
int TBitmap::GetHeight() const {
    return FImage->height();
}
bool TBitmap::Empty() const {
    // A null image, or one with no width, counts as empty; every drawing and reading path checks
    // this first.
    return FImage->isNull() || FImage->width() <= 0;
}

QImage& TBitmap::Image() {
    return *FImage;
}
const QImage& TBitmap::Image() const {
    return *FImage;
}

void TBitmap::SetSize(int width, int height) {
    if (width == GetWidth() && height == GetHeight()) return;
    // A zero or negative side discards the image and leaves the bitmap empty.
    if (width <= 0 || height <= 0) {
        *FImage = QImage();
    } else {
        QImage next(width, height, QFormatOf(FPixelFormat));
        // The new area is white.
        next.fill(Qt::white);
        if (!Empty()) {
            int w = std::min(width, GetWidth()), h = std::min(height, GetHeight());
            // The old rows are copied byte for byte into the top-left corner, which relies on
            // FImage's layout always matching FPixelFormat. Resizing 10x10 to 20x5 keeps the first
            // 5 rows of 10 pixels each.
            size_t bytes = size_t(w) * (FPixelFormat == TPixelFormat::pf32bit ? 4 : 3);
            for (int y = 0; y < h; ++y)
                std::memcpy(next.scanLine(y), FImage->constScanLine(y), bytes);
        }
        *FImage = std::move(next);
    }
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
    // Only three layouts are kept; the others stand for the 24-bit one.
    if (value != TPixelFormat::pf1bit && value != TPixelFormat::pf32bit)
        value = TPixelFormat::pf24bit;
    if (value == FPixelFormat) return;
    FPixelFormat = value;
    if (!Empty()) {
        *FImage = FImage->convertToFormat(QFormatOf(value));
        // Converting to pf1bit forces every pixel to black or white; leaving pf1bit keeps the
        // black and white pixels as they are.
        if (value == TPixelFormat::pf1bit) Threshold(*FImage);
    }
    Changed();
}

void TBitmap::SetMonochrome(bool value) {
    // Leaving monochrome always goes to pf24bit, whatever format came before.
    if (value == GetMonochrome()) return;
    SetPixelFormat(value ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
}

uint8_t* TBitmap::ScanLine(int y) {
    // Throws, rather than returning null, for an empty bitmap or a row out of range. Each row
    // holds 3 bytes per pixel in B, G, R order for the 24-bit layout and 4 for the 32-bit one.
    if (Empty() || y < 0 || y >= GetHeight())
        throw EInvalidGraphicOperation("Scan line index out of range");
    return FImage->scanLine(y);
}

const uint8_t* TBitmap::ScanLine(int y) const {
    if (Empty() || y < 0 || y >= GetHeight())
        throw EInvalidGraphicOperation("Scan line index out of range");
    return FImage->constScanLine(y);
}

int TBitmap::BytesPerLine() const {
    // Qt's stride, which can be larger than width times bytes per pixel because of row padding.
    return Empty() ? 0 : int(FImage->bytesPerLine());
}

TCanvas* TBitmap::Canvas() const {
    // Made on first use and kept for the life of the bitmap. The const_cast lets a const bitmap
    // hand out a canvas that draws on it.
    if (!FCanvas) FCanvas = std::make_unique<BitmapCanvas>(const_cast<TBitmap*>(this));
    return FCanvas.get();
}

TColor TBitmap::GetTransparentColor() const {
    // A fixed colour other than clDefault wins. Otherwise a monochrome bitmap uses white, an empty
    // one gives clDefault, and any other uses its bottom-left pixel.
    if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault)
        return ColorToRGB(FTransparentColor);
    if (GetMonochrome()) return clWhite;
    if (Empty()) return clDefault;
    return ReadPx(*FImage, 0, GetHeight() - 1);
}

void TBitmap::SetTransparentColor(TColor value) {
    // clDefault selects the automatic mode and any other colour the fixed mode, so setting a
    // colour is how tmFixed is chosen.
    TTransparentMode mode =
        value == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
    if (value == FTransparentColor && mode == FTransparentMode) return;
    FTransparentColor = value;
    FTransparentMode = mode;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (value == FTransparentMode) return;
    // Switching to fixed freezes the colour in use at that moment, for example the bottom-left
    // pixel, so later drawing no longer moves the key.
    if (value == TTransparentMode::tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(GetTransparentColor());
}

void TBitmap::GetMask(TBitmap& mask) const {
    // Writes a mask the same size as this bitmap: key-coloured pixels white, all others black. The
    // format is set before the size, so the new image is made in the one-bit layout, and an empty
    // source leaves the mask empty.
    TColor key = GetTransparentColor();
    mask.SetPixelFormat(TPixelFormat::pf1bit);
    mask.SetSize(GetWidth(), GetHeight());
    if (Empty()) return;
    QImage& m = mask.Image();
    for (int y = 0; y < GetHeight(); ++y)
        for (int x = 0; x < GetWidth(); ++x)
            WritePx(m, x, y, ReadPx(*FImage, x, y) == key ? clWhite : clBlack);
    mask.Changed();
}

void TBitmap::Mask(TColor transparentColor) {
    // Replaces the image itself with its mask: pixels of the key colour become white and the rest
    // black. The bitmap is then marked monochrome; no threshold is needed since only two colours
    // remain.
    TColor key = ColorToRGB(transparentColor);
    if (!Empty()) {
        QImage m(GetWidth(), GetHeight(), QImage::Format_BGR888);
        for (int y = 0; y < GetHeight(); ++y)
            for (int x = 0; x < GetWidth(); ++x)
                WritePx(m, x, y, ReadPx(*FImage, x, y) == key ? clWhite : clBlack);
        *FImage = std::move(m);
    }
    FPixelFormat = TPixelFormat::pf1bit;
    Changed();
}

uintptr_t TBitmap::Handle() const {
    // A number is handed out on the first request and cleared by every Changed, so after any
    // change the next request gives a fresh one. An empty bitmap has handle 0.
    if (!FHandle && !Empty()) FHandle = gNextHandle += 2; // the mask takes the next number
    return FHandle;
}

uintptr_t TBitmap::MaskHandle() const {
    // The mask's number is the bitmap handle plus one, the slot that Handle leaves free.
    return Empty() ? 0 : Handle() + 1;
}

uintptr_t TBitmap::ReleaseHandle() {
    // Returns the current handle, making one if there is none, and forgets it, so the next
    // Handle() call hands out a new number.
    uintptr_t h = Handle();
    FHandle = 0;
    return h;
}

void TBitmap::Changed() {
    FHandle = 0;
    TGraphic::Changed();
}

void TBitmap::ImageChanged() {
    // Called after drawing through the canvas; a monochrome bitmap is forced back to two colours
    // before the change is reported.
    if (GetMonochrome() && !Empty()) Threshold(*FImage);
    Changed();
}

void TBitmap::SetImage(const QImage& image) {
    // Any incoming image is converted to the layout of the current pixel format and thresholded
    // when monochrome; a null image empties the bitmap.
    if (image.isNull()) {
        *FImage = QImage();
    } else {
        *FImage = image.convertToFormat(QFormatOf(FPixelFormat));
        if (GetMonochrome()) Threshold(*FImage);
    }
    Changed();
}

void TBitmap::Assign(const TPersistent* source) {
    // A null source empties this bitmap. A picture hands over its bitmap, or empties this one when
    // it holds none.
    if (!source) {
        SetSize(0, 0);
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(source)) {
        if (b == this) return;
        // A deep copy: a scan-line pointer taken from either bitmap must not reach the other.
        *FImage = b->FImage->copy();
        FPixelFormat = b->FPixelFormat;
        FTransparent = b->FTransparent;
        FTransparentMode = b->FTransparentMode;
        FTransparentColor = b->FTransparentColor;
        Changed();
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        if (auto* g = dynamic_cast<const TBitmap*>(p->Graphic())) return Assign(g);
        SetSize(0, 0);
        return;
    }
    inherited::Assign(source);
}

void TBitmap::LoadFromFile(const std::string& path) {
    // Existence is checked first so that a missing file gives its own message; Qt then decodes the
    // file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw EInvalidGraphic("Cannot open file \"" + path + "\"");
    QImage img;
    if (!img.load(QString::fromStdString(path))) throw EInvalidGraphic("Bitmap image is not valid");
    // One-bit files become monochrome and are thresholded by SetImage, 32-bit ones become pf32bit,
    // and all others pf24bit.
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        FPixelFormat = TPixelFormat::pf1bit;
    else if (img.depth() == 32)
        FPixelFormat = TPixelFormat::pf32bit;
    else
        FPixelFormat = TPixelFormat::pf24bit;
    SetImage(img);
}

void TBitmap::SaveToFile(const std::string& path) const {
    std::string ext = std::filesystem::path(path).extension().string();
    // Only a .png extension writes PNG; any other path is written as BMP. An empty bitmap and a
    // failed write both throw.
    const char* fmt = rtl::SameText(ext, ".png") ? "PNG" : "BMP";
    if (Empty() || !FImage->save(QString::fromStdString(path), fmt))
        throw EInvalidGraphic("Cannot create file \"" + path + "\"");
}

// Stretches the whole bitmap into r. A transparent bitmap skips its key-coloured pixels, while an
// opaque one goes through the canvas's CopyMode with the canvas brush as the pattern.
void TBitmap::Draw(TCanvas& canvas, const TRect& r) const {
    QImage* img = canvas.Image();
    if (!img || Empty()) return;
    QImage own;
    const QImage* src = FImage.get();
    // The canvas may be this bitmap's own, so the source is copied first and the blit reads
    // unchanged pixels.
    if (src->constBits() == img->constBits()) {
        own = src->copy();
        src = &own;
    }
    TRect all{0, 0, GetWidth(), GetHeight()};
    if (FTransparent) {
        TColor key = GetTransparentColor();
        Blit(*img, r, *src, all, [&](TColor s, TColor, TColor& out) {
            out = s;
            return s != key;
        });
    } else {
        uint32_t pat = uint32_t(ColorToRGB(canvas.Brush()->GetColor()));
        TCopyMode rop = canvas.CopyMode;
        Blit(*img, r, *src, all, [&](TColor s, TColor d, TColor& out) {
            out = TColor(ApplyRop3(rop, pat, uint32_t(s), uint32_t(d)));
            return true;
        });
    }
    canvas.Changed();
}

// ---- Bitmap resources --------------------------------------------------------------------

namespace {

// A picture as rows of letters; each letter a colour of the 16-colour VGA palette.
void PaintRows(TBitmap& bmp, const char* const* rows, int w, int h) {
    // Any other letter, '.' included, gives olive, the background of the check-box pictures.
    auto colorOf = [](char c) -> TColor {
        switch (c) {
        case 'K':
            return clBlack;
        case 'W':
            return clWhite;
        case 'S':
            return clSilver;
        case 'G':
            return clGray;
        case 'B':
            return clBlue;
        case 'N':
            return clNavy;
        default:
            return clOlive;
        }
    };
    bmp.SetPixelFormat(TPixelFormat::pf24bit);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            WritePx(bmp.Image(), x, y, colorOf(rows[y][x]));
    // Automatic transparency takes the bottom-left pixel, which in the check-box pictures is
    // olive, since their last row is all background.
    bmp.SetTransparentColor(clDefault);
    bmp.SetTransparent(true);
}

// The check-box pictures: a raised 13 × 13 box three pixels in from the left, on olive.
void PaintCheckBox(TBitmap& bmp, const char* const* inner) {
    // Rows are 19 letters plus a terminator; row 13 and the columns outside the box stay
    // background.
    char rows[14][20];
    for (int y = 0; y < 14; ++y) {
        std::memset(rows[y], '.', 19);
        rows[y][19] = 0;
    }
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            // Edge shading: black on the bottom and right edges, white on the top and left, and
            // grey one pixel in. The inner 9x9 area (rows and columns 2 to 10) takes the glyph, of
            // which only 'B' cells are kept.
            char c = 'S';
            if (y == 12 || x == 12)
                c = 'K';
            else if (y == 0 || x == 0)
                c = 'W';
            else if (y == 11 || x == 11)
                c = 'G';
            else if (y >= 2 && y <= 10 && x >= 2 && x <= 10 && inner)
                c = inner[y - 2][x - 2] == 'B' ? 'B' : 'S';
            // Columns shift by 3 so that the box starts three pixels in from the left.
            rows[y][3 + x] = c;
        }
    const char* ptrs[14];
    for (int y = 0; y < 14; ++y)
        ptrs[y] = rows[y];
    PaintRows(bmp, ptrs, 19, 14);
}

// A 9x9 glyph for the inner area of the box; only its 'B' cells are painted in blue.
const char* const kTick[9] = {
    ".........", //
    ".......B.", //
    "......BB.", //
    ".B...BBB.", //
    ".BB.BBB..", //
    ".BBBBB...", //
    "..BBB....", //
    "...B.....", //
    ".........", //
};

const char* const kQuestion[9] = {
    "...BBB...", //
    "..BB.BB..", //
    "......BB.", //
    ".....BB..", //
    "....BB...", //
    "....BB...", //
    ".........", //
    "....BB...", //
    "....BB...", //
};

// Name-to-producer map guarded by Lock, starting with the three check-box pictures. Keys are kept
// in ASCII upper case.
struct ResourceTable {
    std::mutex Lock;
    std::map<std::string, std::function<void(TBitmap&)>> Producers;
    ResourceTable() {
        Producers["CHECKED"] = [](TBitmap& b) { PaintCheckBox(b, kTick); };
        Producers["UNCHECKED"] = [](TBitmap& b) { PaintCheckBox(b, nullptr); };
        Producers["GRAYED"] = [](TBitmap& b) { PaintCheckBox(b, kQuestion); };
    }
};

ResourceTable& Resources() {
    // A function-local static, so the table and its built-in producers are made once, on first
    // use.
    static ResourceTable table;
    return table;
}

std::string UpperAscii(std::string s) {
    // Only ASCII letters are folded, so name lookups ignore their case while every other byte must
    // match exactly.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

} // namespace

// A later registration under the same name replaces the earlier one, built-in ones included.
void RegisterBitmapResource(const std::string& name, std::function<void(TBitmap&)> producer) {
    ResourceTable& t = Resources();
    std::lock_guard<std::mutex> g(t.Lock);
    t.Producers[UpperAscii(name)] = std::move(producer);
}

bool HasBitmapResource(const std::string& name) {
    ResourceTable& t = Resources();
    std::lock_guard<std::mutex> g(t.Lock);
    return t.Producers.count(UpperAscii(name)) != 0;
}

// The producer is copied out under the lock and run without it, so a producer may itself register
// or look up resources without deadlock. It paints a fresh bitmap, which then replaces this one
// through Assign; a producer that throws leaves this bitmap unchanged.
void TBitmap::LoadFromResourceName(uintptr_t /*instance*/, const std::string& name) {
    std::function<void(TBitmap&)> producer;
    {
        ResourceTable& t = Resources();
        std::lock_guard<std::mutex> g(t.Lock);
        auto it = t.Producers.find(UpperAscii(name));
        if (it == t.Producers.end()) throw EResNotFound("Resource " + name + " not found");
        producer = it->second;
    }
    TBitmap fresh;
    producer(fresh);
    Assign(&fresh);
}

// ---- Picture -----------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TPicture, TPersistent)
RTL_END_CLASS

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Made on first request and wired so that any change to the bitmap fires the picture's OnChange.
TBitmap* TPicture::Bitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->OnChange = rtl::MethodOf<&TPicture::BitmapChanged>(this);
    }
    return FBitmap.get();
}

void TPicture::BitmapChanged(TObject*) {
    OnChange(this);
}

// A null source, or a picture without a bitmap, drops this picture's bitmap and fires OnChange;
// other pictures and bitmaps are copied into the bitmap.
void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        FBitmap.reset();
        OnChange(this);
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        if (p == this) return;
        if (!p->FBitmap) {
            FBitmap.reset();
            OnChange(this);
        } else {
            // Bitmap() creates this picture's bitmap when needed, and the copy's Changed reaches
            // OnChange through BitmapChanged.
            Bitmap()->Assign(p->FBitmap.get());
        }
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(source)) {
        Bitmap()->Assign(b);
        return;
    }
    inherited::Assign(source);
}

void TPicture::LoadFromFile(const std::string& path) {
    Bitmap()->LoadFromFile(path);
}

void TPicture::SaveToFile(const std::string& path) const {
    // A picture that never made a bitmap has nothing to write and throws, as an empty bitmap does.
    if (!FBitmap) throw EInvalidGraphic("Cannot create file \"" + path + "\"");
    FBitmap->SaveToFile(path);
}

// ---- Image lists -------------------------------------------------------------------------

struct TImageList::Entry {
    QImage Image;               // Width × Height, 24-bit
    std::vector<uint8_t> Clear; // 1 where the image is transparent
};

RTL_BEGIN_ABSTRACT_CLASS(TImageList, TPersistent)
RTL_END_CLASS

TImageList::TImageList() = default;
// Both sides are kept at one pixel or more, so the cell arithmetic below never divides by zero.
TImageList::TImageList(int width, int height)
    : FWidth(std::max(1, width)), FHeight(std::max(1, height)) {}
TImageList::~TImageList() = default;

int TImageList::Count() const {
    return int(FImages.size());
}

void TImageList::Assign(const TPersistent* source) {
    if (auto* l = dynamic_cast<const TImageList*>(source)) {
        if (l == this) return;
        FWidth = l->FWidth;
        FHeight = l->FHeight;
        // Entries are copied by value; QImage shares pixel data until one side writes to it.
        FImages = l->FImages;
        OnChange(this);
        return;
    }
    inherited::Assign(source);
}

void TImageList::SetSize(int width, int height) {
    // Sizes below one become one. An actual change of size discards every image, since the stored
    // entries have the old size.
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == FWidth && height == FHeight) return;
    FWidth = width;
    FHeight = height;
    Clear();
}

void TImageList::Clear() {
    if (FImages.empty()) return;
    FImages.clear();
    OnChange(this);
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EInvalidGraphicOperation("Invalid ImageList Index");
    // Later entries move down by one index.
    FImages.erase(FImages.begin() + index);
    OnChange(this);
}

int TImageList::Add(const TBitmap* image, const TBitmap* mask) {
    // Cuts the image into Width-wide cells from the left and appends one entry for each whole
    // cell; a strip narrower than Width on the right is ignored. Returns the index of the first
    // new entry, or -1 when no cell fits. Width 16 and a 40-pixel-wide image add two entries.
    if (!image || image->Empty()) return -1;
    const QImage* m = mask && !mask->Empty() ? &mask->Image() : nullptr;
    int first = Count();
    int n = image->GetWidth() / FWidth;
    for (int i = 0; i < n; ++i) {
        Entry e;
        e.Image = QImage(FWidth, FHeight, QImage::Format_BGR888);
        e.Image.fill(Qt::white);
        e.Clear.assign(size_t(FWidth) * FHeight, 0);
        // Rows past the source image's height stay white and opaque.
        for (int y = 0; y < FHeight && y < image->GetHeight(); ++y)
            for (int x = 0; x < FWidth; ++x) {
                int sx = i * FWidth + x;
                WritePx(e.Image, x, y, ReadPx(image->Image(), sx, y));
                // White mask pixels mark the transparent parts; where the mask is smaller than the
                // image, the pixels it does not reach stay opaque.
                if (m && sx < m->width() && y < m->height() && ReadPx(*m, sx, y) == clWhite)
                    e.Clear[size_t(y) * FWidth + x] = 1;
            }
        FImages.push_back(std::move(e));
    }
    if (n > 0) OnChange(this);
    return n > 0 ? first : -1;
}

int TImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    // The mask is built from a keyed copy, using maskColor or, for clDefault, the image's own
    // transparent colour, so the caller's bitmap keeps its settings.
    if (!image || image->Empty()) return -1;
    TBitmap mask;
    TBitmap keyed;
    keyed.Assign(image);
    keyed.SetTransparentColor(maskColor == clDefault ? image->GetTransparentColor() : maskColor);
    keyed.GetMask(mask);
    return Add(image, &mask);
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    QImage* img = canvas.Image();
    if (!img || index < 0 || index >= Count()) return;
    const Entry& e = FImages[size_t(index)];
    // Neighbours out of range clamp to the nearest pixel of the cell, so the cell's own border is
    // not taken as clear surroundings.
    auto clearAt = [&](int ix, int iy) {
        ix = std::clamp(ix, 0, FWidth - 1);
        iy = std::clamp(iy, 0, FHeight - 1);
        return e.Clear[size_t(iy) * FWidth + ix] != 0;
    };
    auto put = [&](int ix, int iy, TColor c) {
        if (img->rect().contains(ix, iy)) WritePx(*img, ix, iy, c);
    };
    // Enabled drawing copies only the opaque pixels, at their own colours.
    if (enabled) {
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i)
                if (!clearAt(i, j)) put(x + i, y + j, ReadPx(e.Image, i, j));
    } else {
        // Dark and edge pixels make the silhouette: highlight one pixel down-right, shadow on top.
        std::vector<uint8_t> marked(size_t(FWidth) * FHeight, 0);
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i) {
                if (clearAt(i, j)) continue;
                TColor c = ReadPx(e.Image, i, j);
                // Dark means a channel sum below 384, the same split that MonoOf uses.
                bool dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
                bool edge = clearAt(i - 1, j) || clearAt(i + 1, j) || clearAt(i, j - 1) ||
                            clearAt(i, j + 1);
                marked[size_t(j) * FWidth + i] = dark || edge;
            }
        TColor hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
        // The highlight pass runs first and the shadow second, so where they overlap the shadow
        // wins and the highlight shows only on the lower-right fringe.
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i)
                if (marked[size_t(j) * FWidth + i]) put(x + i + 1, y + j + 1, hi);
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i)
                if (marked[size_t(j) * FWidth + i]) put(x + i, y + j, sh);
    }
    canvas.Changed();
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    // Sizes the bitmap to one cell, fills it white and draws the entry over it, so transparent
    // pixels stay white. SetColor also turns a clear brush solid, so the fill always happens. An
    // invalid index leaves just the white bitmap.
    bitmap.SetSize(FWidth, FHeight);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, FWidth, FHeight));
    Draw(*c, 0, 0, index, true);
}

} // namespace vcl

namespace vcl {

namespace {

// The bitmap of a resource's binary data: its size in four bytes, then the BMP file.
void ReadBitmapData(TBitmap& bitmap, const std::vector<uint8_t>& b, size_t pos) {
    // The four bytes are a little-endian length: 10 00 00 00 means 16.
    if (b.size() < pos + 4) throw EInvalidGraphic("bitmap data is cut short");
    const uint32_t size = uint32_t(b[pos]) | uint32_t(b[pos + 1]) << 8 |
                          uint32_t(b[pos + 2]) << 16 | uint32_t(b[pos + 3]) << 24;
    pos += 4;
    // Compared as size > remaining rather than pos + size, so a huge length cannot wrap around and
    // pass the check.
    if (size > b.size() - pos) throw EInvalidGraphic("bitmap data is cut short");
    // A zero length leaves the bitmap empty rather than asking Qt to decode nothing.
    if (size == 0) {
        bitmap.SetSize(0, 0);
        return;
    }
    QImage image;
    // The block is decoded by Qt as a BMP file and then converted to the bitmap's current pixel
    // format by SetImage.
    if (!image.loadFromData(b.data() + pos, int(size), "BMP"))
        throw EInvalidGraphic("bitmap data is not valid");
    bitmap.SetImage(image);
}

} // namespace

bool TBitmap::ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) {
    // Only the "Data" property is handled here; false lets the caller deal with any other name.
    if (!rtl::SameText(name, "Data")) return false;
    ReadBitmapData(*this, data, 0);
    return true;
}

bool TPicture::ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) {
    if (!rtl::SameText(name, "Data")) return false;
    // The data starts with a length byte and a class name of that length, then the bitmap block.
    // Data [7, 'T','B','i','t','m','a','p', ...] gives n=7 and the class "TBitmap", with the
    // bitmap block read from offset 8. A short buffer gives a shortened name, which fails the
    // class check, or fails the length check in ReadBitmapData.
    const size_t n = data.empty() ? 0 : data[0];
    const std::string cls(data.begin() + std::min<size_t>(1, data.size()),
                          data.begin() + std::min<size_t>(1 + n, data.size()));
    if (!rtl::SameText(cls, "TBitmap"))
        throw EInvalidGraphic("graphic class '" + cls + "' is not supported");
    ReadBitmapData(*Bitmap(), data, 1 + n);
    return true;
}

} // namespace vcl
