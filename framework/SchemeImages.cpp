/*
 * Fills the scheme panel's image lists from XPM arrays compiled into the program. The order of the
 * pictures in each call fixes their index in the list.
 */
#include "framework/SchemeImages.h"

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
    // A null list or one that already holds images is left untouched.
    if (!list || list->Count() > 0) return;
    for (Xpm xpm : pictures) {
        const QImage picture(xpm);
        // Sizes are checked one picture at a time, so a mismatch stops the fill there and any
        // pictures already added stay.
        if (picture.width() != list->Width() || picture.height() != list->Height()) return;
        list->AddPicture(picture);
    }
}

} // namespace

void LoadSchemeImages(vcl::TCustomImageList* small, vcl::TCustomImageList* large) {
    Fill(small,
         {scheme18_xpm, save18_xpm, open18_xpm, delete18_xpm, view18_xpm, new18_xpm, saveas18_xpm});
    Fill(large, {scheme24_xpm});
}
