#pragma once
// Exact, unantialiased drawing straight into the 32-bit pixels of an image
// surface, in device coordinates with pixel centres on integers. Every
// shape touches each pixel at most once, so the XOR and NOT mixes undo
// themselves when the same shape is drawn again.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace kv {

class GdiBitmap;

// How pixels are changed: a mix (ROP2) of a colour or a tiled pattern with
// the destination.
struct PixelInk {
    int rop2 = R2_COPYPEN;
    uint32_t color = 0;                 // 0x00RRGGBB, the surface's channel order
    const GdiBitmap* pattern = nullptr; // tiled from the device origin when set
    // Transparent pattern pixels (hatch backgrounds) take this colour when
    // opaqueBackground is set and are left alone otherwise.
    bool opaqueBackground = false;
    uint32_t background = 0;
    bool IsNop() const { return rop2 == R2_NOP; }

    static PixelInk Solid(COLORREF color, int rop2 = R2_COPYPEN);
    static uint32_t FromColorRef(COLORREF c) {
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    static COLORREF ToColorRef(uint32_t pixel) { return FromColorRef(pixel & 0xFFFFFF); }
};

// The pen as a line rasteriser needs it.
struct PixelPen {
    PixelInk ink;
    PixelInk gap; // gaps of styled pens in opaque background mode
    bool fillGaps = false;
    int style = PS_SOLID;
    int width = 1;
};

class PixelRaster {
public:
    // origin: where device (0,0) lies on the surface; clip: device rectangle.
    PixelRaster(cairo_surface_t* surface, TPoint origin, const TRect& clip);
    PixelRaster() = default; // draws nothing

    bool Valid() const { return m_data != nullptr && !m_clip.IsEmpty(); }

    void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const PixelInk& ink);
    void Plot(int64_t x, int64_t y, const PixelInk& ink);
    // A line from a to b; the end point is left out unless includeEnd.
    // phase counts pixels of the pen style and carries over to the next segment.
    void Line(TPoint a, TPoint b, const PixelPen& pen, int64_t& phase, bool includeEnd = false);
    // Outline through the points; closed joins the last point to the first.
    void Polyline(const std::vector<TPoint>& points, const PixelPen& pen, bool closed);
    void Polygon(const std::vector<TPoint>& points, const PixelPen* pen, const PixelInk* fill, bool winding);
    void Rectangle(const TRect& r, const PixelPen* pen, const PixelInk* fill);
    void Ellipse(const TRect& r, const PixelPen* pen, const PixelInk* fill);
    // A rectangle with corners rounded by ellipses of the given size.
    void RoundRect(const TRect& r, int cornerWidth, int cornerHeight, const PixelPen* pen,
                   const PixelInk* fill);
    // Inverts every other pixel of the outline, by the parity of x + y.
    void FocusRect(const TRect& r);
    bool GetPixel(int64_t x, int64_t y, uint32_t& pixel) const;
    // Copies (or combines, by raster operation) a block of source pixels;
    // source coordinates are surface pixels of the source.
    void Blit(const TRect& dest, cairo_surface_t* source, TPoint sourcePos, uint32_t rop,
              const PixelInk& brush);
    void StretchNearest(const TRect& dest, cairo_surface_t* source, const TRect& sourceRect, uint32_t rop);

private:
    // Shape coverage over a rectangle of device pixels: 0 none, 1 fill, 2 pen, 3 pen gap.
    struct Mask {
        int64_t left = 0, top = 0;
        int64_t width = 0, height = 0;
        std::vector<uint8_t> cells;
        void Set(int64_t x, int64_t y, uint8_t v) {
            if (x < left || y < top || x >= left + width || y >= top + height) return;
            cells[static_cast<size_t>((y - top) * width + (x - left))] = v;
        }
    };
    Mask MakeMask(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
    void LineIntoMask(Mask& mask, TPoint a, TPoint b, const PixelPen& pen, int64_t& phase, bool includeEnd);
    void ApplyMask(const Mask& mask, const PixelInk* fill, const PixelPen* pen);
    void Span(int64_t y, int64_t x0, int64_t x1, const PixelInk& ink); // clipped, half-open
    void Column(int64_t x, int64_t y0, int64_t y1, const PixelInk& ink); // clipped, half-open
    uint32_t* Row(int64_t y) const { return m_data + (y + m_origin.Y) * m_stride + m_origin.X; }

    uint32_t* m_data = nullptr;
    int64_t m_stride = 0; // in pixels
    TPoint m_origin;
    TRect m_clip; // device coordinates, inside the surface
};

// A PixelRaster over several disjoint clip rectangles (the visible parts of
// a window): each shape is drawn once per part, so no pixel is touched twice.
class RegionRaster {
public:
    // Adds one part; empty parts are skipped. The first part lives inline,
    // so the common single-rectangle DC allocates nothing per call.
    void Add(cairo_surface_t* surface, TPoint origin, const TRect& part) {
        if (part.IsEmpty()) return;
        if (m_count++ == 0)
            m_first = PixelRaster(surface, origin, part);
        else
            m_more.emplace_back(surface, origin, part);
    }

    void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const PixelInk& ink) {
        Each([&](PixelRaster& p) { p.FillRect(left, top, right, bottom, ink); });
    }
    void Plot(int64_t x, int64_t y, const PixelInk& ink) {
        Each([&](PixelRaster& p) { p.Plot(x, y, ink); });
    }
    void Line(TPoint a, TPoint b, const PixelPen& pen, int64_t& phase, bool includeEnd = false) {
        Each([&](PixelRaster& p) {
            int64_t own = phase;
            p.Line(a, b, pen, own, includeEnd);
        });
        phase += std::max(std::llabs(int64_t(b.X) - a.X), std::llabs(int64_t(b.Y) - a.Y));
    }
    void Polyline(const std::vector<TPoint>& points, const PixelPen& pen, bool closed) {
        Each([&](PixelRaster& p) { p.Polyline(points, pen, closed); });
    }
    void Polygon(const std::vector<TPoint>& points, const PixelPen* pen, const PixelInk* fill, bool winding) {
        Each([&](PixelRaster& p) { p.Polygon(points, pen, fill, winding); });
    }
    void Rectangle(const TRect& r, const PixelPen* pen, const PixelInk* fill) {
        Each([&](PixelRaster& p) { p.Rectangle(r, pen, fill); });
    }
    void Ellipse(const TRect& r, const PixelPen* pen, const PixelInk* fill) {
        Each([&](PixelRaster& p) { p.Ellipse(r, pen, fill); });
    }
    void RoundRect(const TRect& r, int cw, int ch, const PixelPen* pen, const PixelInk* fill) {
        Each([&](PixelRaster& p) { p.RoundRect(r, cw, ch, pen, fill); });
    }
    void FocusRect(const TRect& r) {
        Each([&](PixelRaster& p) { p.FocusRect(r); });
    }
    bool GetPixel(int64_t x, int64_t y, uint32_t& pixel) {
        bool found = false;
        Each([&](PixelRaster& p) { found = found || p.GetPixel(x, y, pixel); });
        return found;
    }
    void Blit(const TRect& dest, cairo_surface_t* source, TPoint sourcePos, uint32_t rop,
              const PixelInk& brush) {
        Each([&](PixelRaster& p) { p.Blit(dest, source, sourcePos, rop, brush); });
    }
    void StretchNearest(const TRect& dest, cairo_surface_t* source, const TRect& sourceRect, uint32_t rop) {
        Each([&](PixelRaster& p) { p.StretchNearest(dest, source, sourceRect, rop); });
    }

private:
    template <class F> void Each(F&& f) {
        if (m_count == 0) return;
        f(m_first);
        for (auto& p : m_more)
            f(p);
    }
    size_t m_count = 0;
    PixelRaster m_first;
    std::vector<PixelRaster> m_more;
};

// Whether pixel number index of a line is drawn by a pen style.
bool PenStyleOn(int style, int64_t index);

} // namespace kv
