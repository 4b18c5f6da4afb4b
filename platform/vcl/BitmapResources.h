// The named bitmap resources that TBitmap::LoadFromResourceName finds.
#pragma once

#include <functional>
#include <string>

namespace vcl {

class TBitmap;

// The named bitmap resources: producers draw into the bitmap they are given; the components
// that own a picture register it. Names are matched without regard to case.
void RegisterBitmapResource(const std::string& name, std::function<void(TBitmap&)> producer);
bool HasBitmapResource(const std::string& name);

// A w x h picture drawn from rows of letters, each a colour of the 16-colour palette ('K' black,
// 'W' white, 'S' silver, 'G' grey, 'B' blue, 'N' navy; any other the olive background, which is
// the transparent colour).
void PaintLetterPicture(TBitmap& bmp, const char* const* rows, int w, int h);

} // namespace vcl
