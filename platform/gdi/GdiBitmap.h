#pragma once
#include <cairo.h>

#include <memory>

#include "platform/gdi/GdiTypes.h"

namespace kv {

// A 32-bit image (Cairo ARGB32). Drawn pixels are opaque; images loaded
// from files may carry alpha.
class GdiBitmap {
public:
    // An opaque black image; throws EInvalidArgument for a negative or too large size.
    GdiBitmap(int width, int height);
    // Takes over a reference to an image surface.
    explicit GdiBitmap(cairo_surface_t* adopted);
    ~GdiBitmap();
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;

    cairo_surface_t* Surface() const { return m_surface; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // An independent copy of the pixels.
    std::shared_ptr<GdiBitmap> Clone() const;
    // The copy of a part; parts outside the image are transparent black.
    std::shared_ptr<GdiBitmap> Copy(const TRect& part) const;

    static constexpr int kMaxSide = 32767;
    static constexpr int64_t kMaxPixels = 64 * 1024 * 1024;

private:
    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace kv
