#pragma once
// The seam between windows and drawing: a device context over a window's
// part of its top-level surface.
#include <cairo.h>

#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinTypes.h"

namespace kv {

// origin: the window's client origin on the surface; clip: the window's
// visible part as surface rectangles.
HDC CreateWindowSurfaceDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip);
void DeleteWindowSurfaceDC(HDC dc);

} // namespace kv
