// Colours, cursors and font character sets: the values, their names and their property text.
#pragma once

#include "platform/rtl/TypInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

// ---- Colours -----------------------------------------------------------------------------

// 0x00BBGGRR; system colours are 0x80000000 | the Windows colour index.
using TColor = int32_t;

// Sets the top bit, so every system colour is negative as a TColor, and ColorToRGB depends on that
// sign; SysColor(15) is 0x8000000F.
constexpr TColor SysColor(int index) {
    return TColor(0x80000000u | uint32_t(index));
}

// clNone and clDefault lie above 0xFFFFFF but stay positive, so ColorToRGB returns them unchanged
// instead of looking them up in the palette. clLtGray and clDkGray repeat the values of clSilver
// and clGray.
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clLtGray = 0xC0C0C0,
                 clDkGray = 0x808080, clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0,
                 clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
                 clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// Index 25 has no constant; the palette keeps a placeholder entry there so later indexes stay
// aligned.
constexpr TColor clScrollBar = SysColor(0), clBackground = SysColor(1),
                 clActiveCaption = SysColor(2), clInactiveCaption = SysColor(3),
                 clMenu = SysColor(4), clWindow = SysColor(5), clWindowFrame = SysColor(6),
                 clMenuText = SysColor(7), clWindowText = SysColor(8), clCaptionText = SysColor(9),
                 clActiveBorder = SysColor(10), clInactiveBorder = SysColor(11),
                 clAppWorkSpace = SysColor(12), clHighlight = SysColor(13),
                 clHighlightText = SysColor(14), clBtnFace = SysColor(15),
                 clBtnShadow = SysColor(16), clGrayText = SysColor(17), clBtnText = SysColor(18),
                 clInactiveCaptionText = SysColor(19), clBtnHighlight = SysColor(20),
                 cl3DDkShadow = SysColor(21), cl3DLight = SysColor(22), clInfoText = SysColor(23),
                 clInfoBk = SysColor(24), clHotLight = SysColor(26),
                 clGradientActiveCaption = SysColor(27), clGradientInactiveCaption = SysColor(28),
                 clMenuHighlight = SysColor(29), clMenuBar = SysColor(30);

// System colours become the classic Windows palette; other values pass unchanged.
TColor ColorToRGB(TColor color);
// Red is the low byte because of the 0x00BBGGRR layout; for clRed (0x0000FF) this gives 255.
constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
    // The mask keeps only bits 16 to 23, so the sign bits of a system colour do not leak into the
    // result.
    return (c >> 16) & 0xFF;
}
// Each part is masked to a byte first, so out-of-range parts wrap: RGB(256, 0, 0) is black and
// RGB(-1, 0, 0) is 0x0000FF.
constexpr TColor RGB(int r, int g, int b) {
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

bool IdentToColor(std::string_view ident, TColor& color); // without regard to case
bool ColorToIdent(TColor color, std::string& ident);
// "clRed" or "$00FF00FF"; StringToColor also takes decimal and raises EConvertError.
std::string ColorToString(TColor color);
TColor StringToColor(std::string_view text);
const rtl::TTypeInfo* ColorTypeInfo(); // "TColor"

// ---- Cursors -----------------------------------------------------------------------------

using TCursor = int16_t;
// crSize is a second name for -22, and -5 has no constant.
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22, crSize = -22;

// The name lookup ignores case; the value lookup fails for cursors without a table entry, such as
// crSize's name or -5.
bool IdentToCursor(std::string_view ident, TCursor& cursor);
bool CursorToIdent(TCursor cursor, std::string& ident);
const rtl::TTypeInfo* CursorTypeInfo(); // "TCursor"

// ---- Font character sets -----------------------------------------------------------------

constexpr int ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
              HANGEUL_CHARSET = 129, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136,
              OEM_CHARSET = 255;
using TFontCharset = uint8_t;
// These work on int rather than TFontCharset; CharsetToIdent fails for numbers outside the name
// table.
bool IdentToCharset(std::string_view ident, int& charset);
bool CharsetToIdent(int charset, std::string& ident);
const rtl::TTypeInfo* CharsetTypeInfo(); // "TFontCharset": "GB2312_CHARSET" as property text

} // namespace vcl
