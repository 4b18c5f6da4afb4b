/*
 * Implements the canvas on a QImage that a subclass supplies through Image(). Each drawing call
 * clips to the image, paints at once and then calls Changed, which fires OnChange. Solid fills,
 * frames and single pixels are written directly. Patterned fills, pens, ellipses and polygons are
 * painted in black by a QPainter callback, while the real colour and pen mode go separately to
 * PaintCovered. Text uses TFont::ToQFont, which maps Windows face names to local families; without
 * a GUI application, sizes are estimated and no glyphs are drawn.
 */
#include "platform/vcl/Canvas.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/Raster.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace vcl {

using namespace raster;

namespace {

// Qt font metrics need a QGuiApplication, so every text path checks this first and falls back to
// estimates.
bool HaveGui() {
    return QGuiApplication::instance() != nullptr;
}

// Height is the line height in pixels; Ascent is the distance from the line's top to its baseline.
struct TextMetrics {
    int Height = 0, Ascent = 0;
};

// Without a GUI application Qt has no fonts; text is then measured by estimate and not drawn.
int EstimateWidth(const TFont& font, const std::string& text) {
    // The em is the absolute font height, or 11 when the height is 0. Example with em 12: "Ab"
    // gives 2 × (132 + 10) / 20 = 2 × 7 = 14, while each three- or four-byte character counts a
    // full 12.
    int em = std::abs(font.GetHeight()) ? std::abs(font.GetHeight()) : 11;
    int w = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = uint8_t(text[i]);
        // The UTF-8 lead byte gives the sequence length, so the loop steps over whole characters;
        // a stray continuation byte (below 0xE0) is counted as a two-byte lead.
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += len >= 3 ? em : (em * 11 + 10) / 20;
        i += len;
    }
    return w;
}

TextMetrics MetricsOf(const TFont& font) {
    if (!HaveGui()) {
        // Estimated metrics: with em 11 the line is 11 + 2 + 1 = 14 pixels high and the ascent is
        // the whole em.
        int em = std::abs(font.GetHeight()) ? std::abs(font.GetHeight()) : 11;
        return {em + em / 4 + 1, em};
    }
    QFontMetrics fm(font.ToQFont());
    return {fm.height(), fm.ascent()};
}

int WidthOf(const TFont& font, const std::string& text) {
    // An empty string is 0 wide on either path, without building a font.
    if (text.empty()) return 0;
    if (!HaveGui()) return EstimateWidth(font, text);
    return QFontMetrics(font.ToQFont()).horizontalAdvance(QString::fromStdString(text));
}

} // namespace

// The face is looked up in kFaces and replaced by its local family when found, otherwise passed on
// as is. The CJK family is appended as a fallback unless it is already first, so Chinese text in a
// Latin face still finds glyphs.
QFont TFont::ToQFont() const {
    static const char* const kCjk = "WenQuanYi Micro Hei";
    // The Song (Ming) faces: AR PL UMing has its own Latin letters and digits of one width,
    // so amounts set in these faces line up in their columns.
    static const char* const kSong = "AR PL UMing CN";
    static const char* const kMing = "AR PL UMing TW";
    // Windows face names the forms use, and what stands in for them here.
    static const std::map<std::string, const char*> kFaces = {
        {"宋体", kSong},
        {"SimSun", kSong},
        {"新宋体", kSong},
        {"NSimSun", kSong},
        {"新細明體", kMing},
        {"MingLiU", kMing},
        {"PMingLiU", kMing},
        {"细明体", kMing},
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
    families << QString::fromUtf8(it != kFaces.end() ? it->second : FName.c_str());
    if (families.front() != kCjk) families << kCjk;
    QFont f;
    f.setFamilies(families);
    // A negative height is the em size; a positive one the cell, about 6/5 of the em.
    int px = FHeight < 0 ? -FHeight : FHeight > 0 ? std::max(1, FHeight * 5 / 6) : 11;
    // Examples: FHeight 12 gives max(1, 10) = 10 pixels, -12 gives 12, and 0 gives 11.
    f.setPixelSize(std::max(1, px));
    f.setBold(FStyle.Contains(TFontStyle::fsBold));
    f.setItalic(FStyle.Contains(TFontStyle::fsItalic));
    f.setUnderline(FStyle.Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(FStyle.Contains(TFontStyle::fsStrikeOut));
    // Any other pitch leaves Qt's fixed-pitch flag at its default.
    if (FPitch == TFontPitch::fpFixed) f.setFixedPitch(true);
    return f;
}

// ---- Canvas ------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCanvas, TPersistent)
RTL_END_CLASS

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()) {}

TCanvas::~TCanvas() = default;

// Every drawing operation ends here. Polyline fires once per segment through LineTo, and Polygon
// fires once more after its outline.
void TCanvas::Changed() {
    FOnChange(this);
}

TColor TCanvas::Pixel(int x, int y) const {
    QImage* img = Image();
    // Coordinates outside the image, or no image at all, answer -1.
    if (!img || !img->rect().contains(x, y)) return -1;
    return ReadPx(*img, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    QImage* img = Image();
    // Writes outside the image are dropped without firing OnChange; system colours are resolved by
    // ColorToRGB before writing.
    if (!img || !img->rect().contains(x, y)) return;
    WritePx(*img, x, y, ColorToRGB(color));
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    QImage* img = Image();
    // bsClear paints nothing and fires no change. The corners are normalized first, so a rectangle
    // given right-to-left still fills.
    if (!img || FBrush->GetStyle() == TBrushStyle::bsClear) return;
    TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    // Solid fast path, clipped to the image and filled span by span. Example: r {-5, 0, 10, 3} on
    // an 8-wide image fills columns 0–7 of rows 0–2.
    if (FBrush->GetStyle() == TBrushStyle::bsSolid) {
        TRect c = IntersectRect(n, {0, 0, img->width(), img->height()});
        TColor col = ColorToRGB(FBrush->GetColor());
        for (int y = c.Top; y < c.Bottom; ++y)
            FillSpan(*img, y, c.Left, c.Right, col);
    } else {
        // Other styles are painted by QPainter inside PaintCovered with the brush colour and
        // pmCopy, so the pen mode never applies to FillRect.
        QBrush brush(ToQColor(FBrush->GetColor()), ToQBrushStyle(FBrush->GetStyle()));
        PaintCovered(*img, ToQRect(n), FBrush->GetColor(), TPenMode::pmCopy,
                     [&](QPainter& p) { p.fillRect(ToQRect(n), brush); });
    }
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    QImage* img = Image();
    if (!img) return;
    TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (n.IsEmpty()) return;
    // The frame uses the brush colour, not the pen. Each pixel is clipped on its own, so a frame
    // partly outside the image still draws its visible part.
    TColor col = ColorToRGB(FBrush->GetColor());
    auto put = [&](int x, int y) {
        if (img->rect().contains(x, y)) WritePx(*img, x, y, col);
    };
    // Example {0, 0, 4, 3}: rows 0 and 2 for x 0–3, then columns 0 and 3 for y 0–2; the corners
    // are written twice with the same colour.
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

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    QImage* img = Image();
    if (!img) return;
    TRect n = Normalized(x1, y1, x2, y2);
    if (n.IsEmpty()) return;
    TPenMode mode = FPen->GetMode();
    // The brush fill comes first, then the pen frame over it; both are combined by the pen mode.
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
            // Each band is clamped to the rectangle's size. Example: n {0, 0, 10, 6} with w 2
            // gives rows 0–1 and 4–5 and columns 0–1 and 8–9; a pen wider than half the rectangle
            // fills it wholly.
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
    // q is one pixel smaller than n, so the outline stroked on q stays inside n, while the fill
    // widens q back to n's size. Example: n {0, 0, 10, 8} gives q 9 × 7 and a 10 × 8 fill.
    QRect q(n.Left, n.Top, n.Width() - 1, n.Height() - 1);
    TPenMode mode = FPen->GetMode();
    if (FBrush->GetStyle() != TBrushStyle::bsClear) {
        QBrush brush(Qt::black, ToQBrushStyle(FBrush->GetStyle()));
        PaintCovered(*img, ToQRect(n), FBrush->GetColor(), mode, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawEllipse(q.adjusted(0, 0, 1, 1));
        });
    }
    if (FPen->GetStyle() != TPenStyle::psClear) {
        PaintCovered(*img, ToQRect(n), FPen->GetColor(), mode, [&](QPainter& p) {
            // A pen width of 1 or less becomes Qt's width 0, a cosmetic one-pixel line.
            p.setPen(QPen(Qt::black, FPen->GetWidth() > 1 ? FPen->GetWidth() : 0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(q);
        });
    }
    Changed();
}

void TCanvas::LineTo(int x, int y) {
    QImage* img = Image();
    TPoint from = PenPos;
    // PenPos moves before any check, so the pen still advances with no image or a clear pen.
    PenPos = {x, y};
    if (!img || FPen->GetStyle() == TPenStyle::psClear) return;
    int w = FPen->GetWidth();
    // The bounds run from the start through the end pixel (end + 1 as right and bottom) and are
    // widened by the pen width, so thick round caps fall inside.
    QRect bounds = ToQRect(Normalized(from.X, from.Y, x + 1, y + 1)).adjusted(-w, -w, w, w);
    PaintCovered(*img, bounds, FPen->GetColor(), FPen->GetMode(), [&](QPainter& p) {
        // Thin pens are rasterized by LinePixels, which carries the pen style's dashes; thicker
        // pens are drawn solid by Qt with round caps through pixel centres (+0.5).
        if (w <= 1) {
            std::vector<TPoint> pts;
            LinePixels(from, {x, y}, FPen->GetStyle(), pts);
            for (TPoint pt : pts)
                p.fillRect(pt.X, pt.Y, 1, 1, Qt::black);
        } else {
            p.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(from.X + 0.5, from.Y + 0.5), QPointF(x + 0.5, y + 0.5));
        }
    });
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    // LineTo moves PenPos, so the position from before the call is restored at the end.
    TPoint keep = PenPos;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    PenPos = keep;
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    QImage* img = Image();
    // Fewer than two points draw nothing; the fill bounds get one extra pixel on each side for
    // antialiasing-free edge coverage.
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
            // The odd-even rule leaves the centre of a self-crossing star unfilled.
            p.drawPolygon(poly, Qt::OddEvenFill);
        });
    }
    std::vector<TPoint> closed = points;
    // Repeating the first point closes the outline; the end point that LineTo leaves undrawn is
    // the start, already drawn by the first segment.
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
        // Only pixels where x + y is even are inverted, which gives the dotted look; XOR with
        // 0xFFFFFF inverts all 24 colour bits.
        if (((x + y) & 1) || !img->rect().contains(x, y)) return;
        WritePx(*img, x, y, ReadPx(*img, x, y) ^ 0xFFFFFF);
    };
    // Each frame pixel once, so that a second call undoes the first.
    for (int x = n.Left; x < n.Right; ++x) {
        flip(x, n.Top);
        // This check keeps a one-pixel-high rectangle from flipping its single row twice, which
        // would cancel out.
        if (n.Bottom - 1 > n.Top) flip(x, n.Bottom - 1);
    }
    // The columns skip the top and bottom rows, whose corners were already flipped above.
    for (int y = n.Top + 1; y < n.Bottom - 1; ++y) {
        flip(n.Left, y);
        if (n.Right - 1 > n.Left) flip(n.Right - 1, y);
    }
    Changed();
}

int TCanvas::TextWidth(const std::string& text) const {
    return WidthOf(*FFont, text);
}

int TCanvas::TextHeight(const std::string& text) const {
    (void)text;
    // The height depends only on the font, so even an empty string is one line high.
    return MetricsOf(*FFont).Height;
}

TSize TCanvas::TextExtent(const std::string& text) const {
    return {TextWidth(text), TextHeight(text)};
}

namespace {

// Draws a line of text with its top at y; the font colour, no background.
void PaintText(QImage& img, const TFont& font, int x, int y, const QString& text,
               const TRect* clip) {
    if (!HaveGui() || text.isEmpty()) return;
    QPainter p(&img);
    if (clip) p.setClipRect(ToQRect(*clip));
    QFont qf = font.ToQFont();
    p.setFont(qf);
    p.setPen(ToQColor(font.GetColor()));
    // drawText takes the baseline, so the ascent is added to put the line's top at y.
    p.drawText(x, y + QFontMetrics(qf).ascent(), text);
}

} // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
    QImage* img = Image();
    // The extent is measured even without an image, because the pen position still advances past
    // the text.
    TSize ext = TextExtent(text);
    if (img) {
        if (FBrush->GetStyle() != TBrushStyle::bsClear) {
            // Example: text 30 × 14 at (5, 2) fills columns 5–34 and rows 2–15, clipped to the
            // image.
            TRect box = Bounds(x, y, ext.cx, ext.cy);
            TRect c = IntersectRect(box, {0, 0, img->width(), img->height()});
            TColor col = ColorToRGB(FBrush->GetColor());
            for (int yy = c.Top; yy < c.Bottom; ++yy)
                for (int xx = c.Left; xx < c.Right; ++xx)
                    WritePx(*img, xx, yy, col);
        }
        PaintText(*img, *FFont, x, y, QString::fromStdString(text), nullptr);
    }
    // The pen ends at the text's right edge on the same top line, so consecutive TextOut calls
    // continue the run.
    PenPos = {x + ext.cx, y};
    if (img) Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    QImage* img = Image();
    if (!img) return;
    // Unlike TextOut, the whole of r is filled, not only the text's box.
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

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect) {
    QImage* img = Image();
    if (!img || !source || !source->Image()) return;
    // A copy when both are the same image, so that overlapping rectangles read the old pixels.
    QImage own;
    const QImage* src = source->Image();
    // Two QImage objects can share one pixel buffer, so the bits are compared as well as the
    // pointers.
    if (src == img || src->constBits() == img->constBits()) {
        own = img->copy();
        src = &own;
    }
    uint32_t pat = uint32_t(ColorToRGB(FBrush->GetColor()));
    // The conversion applies only from a colour source into a monochrome canvas: the source's
    // brush colour becomes white and every other colour black before the raster operation.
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

void TCanvas::BrushCopy(const TRect& dest, const TBitmap* bitmap, const TRect& source,
                        TColor color) {
    QImage* img = Image();
    if (!img || !bitmap || bitmap->Empty()) return;
    TColor key = ColorToRGB(color);
    bool clear = FBrush->GetStyle() == TBrushStyle::bsClear;
    TColor fill = ColorToRGB(FBrush->GetColor());
    QImage own;
    const QImage* src = &bitmap->Image();
    // The copy keeps an overlapping source from reading pixels that this call has already written.
    if (src->constBits() == img->constBits()) {
        own = src->copy();
        src = &own;
    }
    Blit(*img, dest, *src, source, [&](TColor s, TColor, TColor& out) {
        // Pixels other than the key colour are copied unchanged. Key pixels take the brush colour,
        // or with a clear brush the callback answers false for them.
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
    // The graphic is drawn at its own size, while StretchDraw below hands it r.
    graphic->Draw(*this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(*this, r);
}

// Splits the text into lines and strips accelerator marks, then measures each line with the canvas
// font. It then either reports the size, or draws each line aligned in r with an optional
// background and an underline.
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
        // With DT_SINGLELINE, line breaks stay ordinary characters; otherwise a CR LF pair counts
        // as one break.
        if (!(flags & DT_SINGLELINE) && (ch == '\n' || ch == '\r')) {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        // "&&" adds one "&". A lone "&" records the next character's offset and is dropped, and a
        // trailing "&" is dropped without a mark. Example: "Sa&ve && Exit" gives "Save & Exit"
        // with Underline 2.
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
    int lh = MetricsOf(font).Height;
    // Every line, empty ones included, is one line high; three lines at 14 pixels give 42.
    int total = lh * int(lines.size());
    int maxw = 0;
    for (const Line& l : lines)
        maxw = std::max(maxw, WidthOf(font, l.Text));
    // Only measures: r keeps Left and Top, takes the widest line and the total height, and nothing
    // is drawn.
    if (flags & DT_CALCRECT) {
        r.Right = r.Left + maxw;
        r.Bottom = r.Top + total;
        return total;
    }
    QImage* img = canvas.Image();
    if (!img) return total;
    int top = r.Top;
    // Vertical alignment applies only to single-line text. Example: r 40 high with total 14 and
    // DT_VCENTER gives top = r.Top + 13.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            top = r.Top + (r.Height() - total) / 2;
        else if (flags & DT_BOTTOM)
            top = r.Bottom - total;
    }
    const TRect* clip = (flags & DT_NOCLIP) ? nullptr : &r;
    bool opaque = canvas.Brush()->GetStyle() != TBrushStyle::bsClear;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int w = WidthOf(font, l.Text);
        // Each line is aligned on its own, so lines of different widths centre independently.
        int left = (flags & DT_CENTER)  ? r.Left + (r.Width() - w) / 2
                   : (flags & DT_RIGHT) ? r.Right - w
                                        : r.Left;
        int y = top + int(i) * lh;
        // The background covers each line's text box, clipped to r unless DT_NOCLIP and to the
        // image, not the whole of r.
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
            // The marked character may be several UTF-8 bytes, so end skips continuation bytes and
            // the whole character is measured.
            size_t end = l.Underline + 1;
            while (end < l.Text.size() && (uint8_t(l.Text[end]) & 0xC0) == 0x80)
                ++end;
            int ux = left + WidthOf(font, l.Text.substr(0, size_t(l.Underline)));
            int uw = WidthOf(font, l.Text.substr(size_t(l.Underline), end - l.Underline));
            // The underline lies one pixel below the baseline in the font colour and is clipped
            // pixel by pixel like the text.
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

} // namespace vcl
