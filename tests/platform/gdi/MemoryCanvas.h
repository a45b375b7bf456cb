/*
 * Gives tests a canvas to draw on through an HDC and then read back. The constructor makes a
 * memory DC, selects a bitmap of the given size into it and fills it white. Count, CountOther,
 * Pixels and Ink all go through Pixel, which flushes the Cairo surface behind the bitmap before
 * reading, so they see any drawing done through dc just before.
 */
#pragma once
// A white memory bitmap selected into a DC, with pixel probes.
#include <vector>

#include "platform/gdi/Gdi.h"

namespace kv::test {

class MemoryCanvas {
public:
    MemoryCanvas(int width, int height) : m_width(width), m_height(height) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(width, height);
        SelectObject(dc, bitmap);
        HBRUSH white = CreateSolidBrush(clWhite);
        FillRect(dc, {0, 0, width, height}, white);
        DeleteObject(white);
    }
    ~MemoryCanvas() {
        // The DC is deleted before the bitmap that is selected into it.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // A copy would delete the same DC and bitmap a second time.
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    // Reads device pixels, whatever the DC's viewport origin.
    COLORREF Pixel(int x, int y) const {
        cairo_surface_t* s = GetBitmapSurface(bitmap);
        cairo_surface_flush(s);
        auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
        // x and y index the surface directly, so they must lie inside the canvas; stride / 4 is
        // the row length in pixels.
        uint32_t p = data[y * (cairo_image_surface_get_stride(s) / 4) + x];
        // Cairo's ARGB32 pixel 0xAARRGGBB becomes a COLORREF 0x00BBGGRR with alpha dropped: opaque
        // red 0xFFFF0000 gives 0x0000FF, which is RGB(255,0,0).
        return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
    int Count(COLORREF color) const {
        int n = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                n += Pixel(x, y) == color;
        return n;
    }
    int CountOther(COLORREF color) const { return m_width * m_height - Count(color); }
    // Row-major order, so two canvases of one size compare pixel for pixel.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> all;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                all.push_back(Pixel(x, y));
        return all;
    }
    // The bounding box of the pixels that are not white.
    TRect Ink() const {
        // The box starts inverted and grows to half-open bounds: a single ink pixel at (3,2) gives
        // {3,2,4,3}; with no ink it stays inverted and an empty TRect is returned.
        TRect box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (Pixel(x, y) != RGB(255, 255, 255))
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                           std::max(box.Bottom, y + 1)};
        return box.IsEmpty() ? TRect{} : box;
    }

    HDC dc = 0;
    HBITMAP bitmap = 0;

private:
    int m_width, m_height;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

} // namespace kv::test
