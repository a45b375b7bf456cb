/*
 * Each bitmap owns one reference to a cairo image surface. One constructor creates an ARGB32
 * surface within the size limits and fills it opaque black; the other adopts an existing image
 * surface together with its reference. The destructor releases that reference. Copy makes a new
 * bitmap from a rectangle of this one, and Clone copies the whole bitmap.
 */
#include "platform/gdi/GdiBitmap.h"

#include <algorithm>

namespace kv {

GdiBitmap::GdiBitmap(int width, int height) {
    if (width < 0 || height < 0) throw EInvalidArgument("Bitmap size must not be negative");
    // The pixel count is taken in 64 bits, so two large sides are compared with kMaxPixels without
    // int overflow.
    if (width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
        throw EInvalidArgument("Bitmap too large");
    m_width = width;
    m_height = height;
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        throw Exception("Out of memory for a bitmap");
    }
    // Flushed before writing to the pixel memory directly, and marked dirty afterwards so cairo
    // sees the fill.
    cairo_surface_flush(m_surface);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_surface));
    int stride = cairo_image_surface_get_stride(m_surface) / 4;
    if (data)
        for (int y = 0; y < height; ++y)
            std::fill(data + y * stride, data + y * stride + width, 0xFF000000u);
    cairo_surface_mark_dirty(m_surface);
}

GdiBitmap::GdiBitmap(cairo_surface_t* adopted) : m_surface(adopted) {
    if (!adopted || cairo_surface_status(adopted) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(adopted) != CAIRO_SURFACE_TYPE_IMAGE) {
        // On rejection the adopted reference is still released, so the caller gives up ownership
        // even when this throws.
        if (adopted) cairo_surface_destroy(adopted);
        m_surface = nullptr;
        throw EInvalidArgument("Not an image");
    }
    m_width = cairo_image_surface_get_width(adopted);
    m_height = cairo_image_surface_get_height(adopted);
}

GdiBitmap::~GdiBitmap() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

std::shared_ptr<GdiBitmap> GdiBitmap::Clone() const {
    return Copy({0, 0, m_width, m_height});
}

std::shared_ptr<GdiBitmap> GdiBitmap::Copy(const TRect& part) const {
    TRect r = part.Normalized();
    auto copy = std::make_shared<GdiBitmap>(r.Width(), r.Height());
    cairo_t* cr = cairo_create(copy->Surface());
    // The SOURCE operator copies pixels without blending; any part of the rectangle outside this
    // bitmap stays transparent, so Copy({-2,0,3,3}) leaves the first two columns clear.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, m_surface, -r.Left, -r.Top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy->Surface());
    return copy;
}

} // namespace kv
