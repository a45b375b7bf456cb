#include "platform/gdi/TextEngine.h"

#include <tuple>

#include "platform/gdi/FontData.h"
#include "platform/rtl/Math.h"

namespace kv {

TextEngine& TextEngine::Instance() {
    static TextEngine* engine = new TextEngine(); // never destroyed: see the header
    return *engine;
}

TextEngine::TextEngine() {
    m_fontMap = pango_cairo_font_map_new();
    m_context = pango_font_map_create_context(m_fontMap);
    // Layouts are measured once and drawn on image and PDF surfaces alike,
    // so glyph positions must not depend on the target's hinting.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(m_context, kPixelsPerInch);
    pango_context_set_language(m_context, pango_language_from_string("en"));
}

bool TextEngine::LogFontLess::operator()(const LOGFONT& a, const LOGFONT& b) const {
    return std::tie(a.lfHeight, a.lfWidth, a.lfEscapement, a.lfOrientation, a.lfWeight, a.lfItalic,
                    a.lfUnderline, a.lfStrikeOut, a.lfFaceName) <
           std::tie(b.lfHeight, b.lfWidth, b.lfEscapement, b.lfOrientation, b.lfWeight, b.lfItalic,
                    b.lfUnderline, b.lfStrikeOut, b.lfFaceName);
}

std::shared_ptr<FontData> TextEngine::Font(const LOGFONT& log) {
    auto lock = Lock();
    auto it = m_fonts.find(log);
    if (it != m_fonts.end()) return it->second;
    // Bounded: fonts nobody holds any more are dropped when the map grows.
    if (m_fonts.size() >= 512) {
        for (auto i = m_fonts.begin(); i != m_fonts.end();)
            i = i->second.use_count() == 1 ? m_fonts.erase(i) : std::next(i);
    }
    auto data = std::make_shared<FontData>(log, m_context);
    m_fonts.emplace(log, data);
    return data;
}

int TextEngine::PointsToPixels(int points) {
    return RoundPixel(static_cast<double>(points) * kPixelsPerInch / 72.0);
}

} // namespace kv
