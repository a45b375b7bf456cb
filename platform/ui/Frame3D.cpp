/*
 * Draws bevelled frames as one-pixel solid strips, ring by ring, and each ring shrinks the
 * caller's rectangle so the interior can be painted next.
 */
#include "platform/ui/Frame3D.h"

namespace kv {

void FillColor(HDC dc, const TRect& rect, TColor color) {
    if (rect.IsEmpty()) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

void Frame3D(HDC dc, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    for (int i = 0; i < width && !rect.IsEmpty(); ++i) {
        const TRect& r = rect;
        // Top and left strips stop one pixel short, so the top-right and bottom-left corners take
        // bottomColor.
        FillColor(dc, {r.Left, r.Top, r.Right - 1, r.Top + 1}, topColor);
        FillColor(dc, {r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topColor);
        FillColor(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomColor);
        FillColor(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomColor);
        rect = rect.Inflate(-1, -1);
    }
}

} // namespace kv
