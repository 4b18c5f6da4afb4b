// The named bitmap resources that TBitmap::LoadFromResourceName finds.
#pragma once

#include <functional>
#include <string>

namespace vcl {

class TBitmap;

// The named bitmap resources: producers draw into the bitmap they are given. "CHECKED",
// "UNCHECKED" and "GRAYED" are built in. Names are matched without regard to case.
void RegisterBitmapResource(const std::string& name, std::function<void(TBitmap&)> producer);
bool HasBitmapResource(const std::string& name);

} // namespace vcl
