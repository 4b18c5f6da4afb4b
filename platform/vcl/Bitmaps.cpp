/*
 * Keeps TBitmap's pixels in a QImage with one of two layouts, 32-bit or 24-bit. Monochrome bitmaps
 * are stored as 24-bit pixels and thresholded to black and white after each change. Every change
 * goes through Changed, which drops the numbered handle and fires OnChange; the bitmap's own
 * canvas reports drawing back through ImageChanged. TPicture holds at most one bitmap, made on
 * demand, and passes that bitmap's changes on as its own. Form-resource data is decoded by
 * ReadBinaryProperty from a length-prefixed BMP.
 */
#include "platform/vcl/Bitmaps.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/Raster.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace vcl {

using namespace raster;

// ---- Graphics ----------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TGraphic, TPersistent)
c.Bool("Transparent", &TGraphic::GetTransparent, &TGraphic::SetTransparent);
RTL_END_CLASS

void TGraphic::SetTransparent(bool value) {
    // Only a real change notifies listeners.
    if (value == FTransparent) return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed() {
    FOnChange(this);
}

namespace {

// pf1bit also maps to 24-bit storage, which is why monochrome needs Threshold rather than a
// one-bit QImage.
QImage::Format QFormatOf(TPixelFormat pf) {
    return pf == TPixelFormat::pf32bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

std::atomic<uintptr_t> gNextHandle{0x1000};

} // namespace

class TBitmap::BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap* owner) : FOwner(owner) {}
    // An empty bitmap gives the canvas no image to draw on.
    QImage* Image() const override { return FOwner->Empty() ? nullptr : &FOwner->Image(); }
    bool Monochrome() const override { return FOwner->GetMonochrome(); }

protected:
    // A monochrome bitmap is re-thresholded before the canvas's own listeners hear of the drawing.
    void Changed() override {
        FOwner->ImageChanged();
        TCanvas::Changed();
    }

private:
    TBitmap* FOwner;
};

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
    return FImage->isNull() || FImage->width() <= 0;
}

QImage& TBitmap::Image() {
    return *FImage;
}
const QImage& TBitmap::Image() const {
    return *FImage;
}

// Setting the same size returns early without firing Changed. The overlapping top-left area is
// copied row by row, and new areas stay white. Example: going from 10x10 to 20x5 at 24-bit copies
// 5 rows of 30 bytes each.
void TBitmap::SetSize(int width, int height) {
    if (width == GetWidth() && height == GetHeight()) return;
    if (width <= 0 || height <= 0) {
        *FImage = QImage();
    } else {
        QImage next(width, height, QFormatOf(FPixelFormat));
        next.fill(Qt::white);
        if (!Empty()) {
            int w = std::min(width, GetWidth()), h = std::min(height, GetHeight());
            size_t bytes = size_t(w) * (FPixelFormat == TPixelFormat::pf32bit ? 4 : 3);
            for (int y = 0; y < h; ++y)
                std::memcpy(next.scanLine(y), FImage->constScanLine(y), bytes);
        }
        *FImage = std::move(next);
    }
    Changed();
}

// pf1bit is converted to 24-bit storage first and then thresholded.
void TBitmap::SetPixelFormat(TPixelFormat value) {
    // Only three layouts are kept; the others stand for the 24-bit one.
    if (value != TPixelFormat::pf1bit && value != TPixelFormat::pf32bit)
        value = TPixelFormat::pf24bit;
    if (value == FPixelFormat) return;
    FPixelFormat = value;
    if (!Empty()) {
        *FImage = FImage->convertToFormat(QFormatOf(value));
        if (value == TPixelFormat::pf1bit) Threshold(*FImage);
    }
    Changed();
}

void TBitmap::SetMonochrome(bool value) {
    if (value == GetMonochrome()) return;
    SetPixelFormat(value ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
}

// The pointer is only valid until the image is replaced, for example by SetSize, Assign or
// SetImage.
uint8_t* TBitmap::ScanLine(int y) {
    if (Empty() || y < 0 || y >= GetHeight())
        throw EInvalidGraphicOperation("Scan line index out of range");
    return FImage->scanLine(y);
}

const uint8_t* TBitmap::ScanLine(int y) const {
    if (Empty() || y < 0 || y >= GetHeight())
        throw EInvalidGraphicOperation("Scan line index out of range");
    return FImage->constScanLine(y);
}

// Qt pads rows to a multiple of 4 bytes. Example: a 3-pixel-wide 24-bit row takes 9 bytes but
// reports 12.
int TBitmap::BytesPerLine() const {
    return Empty() ? 0 : int(FImage->bytesPerLine());
}

// The canvas is made on first request and keeps a back pointer to this bitmap.
TCanvas* TBitmap::Canvas() const {
    if (!FCanvas) FCanvas = std::make_unique<BitmapCanvas>(const_cast<TBitmap*>(this));
    return FCanvas.get();
}

// Order: a fixed colour if one is set, then white for monochrome, then clDefault when empty,
// otherwise the bottom-left pixel.
TColor TBitmap::GetTransparentColor() const {
    if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault)
        return ColorToRGB(FTransparentColor);
    if (GetMonochrome()) return clWhite;
    if (Empty()) return clDefault;
    return ReadPx(*FImage, 0, GetHeight() - 1);
}

void TBitmap::SetTransparentColor(TColor value) {
    TTransparentMode mode =
        value == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
    if (value == FTransparentColor && mode == FTransparentMode) return;
    FTransparentColor = value;
    FTransparentMode = mode;
    Changed();
}

// Switching to tmFixed pins the colour that automatic mode currently picks.
void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (value == FTransparentMode) return;
    if (value == TTransparentMode::tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(GetTransparentColor());
}

// In the mask, pixels matching the key become white and all others black. The mask is notified
// once at the end, because WritePx bypasses Changed.
void TBitmap::GetMask(TBitmap& mask) const {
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

// The image already holds only black and white, so the format is set directly instead of
// converting again.
void TBitmap::Mask(TColor transparentColor) {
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

// Each bitmap takes two numbers per allocation: the handle, plus the next one for its mask.
// Example: handles 0x1002 and 0x1004 have masks 0x1003 and 0x1005, so no two ever coincide.
uintptr_t TBitmap::Handle() const {
    if (!FHandle && !Empty()) FHandle = gNextHandle += 2; // the mask takes the next number
    return FHandle;
}

uintptr_t TBitmap::MaskHandle() const {
    return Empty() ? 0 : Handle() + 1;
}

// The next Handle call hands out a fresh number.
uintptr_t TBitmap::ReleaseHandle() {
    uintptr_t h = Handle();
    FHandle = 0;
    return h;
}

void TBitmap::Changed() {
    FHandle = 0;
    TGraphic::Changed();
}

void TBitmap::ImageChanged() {
    if (GetMonochrome() && !Empty()) Threshold(*FImage);
    Changed();
}

void TBitmap::SetImage(const QImage& image) {
    if (image.isNull()) {
        *FImage = QImage();
    } else {
        *FImage = image.convertToFormat(QFormatOf(FPixelFormat));
        if (GetMonochrome()) Threshold(*FImage);
    }
    Changed();
}

// Passing null empties the image but keeps the pixel format and transparency settings.
void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        SetSize(0, 0);
        return;
    }
    // The fields are copied directly, so listeners get one Changed instead of one per property.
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
    // A picture without a bitmap empties this bitmap.
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        if (auto* g = dynamic_cast<const TBitmap*>(p->Graphic())) return Assign(g);
        SetSize(0, 0);
        return;
    }
    inherited::Assign(source);
}

// A missing file and an unreadable image raise different messages. The pixel format is set before
// SetImage so the conversion uses it.
void TBitmap::LoadFromFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw EInvalidGraphic("Cannot open file \"" + path + "\"");
    QImage img;
    if (!img.load(QString::fromStdString(path))) throw EInvalidGraphic("Bitmap image is not valid");
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        FPixelFormat = TPixelFormat::pf1bit;
    else if (img.depth() == 32)
        FPixelFormat = TPixelFormat::pf32bit;
    else
        FPixelFormat = TPixelFormat::pf24bit;
    SetImage(img);
}

// Only a .png extension, matched without regard to case, selects PNG; every other path is saved as
// BMP. An empty bitmap raises the same error as a failed save.
void TBitmap::SaveToFile(const std::string& path) const {
    std::string ext = std::filesystem::path(path).extension().string();
    const char* fmt = rtl::SameText(ext, ".png") ? "PNG" : "BMP";
    if (Empty() || !FImage->save(QString::fromStdString(path), fmt))
        throw EInvalidGraphic("Cannot create file \"" + path + "\"");
}

// When this bitmap is drawn onto its own canvas the two images share pixels, so a copy is read
// from; otherwise writes would change pixels not yet read.
void TBitmap::Draw(TCanvas& canvas, const TRect& r) const {
    QImage* img = canvas.Image();
    if (!img || Empty()) return;
    QImage own;
    const QImage* src = FImage.get();
    if (src->constBits() == img->constBits()) {
        own = src->copy();
        src = &own;
    }
    TRect all{0, 0, GetWidth(), GetHeight()};
    if (FTransparent) {
        TColor key = GetTransparentColor();
        // Source pixels equal to the transparent colour are skipped, leaving the destination pixel
        // as it is.
        Blit(*img, r, *src, all, [&](TColor s, TColor, TColor& out) {
            out = s;
            return s != key;
        });
    } else {
        uint32_t pat = uint32_t(ColorToRGB(canvas.Brush()->GetColor()));
        TCopyMode rop = canvas.CopyMode;
        // The brush colour is the ROP pattern, so the canvas's CopyMode decides how source,
        // destination and brush combine.
        Blit(*img, r, *src, all, [&](TColor s, TColor d, TColor& out) {
            out = TColor(ApplyRop3(rop, pat, uint32_t(s), uint32_t(d)));
            return true;
        });
    }
    canvas.Changed();
}

// ---- Picture -----------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TPicture, TPersistent)
RTL_END_CLASS

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// The bitmap's OnChange is hooked once, at creation, so every later change reaches the picture's
// listeners.
TBitmap* TPicture::Bitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->SetOnChange(rtl::MethodOf<&TPicture::BitmapChanged>(this));
    }
    return FBitmap.get();
}

void TPicture::BitmapChanged(TObject*) {
    FOnChange(this);
}

// A picture without a bitmap, like null, drops this picture's bitmap and notifies listeners.
// Otherwise the bitmap is copied into this picture's own, which is made if needed.
void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        FBitmap.reset();
        FOnChange(this);
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        if (p == this) return;
        if (!p->FBitmap) {
            FBitmap.reset();
            FOnChange(this);
        } else {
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
    // A picture that has never had a bitmap cannot be saved.
    if (!FBitmap) throw EInvalidGraphic("Cannot create file \"" + path + "\"");
    FBitmap->SaveToFile(path);
}

} // namespace vcl

namespace vcl {

namespace {

// The bitmap of a resource's binary data: its size in four bytes, then the BMP file.
void ReadBitmapData(TBitmap& bitmap, const std::vector<uint8_t>& b, size_t pos) {
    // The size is 4 bytes, little-endian. Example: bytes 10 00 00 00 give 16.
    if (b.size() < pos + 4) throw EInvalidGraphic("bitmap data is cut short");
    const uint32_t size = uint32_t(b[pos]) | uint32_t(b[pos + 1]) << 8 |
                          uint32_t(b[pos + 2]) << 16 | uint32_t(b[pos + 3]) << 24;
    pos += 4;
    // The subtraction cannot wrap, because the check above guarantees at least 4 bytes from pos
    // onward.
    if (size > b.size() - pos) throw EInvalidGraphic("bitmap data is cut short");
    if (size == 0) {
        bitmap.SetSize(0, 0);
        return;
    }
    QImage image;
    if (!image.loadFromData(b.data() + pos, int(size), "BMP"))
        throw EInvalidGraphic("bitmap data is not valid");
    bitmap.SetImage(image);
}

} // namespace

// A TBitmap's Data starts with the size field itself.
bool TBitmap::ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) {
    if (!rtl::SameText(name, "Data")) return false;
    ReadBitmapData(*this, data, 0);
    return true;
}

// The first byte gives the length n of a class name. Example: 07 "TBitmap" places the size field
// at offset 8. Short data only yields a shorter name, which fails the class check.
bool TPicture::ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) {
    if (!rtl::SameText(name, "Data")) return false;
    const size_t n = data.empty() ? 0 : data[0];
    const std::string cls(data.begin() + std::min<size_t>(1, data.size()),
                          data.begin() + std::min<size_t>(1 + n, data.size()));
    if (!rtl::SameText(cls, "TBitmap"))
        throw EInvalidGraphic("graphic class '" + cls + "' is not supported");
    ReadBitmapData(*Bitmap(), data, 1 + n);
    return true;
}

} // namespace vcl
