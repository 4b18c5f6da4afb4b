// The canvas: drawing with the GDI raster operations on an image its owner holds.
#pragma once

#include "platform/vcl/Geometry.h"
#include "platform/vcl/GraphicsObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace vcl {

// Ternary raster operations (Windows ROP3 codes); any code works, these are the named ones.
using TCopyMode = int32_t;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008,
                    cmNotSrcErase = 0x001100A6, cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049,
                    cmPatPaint = 0x00FB0A09, cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020,
                    cmSrcErase = 0x00440328, cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086,
                    cmWhiteness = 0x00FF0062;

// Combines pattern, source and destination pixels (24 bits) by a ternary raster operation: the
// low byte of the code's high word is the truth table over (pattern, source, destination) bits.
uint32_t ApplyRop3(TCopyMode rop, uint32_t pattern, uint32_t source, uint32_t dest);

class TGraphic;
class TBitmap;

// DrawText flags.
constexpr unsigned DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
                   DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                   DT_END_ELLIPSIS = 0x8000;

// Draws on an image held by its owner: a bitmap, or later a window's backing store. Every
// operation paints at once; there is no pending state.
class TCanvas : public TPersistent {
    RTL_DECLARE_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont* Font() const { return FFont.get(); }
    TBrush* Brush() const { return FBrush.get(); }
    TPen* Pen() const { return FPen.get(); }
    void SetFont(const TFont* f) { FFont->Assign(f); }
    void SetBrush(const TBrush* b) { FBrush->Assign(b); }
    void SetPen(const TPen* p) { FPen->Assign(p); }
    TCopyMode CopyMode = cmSrcCopy;
    TPoint PenPos;

    // -1 (CLR_INVALID) outside the image.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void FillRect(const TRect& r);  // with the brush, Right and Bottom excluded
    void FrameRect(const TRect& r); // one pixel wide, in the brush colour
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y); // the end point itself is not drawn
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    // XOR of a dotted frame: drawing it twice restores the image.
    void DrawFocusRect(const TRect& r);

    // Text in the font; the brush fills the text's box unless its style is bsClear.
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text); // clipped to r
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    TSize TextExtent(const std::string& text) const;

    // A graphic at (x, y): a transparent bitmap leaves out its transparent colour, any other is
    // combined with CopyMode.
    void Draw(int x, int y, const TGraphic* graphic);
    void StretchDraw(const TRect& r, const TGraphic* graphic);
    // Source rectangle of another canvas into dest (scaled when the sizes differ), with
    // CopyMode; the brush is the pattern. A monochrome destination takes the source's brush
    // colour as white and every other colour as black.
    void CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect);
    // Copies part of a bitmap; pixels of `color` show the brush instead (or stay as they were
    // when the brush style is bsClear).
    void BrushCopy(const TRect& dest, const TBitmap* bitmap, const TRect& source, TColor color);

    // The image drawn on; null when the owner has none (an empty bitmap).
    virtual QImage* Image() const = 0;
    // Whether the image stands for a monochrome bitmap: colours are reduced to black and white.
    virtual bool Monochrome() const { return false; }

protected:
    virtual void Changed();

private:
    friend class TBitmap;
    friend class TCustomImageList;
    friend int DrawTextRect(TCanvas&, const std::string&, TRect&, unsigned);
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TPen> FPen;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; } // after each drawing operation
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

// DrawText: the text laid out in r by the flags; answers the text height. With DT_CALCRECT
// only r's Right and Bottom are set to the size the text needs. Without DT_NOPREFIX "&x"
// underlines x and "&&" stands for "&".
int DrawTextRect(TCanvas& canvas, const std::string& text, TRect& r, unsigned flags);

} // namespace vcl
