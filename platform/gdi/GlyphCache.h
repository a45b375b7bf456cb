#pragma once
// Coverage masks of glyphs, made once by Cairo and then blended straight
// into image pixels. Cairo spends most of a short label's time on its own
// bookkeeping (state, clip, font and glyph lookups under its locks), not on
// the pixels; a grid or chart draws hundreds of labels a paint.
//
// The pixels are the ones Cairo makes: a mask is what Cairo itself draws for
// the glyph, glyphs land on the pixel Cairo rounds their origin to, and the
// blending is done by the same compositor (pixman) Cairo hands its glyphs
// to, through one summed mask where the glyphs' ink boxes overlap, as Cairo
// decides it. Colour glyphs and huge ones are left to Cairo.
//
// Used under TextEngine::Lock(), like every other text structure.
#include <cairo.h>
#include <pixman.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Geometry.h"

namespace kv {

class GlyphCache {
public:
    static GlyphCache& Instance();

    // What one glyph covers, relative to its rounded origin.
    struct Mask {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage; // width x height, row by row
        bool usable = true;            // false: only Cairo can draw it
        // The ink box the font gives, in 1/256 pixels from the origin: what
        // the compositor tests glyphs for overlap with.
        int64_t inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
        bool Empty() const { return width == 0 || height == 0; }
    };
    // The mask of glyph in font, made on first use; it stays until the next run.
    const Mask& Find(cairo_scaled_font_t* font, unsigned long glyph);

    // Draws a run of glyphs of one font in color (0x00RRGGBB) onto an image
    // surface of 32-bit pixels, only inside clip (disjoint rectangles, in
    // surface pixels, inside the surface). False, having drawn nothing, when
    // the run must go through Cairo.
    bool DrawRun(cairo_surface_t* surface, const std::vector<TRect>& clip, cairo_scaled_font_t* font,
                 const cairo_glyph_t* glyphs, int count, uint32_t color);

    // Off, every run goes through Cairo: a check that both give the same pixels.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }
    // The bytes its masks take now.
    size_t Bytes() const { return m_bytes; }
    // Runs drawn from the cache so far.
    int RunsDrawn() const { return m_runsDrawn; }

    // Bounds: masks larger than this go through Cairo, and the whole cache
    // is dropped before a run once its masks pass the byte budget.
    static constexpr int kMaxMaskSide = 256;
    static constexpr size_t kMaxBytes = 8u << 20;

private:
    GlyphCache() = default;
    ~GlyphCache() = delete; // lives as long as the text engine
    Mask Render(cairo_scaled_font_t* font, unsigned long glyph) const;
    void Clear();

    struct FontMasks {
        cairo_scaled_font_t* font = nullptr; // a reference held by the cache
        std::unordered_map<unsigned long, Mask> glyphs;
    };
    std::unordered_map<cairo_scaled_font_t*, FontMasks> m_fonts;
    FontMasks* m_lastFont = nullptr;
    size_t m_bytes = 0;
    bool m_enabled = true;
    int m_runsDrawn = 0;
    // The surface's pixels and the text colour as the compositor's images,
    // kept from one run to the next.
    pixman_image_t* Destination(cairo_surface_t* surface, cairo_format_t format);
    pixman_image_t* Source(uint32_t color);

    struct Placed {
        const Mask* mask;
        unsigned long glyph;
        int x, y; // the rounded origin
    };
    std::vector<Placed> m_placed;
    pixman_glyph_cache_t* m_pixmanGlyphs = nullptr;
    std::vector<pixman_glyph_t> m_pixmanPlaced;
    std::vector<pixman_box32_t> m_boxes;
    std::vector<uint8_t> m_rows;
    pixman_image_t* m_dest = nullptr;
    uint32_t* m_destData = nullptr;
    int m_destWidth = 0, m_destHeight = 0, m_destStride = 0;
    pixman_format_code_t m_destFormat = PIXMAN_a8r8g8b8;
    pixman_image_t* m_source = nullptr;
    uint32_t m_sourceColor = 0;
};

} // namespace kv
