#include "platform/gdi/GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kv {

namespace {

// Where the compositor puts a glyph: its origin rounded, halves upwards.
inline bool RoundedOrigin(double v, int& out) {
    double r = std::floor(v + 0.5);
    // Far outside any surface the compositor's fixed-point boxes overflow.
    if (!(r > -(1 << 22) && r < (1 << 22))) return false;
    out = static_cast<int>(r);
    return true;
}

} // namespace

GlyphCache& GlyphCache::Instance() {
    static GlyphCache* cache = new GlyphCache(); // never destroyed: see the header
    return *cache;
}

void GlyphCache::Clear() {
    for (auto& [key, font] : m_fonts)
        cairo_scaled_font_destroy(font.font);
    m_fonts.clear();
    m_lastFont = nullptr;
    m_bytes = 0;
    // Its entries are keyed by the fonts just let go.
    if (m_pixmanGlyphs) pixman_glyph_cache_destroy(m_pixmanGlyphs);
    m_pixmanGlyphs = nullptr;
}

GlyphCache::Mask GlyphCache::Render(cairo_scaled_font_t* font, unsigned long glyph) const {
    Mask mask;
    cairo_glyph_t probe{glyph, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, &probe, 1, &extents);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        mask.usable = false;
        return mask;
    }
    // A margin round the ink box the font reports: antialiasing and hinting
    // may reach a pixel past it.
    constexpr int kMargin = 3;
    const double w = std::ceil(extents.width), h = std::ceil(extents.height);
    if (!(w >= 0 && h >= 0 && w <= kMaxMaskSide && h <= kMaxMaskSide && std::isfinite(extents.x_bearing) &&
          std::isfinite(extents.y_bearing) && std::abs(extents.x_bearing) < 4 * kMaxMaskSide &&
          std::abs(extents.y_bearing) < 4 * kMaxMaskSide)) {
        mask.usable = false;
        return mask;
    }
    auto fixed = [](double v) { return static_cast<int64_t>(std::nearbyint(v * 256)); };
    mask.inkLeft = fixed(extents.x_bearing);
    mask.inkTop = fixed(extents.y_bearing);
    mask.inkRight = fixed(extents.x_bearing + extents.width);
    mask.inkBottom = fixed(extents.y_bearing + extents.height);
    const int width = static_cast<int>(w) + 2 * kMargin + 1, height = static_cast<int>(h) + 2 * kMargin + 1;
    const int ox = kMargin - static_cast<int>(std::floor(extents.x_bearing));
    const int oy = kMargin - static_cast<int>(std::floor(extents.y_bearing));

    // Drawn in pure red on transparent pixels, a glyph leaves its coverage in
    // both alpha and red and nothing in green or blue; a colour glyph does not.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_set_scaled_font(cr, font);
    cairo_glyph_t placed{glyph, static_cast<double>(ox), static_cast<double>(oy)};
    cairo_show_glyphs(cr, &placed, 1);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (!drawn || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        mask.usable = false;
        return mask;
    }
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x]; };
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height && mask.usable; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixel(x, y);
            if (p == 0) continue;
            if ((p & 0xFFFF) != 0 || ((p >> 16) & 0xFF) != (p >> 24)) {
                mask.usable = false;
                break;
            }
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    // Ink on the margin's edge may have been cut off: only Cairo knows the rest.
    if (mask.usable && right > left && (left == 0 || top == 0 || right == width || bottom == height))
        mask.usable = false;
    if (mask.usable && right > left) {
        mask.left = left - ox;
        mask.top = top - oy;
        mask.width = right - left;
        mask.height = bottom - top;
        mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.coverage[static_cast<size_t>(y) * mask.width + x] =
                    static_cast<uint8_t>(pixel(left + x, top + y) >> 24);
    }
    cairo_surface_destroy(surface);
    return mask;
}

const GlyphCache::Mask& GlyphCache::Find(cairo_scaled_font_t* font, unsigned long glyph) {
    // Never drops anything: a run holds the masks it found until it is drawn.
    if (!m_lastFont || m_lastFont->font != font) {
        auto it = m_fonts.find(font);
        if (it == m_fonts.end())
            it = m_fonts.emplace(font, FontMasks{cairo_scaled_font_reference(font), {}}).first;
        m_lastFont = &it->second;
    }
    auto& glyphs = m_lastFont->glyphs;
    auto it = glyphs.find(glyph);
    if (it != glyphs.end()) return it->second;
    Mask mask = Render(font, glyph);
    m_bytes += mask.coverage.size() + sizeof(Mask) + 32;
    return glyphs.emplace(glyph, std::move(mask)).first->second;
}

bool GlyphCache::DrawRun(cairo_surface_t* surface, const std::vector<TRect>& clip, cairo_scaled_font_t* font,
                         const cairo_glyph_t* glyphs, int count, uint32_t color) {
    if (!m_enabled || clip.empty()) return false;
    // Between runs, so that no run loses the masks it is drawing.
    if (m_bytes >= kMaxBytes) Clear();
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    // Every mask first: a run is drawn whole or not at all. Where the ink
    // boxes of two glyphs (at their rounded origins, in 1/256 pixels)
    // overlap, the compositor adds the run's masks and blends the sum once
    // instead of blending each glyph; so does this.
    m_placed.clear();
    TRect taken{0, 0, 0, 0};
    int64_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    bool anyBox = false, overlap = false;
    for (int i = 0; i < count; ++i) {
        const Mask& mask = Find(font, glyphs[i].index);
        if (!mask.usable) return false;
        int x, y;
        if (!RoundedOrigin(glyphs[i].x, x) || !RoundedOrigin(glyphs[i].y, y)) return false;
        const int64_t l = int64_t(x) * 256 + mask.inkLeft, t = int64_t(y) * 256 + mask.inkTop,
                      r = int64_t(x) * 256 + mask.inkRight, b = int64_t(y) * 256 + mask.inkBottom;
        if (anyBox && l != r && t != b && r > boxLeft && l < boxRight && b > boxTop && t < boxBottom)
            overlap = true;
        boxLeft = anyBox ? std::min(boxLeft, l) : l;
        boxTop = anyBox ? std::min(boxTop, t) : t;
        boxRight = anyBox ? std::max(boxRight, r) : r;
        boxBottom = anyBox ? std::max(boxBottom, b) : b;
        anyBox = true;
        if (mask.Empty()) continue;
        const TRect placed = TRect::FromSize(x + mask.left, y + mask.top, mask.width, mask.height);
        taken = taken.IsEmpty() ? placed : taken.Union(placed);
        m_placed.push_back({&mask, glyphs[i].index, x, y});
    }
    ++m_runsDrawn;
    if (m_placed.empty()) return true;

    // The blending is the compositor's own, from its glyph cache, which
    // takes glyphs only between a freeze and a thaw (a thaw may evict).
    if (!m_pixmanGlyphs) m_pixmanGlyphs = pixman_glyph_cache_create();
    pixman_glyph_cache_freeze(m_pixmanGlyphs);
    m_pixmanPlaced.clear();
    for (const Placed& p : m_placed) {
        void* glyphKey = reinterpret_cast<void*>(static_cast<uintptr_t>(p.glyph));
        const void* entry = pixman_glyph_cache_lookup(m_pixmanGlyphs, font, glyphKey);
        if (!entry) {
            const Mask& mask = *p.mask;
            // The compositor wants rows of whole 32-bit words.
            const int stride = (mask.width + 3) & ~3;
            m_rows.assign(static_cast<size_t>(stride) * mask.height, 0);
            for (int y = 0; y < mask.height; ++y)
                std::copy_n(mask.coverage.data() + static_cast<size_t>(y) * mask.width, mask.width,
                            m_rows.data() + static_cast<size_t>(y) * stride);
            pixman_image_t* image = pixman_image_create_bits(
                PIXMAN_a8, mask.width, mask.height, reinterpret_cast<uint32_t*>(m_rows.data()), stride);
            entry = image ? pixman_glyph_cache_insert(m_pixmanGlyphs, font, glyphKey, -mask.left, -mask.top,
                                                      image)
                          : nullptr;
            if (image) pixman_image_unref(image);
        }
        if (!entry) {
            pixman_glyph_cache_thaw(m_pixmanGlyphs);
            --m_runsDrawn;
            return false;
        }
        m_pixmanPlaced.push_back({p.x, p.y, entry});
    }

    pixman_image_t* dest = Destination(surface, format);
    m_boxes.clear();
    for (const TRect& r : clip)
        m_boxes.push_back({r.Left, r.Top, r.Right, r.Bottom});
    pixman_region32_t region;
    pixman_region32_init_rects(&region, m_boxes.data(), static_cast<int>(m_boxes.size()));
    pixman_image_set_clip_region32(dest, &region);
    pixman_region32_fini(&region);
    pixman_image_t* source = Source(color);
    const int n = static_cast<int>(m_pixmanPlaced.size());
    if (overlap && n > 1)
        pixman_composite_glyphs(PIXMAN_OP_OVER, source, dest, PIXMAN_a8, 0, 0, taken.Left, taken.Top,
                                taken.Left, taken.Top, taken.Width(), taken.Height(), m_pixmanGlyphs, n,
                                m_pixmanPlaced.data());
    else
        pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, source, dest, 0, 0, 0, 0, m_pixmanGlyphs, n,
                                        m_pixmanPlaced.data());
    pixman_glyph_cache_thaw(m_pixmanGlyphs);
    return true;
}

pixman_image_t* GlyphCache::Destination(cairo_surface_t* surface, cairo_format_t format) {
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface),
              stride = cairo_image_surface_get_stride(surface);
    const pixman_format_code_t code = format == CAIRO_FORMAT_ARGB32 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
    if (m_dest && m_destData == data && m_destWidth == width && m_destHeight == height &&
        m_destStride == stride && m_destFormat == code)
        return m_dest;
    if (m_dest) pixman_image_unref(m_dest);
    m_dest = pixman_image_create_bits(code, width, height, data, stride);
    m_destData = data;
    m_destWidth = width;
    m_destHeight = height;
    m_destStride = stride;
    m_destFormat = code;
    return m_dest;
}

pixman_image_t* GlyphCache::Source(uint32_t color) {
    if (m_source && m_sourceColor == color) return m_source;
    if (m_source) pixman_image_unref(m_source);
    // 8-bit channels widened as the compositor widens them (c * 257).
    const pixman_color_t c{static_cast<uint16_t>(((color >> 16) & 0xFF) * 257),
                           static_cast<uint16_t>(((color >> 8) & 0xFF) * 257),
                           static_cast<uint16_t>((color & 0xFF) * 257), 0xFFFF};
    m_source = pixman_image_create_solid_fill(&c);
    m_sourceColor = color;
    return m_source;
}

} // namespace kv
