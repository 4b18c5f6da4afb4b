/*
 * Keeps equal-sized images, each stored as a 24-bit copy plus a byte per pixel marking
 * transparency, and draws them onto canvases either whole or as an embossed disabled silhouette.
 * Images come from bitmaps cut into Width-wide strips, from alpha pictures, or from a form file's
 * "IL" stream, and AddEntry is the one place that cuts and masks them. Draw, Picture and GetBitmap
 * read entries through Transparent, which honours Masked. Each call that alters the images, size,
 * mask use, background or drawing style ends in Change, which runs OnChange and then every
 * registered TChangeLink. Links and lists hold raw pointers to each other, and each destructor
 * breaks the pairing.
 */
#include "platform/vcl/ImageList.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/Raster.h"

#include <QImage>

#include <algorithm>

namespace vcl {

using namespace raster;

// ---- Change links --------------------------------------------------------------------------

TChangeLink::~TChangeLink() {
    // Leaving the sender removes this link from the list's FLinks, so the list never calls a
    // destroyed link.
    SetSender(nullptr);
}

void TChangeLink::SetSender(TCustomImageList* list) {
    // Re-registering with the same list returns here, so FLinks never holds this link twice.
    if (list == FSender) return;
    if (FSender) {
        auto& links = FSender->FLinks;
        // Erase-remove drops every occurrence of this link from the old list before the new one is
        // taken.
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FSender = list;
    if (list) list->FLinks.push_back(this);
}

// ---- Image lists -------------------------------------------------------------------------

struct TCustomImageList::Entry {
    QImage Image;               // Width × Height, 24-bit
    // Indexed as y * Width + x: in a 16-wide list, pixel (3, 2) is byte 35.
    std::vector<uint8_t> Clear; // 1 where the image is transparent
};

// Built on the first call and the same pointer returned afterwards.
const rtl::TTypeInfo* DrawingStyleTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TDrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
    return t;
}

const rtl::TTypeInfo* ImageTypeTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TImageType", {"itImage", "itMask"});
    return t;
}

// Publishes the properties under the names form files use, each with its getter and setter.
RTL_BEGIN_ABSTRACT_CLASS(TCustomImageList, TComponent)
c.Int("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth);
c.Int("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight);
c.Bool("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked);
c.Int("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, ColorTypeInfo());
c.Int("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy);
c.Enum("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle,
       DrawingStyleTypeInfo());
c.Enum("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType,
       ImageTypeTypeInfo());
c.Event("OnChange", &TCustomImageList::FOnChange, "TNotifyEvent");
RTL_END_CLASS

RTL_BEGIN_CLASS(TImageList, TCustomImageList)
RTL_END_CLASS

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
// Clamping to at least 1, as SetSize does, keeps the divisions by FWidth in Add and AddPicture
// from dividing by zero.
TCustomImageList::TCustomImageList(int width, int height)
    : TComponent(nullptr), FWidth(std::max(1, width)), FHeight(std::max(1, height)) {}

TCustomImageList::~TCustomImageList() {
    // The sender is cleared directly rather than through SetSender, which would erase from FLinks
    // while this loop walks it.
    for (TChangeLink* link : FLinks)
        link->FSender = nullptr;
}

int TCustomImageList::Count() const {
    return int(FImages.size());
}

void TCustomImageList::Change() {
    FOnChange(this);
    // A handler may register or leave while the links run.
    std::vector<TChangeLink*> links = FLinks;
    // The copy is walked, and each link is checked against the live FLinks, so a link unregistered
    // by an earlier handler is skipped and one registered during the loop waits for the next
    // change.
    for (TChangeLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->OnChange(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
    // Only a link registered with this list is released; a link held by another list is left
    // alone.
    if (link && link->FSender == this) link->SetSender(nullptr);
}

void TCustomImageList::Assign(const TPersistent* source) {
    // Copies the settings and the entries but not the links or OnChange; assigning a list to
    // itself returns without notifying.
    if (auto* l = dynamic_cast<const TCustomImageList*>(source)) {
        if (l == this) return;
        FWidth = l->FWidth;
        FHeight = l->FHeight;
        FMasked = l->FMasked;
        FBkColor = l->FBkColor;
        FAllocBy = l->FAllocBy;
        FDrawingStyle = l->FDrawingStyle;
        FImageType = l->FImageType;
        FImages = l->FImages;
        Change();
        return;
    }
    inherited::Assign(source);
}

void TCustomImageList::SetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size returns with no notification.
    if (width == FWidth && height == FHeight) return;
    FWidth = width;
    FHeight = height;
    // Images cut at the old size are dropped, so exactly one Change runs either way: directly when
    // empty, or through Clear.
    if (FImages.empty())
        Change();
    else
        Clear();
}

void TCustomImageList::SetMasked(bool v) {
    if (v == FMasked) return;
    FMasked = v;
    Change();
}

void TCustomImageList::SetBkColor(TColor v) {
    if (v == FBkColor) return;
    FBkColor = v;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle v) {
    if (v == FDrawingStyle) return;
    FDrawingStyle = v;
    Change();
}

void TCustomImageList::Clear() {
    // Clearing an empty list notifies nobody.
    if (FImages.empty()) return;
    FImages.clear();
    Change();
}

void TCustomImageList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EInvalidGraphicOperation(rtl::Format("Invalid ImageList Index (%d)", index));
    // Later images move down one index.
    FImages.erase(FImages.begin() + index);
    Change();
}

// Copies the Width × Height window at (sx, sy) of the source; the part of the window past the
// source's edge stays white and opaque. A mask pixel marks transparency only when it reads exactly
// clWhite.
void TCustomImageList::AddEntry(const QImage& image, const QImage* mask, int sx, int sy) {
    Entry e;
    e.Image = QImage(FWidth, FHeight, QImage::Format_BGR888);
    e.Image.fill(Qt::white);
    e.Clear.assign(size_t(FWidth) * FHeight, 0);
    for (int y = 0; y < FHeight && sy + y < image.height(); ++y)
        for (int x = 0; x < FWidth && sx + x < image.width(); ++x) {
            WritePx(e.Image, x, y, ReadPx(image, sx + x, sy + y));
            if (mask && sx + x < mask->width() && sy + y < mask->height() &&
                ReadPx(*mask, sx + x, sy + y) == clWhite)
                e.Clear[size_t(y) * FWidth + x] = 1;
        }
    FImages.push_back(std::move(e));
}

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
    if (!image || image->Empty()) return -1;
    // An empty mask bitmap counts as none, so every pixel stays opaque.
    const QImage* m = mask && !mask->Empty() ? &mask->Image() : nullptr;
    int first = Count();
    // Only whole images along the top FHeight rows are taken: a 40-wide bitmap in a 16-wide list
    // gives n = 2, cut at x 0 and 16, and columns 32 to 39 are dropped.
    int n = image->GetWidth() / FWidth;
    for (int i = 0; i < n; ++i)
        AddEntry(image->Image(), m, i * FWidth, 0);
    // One notification for the whole batch; a bitmap narrower than Width adds nothing and answers
    // -1.
    if (n > 0) Change();
    return n > 0 ? first : -1;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    if (!image || image->Empty()) return -1;
    TBitmap mask;
    TBitmap keyed;
    // The key colour is set on a copy, so the caller's bitmap keeps its own transparent colour;
    // clDefault takes that bitmap's transparent colour.
    keyed.Assign(image);
    keyed.SetTransparentColor(maskColor == clDefault ? image->GetTransparentColor() : maskColor);
    keyed.GetMask(mask);
    return Add(image, &mask);
}

int TCustomImageList::AddPicture(const QImage& picture) {
    if (picture.isNull()) return -1;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.size(), QImage::Format_BGR888);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            WritePx(mask, x, y, qAlpha(argb.pixel(x, y)) < 128 ? clWhite : clBlack);
    const QImage image = argb.convertToFormat(QImage::Format_BGR888);
    const int first = Count();
    const int n = image.width() / FWidth;
    for (int i = 0; i < n; ++i)
        AddEntry(image, &mask, i * FWidth, 0);
    if (n > 0) Change();
    return n > 0 ? first : -1;
}

bool TCustomImageList::Transparent(const Entry& e, int x, int y) const {
    // With Masked off every pixel is opaque, whatever the entry's byte map says.
    return FMasked && e.Clear[size_t(y) * FWidth + x] != 0;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    QImage* img = canvas.Image();
    // A canvas without an image, or an index out of range, draws nothing and does not mark the
    // canvas changed.
    if (!img || index < 0 || index >= Count()) return;
    const Entry& e = FImages[size_t(index)];
    auto clearAt = [&](int ix, int iy) {
        // Clamping makes a neighbour outside the image read as the border pixel itself, so the
        // image's own border never makes an opaque pixel an edge.
        ix = std::clamp(ix, 0, FWidth - 1);
        iy = std::clamp(iy, 0, FHeight - 1);
        return Transparent(e, ix, iy);
    };
    auto put = [&](int ix, int iy, TColor c) {
        // Pixels falling outside the canvas are dropped, so an image at a negative or far position
        // draws only its visible part.
        if (img->rect().contains(ix, iy)) WritePx(*img, ix, iy, c);
    };
    if (enabled) {
        // With clNone or clDefault, transparent pixels are left as the canvas had them.
        const bool fill = FBkColor != clNone && FBkColor != clDefault;
        const TColor bk = fill ? ColorToRGB(FBkColor) : clNone;
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i)
                if (!clearAt(i, j))
                    put(x + i, y + j, ReadPx(e.Image, i, j));
                else if (fill)
                    put(x + i, y + j, bk);
    } else {
        // Dark and edge pixels make the silhouette: highlight one pixel down-right, shadow on top.
        std::vector<uint8_t> marked(size_t(FWidth) * FHeight, 0);
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i) {
                if (clearAt(i, j)) continue;
                TColor c = ReadPx(e.Image, i, j);
                // The channel sum decides darkness: (100, 100, 100) sums to 300 and is dark, (200,
                // 200, 0) sums to 400 and is not.
                bool dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
                bool edge = clearAt(i - 1, j) || clearAt(i + 1, j) || clearAt(i, j - 1) ||
                            clearAt(i, j + 1);
                marked[size_t(j) * FWidth + i] = dark || edge;
            }
        TColor hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
        // Highlight goes down first, one pixel down-right; the shadow drawn after covers it
        // wherever the two overlap, so the highlight shows only along the lower-right side.
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i)
                if (marked[size_t(j) * FWidth + i]) put(x + i + 1, y + j + 1, hi);
        for (int j = 0; j < FHeight; ++j)
            for (int i = 0; i < FWidth; ++i)
                if (marked[size_t(j) * FWidth + i]) put(x + i, y + j, sh);
    }
    // The image was written directly, so the canvas is told once after all pixels.
    canvas.Changed();
}

void TCustomImageList::GetBitmap(int index, TBitmap& bitmap) const {
    bitmap.SetSize(FWidth, FHeight);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    // Transparent pixels without a BkColor show this white; an index out of range leaves the
    // bitmap all white.
    c->FillRect(Rect(0, 0, FWidth, FHeight));
    Draw(*c, 0, 0, index, true);
}

QImage TCustomImageList::Picture(int index) const {
    if (index < 0 || index >= Count()) return {};
    const Entry& e = FImages[size_t(index)];
    const bool fill = FBkColor != clNone && FBkColor != clDefault;
    QImage out(FWidth, FHeight, QImage::Format_ARGB32);
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) {
            const bool clear = Transparent(e, x, y);
            // Transparent without a fill colour gives alpha 0; with one, the pixel is the opaque
            // background colour.
            if (clear && !fill) {
                out.setPixel(x, y, 0u);
                continue;
            }
            TColor c = clear ? ColorToRGB(FBkColor) : ReadPx(e.Image, x, y);
            // qRgb sets alpha 255, so every other pixel is fully opaque.
            out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return out;
}

namespace {

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

// One BMP file of the stream at pos; pos moves past it.
QImage ReadStreamBmp(const std::vector<uint8_t>& b, size_t& pos, const char* what) {
    // The 6-byte check also keeps pos within the data, so the subtraction on the next test cannot
    // wrap.
    if (b.size() < pos + 6 || b[pos] != 'B' || b[pos + 1] != 'M')
        throw EInvalidGraphic(rtl::Format("image list data: the %s bitmap is missing", what));
    const uint32_t size = U32(b, pos + 2);
    if (size < 14 || size > b.size() - pos)
        throw EInvalidGraphic(
            rtl::Format("image list data: the %s bitmap is cut short (%u bytes)", what, size));
    QImage image;
    // Exactly the size the header gives is loaded, so pos lands on the next BMP of the stream.
    if (!image.loadFromData(b.data() + pos, int(size), "BMP"))
        throw EInvalidGraphic(rtl::Format("image list data: the %s bitmap is not valid", what));
    pos += size;
    return image;
}

// The mask of a 32-bit BMP's alpha bytes (white where less than half opaque), which Qt's reader
// drops; null when the bitmap has another depth or no alpha at all.
QImage AlphaMask(const std::vector<uint8_t>& b, size_t at, size_t size) {
    // Offsets follow the BMP layout: a 14-byte file header and a 40-byte info header (54 in all),
    // with the bit count at 28, compression at 30 (0 for uncompressed), the pixel offset at 10,
    // width at 18 and height at 22.
    if (size < 54 || U16(b, at + 28) != 32 || U32(b, at + 30) != 0) return {};
    const size_t bits = U32(b, at + 10);
    const int width = int(U32(b, at + 18)), height = int(U32(b, at + 22));
    const int rows = height < 0 ? -height : height;
    // Rejects sizes past 65536 and pixel data that would run past the BMP, checked before any byte
    // is read.
    if (width <= 0 || width > 65536 || rows == 0 || rows > 65536 ||
        bits + size_t(width) * 4 * size_t(rows) > size)
        return {};
    QImage mask(width, rows, QImage::Format_BGR888);
    bool alpha = false;
    for (int r = 0; r < rows; ++r) {
        const int y = height < 0 ? r : rows - 1 - r; // bottom-up unless the height is negative
        for (int x = 0; x < width; ++x) {
            // Each pixel is four bytes, and the fourth is alpha.
            const uint8_t a = b[at + bits + (size_t(r) * width + x) * 4 + 3];
            alpha = alpha || a != 0;
            WritePx(mask, x, y, a < 128 ? clWhite : clBlack);
        }
    }
    // A bitmap whose alpha bytes are all zero yields no mask, so it draws opaque rather than
    // wholly transparent.
    return alpha ? mask : QImage();
}

} // namespace

bool TCustomImageList::ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& b) {
    if (!rtl::SameText(name, "Bitmap")) return inherited::ReadBinaryProperty(name, b);
    // Streams of other layouts (older or newer VCL formats) are accepted without their images:
    // the form still loads and its code may fill the list.
    constexpr size_t kHeader = 28;
    // Answering true marks the property handled, so data that is not an "IL" stream is skipped
    // without an error.
    if (b.size() < kHeader || b[0] != 'I' || b[1] != 'L') return true;
    const int count = U16(b, 4), cx = U16(b, 10), cy = U16(b, 12);
    const uint32_t bk = U32(b, 14);
    const uint16_t flags = U16(b, 18);
    // Sizes are checked before the BMP is parsed, and cx also guards the divisions below.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        throw EInvalidGraphic(rtl::Format("image list data: images of %d x %d", cx, cy));
    size_t pos = kHeader;
    const size_t imageAt = pos;
    QImage image = ReadStreamBmp(b, pos, "image");
    // A list without a mask may carry its transparency in a 32-bit image's alpha.
    QImage mask =
        flags & 0x0001 ? ReadStreamBmp(b, pos, "mask") : AlphaMask(b, imageAt, pos - imageAt);
    image = image.convertToFormat(QImage::Format_BGR888);
    if (!mask.isNull()) mask = mask.convertToFormat(QImage::Format_BGR888);
    // Images sit in a grid, row by row: a 64 × 32 bitmap of 16 × 16 images gives perRow 4 and room
    // 8, and image 5 is cut at (16, 16).
    const int perRow = image.width() / cx;
    const int room = perRow * (image.height() / cy);
    if (count > room)
        throw EInvalidGraphic(rtl::Format(
            "image list data holds %d images, its bitmap has room for %d", count, room));
    // Fields are set directly instead of through SetSize, so the entries are replaced with a
    // single Change at the end.
    FWidth = cx;
    FHeight = cy;
    // 0xFFFFFFFF reads as clNone, 0xFF000000 as clDefault, anything else as its low 24 bits.
    FBkColor = bk == 0xFFFFFFFFu ? clNone : bk == 0xFF000000u ? clDefault : TColor(bk & 0xFFFFFF);
    FImages.clear();
    for (int i = 0; i < count; ++i)
        AddEntry(image, mask.isNull() ? nullptr : &mask, i % perRow * cx, i / perRow * cy);
    Change();
    return true;
}

} // namespace vcl
