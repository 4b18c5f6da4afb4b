/*
 * Rectangle helpers for Windows-style rectangles: an intersection collapses to all zero when
 * empty, inflation pushes each side outward, and an offset moves every edge alike.
 */
#include "platform/vcl/Geometry.h"

#include <algorithm>

namespace vcl {

TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

void InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx;
    r.Top -= dy;
    r.Right += dx;
    r.Bottom += dy;
}

void OffsetRect(TRect& r, int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

} // namespace vcl
