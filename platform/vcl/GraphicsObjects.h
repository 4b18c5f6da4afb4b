// Fonts, brushes and pens: plain values that announce their changes.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Sets.h"
#include "platform/vcl/Colors.h"

#include <cstdint>
#include <string>

class QFont;

namespace vcl {

using rtl::TNotifyEvent;
using rtl::TObject;
using rtl::TPersistent;
using rtl::TSet;

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// Base of fonts, brushes and pens: OnChange after every change of a value.
class TGraphicsObject : public TPersistent {
    RTL_DECLARE_CLASS(TGraphicsObject, TPersistent)
public:
protected:
    void Changed();

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

class TFont : public TGraphicsObject {
    RTL_DECLARE_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;
    void Assign(const TPersistent* source) override;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& value); // an empty name is ignored
    // Points; Size = -Height * 72 / PixelsPerInch, so a positive Height gives a negative Size.
    int GetSize() const;
    void SetSize(int value);
    // Pixels; negative means the character height without internal leading.
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles value);
    int GetCharset() const { return FCharset; }
    void SetCharset(int value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    int PixelsPerInch = 96;

    // A font that draws the same text here; the Windows face names map to installed fonts.
    QFont ToQFont() const;

private:
    std::string FName = "MS Sans Serif";
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    int FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = TFontPitch::fpDefault;
};

enum class TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBrush : public TGraphicsObject {
    RTL_DECLARE_CLASS(TBrush, TGraphicsObject)
public:
    void Assign(const TPersistent* source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

enum class TPenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};
// The binary raster operations of the pen, in the order of Windows' R2_ codes minus one.
enum class TPenMode : uint8_t {
    pmBlack,
    pmNotMerge,
    pmMaskNotPen,
    pmNotCopy,
    pmMaskPenNot,
    pmNot,
    pmXor,
    pmNotMask,
    pmMask,
    pmNotXor,
    pmNop,
    pmMergeNotPen,
    pmCopy,
    pmMergePenNot,
    pmMerge,
    pmWhite
};

class TPen : public TGraphicsObject {
    RTL_DECLARE_CLASS(TPen, TGraphicsObject)
public:
    void Assign(const TPersistent* source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value); // below 1 is taken as 1
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = TPenStyle::psSolid;
    TPenMode FMode = TPenMode::pmCopy;
};

} // namespace vcl
