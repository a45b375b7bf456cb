// Text output and measuring through the DC interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/gdi/FontData.h"
#include "platform/gdi/GlyphCache.h"
#include "platform/gdi/TextEngine.h"
#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

namespace {

// FontHeightFromPoints gives a negative height, the em size; for 8 points it is -11, as a test
// below asserts.
LOGFONT Arial(int points) {
    LOGFONT log;
    log.lfFaceName = "Arial";
    log.lfHeight = FontHeightFromPoints(points);
    return log;
}

// Creates a font from the LOGFONT and selects it into a DC it does not own; the destructor deletes
// only the font, and the caller deletes the DC.
struct FontOnDC {
    HDC dc;
    HFONT font;
    FontOnDC(HDC d, const LOGFONT& log) : dc(d), font(CreateFontIndirect(log)) { SelectObject(dc, font); }
    ~FontOnDC() { DeleteObject(font); }
};

} // namespace

TEST(Text, EightPointArialIsThirteenPixelsHigh) {
    HDC dc = CreateNullDC();
    FontOnDC f(dc, Arial(8));
    TSize size;
    GetTextExtentPoint32(dc, "X", size);
    // The cell is exactly 13 pixels high, while the width range allows for differences between
    // font versions.
    EXPECT_EQ(size.cy, 13);
    EXPECT_GE(size.cx, 6);
    EXPECT_LE(size.cx, 9);
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    EXPECT_EQ(tm.tmHeight, 13);
    // The cell height is ascent plus descent, with no extra leading counted in it.
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 13);
    EXPECT_EQ(FontHeightFromPoints(8), -11);

    // Arial is Liberation Sans by metrics: "Mon 12" as wide in both names.
    FontOnDC g(dc, [] {
        LOGFONT l = Arial(8);
        l.lfFaceName = "Liberation Sans";
        return l;
    }());
    TSize liberation;
    GetTextExtentPoint32(dc, "Mon 12", liberation);
    SelectObject(dc, f.font);
    TSize arial;
    GetTextExtentPoint32(dc, "Mon 12", arial);
    EXPECT_EQ(arial, liberation);
    DeleteDC(dc);
}

TEST(Text, SizesFollowTheHeightConvention) {
    HDC dc = CreateNullDC();
    struct Case {
        int height;
        int cellMin, cellMax;
    };
    // Negative: the em; positive: the whole cell.
    const Case cases[] = {{-11, 13, 13}, {-20, 22, 24}, {20, 19, 21}, {40, 39, 41}, {0, 12, 14}};
    for (const Case& k : cases) {
        LOGFONT log;
        log.lfHeight = k.height;
        // A new font each time round, deleted at the end of the iteration.
        FontOnDC f(dc, log);
        TEXTMETRIC tm;
        GetTextMetrics(dc, tm);
        EXPECT_GE(tm.tmHeight, k.cellMin) << k.height;
        EXPECT_LE(tm.tmHeight, k.cellMax) << k.height;
    }
    DeleteDC(dc);
}

TEST(Text, SameLogicalFontSharesItsCachedData) {
    auto& engine = TextEngine::Instance();
    LOGFONT log = Arial(9);
    // Equal LOGFONTs give the same cached font object, and a change of weight alone gives another.
    EXPECT_EQ(engine.Font(log), engine.Font(log));
    LOGFONT bold = log;
    bold.lfWeight = FW_BOLD;
    EXPECT_NE(engine.Font(log), engine.Font(bold));

    HDC dc = CreateNullDC();
    TSize normal, heavy;
    {
        FontOnDC f(dc, log);
        GetTextExtentPoint32(dc, "Wednesday", normal);
    }
    {
        FontOnDC f(dc, bold);
        GetTextExtentPoint32(dc, "Wednesday", heavy);
    }
    EXPECT_GT(heavy.cx, normal.cx);
    DeleteDC(dc);
}

TEST(Text, UnknownFontFallsBackAndStillMeasures) {
    HDC dc = CreateNullDC();
    LOGFONT log = Arial(8);
    // A face name that matches nothing must still give a usable font.
    log.lfFaceName = "No Such Font, Really";
    FontOnDC f(dc, log);
    TSize size;
    GetTextExtentPoint32(dc, "Hello", size);
    EXPECT_GT(size.cx, 10);
    EXPECT_GT(size.cy, 8);
    // Broken UTF-8 is drawn with replacement characters, not refused.
    GetTextExtentPoint32(dc, std::string("ab\xff\xfe", 4), size);
    EXPECT_GT(size.cx, 0);
    DeleteDC(dc);
}

TEST(Text, TextOutDrawsAtTheTopLeftInTheTextColour) {
    MemoryCanvas c(80, 30);
    // The ink checks below allow for glyph side bearings and antialiasing: the left edge may sit
    // up to 2 pixels right of x, and only some of the pixels come out exactly blue.
    FontOnDC f(c.dc, Arial(12));
    SetTextColor(c.dc, clBlue);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 10, 5, "Mon 12");
    TRect ink = c.Ink();
    TSize size;
    GetTextExtentPoint32(c.dc, "Mon 12", size);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Left, 12);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Right, 10 + size.cx + 1);
    EXPECT_LE(ink.Bottom, 5 + size.cy);
    EXPECT_GT(c.Count(RGB(0, 0, 255)), 10);

    // Opaque mode fills the text cell with the background colour.
    MemoryCanvas o(80, 30);
    FontOnDC g(o.dc, Arial(12));
    SetBkColor(o.dc, clYellow);
    TextOut(o.dc, 10, 5, "Mon 12");
    EXPECT_EQ(o.Ink(), TRect::FromSize(10, 5, size.cx, size.cy));
}

TEST(Text, EscapementNineHundredRunsUpwardFromTheAnchor) {
    MemoryCanvas c(60, 120);
    LOGFONT log = Arial(12);
    // Escapement is in tenths of a degree, so 900 turns the text 90 degrees.
    log.lfEscapement = 900;
    FontOnDC f(c.dc, log);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 20, 100, "Upward text");
    TRect ink = c.Ink();
    EXPECT_GT(ink.Height(), 3 * ink.Width()) << "the text stands upright";
    EXPECT_LE(ink.Bottom, 101);
    EXPECT_GT(ink.Bottom, 90);
    EXPECT_LT(ink.Top, 60);
    EXPECT_GE(ink.Left, 20) << "the glyphs hang to the right of the anchor, the cell's top";
    EXPECT_LE(ink.Right, 20 + 20);
}

TEST(Text, ExtTextOutClipsAndFillsItsRectangle) {
    MemoryCanvas c(100, 40);
    FontOnDC f(c.dc, Arial(14));
    SetBkColor(c.dc, clAqua);
    TRect r{10, 10, 30, 30};
    // ETO_OPAQUE fills r in the background colour and ETO_CLIPPED keeps the glyphs inside r, so
    // the ink is exactly r, even though the text starts at (5,5), outside it.
    ExtTextOut(c.dc, 5, 5, ETO_CLIPPED | ETO_OPAQUE, &r, "Clipped text");
    EXPECT_EQ(c.Ink(), r);
    EXPECT_LT(c.Count(RGB(0, 255, 255)), r.Width() * r.Height()) << "the text shows on the filled rectangle";
}

TEST(Text, DrawTextCalcRectMeasuresLinesAndWrapping) {
    HDC dc = CreateNullDC();
    FontOnDC f(dc, Arial(8));
    TSize one;
    GetTextExtentPoint32(dc, "First line", one);

    TRect r{0, 0, 0, 0};
    // With an empty rectangle, single-line measuring sets Right to the text width and Bottom to
    // one line height.
    int h = DrawText(dc, "First line", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(r, (TRect{0, 0, one.cx, 13}));

    r = {0, 0, 500, 0};
    // Both \n and \r\n end a line, giving three lines of 13 pixels.
    h = DrawText(dc, "First line\nSecond\r\nThird", r, DT_CALCRECT);
    EXPECT_EQ(h, 3 * 13);
    EXPECT_EQ(r.Bottom, 39);

    r = {0, 0, 60, 0};
    // Wrapping at 60 pixels yields several whole lines, so the height is a multiple of 13.
    h = DrawText(dc, "one two three four five six seven", r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(h, 2 * 13);
    EXPECT_EQ(h % 13, 0);
    EXPECT_LE(r.Width(), 60);

    // A word longer than the width stays whole and widens the result.
    r = {0, 0, 10, 0};
    DrawText(dc, "Unbreakable", r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.Bottom, 13);
    EXPECT_GT(r.Right, 10);

    // '&' marks a mnemonic and takes no room; DT_NOPREFIX shows it.
    TRect a{0, 0, 0, 0}, b{0, 0, 0, 0}, c{0, 0, 0, 0};
    DrawText(dc, "&File", a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc, "File", b, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc, "&File", c, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The prefixed and plain measurements match, while DT_NOPREFIX counts the '&' and comes out
    // wider.
    EXPECT_EQ(a, b);
    EXPECT_GT(c.Right, b.Right);

    // Tabs expand to stops of eight average characters.
    TRect t{0, 0, 0, 0};
    DrawText(dc, "a\tb", t, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    EXPECT_GE(t.Right, 8 * tm.tmAveCharWidth);
    DeleteDC(dc);
}

TEST(Text, DrawTextAlignsAndEllipsizes) {
    struct Case {
        uint32_t format;
        const char* text;
        int left, right; // expected ink span (inclusive tolerance of 2 px)
    };
    MemoryCanvas probe(10, 10);
    FontOnDC pf(probe.dc, Arial(10));
    TSize size;
    GetTextExtentPoint32(probe.dc, "Mid", size);
    // The expected spans come from the width of "Mid" measured with the same font on the probe, so
    // right alignment expects ink from 100 - size.cx to 100, and centring splits the spare space
    // evenly.
    const Case cases[] = {
        {DT_SINGLELINE | DT_LEFT, "Mid", 0, size.cx},
        {DT_SINGLELINE | DT_RIGHT, "Mid", 100 - size.cx, 100},
        {DT_SINGLELINE | DT_CENTER, "Mid", (100 - size.cx) / 2, (100 - size.cx) / 2 + size.cx},
    };
    for (const Case& k : cases) {
        MemoryCanvas c(100, 40);
        FontOnDC f(c.dc, Arial(10));
        SetBkMode(c.dc, TRANSPARENT);
        TRect r{0, 0, 100, 40};
        DrawText(c.dc, k.text, r, k.format | DT_VCENTER);
        TRect ink = c.Ink();
        EXPECT_NEAR(ink.Left, k.left, 2) << k.format;
        EXPECT_NEAR(ink.Right, k.right, 2) << k.format;
        // The rectangle is 40 high, so a centred single line has its middle near 20; the tolerance
        // covers the gap between the cell and the ink.
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 20, 4) << "DT_VCENTER centres a single line";
    }

    MemoryCanvas c(200, 20);
    FontOnDC f(c.dc, Arial(10));
    SetBkMode(c.dc, TRANSPARENT);
    TRect r{0, 0, 60, 20};
    DrawText(c.dc, "A rather long caption that does not fit", r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    // 61 allows a single pixel of antialiasing past the 60-pixel rectangle.
    EXPECT_LE(c.Ink().Right, 61) << "the ellipsis keeps the text inside even without clipping";
    TRect calc{0, 0, 60, 20};
    DrawText(c.dc, "A rather long caption that does not fit", calc,
             DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    // Measuring with an ellipsis reports the shortened width, not that of the full caption.
    EXPECT_LE(calc.Right, 60);
}

TEST(Text, DrawTextUnderlinesTheMnemonic) {
    MemoryCanvas with(60, 20), without(60, 20);
    for (auto* c : {&with, &without}) {
        FontOnDC f(c->dc, Arial(10));
        SetBkMode(c->dc, TRANSPARENT);
        TRect r{0, 0, 60, 20};
        // Both arms of the choice are uint32_t, so the flags combine without a signed-unsigned
        // mix.
        DrawText(c->dc, "&File", r, DT_SINGLELINE | (c == &with ? 0u : uint32_t(DT_HIDEPREFIX)));
    }
    // Hiding the prefix still removes the '&' but drops its underline, so the canvas with the
    // underline has more ink.
    EXPECT_GT(with.CountOther(kWhite), without.CountOther(kWhite));
}

TEST(Text, TextAlignMovesTheReferencePoint) {
    struct Case {
        uint32_t align;
        bool leftOfX, aboveY;
    };
    // Each case draws at (60,30); right alignment puts the ink left of x, and bottom or baseline
    // alignment puts it above y, since "Text" has no descenders.
    const Case cases[] = {{TA_LEFT | TA_TOP, false, false},
                          {TA_RIGHT | TA_TOP, true, false},
                          {TA_LEFT | TA_BOTTOM, false, true},
                          {TA_RIGHT | TA_BASELINE, true, true}};
    for (const Case& k : cases) {
        MemoryCanvas c(120, 60);
        FontOnDC f(c.dc, Arial(10));
        SetBkMode(c.dc, TRANSPARENT);
        SetTextAlign(c.dc, k.align);
        TextOut(c.dc, 60, 30, "Text");
        TRect ink = c.Ink();
        // 61 and 31 allow one pixel of antialiasing across the reference point.
        EXPECT_EQ(ink.Right <= 61, k.leftOfX) << k.align;
        EXPECT_EQ(ink.Bottom <= 31, k.aboveY) << k.align;
    }

    MemoryCanvas c(200, 30);
    FontOnDC f(c.dc, Arial(10));
    // TA_UPDATECP ignores TextOut's coordinates, draws at the current position and moves it on by
    // the text's width.
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 5, 5);
    TextOut(c.dc, 0, 0, "One");
    TSize one;
    GetTextExtentPoint32(c.dc, "One", one);
    TPoint pos;
    GetCurrentPositionEx(c.dc, &pos);
    EXPECT_EQ(pos, (TPoint{5 + one.cx, 5}));
    EXPECT_EQ(c.Ink().Left, 5) << "drawn at the current position, not at 0,0";
}

TEST(Text, DrawTextFlagsOfBreakingEllipsesTabsAndMargins) {
    HDC dc = CreateNullDC();
    FontOnDC f(dc, Arial(8));
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    // Measures text in a rectangle of the given width from (0,0); DT_CALCRECT is added to every
    // format.
    auto calc = [&](const std::string& text, int width, uint32_t format) {
        TRect r{0, 0, width, 0};
        DrawText(dc, text, r, format | DT_CALCRECT);
        return r;
    };
    // Edit-control breaking splits a word that does not fit.
    EXPECT_EQ(calc("Unbreakable", 20, DT_WORDBREAK).Bottom, tm.tmHeight);
    // DT_EDITCONTROL breaks inside a word that does not fit, so the word takes several lines but
    // stays within 20 pixels.
    TRect split = calc("Unbreakable", 20, DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_GT(split.Bottom, tm.tmHeight);
    EXPECT_LE(split.Right, 20);

    // Path ellipsis keeps the file name; word ellipsis cuts the end.
    TSize full;
    GetTextExtentPoint32(dc, "/home/user/projects/plan.kv", full);
    // Half the width plus 20 leaves room for the file name and an ellipsis, which keeps the result
    // within that width and not empty.
    TRect path = calc("/home/user/projects/plan.kv", full.cx / 2 + 20, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_LE(path.Right, full.cx / 2 + 20);
    EXPECT_GT(path.Right, 0);
    TRect word = calc("/home/user/projects/plan.kv", full.cx / 2, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    EXPECT_LE(word.Right, full.cx / 2);

    // DT_TABSTOP: the second byte is the tab length in characters (so it
    // cannot be combined with DT_CALCRECT; measure the ink instead).
    auto inkRight = [](uint32_t format) {
        MemoryCanvas c(200, 20);
        FontOnDC f(c.dc, Arial(8));
        TRect r{0, 0, 200, 20};
        DrawText(c.dc, "a\tb", r, format);
        return c.Ink().Right;
    };
    // (2 << 8) puts 2 in the second byte, the tab length in characters, against the default of
    // eight when DT_TABSTOP is absent.
    int two = inkRight(DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2 << 8));
    int eight = inkRight(DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_LT(two, eight);
    EXPECT_GE(two, 2 * tm.tmAveCharWidth);

    // Margins of DrawTextEx narrow the wrapping width and add to the measured width.
    DRAWTEXTPARAMS params;
    params.iLeftMargin = 10;
    params.iRightMargin = 5;
    TRect r{0, 0, 500, 0};
    DrawTextEx(dc, "abc", r, DT_CALCRECT | DT_SINGLELINE, &params);
    TSize abc;
    GetTextExtentPoint32(dc, "abc", abc);
    // The margins add 10 + 5 = 15 to the measured width, and uiLengthDrawn counts the three
    // characters handled.
    EXPECT_EQ(r.Right, abc.cx + 15);
    EXPECT_EQ(params.uiLengthDrawn, 3u);
    DeleteDC(dc);
}

TEST(Text, DrawTextBottomAndNoClip) {
    MemoryCanvas c(100, 60);
    FontOnDC f(c.dc, Arial(10));
    SetBkMode(c.dc, TRANSPARENT);
    TRect r{0, 0, 100, 40};
    int bottom = DrawText(c.dc, "Bottom", r, DT_SINGLELINE | DT_BOTTOM);
    // DrawText returns the text's bottom, which DT_BOTTOM places on the rectangle's bottom, 40.
    EXPECT_EQ(bottom, 40) << "offset from the top to the text's bottom";
    EXPECT_LE(c.Ink().Bottom, 40);
    EXPECT_GT(c.Ink().Top, 20);

    MemoryCanvas d(100, 60);
    FontOnDC g(d.dc, Arial(10));
    SetBkMode(d.dc, TRANSPARENT);
    TRect tiny{0, 0, 10, 5};
    // DT_NOCLIP lets the text spill past the 10 by 5 rectangle on both axes.
    DrawText(d.dc, "Overflow", tiny, DT_NOCLIP);
    EXPECT_GT(d.Ink().Right, 10);
    EXPECT_GT(d.Ink().Bottom, 5);
}

TEST(Text, CachedGlyphsDrawExactlyWhatPangoDraws) {
    LOGFONT log = Arial(9);
    const std::string text = "Mon 12 · Wed 31 ÄÖÜ";
    MemoryCanvas c(160, 24);
    FontOnDC f(c.dc, log);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 10, 5, text);
    // The first two drawings fill the cache; the canvas is then cleared with the stock white
    // brush, so only the third drawing, from cached glyphs, remains.
    TextOut(c.dc, 10, 5, "warm the cache");
    FillRect(c.dc, {0, 0, 160, 24}, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOut(c.dc, 10, 5, text); // now from the cached glyphs

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 24);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The reference uses black on white, so the DC's default text colour must also be black for
    // the pixels to match.
    cairo_set_source_rgb(cr, 0, 0, 0);
    {
        auto& engine = TextEngine::Instance();
        // The engine stays locked while its font and layout are in use.
        auto lock = engine.Lock();
        auto font = engine.Font(log);
        // TextOut anchors at the top of the cell, while Cairo draws from the baseline, so the
        // reference starts at y + ascent.
        cairo_move_to(cr, 10, 5 + font->Metrics().tmAscent);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(font->LineLayout(text).layout, 0));
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    int stride = cairo_image_surface_get_stride(s) / 4, differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x) {
            uint32_t p = data[y * stride + x];
            // Each reference pixel gets the same ARGB32-to-COLORREF conversion as
            // MemoryCanvas::Pixel.
            differing += c.Pixel(x, y) != (((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
        }
    cairo_surface_destroy(s);
    EXPECT_EQ(differing, 0);
    // Ink must be present, or two blank images would match trivially.
    EXPECT_GT(c.CountOther(kWhite), 50);
}

// Labels drawn from the glyph cache and drawn by Cairo alone give the same
// pixels: on a busy background, in several fonts, sizes and colours, through
// clips that cut glyphs, and with glyphs the cache must leave to Cairo.
TEST(Text, GlyphCacheDrawsThePixelsCairoDraws) {
    struct Case {
        const char* face;
        int points;
        int weight;
        bool italic;
        COLORREF color;
        TRect clip; // empty: none
    };
    const Case cases[] = {
        {"Arial", 8, FW_NORMAL, false, RGB(0, 0, 0), {}},
        {"Arial", 8, FW_NORMAL, false, RGB(200, 30, 60), {12, 6, 70, 14}},
        {"Times New Roman", 11, FW_BOLD, false, RGB(0, 0, 255), {}},
        {"Arial", 14, FW_NORMAL, true, RGB(20, 120, 20), {40, 0, 90, 40}},
        {"DejaVu Sans", 9, FW_NORMAL, false, RGB(255, 255, 255), {}},
        {"Arial", 24, FW_BOLD, true, RGB(90, 90, 90), {3, 9, 177, 31}},
    };
    const char* const texts[] = {"Größe 日本", "Tuesday 12:30", "AVATAR office ff fi Tj", "WWW www ||| ..."};
    auto& cache = GlyphCache::Instance();
    const int before = cache.RunsDrawn();
    for (const Case& k : cases) {
        LOGFONT log = Arial(k.points);
        log.lfFaceName = k.face;
        log.lfWeight = k.weight;
        log.lfItalic = k.italic;
        for (const char* text : texts) {
            auto draw = [&](bool cached) {
                // MemoryCanvas cannot be copied or moved, so the lambda hands the canvas back
                // through a unique_ptr.
                auto c = std::make_unique<MemoryCanvas>(180, 40);
                // Stripes of several colours under the text, so every blend shows.
                for (int x = 0; x < 180; x += 3) {
                    // Each 3-pixel stripe takes its colour from x: at x = 3 it is RGB(21, 39,
                    // 252).
                    HBRUSH b = CreateSolidBrush(RGB(x * 7 % 256, x * 13 % 256, 255 - x % 256));
                    FillRect(c->dc, {x, 0, x + 3, 40}, b);
                    DeleteObject(b);
                }
                FontOnDC f(c->dc, log);
                SetBkMode(c->dc, TRANSPARENT);
                SetTextColor(c->dc, k.color);
                if (!k.clip.IsEmpty()) {
                    HRGN r = CreateRectRgnIndirect(k.clip);
                    SelectClipRgn(c->dc, r);
                    DeleteObject(r);
                }
                // The cache is switched on or off only for these two calls and then on again,
                // leaving it on for later code.
                cache.SetEnabled(cached);
                TextOut(c->dc, 4, 4, text);
                TextOut(c->dc, 7, 12, text); // over the first, as overlapping labels do
                cache.SetEnabled(true);
                return c;
            };
            auto fast = draw(true);
            auto plain = draw(false);
            EXPECT_EQ(fast->Pixels(), plain->Pixels()) << k.face << " " << k.points << " " << text;
        }
    }
    // The count of runs drawn must have grown, so at least part of the comparison used cached
    // glyphs rather than Cairo on both sides.
    EXPECT_GT(cache.RunsDrawn(), before);
}

// However many sizes a program draws in, the glyph cache stays within its
// budget (give or take the run being drawn) and keeps drawing.
TEST(Text, GlyphCacheStaysWithinItsBudget) {
    std::string alphabet;
    // The printable ASCII characters from '!' to '~', 94 glyphs.
    for (char ch = '!'; ch <= '~'; ++ch)
        alphabet += ch;
    MemoryCanvas c(400, 300);
    SetBkMode(c.dc, TRANSPARENT);
    auto& cache = GlyphCache::Instance();
    size_t most = 0;
    // Sixteen sizes from 60 to 180 points, each a new font with its own glyphs; the peak byte
    // count after each run is kept.
    for (int points = 60; points <= 180; points += 8) {
        FontOnDC f(c.dc, Arial(points));
        TextOut(c.dc, 0, 0, alphabet);
        most = std::max(most, cache.Bytes());
    }
    // Twice the budget allows for the run being drawn when the peak is read.
    EXPECT_LT(most, 2 * GlyphCache::kMaxBytes);
    // Ink on the canvas shows that text was still drawn after the cache hit its budget.
    EXPECT_GT(c.CountOther(kWhite), 100);
}
