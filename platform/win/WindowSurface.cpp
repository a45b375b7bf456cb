/*
 * Holds one RGB24 Cairo image surface per top-level window, started white, with sides clamped to
 * 0..MaxSide, plus one dirty rectangle that grows by union. Resize copies the shared pixels into a
 * new surface and marks it all dirty; TakeDirty hands that rectangle to a presenter and empties
 * it.
 */
#include "platform/win/WindowSurface.h"

#include <algorithm>

namespace kv {

namespace {
// For example, a requested -5 x 10000 becomes 0 x 8192.
TSize Clamp(TSize s) {
    return {std::clamp(s.cx, 0, WindowSurface::MaxSide), std::clamp(s.cy, 0, WindowSurface::MaxSide)};
}
} // namespace

cairo_surface_t* WindowSurface::Create(TSize size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}

WindowSurface::WindowSurface(TSize size) : m_size(Clamp(size)) {
    m_surface = Create(m_size);
}

WindowSurface::~WindowSurface() {
    cairo_surface_destroy(m_surface);
}

void WindowSurface::Resize(TSize size) {
    size = Clamp(size);
    // Same clamped size: the surface and its dirty area stay as they are.
    if (size == m_size) return;
    cairo_surface_t* next = Create(size);
    cairo_t* cr = cairo_create(next);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    // SOURCE copies the old pixels instead of blending them over the white background.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, std::min(size.cx, m_size.cx), std::min(size.cy, m_size.cy));
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(m_surface);
    m_surface = next;
    m_size = size;
    // Every pixel of the new surface counts as changed, since no display has seen it.
    m_dirty = TRect{0, 0, size.cx, size.cy};
}

void WindowSurface::MarkDirty(const TRect& area) {
    m_dirty = m_dirty.Union(area.Intersect({0, 0, m_size.cx, m_size.cy}));
}

TRect WindowSurface::TakeDirty() {
    TRect d = m_dirty;
    m_dirty = {};
    return d;
}

bool WindowSurface::SavePNG(const std::string& path, const TRect& area) const {
    TRect r = area.Intersect({0, 0, m_size.cx, m_size.cy});
    if (r.IsEmpty()) return false;
    cairo_surface_flush(m_surface);
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.Width(), r.Height());
    cairo_t* cr = cairo_create(part);
    cairo_set_source_surface(cr, m_surface, -r.Left, -r.Top);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(part, path.c_str());
    cairo_surface_destroy(part);
    return status == CAIRO_STATUS_SUCCESS;
}

uint32_t WindowSurface::PixelAt(TPoint p) const {
    if (p.X < 0 || p.Y < 0 || p.X >= m_size.cx || p.Y >= m_size.cy) return 0;
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    uint32_t v;
    // Each RGB24 pixel is a native 32-bit word of four bytes whose top byte is unused and masked
    // off; for (3, 2) with stride 400 the word starts at byte 812.
    std::copy_n(data + p.Y * stride + p.X * 4, 4, reinterpret_cast<unsigned char*>(&v));
    return v & 0x00FFFFFF;
}

} // namespace kv
