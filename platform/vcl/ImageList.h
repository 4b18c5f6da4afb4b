// Image lists: equal-sized images cut from bitmaps, drawn with their masks. A form file creates
// them as components; controls hold them by reference and repaint through a change link.
#pragma once

#include "platform/vcl/Colors.h"
#include "platform/vcl/Component.h"

#include <cstdint>
#include <vector>

class QImage;

namespace vcl {

using rtl::TNotifyEvent;
using rtl::TPersistent;

class TCanvas;
class TBitmap;
class TCustomImageList;

enum class TDrawingStyle : uint8_t { dsFocus, dsSelected, dsNormal, dsTransparent };
enum class TImageType : uint8_t { itImage, itMask };
const rtl::TTypeInfo* DrawingStyleTypeInfo();
const rtl::TTypeInfo* ImageTypeTypeInfo();

// A user's registration with an image list: OnChange runs whenever the images change. The list
// clears Sender when it goes; a link going away unregisters itself.
class TChangeLink {
public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    TCustomImageList* Sender() const { return FSender; }
    // Registers with list (null: with none), leaving the previous one.
    void SetSender(TCustomImageList* list);
    TNotifyEvent OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
    RTL_DECLARE_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner);
    TCustomImageList(int width, int height); // without an owner, for drawing code
    ~TCustomImageList() override;
    void Assign(const TPersistent* source) override;
    // "Bitmap": the images as the common-controls image list stream stores them (an "IL"
    // header, the images' BMP, the mask's BMP). Other layouts are accepted and left unread.
    bool ReadBinaryProperty(std::string_view name, const std::vector<uint8_t>& data) override;

    int Width() const { return FWidth; }
    void SetWidth(int v) { SetSize(v, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int v) { SetSize(FWidth, v); }
    void SetSize(int width, int height); // clears the list
    int Count() const;
    // Off: images are drawn whole, their masks ignored.
    bool Masked() const { return FMasked; }
    void SetMasked(bool v);
    // Not clNone: the transparent pixels are drawn in this colour.
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor v);
    // Kept for the form files; storage grows as needed.
    int AllocBy() const { return FAllocBy; }
    void SetAllocBy(int v) { FAllocBy = v; }
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle v);
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType v) { FImageType = v; }

    // The bitmap cut into images of Width (the last partial one is dropped); the mask, when
    // given, marks transparent pixels white. Answers the index of the first image added, or -1
    // when the bitmap was empty.
    int Add(const TBitmap* image, const TBitmap* mask);
    int AddMasked(const TBitmap* image, TColor maskColor);
    // A picture with an alpha channel (an icon, an XPM), cut as Add cuts: pixels less than half
    // opaque are transparent.
    int AddPicture(const QImage& picture);
    void Delete(int index);
    void Clear();
    // A disabled image is drawn as an embossed silhouette in the button highlight and shadow
    // colours. An index out of range draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // The image on a white bitmap of Width × Height.
    void GetBitmap(int index, TBitmap& bitmap) const;
    // The image with an alpha channel (transparent where the mask is), for the views; a null
    // image out of range.
    QImage Picture(int index) const;

    void RegisterChanges(TChangeLink* link) { link->SetSender(this); }
    void UnRegisterChanges(TChangeLink* link);

protected:
    // OnChange, then every registered link.
    virtual void Change();

private:
    friend class TChangeLink;
    struct Entry;
    bool Transparent(const Entry& e, int x, int y) const;
    void AddEntry(const QImage& image, const QImage* mask, int sx, int sy);
    std::vector<Entry> FImages;
    std::vector<TChangeLink*> FLinks;
    int FWidth = 16, FHeight = 16, FAllocBy = 4;
    bool FMasked = true;
    TColor FBkColor = clNone;
    TDrawingStyle FDrawingStyle = TDrawingStyle::dsNormal;
    TImageType FImageType = TImageType::itImage;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

class TImageList : public TCustomImageList {
    RTL_DECLARE_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
    TImageList() : TCustomImageList(nullptr) {}
    TImageList(int width, int height) : TCustomImageList(width, height) {}
};

// The image list a control's reference names (null when it is another kind of component).
inline TCustomImageList* AsImageList(TComponent* c) {
    return dynamic_cast<TCustomImageList*>(c);
}

} // namespace vcl
