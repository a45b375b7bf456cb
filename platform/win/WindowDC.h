#pragma once
// The seam between windows and drawing: a device context over a window's
// part of its top-level surface.
#include <cairo.h>

#include <vector>

#include "platform/win/WinTypes.h"

namespace kv {

using HDC = HandleValue;

// origin: the window's client origin on the surface; clip: surface rectangles.
HDC CreateWindowSurfaceDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip);
void DeleteWindowSurfaceDC(HDC dc);

} // namespace kv
