// The raster engine under the canvas, bitmaps and image lists: pixels read and written straight
// on a QImage's bytes, the pen's binary raster operations, shapes rendered by coverage, and
// copies between images. Internal to the graphics library.
#pragma once

#include "platform/vcl/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vcl::raster {

// Pixels as 0x00BBGGRR, read and written straight on the image's bytes.
inline TColor ReadPx(const QImage& img, int x, int y) {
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

inline void WritePx(QImage& img, int x, int y, TColor c) {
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
void FillSpan(QImage& img, int y, int x0, int x1, TColor c);

inline QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

inline TRect Normalized(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

inline TColor MonoOf(TColor c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384 ? clWhite : clBlack;
}

// The pen's binary raster operation: the mode's number is the truth table over (pen, dest).
inline uint32_t ApplyRop2(TPenMode mode, uint32_t pen, uint32_t dest) {
    unsigned t = unsigned(mode);
    uint32_t r = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (t >> i & 1) r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
    return r & 0xFFFFFF;
}

// Renders a shape without antialiasing into a coverage image of its bounds, then combines
// each covered pixel with the colour by the pen mode.
template <class F>
void PaintCovered(QImage& img, QRect bounds, TColor color, TPenMode mode, F draw) {
    QRect b = bounds.intersected(img.rect());
    if (b.isEmpty() || mode == TPenMode::pmNop) return;
    QImage cov(b.size(), QImage::Format_ARGB32_Premultiplied);
    cov.fill(Qt::transparent);
    {
        QPainter p(&cov);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-b.topLeft());
        draw(p);
    }
    uint32_t pen = uint32_t(ColorToRGB(color)) & 0xFFFFFF;
    for (int y = 0; y < b.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(cov.constScanLine(y));
        for (int x = 0; x < b.width(); ++x) {
            if (qAlpha(line[x]) < 128) continue;
            int ix = b.left() + x, iy = b.top() + y;
            uint32_t d = uint32_t(ReadPx(img, ix, iy));
            WritePx(img, ix, iy, TColor(ApplyRop2(mode, pen, d)));
        }
    }
}

Qt::BrushStyle ToQBrushStyle(TBrushStyle s);

// The pixels of a one-pixel line from a to b, b itself left out, as GDI draws it; the pen
// style's dash pattern decides which are set.
void LinePixels(TPoint a, TPoint b, TPenStyle style, std::vector<TPoint>& out);

// Every pixel reduced to black or white.
void Threshold(QImage& img);

// Copies src (a rectangle of a source image) into dest of img, scaled by nearest pixel,
// pixel by pixel through `combine(sourcePixel, destPixel, &out)`.
template <class F>
void Blit(QImage& img, const TRect& dest, const QImage& src, const TRect& srcRect, F combine) {
    if (dest.IsEmpty() || srcRect.IsEmpty()) return;
    TRect c = IntersectRect(dest, {0, 0, img.width(), img.height()});
    int dw = dest.Width(), dh = dest.Height(), sw = srcRect.Width(), sh = srcRect.Height();
    for (int y = c.Top; y < c.Bottom; ++y) {
        int sy = srcRect.Top + int(int64_t(y - dest.Top) * sh / dh);
        if (sy < 0 || sy >= src.height()) continue;
        for (int x = c.Left; x < c.Right; ++x) {
            int sx = srcRect.Left + int(int64_t(x - dest.Left) * sw / dw);
            if (sx < 0 || sx >= src.width()) continue;
            TColor out;
            if (combine(ReadPx(src, sx, sy), ReadPx(img, x, y), out)) WritePx(img, x, y, out);
        }
    }
}

} // namespace vcl::raster
