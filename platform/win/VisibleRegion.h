#pragma once
// What of a window can be seen on its top-level surface: its client area cut
// by every ancestor's, minus its visible children and the siblings above it
// (and above each ancestor). Kept as disjoint rectangles.
#include <vector>

#include "platform/win/Window.h"

namespace kv {

class VisibleRegion {
public:
    // Surface coordinates. Without clipChildren the children's areas stay in;
    // without clipSiblings the siblings above stay in.
    static std::vector<TRect> Of(const Window& window, bool clipChildren = true, bool clipSiblings = true);
    // Removes cut from every rectangle of region.
    static void Subtract(std::vector<TRect>& region, const TRect& cut);
    static void Intersect(std::vector<TRect>& region, const TRect& with);
};

} // namespace kv
