/*
 * Maps colours, cursors and font character sets to and from their identifier names by scanning
 * fixed tables in order, and turns system colours into RGB through the classic palette. Each kind
 * has two lookups: name to value, which ignores case through rtl::SameText, and value to name,
 * where the first matching entry wins. Small adapters in the anonymous namespace widen these
 * lookups to the int64 signatures that rtl::IntegerTypeInfo takes. The type infos built once in
 * ColorTypeInfo, CursorTypeInfo and CharsetTypeInfo therefore let property text use the names.
 * StringToColor and ColorToString add numeric fallbacks on top of the colour lookups.
 */
#include "platform/vcl/Colors.h"

#include "platform/rtl/SysUtils.h"

#include <climits>
#include <iterator>

namespace vcl {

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
    0xFFFFFF, // inactive caption text: white, readable on the grey of the inactive caption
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

// One name-table entry; the lookups below scan the table from the start, so order decides which
// name a value gets when two entries share it.
struct ColorName {
    TColor Value;
    const char* Name;
};

// clLtGray and clDkGray are not listed, so their values print as clSilver and clGray, and
// IdentToColor does not accept their names.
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

// crSize is not listed, so -22 always prints as crSizeAll, and IdentToCursor does not accept the
// name crSize.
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

// Holds more sets than the header has constants for; a number missing here, such as 3, has no
// name, and CharsetToIdent fails for it.
const CharsetName kCharsetNames[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// Adapter with the int64 signature that IntegerTypeInfo takes; on an unknown name it returns false
// and leaves value untouched.
bool ColorIdentToInt(std::string_view ident, int64_t& value) {
    TColor c;
    if (!IdentToColor(ident, c)) return false;
    value = c;
    return true;
}

// The int64 is narrowed to the 32-bit TColor before the exact-match lookup.
bool ColorIntToIdent(int64_t value, std::string& ident) {
    return ColorToIdent(TColor(value), ident);
}

// Same adapter shape as ColorIdentToInt, widening the 16-bit cursor value on success.
bool CursorIdentToInt(std::string_view ident, int64_t& value) {
    TCursor c;
    if (!IdentToCursor(ident, c)) return false;
    value = c;
    return true;
}

// The value is narrowed to TCursor before the lookup, so only numbers in the int16 range can name
// a cursor.
bool CursorIntToIdent(int64_t value, std::string& ident) {
    return CursorToIdent(TCursor(value), ident);
}

bool CharsetIdentToInt(std::string_view ident, int64_t& value) {
    int c;
    if (!IdentToCharset(ident, c)) return false;
    value = c;
    return true;
}

// Narrowed to int; numbers missing from kCharsetNames make this return false.
bool CharsetIntToIdent(int64_t value, std::string& ident) {
    return CharsetToIdent(int(value), ident);
}

} // namespace

// A negative value has the top, system bit set, and its low byte picks the palette entry:
// clBtnFace = SysColor(15) gives kSysPalette[15] = 0xC0C0C0. An index past the 31 entries gives 0.
// Positive values, including clNone and clDefault, come back unchanged.
TColor ColorToRGB(TColor color) {
    if (color < 0) {
        int index = color & 0xFF;
        return index < int(std::size(kSysPalette)) ? kSysPalette[index] : 0;
    }
    return color;
}

// Linear scan that ignores case; color is written only on a match.
bool IdentToColor(std::string_view ident, TColor& color) {
    for (const auto& n : kColorNames)
        if (rtl::SameText(ident, n.Name)) {
            color = n.Value;
            return true;
        }
    return false;
}

// Exact value match; fails for any colour without a table name, such as RGB(1, 2, 3).
bool ColorToIdent(TColor color, std::string& ident) {
    for (const auto& n : kColorNames)
        if (n.Value == color) {
            ident = n.Name;
            return true;
        }
    return false;
}

// Falls back to "$" plus eight hex digits of the unsigned 32-bit value, so an unnamed system
// colour such as SysColor(25) keeps its top bit in the text.
std::string ColorToString(TColor color) {
    std::string s;
    if (ColorToIdent(color, s)) return s;
    std::string hex = "$";
    hex += rtl::IntToHex(uint32_t(color), 8);
    return hex;
}

// Names are tried before numbers. The accepted range runs from INT32_MIN to UINT32_MAX, so both
// the signed and the unsigned spelling of a 32-bit value work: 2147483663 goes through uint32_t
// and becomes the negative clBtnFace. Out-of-range numbers and text that is not a number throw
// EConvertError.
TColor StringToColor(std::string_view text) {
    TColor c;
    if (IdentToColor(text, c)) return c;
    int64_t v;
    // "$8000000F" does not fit an int but is a colour.
    if (rtl::TryStrToInt64(text, v) && v >= INT32_MIN && v <= int64_t(UINT32_MAX))
        return TColor(uint32_t(v));
    throw rtl::EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// Built on the first call and kept in a function-local static, so every caller gets the same
// pointer.
const rtl::TTypeInfo* ColorTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::IntegerTypeInfo("TColor", &ColorIdentToInt, &ColorIntToIdent);
    return ti;
}

// Same case-insensitive scan as IdentToColor, over kCursorNames; cursor is written only on a
// match.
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

// Built once on the first call, like ColorTypeInfo.
const rtl::TTypeInfo* CursorTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::IntegerTypeInfo("TCursor", &CursorIdentToInt, &CursorIntToIdent);
    return ti;
}

// Matches names such as "GB2312_CHARSET" without regard to case; charset is written only on a
// match.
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

// Built once; property text uses the names from kCharsetNames.
const rtl::TTypeInfo* CharsetTypeInfo() {
    static const rtl::TTypeInfo* ti =
        rtl::IntegerTypeInfo("TFontCharset", &CharsetIdentToInt, &CharsetIntToIdent);
    return ti;
}

} // namespace vcl
