// Graphics, bitmaps with 24-bit scan lines over QImage, and pictures.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace vcl {

RTL_EXCEPTION_CLASS(EInvalidGraphic, rtl::Exception);
RTL_EXCEPTION_CLASS(EInvalidGraphicOperation, rtl::Exception);
RTL_EXCEPTION_CLASS(EResNotFound, rtl::Exception);

class TGraphic : public TPersistent {
    RTL_DECLARE_CLASS(TGraphic, TPersistent)
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool Empty() const = 0;
    virtual bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    virtual void LoadFromFile(const std::string& path) = 0;
    virtual void SaveToFile(const std::string& path) const = 0;
    virtual void Draw(TCanvas& canvas, const TRect& r) const = 0;

protected:
    virtual void Changed();
    bool FTransparent = false;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

enum class TPixelFormat : uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum class TTransparentMode : uint8_t { tmAuto, tmFixed };

class TBitmap : public TGraphic {
    RTL_DECLARE_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    void Assign(const TPersistent* source) override;
    // "Data": the size in four bytes (little-endian), then the BMP file, as Delphi stores it.
    bool ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) override;

    int GetWidth() const override;
    int GetHeight() const override;
    void SetWidth(int value) { SetSize(value, GetHeight()); }
    void SetHeight(int value) { SetSize(GetWidth(), value); }
    // Keeps the pixels that still fit; new pixels are white. 0 × 0 empties the bitmap.
    void SetSize(int width, int height);
    bool Empty() const override;

    // pf24bit: 3 bytes B, G, R per pixel; pf32bit: B, G, R, unused. pf1bit keeps 24-bit rows
    // whose pixels are only black or white; pfDevice and the other formats are held as pf24bit.
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    bool GetMonochrome() const { return FPixelFormat == TPixelFormat::pf1bit; }
    void SetMonochrome(bool value);
    // Row y, top row first, rows 4-byte aligned; EInvalidGraphicOperation "Scan line index out
    // of range" outside 0…Height-1.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    int BytesPerLine() const;

    TCanvas* Canvas() const;

    // The colour left out when drawing transparently: the lower-left pixel unless the mode is
    // tmFixed (white for a monochrome bitmap, clDefault for an empty one).
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor value); // clDefault returns to tmAuto
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);

    // Turns the bitmap into its own mask: white where it showed `transparentColor`, black
    // elsewhere, monochrome.
    void Mask(TColor transparentColor);
    // The mask of the transparent colour, made afresh: white = transparent.
    void GetMask(TBitmap& mask) const;
    // A non-zero handle standing for the mask while the bitmap is unchanged.
    uintptr_t MaskHandle() const;
    uintptr_t Handle() const;
    uintptr_t ReleaseHandle(); // the handle, forgotten by the bitmap (nothing to free here)
    void Dormant() {}
    void FreeImage() {}

    // BMP and PNG by their contents; EInvalidGraphic "Bitmap image is not valid" otherwise.
    void LoadFromFile(const std::string& path) override;
    // PNG for a ".png" name, BMP otherwise; EInvalidGraphic when the file cannot be written.
    void SaveToFile(const std::string& path) const override;
    // A bitmap resource registered by name (see RegisterBitmapResource); EResNotFound
    // "Resource NAME not found" when none is.
    void LoadFromResourceName(uintptr_t instance, const std::string& name);
    void LoadFromResourceName(const std::string& name) { LoadFromResourceName(0, name); }

    void Draw(TCanvas& canvas, const TRect& r) const override;

    QImage& Image(); // the pixels; detached from shared copies
    const QImage& Image() const;
    void SetImage(const QImage& image); // converted to this bitmap's format

protected:
    void Changed() override;

private:
    class BitmapCanvas;
    friend class BitmapCanvas;
    void ImageChanged(); // after drawing: monochrome rule, handles, OnChange
    std::unique_ptr<QImage> FImage;
    mutable std::unique_ptr<BitmapCanvas> FCanvas;
    TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
    TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
    TColor FTransparentColor = clDefault;
    mutable uintptr_t FHandle = 0;
};

// Holder of one graphic, as far as bitmaps need.
class TPicture : public TPersistent {
    RTL_DECLARE_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    void Assign(const TPersistent* source) override;
    // "Data": the graphic's class name (a length byte first), then the graphic's own data.
    bool ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) override;
    TBitmap* Bitmap(); // made on first use
    TGraphic* Graphic() const { return FBitmap.get(); }
    int Width() const { return FBitmap ? FBitmap->GetWidth() : 0; }
    int Height() const { return FBitmap ? FBitmap->GetHeight() : 0; }
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

private:
    void BitmapChanged(TObject* sender);
    std::unique_ptr<TBitmap> FBitmap;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

} // namespace vcl
