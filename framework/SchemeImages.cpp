#include "framework/SchemeImages.h"

#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/ImageList.h"

#include <QImage>

#include <initializer_list>

// Drawn as XPM (text, one letter a pixel), compiled in as the C arrays they are.
#include "resources/scheme/delete18.xpm"
#include "resources/scheme/new18.xpm"
#include "resources/scheme/open18.xpm"
#include "resources/scheme/save18.xpm"
#include "resources/scheme/saveas18.xpm"
#include "resources/scheme/scheme18.xpm"
#include "resources/scheme/scheme24.xpm"
#include "resources/scheme/view18.xpm"

namespace {

using Xpm = const char* const*;

void Fill(vcl::TCustomImageList* list, std::initializer_list<Xpm> pictures) {
    if (!list || list->Count() > 0) return;
    for (Xpm xpm : pictures) {
        const QImage picture(xpm);
        if (picture.width() != list->Width() || picture.height() != list->Height()) return;
        // Fuchsia keys the transparent pixels: no picture uses it.
        QImage keyed(picture.size(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb c = picture.pixel(x, y);
                keyed.setPixel(x, y, qAlpha(c) < 128 ? qRgb(0xFF, 0x00, 0xFF) : c);
            }
        vcl::TBitmap bitmap;
        bitmap.SetImage(keyed);
        list->AddMasked(&bitmap, vcl::clFuchsia);
    }
}

} // namespace

void LoadSchemeImages(vcl::TCustomImageList* small, vcl::TCustomImageList* large) {
    Fill(small,
         {scheme18_xpm, save18_xpm, open18_xpm, delete18_xpm, view18_xpm, new18_xpm, saveas18_xpm});
    Fill(large, {scheme24_xpm});
}
