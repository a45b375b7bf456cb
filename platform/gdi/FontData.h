#pragma once
// What a logical font turns into: a Pango font description sized in pixels,
// its metrics in whole pixels and a bounded cache of one-line layouts, so
// that drawing the same short label again neither shapes nor measures it.
// Every member is used under TextEngine::Lock().
#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace kv {

class FontData {
public:
    FontData(const LOGFONT& log, PangoContext* context);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    const LOGFONT& Log() const { return m_log; }
    const PangoFontDescription* Description() const { return m_description; }
    const TEXTMETRIC& Metrics() const { return m_metrics; }
    // The em size in pixels the font is drawn at.
    double EmPixels() const { return m_emPixels; }
    // Underline and strike-out attributes (null when the font has neither).
    PangoAttrList* Attributes() const { return m_attributes; }
    double EscapementRadians() const;

    struct Line {
        PangoLayout* layout = nullptr; // owned by the cache
        double width = 0;              // logical width in pixels
        // Where each byte index starts, in pixels (filled by Edges).
        std::vector<double> edges;
        // The shaped glyphs per run, relative to the baseline origin (filled
        // by Glyphs), for drawing without going through Pango again.
        struct GlyphRun {
            cairo_scaled_font_t* font = nullptr; // a reference held by the cache
            std::vector<cairo_glyph_t> glyphs;
        };
        std::vector<GlyphRun> runs;
        bool glyphsReady = false;
        bool glyphsUsable = false; // false when Pango must draw (missing glyphs, decorations)
    };
    // A one-line layout of text, shaped once and kept.
    const Line& LineLayout(const std::string& text);
    // Where each byte index of text starts, in pixels, plus the whole width
    // at the end; continuation bytes share their character's start.
    const std::vector<double>& Edges(const std::string& text);
    // The line with its glyph runs filled in.
    const Line& Glyphs(const std::string& text);
    // A fresh layout in this font (caller owns it).
    PangoLayout* NewLayout() const;
    // Whole pixels of a width as measured by Pango.
    static int WidthPixels(double width);

    // Bounds of the line caches, per font and over every font of the process.
    static constexpr size_t kMaxCachedLines = 1024;
    static constexpr size_t kMaxCachedLinesInProcess = 16384;

private:
    LOGFONT m_log;
    PangoContext* m_context;
    PangoFontDescription* m_description = nullptr;
    PangoAttrList* m_attributes = nullptr;
    TEXTMETRIC m_metrics;
    double m_emPixels = 0;
    std::unordered_map<std::string, Line> m_lines;
    Line m_scratch; // the one uncached line when the process-wide budget is spent
    void ClearLines();
    static void Release(Line& line);
    Line& Lookup(const std::string& text);
};

} // namespace kv
