/*
 * Turns a LOGFONT into a Pango font description sized in pixels and fills a whole-pixel TEXTMETRIC
 * from Pango's metrics. Lookup keeps one shaped single-paragraph layout per text in the font's
 * m_lines map, bounded per font and by a process-wide count in g_cachedLines. A one-entry memo of
 * the last font, text and line answers repeated lookups without hashing. Edges and Glyphs fill a
 * cached line's byte offsets and cairo glyph runs on first request. The counters, the memo and
 * Pango calls run under TextEngine's lock, which the destructor takes itself.
 */
#include "platform/gdi/FontData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/gdi/TextEngine.h"
#include "platform/rtl/Math.h"

namespace kv {

namespace {

// Interface fonts of the original platform have no free metric-compatible
// twin; Liberation Sans (Arial's) keeps their sizes closest.
std::string FamilyFor(const std::string& face) {
    // tolower works per byte, so only ASCII letters fold before the alias comparison.
    std::string lower;
    for (char c : face)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kSansAliases[] = {"",         "ms sans serif", "microsoft sans serif", "tahoma",
                                               "segoe ui", "ms shell dlg",  "ms shell dlg 2",       "system"};
    for (const char* alias : kSansAliases)
        if (lower == alias) return "Liberation Sans";
    std::string family = face;
    // A comma would make Pango read a list of families.
    std::replace(family.begin(), family.end(), ',', ' ');
    return family;
}

// With the 0.01 slack, 10.005 pixels gives ceil(9.995) = 10, while 10.02 gives ceil(10.01) = 11.
int CeilPixels(int pangoUnits) {
    // Tolerate rounding noise so that 10.0001 stays 10.
    return static_cast<int>(std::ceil(static_cast<double>(pangoUnits) / PANGO_SCALE - 0.01));
}

} // namespace

FontData::FontData(const LOGFONT& log, PangoContext* context) : m_log(log), m_context(context) {
    m_description = pango_font_description_new();
    pango_font_description_set_family(m_description, FamilyFor(log.lfFaceName).c_str());
    // A weight of zero or less takes FW_NORMAL; anything else is clamped to 100..1000 before the
    // cast to PangoWeight.
    int weight = log.lfWeight <= 0 ? FW_NORMAL : std::clamp(log.lfWeight, 100, 1000);
    pango_font_description_set_weight(m_description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(m_description, log.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    // Each call also sets the description's absolute size, so the final call leaves the
    // description at the chosen em.
    auto metricsAt = [&](double em, int& ascent, int& descent, int& average, int& maxWidth) {
        pango_font_description_set_absolute_size(m_description, em * PANGO_SCALE);
        PangoFontMetrics* m = pango_context_get_metrics(context, m_description, nullptr);
        ascent = pango_font_metrics_get_ascent(m);
        descent = pango_font_metrics_get_descent(m);
        average = pango_font_metrics_get_approximate_char_width(m);
        maxWidth = pango_font_metrics_get_approximate_digit_width(m);
        pango_font_metrics_unref(m);
    };

    // Character height (negative) is the em; cell height (positive) is
    // ascent plus descent, scaled from a large probe of the same family.
    constexpr int kDefaultEm = 11;
    constexpr int kMaxEm = 2000;
    double em = kDefaultEm;
    // A zero height keeps the 11-pixel default; a negative one is its magnitude, capped at kMaxEm.
    if (log.lfHeight < 0) em = std::min(-static_cast<double>(log.lfHeight), double(kMaxEm));
    // Probing at em 1000 gives the cell per 1000 em; for example a 1150-pixel probe cell and
    // lfHeight 23 give em 23 * 1000 / 1150 = 20. A zero probe cell falls back to the raw height.
    if (log.lfHeight > 0) {
        int a, d, w, mw;
        metricsAt(1000, a, d, w, mw);
        double cell = static_cast<double>(a + d) / PANGO_SCALE;
        em = cell > 0 ? std::min(double(log.lfHeight), double(kMaxEm)) * 1000.0 / cell : log.lfHeight;
    }
    m_emPixels = em;
    int a, d, w, mw;
    metricsAt(em, a, d, w, mw);
    m_metrics.tmAscent = CeilPixels(a);
    m_metrics.tmDescent = CeilPixels(d);
    m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
    // For example ascent 16 and descent 5 at em 18 give 21 - 18 = 3; the max keeps it from going
    // negative.
    m_metrics.tmInternalLeading = std::max(0, m_metrics.tmHeight - RoundPixel(em));
    m_metrics.tmExternalLeading = 0;
    m_metrics.tmAveCharWidth = std::max(1, RoundPixel(static_cast<double>(w) / PANGO_SCALE));
    // Twice the digit width, but never below the average width.
    m_metrics.tmMaxCharWidth = std::max(m_metrics.tmAveCharWidth, RoundPixel(2.0 * mw / PANGO_SCALE));
    m_metrics.tmWeight = weight;
    m_metrics.tmItalic = log.lfItalic;
    m_metrics.tmUnderlined = log.lfUnderline;
    m_metrics.tmStruckOut = log.lfStrikeOut;

    // A non-null attribute list also makes Glyphs mark every line unusable, so decorated text is
    // drawn through Pango.
    if (log.lfUnderline || log.lfStrikeOut) {
        m_attributes = pango_attr_list_new();
        if (log.lfUnderline)
            pango_attr_list_insert(m_attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (log.lfStrikeOut) pango_attr_list_insert(m_attributes, pango_attr_strikethrough_new(TRUE));
    }
}

namespace {
// Counts entries of every font's m_lines; m_scratch is not counted.
size_t g_cachedLines = 0; // guarded by the text engine's lock
// The line looked up last: drawing a label measures, lays out and draws the
// same text in turn, and comparing it is cheaper than hashing it again.
// Guarded by the lock too; forgotten whenever its font's lines go.
const FontData* g_lastFont = nullptr;
std::string g_lastText;
FontData::Line* g_lastLine = nullptr;
// Clears the memo only when it points into this font, since its line pointer would dangle once
// that font's map is cleared.
void ForgetLast(const FontData* font) {
    if (g_lastFont != font) return;
    g_lastFont = nullptr;
    g_lastLine = nullptr;
}
} // namespace

void FontData::Release(Line& line) {
    if (line.layout) g_object_unref(line.layout);
    for (auto& run : line.runs)
        cairo_scaled_font_destroy(run.font);
    // Resetting lets m_scratch be released again later without a second unref.
    line = Line{};
}

void FontData::ClearLines() {
    ForgetLast(this);
    for (auto& [text, line] : m_lines)
        Release(line);
    g_cachedLines -= m_lines.size();
    m_lines.clear();
}

FontData::~FontData() {
    // The last holder may be any thread; the counters and Pango need the lock.
    auto lock = TextEngine::Instance().Lock();
    ForgetLast(this);
    ClearLines();
    Release(m_scratch);
    if (m_attributes) pango_attr_list_unref(m_attributes);
    pango_font_description_free(m_description);
}

// lfEscapement is in tenths of a degree: 900 gives pi/2.
double FontData::EscapementRadians() const {
    return m_log.lfEscapement / 10.0 * M_PI / 180.0;
}

PangoLayout* FontData::NewLayout() const {
    PangoLayout* layout = pango_layout_new(m_context);
    pango_layout_set_font_description(layout, m_description);
    if (m_attributes) pango_layout_set_attributes(layout, m_attributes);
    return layout;
}

const FontData::Line& FontData::LineLayout(const std::string& text) {
    return Lookup(text);
}

FontData::Line& FontData::Lookup(const std::string& text) {
    // A memo hit compares only the text; the font pointer already ties it to this map.
    if (g_lastFont == this && g_lastLine && g_lastText == text) return *g_lastLine;
    auto it = m_lines.find(text);
    if (it != m_lines.end()) {
        g_lastFont = this;
        g_lastText = text;
        g_lastLine = &it->second;
        return it->second;
    }
    // Reaching either bound flushes this font's whole map, invalidating every Line reference it
    // handed out earlier.
    if (m_lines.size() >= kMaxCachedLines || g_cachedLines >= kMaxCachedLinesInProcess) ClearLines();
    Line line;
    line.layout = NewLayout();
    pango_layout_set_single_paragraph_mode(line.layout, TRUE);
    pango_layout_set_text(line.layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(line.layout, nullptr, &logical);
    line.width = static_cast<double>(logical.width) / PANGO_SCALE;
    // Other fonts may still hold the whole process budget; the line then lives in m_scratch, valid
    // only until the next uncached lookup on this font, and the memo is not set.
    if (g_cachedLines >= kMaxCachedLinesInProcess) {
        Release(m_scratch);
        m_scratch = line;
        return m_scratch;
    }
    ++g_cachedLines;
    return m_lines.emplace(text, line).first->second;
}

const std::vector<double>& FontData::Edges(const std::string& text) {
    Line& line = Lookup(text);
    // A vector already sized for this text is reused; empty text yields a single entry holding the
    // width.
    if (line.edges.size() == text.size() + 1) return line.edges;
    line.edges.assign(text.size() + 1, 0.0);
    PangoLayoutLine* first = pango_layout_get_line_readonly(line.layout, 0);
    double last = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) keep the previous start, so the two bytes of a two-byte
        // character both get its left edge.
        if (first && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            int x = 0;
            pango_layout_line_index_to_x(first, static_cast<int>(i), 0, &x);
            last = static_cast<double>(x) / PANGO_SCALE;
        }
        line.edges[i] = last;
    }
    line.edges[text.size()] = line.width;
    return line.edges;
}

const FontData::Line& FontData::Glyphs(const std::string& text) {
    Line& line = Lookup(text);
    if (line.glyphsReady) return line;
    line.glyphsReady = true;
    // A font with attributes never gets usable glyphs.
    line.glyphsUsable = m_attributes == nullptr;
    PangoLayoutLine* first = pango_layout_get_line_readonly(line.layout, 0);
    if (!first) line.glyphsUsable = false;
    double x = 0;
    // x runs on across runs from the line's start; the loop stops at the first run whose font has
    // no cairo scaled font.
    for (GSList* item = first ? first->runs : nullptr; item && line.glyphsUsable; item = item->next) {
        auto* run = static_cast<PangoGlyphItem*>(item->data);
        PangoFont* font = run->item->analysis.font;
        cairo_scaled_font_t* scaled = font && PANGO_IS_CAIRO_FONT(font)
                                          ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))
                                          : nullptr;
        if (!scaled) {
            line.glyphsUsable = false;
            break;
        }
        Line::GlyphRun out;
        out.font = cairo_scaled_font_reference(scaled);
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& g = run->glyphs->glyphs[i];
            // The unknown glyph is left out of the run, but its width still advances x.
            if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) line.glyphsUsable = false; // Pango draws a hex box
            if (g.glyph != PANGO_GLYPH_EMPTY && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
                out.glyphs.push_back({g.glyph, x + static_cast<double>(g.geometry.x_offset) / PANGO_SCALE,
                                      static_cast<double>(g.geometry.y_offset) / PANGO_SCALE});
            x += static_cast<double>(g.geometry.width) / PANGO_SCALE;
        }
        line.runs.push_back(std::move(out));
    }
    return line;
}

// The same 0.01 tolerance as CeilPixels, applied to a width already in pixels.
int FontData::WidthPixels(double width) {
    return static_cast<int>(std::ceil(width - 0.01));
}

} // namespace kv
