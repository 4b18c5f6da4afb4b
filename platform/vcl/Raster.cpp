/*
 * Pixel-level helpers for the QImage raster engine: a three-operand raster operation, one-colour
 * row fills, brush style mapping, dashed one-pixel lines and reduction to black and white.
 * FillSpan and Threshold go through ReadPx and WritePx from the header, so they share its
 * 0x00BBGGRR colour layout and its direct byte access for the 24- and 32-bit formats. LinePixels
 * only computes points into a vector and leaves painting them to the caller.
 */
#include "platform/vcl/Raster.h"

#include <cstdlib>
#include <cstring>

namespace vcl {

// Bits 16 to 23 of the mode form a truth table over (pattern, source, dest): bit i is set when the
// output is 1 for pattern = bit 2 of i, source = bit 1 and dest = bit 0. For table 0xCC, bits 2,
// 3, 6 and 7 are set, which are exactly the i with source on, so the result is the source.
uint32_t ApplyRop3(TCopyMode rop, uint32_t pattern, uint32_t source, uint32_t dest) {
    unsigned t = (uint32_t(rop) >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (t >> i & 1)
            r |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                 ((i & 1) ? dest : ~dest);
    // The complemented inputs set the top byte, so only the 24 colour bits are kept.
    return r & 0xFFFFFF;
}

namespace raster {

void FillSpan(QImage& img, int y, int x0, int x1, TColor c) {
    // Empty or reversed spans draw nothing. Nothing clips here, so y and x0 to x1 must lie inside
    // the image.
    if (x0 >= x1) return;
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        auto* p = reinterpret_cast<uint32_t*>(img.scanLine(y)) + x0;
        // qRgb gives alpha 0xFF, the same value WritePx writes for these formats.
        std::fill_n(p, x1 - x0, uint32_t(qRgb(GetRValue(c), GetGValue(c), GetBValue(c))));
        return;
    }
    case QImage::Format_BGR888: {
        // Uses the same byte order as WritePx for BGR888, at three bytes per pixel.
        uint8_t* p = img.scanLine(y) + x0 * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            p[0] = uint8_t(GetBValue(c));
            p[1] = uint8_t(GetGValue(c));
            p[2] = uint8_t(GetRValue(c));
        }
        return;
    }
    default:
        // Other formats go pixel by pixel through setPixel inside WritePx.
        for (int x = x0; x < x1; ++x)
            WritePx(img, x, y, c);
    }
}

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
    // bsSolid and any style not listed above become a solid brush.
    default:
        return Qt::SolidPattern;
    }
}

// The pixels of a one-pixel line from a to b, b itself left out, as GDI draws it; the pen
// style's dash pattern decides which are set.
void LinePixels(TPoint a, TPoint b, TPenStyle style, std::vector<TPoint>& out) {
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
    // A solid pen has no pattern; plen of 1 only keeps the modulo below defined.
    size_t plen = pattern ? std::strlen(pattern) : 1;
    // This is Bresenham with dy kept negative, so err = dx + dy balances both axes. For a=(0,0)
    // and b=(3,1): dx is 3, dy is -1 and err is 2; the steps emit (0,0), (1,0) and (2,1), then
    // stop on reaching (3,1).
    int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy, x = a.X, y = a.Y;
    size_t n = 0;
    // When a equals b the loop never runs and nothing is emitted. Points are appended to out,
    // which is never cleared.
    while (x != b.X || y != b.Y) {
        if (!pattern || pattern[n % plen] == '1') out.push_back({x, y});
        // n counts every step, drawn or not, so the dash pattern advances along the whole line.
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

void Threshold(QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            TColor c = ReadPx(img, x, y);
            // A channel sum of 384 or more becomes white; for example, (200, 100, 90) sums to 390
            // and turns white.
            TColor m = MonoOf(c);
            // Only pixels that change are written.
            if (c != m) WritePx(img, x, y, m);
        }
}

} // namespace raster
} // namespace vcl
