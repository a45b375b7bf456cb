#pragma once
// An image of one colour, for tests that look for an image's pixels.
#include <cairo.h>

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/ImageList.h"

namespace kv::test {

inline void AddSolidImage(ImageList& images, double r, double g, double b) {
    GdiBitmap bitmap(images.Width(), images.Height());
    cairo_t* cr = cairo_create(bitmap.Surface());
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(bitmap.Surface());
    images.AddImage(bitmap);
}

} // namespace kv::test
