#pragma once
// The backing store of a top-level window: one Cairo image surface that every
// window of the tree paints into, plus the part not yet shown on a display.
#include <cairo.h>

#include <string>

#include "platform/gdi/Geometry.h"

namespace kv {

class WindowSurface {
public:
    // Sides are clamped to 0..MaxSide so a wild window size cannot exhaust memory.
    explicit WindowSurface(TSize size);
    ~WindowSurface();
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    static constexpr int32_t MaxSide = 8192;

    cairo_surface_t* Surface() const { return m_surface; }
    TSize Size() const { return m_size; }
    // Keeps the pixels both sizes share; the rest starts white.
    void Resize(TSize size);

    // Changed pixels a display has not seen yet.
    void MarkDirty(const TRect& area);
    TRect TakeDirty();
    bool IsDirty() const { return !m_dirty.IsEmpty(); }

    // Writes area (surface coordinates, clipped to the surface) as a PNG; false on failure.
    bool SavePNG(const std::string& path, const TRect& area) const;
    // The pixel at p as 0x00RRGGBB; 0 outside.
    uint32_t PixelAt(TPoint p) const;

private:
    static cairo_surface_t* Create(TSize size);

    cairo_surface_t* m_surface = nullptr;
    TSize m_size;
    TRect m_dirty;
};

} // namespace kv
