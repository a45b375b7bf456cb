#include "platform/win/WindowDC.h"

#include "platform/gdi/Gdi.h"

namespace kv {

HDC CreateWindowSurfaceDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip,
                          bool& overdrawn) {
    TRect box;
    int64_t area = 0;
    for (const TRect& r : clip) {
        box = box.Union(r);
        area += int64_t(r.Width()) * r.Height();
    }
    overdrawn = area < int64_t(box.Width()) * box.Height();
    return CreateSurfaceDC(surface, origin, box.Offset(-origin.X, -origin.Y));
}

void DeleteWindowSurfaceDC(HDC dc) {
    DeleteDC(dc);
}

} // namespace kv
