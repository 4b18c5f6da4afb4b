#include "platform/vcl/ImageList.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/Raster.h"

#include <QImage>

#include <algorithm>

namespace vcl {

using namespace raster;

// ---- Image lists -------------------------------------------------------------------------

struct TImageList::Entry {
    QImage Image;               // Width × Height, 24-bit
    std::vector<uint8_t> Clear; // 1 where the image is transparent
};

RTL_BEGIN_ABSTRACT_CLASS(TImageList, TPersistent)
RTL_END_CLASS

TImageList::TImageList() = default;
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
        FImages = l->FImages;
        FOnChange(this);
        return;
    }
    inherited::Assign(source);
}

void TImageList::SetSize(int width, int height) {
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
    FOnChange(this);
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EInvalidGraphicOperation("Invalid ImageList Index");
    FImages.erase(FImages.begin() + index);
    FOnChange(this);
}

int TImageList::Add(const TBitmap* image, const TBitmap* mask) {
    if (!image || image->Empty()) return -1;
    const QImage* m = mask && !mask->Empty() ? &mask->Image() : nullptr;
    int first = Count();
    int n = image->GetWidth() / FWidth;
    for (int i = 0; i < n; ++i) {
        Entry e;
        e.Image = QImage(FWidth, FHeight, QImage::Format_BGR888);
        e.Image.fill(Qt::white);
        e.Clear.assign(size_t(FWidth) * FHeight, 0);
        for (int y = 0; y < FHeight && y < image->GetHeight(); ++y)
            for (int x = 0; x < FWidth; ++x) {
                int sx = i * FWidth + x;
                WritePx(e.Image, x, y, ReadPx(image->Image(), sx, y));
                if (m && sx < m->width() && y < m->height() && ReadPx(*m, sx, y) == clWhite)
                    e.Clear[size_t(y) * FWidth + x] = 1;
            }
        FImages.push_back(std::move(e));
    }
    if (n > 0) FOnChange(this);
    return n > 0 ? first : -1;
}

int TImageList::AddMasked(const TBitmap* image, TColor maskColor) {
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
    auto clearAt = [&](int ix, int iy) {
        ix = std::clamp(ix, 0, FWidth - 1);
        iy = std::clamp(iy, 0, FHeight - 1);
        return e.Clear[size_t(iy) * FWidth + ix] != 0;
    };
    auto put = [&](int ix, int iy, TColor c) {
        if (img->rect().contains(ix, iy)) WritePx(*img, ix, iy, c);
    };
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
                bool dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
                bool edge = clearAt(i - 1, j) || clearAt(i + 1, j) || clearAt(i, j - 1) ||
                            clearAt(i, j + 1);
                marked[size_t(j) * FWidth + i] = dark || edge;
            }
        TColor hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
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
    bitmap.SetSize(FWidth, FHeight);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, FWidth, FHeight));
    Draw(*c, 0, 0, index, true);
}

} // namespace vcl
