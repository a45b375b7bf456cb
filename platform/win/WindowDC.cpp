#include "platform/win/WindowDC.h"

namespace kv {

HDC CreateWindowSurfaceDC(cairo_surface_t*, TPoint, const std::vector<TRect>&) {
    return 0;
}

void DeleteWindowSurfaceDC(HDC) {}

} // namespace kv
