/*
 * Opens a device context on a window's part of its top-level surface, shifting clip rectangles
 * from surface to client coordinates.
 */
#include "platform/win/WindowDC.h"

#include "platform/gdi/Gdi.h"

namespace kv {

HDC CreateWindowSurfaceDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip) {
    std::vector<TRect> device;
    device.reserve(clip.size());
    for (const TRect& r : clip)
        device.push_back(r.Offset(-origin.X, -origin.Y));
    return CreateSurfaceRegionDC(surface, origin, device);
}

void DeleteWindowSurfaceDC(HDC dc) {
    DeleteDC(dc);
}

} // namespace kv
