// Image lists: equal-sized images cut from bitmaps, drawn with their masks.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/vcl/Colors.h"

#include <vector>

namespace vcl {

using rtl::TNotifyEvent;
using rtl::TPersistent;

class TCanvas;
class TBitmap;

class TImageList : public TPersistent {
    RTL_DECLARE_CLASS(TImageList, TPersistent)
public:
    TImageList();
    TImageList(int width, int height);
    ~TImageList() override;
    void Assign(const TPersistent* source) override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetSize(int width, int height); // clears the list
    int Count() const;

    // The bitmap cut into images of Width (the last partial one is dropped); the mask, when
    // given, marks transparent pixels white. Answers the index of the first image added, or -1
    // when the bitmap was empty.
    int Add(const TBitmap* image, const TBitmap* mask);
    int AddMasked(const TBitmap* image, TColor maskColor);
    void Delete(int index);
    void Clear();
    // A disabled image is drawn as an embossed silhouette in the button highlight and shadow
    // colours. An index out of range draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // The image on a white bitmap of Width × Height.
    void GetBitmap(int index, TBitmap& bitmap) const;

private:
    struct Entry;
    std::vector<Entry> FImages;
    int FWidth = 16, FHeight = 16;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

} // namespace vcl
