/*
 * Turns a layout's alignment, wrap and ellipsis settings into DrawText flags, and works out the
 * lighter second colour of a 3D frame line.
 */
#include "grid/TLayoutProp.h"

#include <algorithm>

#include "platform/gdi/Colors.h"

namespace kv {

uint32_t TLayoutProp::TextFlags() const {
    // Nonzero WindowsFlags replace the DT_NOPREFIX default, and the layout's own flags are added
    // on top.
    uint32_t flags = WindowsFlags != 0 ? WindowsFlags : DT_NOPREFIX;
    if (WrapTextAndFit) flags |= DT_WORDBREAK;
    if (HorzAlignRight) flags |= DT_RIGHT;
    if (HorzAlignCenter) flags |= DT_CENTER;
    if (VertAlignCenter) flags |= DT_VCENTER;
    if (EndEllipsis) flags |= DT_END_ELLIPSIS;
    return flags;
}

TColor TLayoutProp::LightenedFrameColor(TColor Color) {
    // Per channel, so that one channel never spills into its neighbour.
    const COLORREF rgb = ColorToRGB(Color);
    // A quarter is added, rounded: 100 gives 100 + 25 = 125, while 240 gives 300, capped at 255.
    auto lighten = [](int c) { return std::min(255, c + (c + 2) / 4); };
    return static_cast<TColor>(
        RGB(lighten(GetRValue(rgb)), lighten(GetGValue(rgb)), lighten(GetBValue(rgb))));
}

} // namespace kv
