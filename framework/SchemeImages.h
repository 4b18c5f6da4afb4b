// The pictures of the condition form's scheme panel.
#pragma once

namespace vcl {
class TCustomImageList;
}

// Fills small (18 × 18: 0 scheme, 1 save, 2 open, 3 delete, 4 view style, 5 new, 6 save as)
// and large (24 × 24: 0 scheme) with the panel's pictures. A list that already holds images (a
// descendant's own), or whose size differs from the pictures', is left as it is.
void LoadSchemeImages(vcl::TCustomImageList* small, vcl::TCustomImageList* large);
