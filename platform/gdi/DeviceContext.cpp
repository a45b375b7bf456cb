/*
 * Provides the device-independent part of a DC: the current state (pen, brush, font, clip, pen
 * position) with a bounded save/restore stack, no-op defaults for the drawing calls, and the text
 * layout used by DrawText. DrawText turns its format flags and DRAWTEXTPARAMS into a box and hands
 * the text to BreakText. BreakText validates UTF-8, strips '&' prefixes, splits paragraphs,
 * expands tabs, wraps lines and adds ellipses, and the measured lines then go to the virtual
 * DrawTextLines. Each font measurement here happens while the TextEngine lock is held, and every
 * new DC starts with the shared default pen, brush and font.
 */
#include "platform/gdi/DeviceContext.h"

#include <glib.h>

#include <algorithm>

#include "platform/gdi/FontData.h"
#include "platform/gdi/TextEngine.h"

namespace kv {

std::shared_ptr<const GdiPen> DefaultPen() {
    // A function-local static, so one shared pen is built on first use and every DC's initial
    // state points at it.
    static const auto pen = std::make_shared<const GdiPen>(LOGPEN{PS_SOLID, 0, clBlack});
    return pen;
}

std::shared_ptr<const GdiBrush> DefaultBrush() {
    static const auto brush = std::make_shared<const GdiBrush>(LOGBRUSH{BS_SOLID, clWhite, 0, 0}, nullptr);
    return brush;
}

std::shared_ptr<const GdiFont> DefaultFont() {
    static const auto font = std::make_shared<const GdiFont>(LOGFONT{});
    return font;
}

std::string ValidUtf8(const std::string& text) {
    // Valid input is returned unchanged; otherwise glib replaces each invalid sequence with
    // U+FFFD, so the fonts only receive valid UTF-8.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

DeviceContext::DeviceContext(DeviceKind kind) : m_kind(kind) {
    m_state.pen = DefaultPen();
    m_state.brush = DefaultBrush();
    m_state.font = DefaultFont();
}

DeviceContext::~DeviceContext() = default;

int DeviceContext::Save() {
    // Bounded: a host that saves in a loop gets an error, not unbounded memory.
    if (m_saved.size() >= 4096) throw EInvalidArgument("Too many saved device context states");
    m_saved.push_back(m_state);
    // Returns the new depth, so the first Save gives 1; Restore takes that number.
    return static_cast<int>(m_saved.size());
}

bool DeviceContext::Restore(int saved) {
    int depth = static_cast<int>(m_saved.size());
    // A negative value counts back from the top: with three saved states, -1 means 3 and -2 means
    // 2, while positive values are absolute levels.
    int target = saved < 0 ? depth + saved + 1 : saved;
    if (saved == 0 || target < 1 || target > depth) return false;
    // The chosen state becomes current, and it and every state above it are dropped; restoring 2
    // of 3 leaves one saved state.
    m_state = m_saved[static_cast<size_t>(target - 1)];
    m_saved.resize(static_cast<size_t>(target - 1));
    StateChanged();
    return true;
}

HPEN DeviceContext::SelectPen(HPEN handle, std::shared_ptr<const GdiPen> pen) {
    // The shared_ptr keeps the object alive while it is selected, and the old handle is returned
    // so the caller can select it back.
    HPEN old = m_state.penHandle;
    m_state.pen = std::move(pen);
    m_state.penHandle = handle;
    return old;
}

HBRUSH DeviceContext::SelectBrush(HBRUSH handle, std::shared_ptr<const GdiBrush> brush) {
    HBRUSH old = m_state.brushHandle;
    m_state.brush = std::move(brush);
    m_state.brushHandle = handle;
    return old;
}

HFONT DeviceContext::SelectFont(HFONT handle, std::shared_ptr<const GdiFont> font) {
    HFONT old = m_state.fontHandle;
    m_state.font = std::move(font);
    m_state.fontHandle = handle;
    return old;
}

TRect DeviceContext::EffectiveClip() const {
    TRect bounds = DeviceBounds();
    // Without a clip in the state, drawing may cover the whole device bounds.
    return m_state.clip ? bounds.Intersect(*m_state.clip) : bounds;
}

const std::shared_ptr<const GdiFont>& DeviceContext::CurrentFont() const {
    return m_state.font;
}

void DeviceContext::MoveTo(TPoint p) {
    // The base DC only tracks the position, and its LineTo moves it the same way.
    m_state.penPos = p;
}

void DeviceContext::LineTo(TPoint p) {
    m_state.penPos = p;
}

// On the base DC shapes draw nothing; drawing DCs override these.
void DeviceContext::Polyline(const std::vector<TPoint>& points) {}

void DeviceContext::Polygon(const std::vector<TPoint>& points) {}

void DeviceContext::Rectangle(const TRect& r) {}

void DeviceContext::Ellipse(const TRect& r) {}

void DeviceContext::RoundRect(const TRect& r, TSize corner) {}

void DeviceContext::TextOut(TPoint p, const std::string& text) {
    // TextOut is ExtTextOut with no options and no rectangle.
    ExtTextOut(p, 0, nullptr, text);
}

void DeviceContext::ExtTextOut(TPoint p, uint32_t options, const TRect* rect, const std::string& text) {}

TSize DeviceContext::TextExtent(const std::string& text) const {
    auto& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    FontData& font = *CurrentFont()->Data();
    // Empty text has zero width but still the font's full height.
    if (text.empty()) return {0, font.Metrics().tmHeight};
    const auto& line = font.LineLayout(ValidUtf8(text));
    return {FontData::WidthPixels(line.width), font.Metrics().tmHeight};
}

TEXTMETRIC DeviceContext::TextMetrics() const {
    auto& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    return CurrentFont()->Data()->Metrics();
}

namespace {

// Removes '&' prefixes, noting the byte offset of each underlined character.
std::string StripPrefixes(const std::string& text, std::vector<int>& underlines) {
    std::string out;
    out.reserve(text.size());
    // "&&" yields a literal '&'; any other '&' is dropped and the output offset of the next byte
    // is recorded, so "Save &As && Exit" becomes "Save As & Exit" with an underline at 5; a
    // trailing '&' is dropped and records nothing.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            if (i + 1 < text.size()) underlines.push_back(static_cast<int>(out.size()));
            continue;
        }
        out += text[i];
    }
    return out;
}

int Utf8CharLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone and is clamped to the bytes left, so a sequence
    // cut short at the end never reaches past the string.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), s.size() - i));
}

size_t PreviousCharStart(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    // Steps back over continuation bytes (10xxxxxx) to the start of the previous character.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

} // namespace

TextLines DeviceContext::BreakText(const std::string& input, int width, uint32_t format,
                                   const DRAWTEXTPARAMS* params) const {
    auto& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    FontData& font = *CurrentFont()->Data();
    const TEXTMETRIC& tm = font.Metrics();
    auto measure = [&](const std::string& s) {
        // Each measure shapes the whole string again, which is why the wrapping below works from
        // one edges array per paragraph.
        return s.empty() ? 0 : FontData::WidthPixels(font.LineLayout(s).width);
    };
    // Where each byte index of s starts, in pixels, from one shaping of s:
    // fitting text into a width then costs no further shaping.
    auto edges = [&](const std::string& s) {
        return s.empty() ? std::vector<double>(1, 0.0) : font.Edges(s);
    };
    auto isCharStart = [](const std::string& s, size_t i) {
        return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    };
    // The longest prefix of s (at a character boundary) no wider than room.
    auto fittingPrefix = [&](const std::string& s, double room) {
        auto xs = edges(s);
        size_t keep = 0;
        for (size_t i = 0; i <= s.size(); ++i)
            if (isCharStart(s, i) && xs[i] <= room + 0.01) keep = i;
        return keep;
    };

    TextLines result;
    // DT_EXTERNALLEADING adds the font's external leading to every line's height.
    result.lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);

    std::string text = ValidUtf8(input);
    std::vector<int> underlines;
    if (!(format & DT_NOPREFIX)) {
        text = StripPrefixes(text, underlines);
        // DT_HIDEPREFIX still removes the '&' marks but records no underlines.
        if (format & DT_HIDEPREFIX) underlines.clear();
    }

    // Paragraphs: explicit line ends, unless the text is one line.
    std::vector<std::pair<std::string, size_t>> paragraphs; // text, byte offset in text
    if (format & DT_SINGLELINE) {
        std::string one = text;
        // With DT_SINGLELINE, line ends become spaces, so "a\nb" is drawn as "a b".
        for (char& c : one)
            if (c == '\r' || c == '\n') c = ' ';
        paragraphs.emplace_back(one, 0);
    } else {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
                paragraphs.emplace_back(text.substr(start, i - start), start);
                // A CR LF pair ends one paragraph, not two; a final line end leaves an empty last
                // paragraph, so "a\n" gives "a" and "".
                if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = i + 1;
            }
        }
    }

    const int tabChars = params && params->iTabLength > 0 ? params->iTabLength : 8;
    // Tab stops fall at multiples of the average character width: 8 characters of 7 pixels puts a
    // stop every 56 pixels, and the minimum of 1 keeps the division below away from zero.
    const int tabWidth = std::max(1, tabChars * tm.tmAveCharWidth);

    auto addLine = [&](std::string line, size_t offset) {
        // Tabs: to the next stop with DT_EXPANDTABS, else a space. Offsets of
        // underlines past a tab shift by what the tab became.
        std::vector<int> lineUnderlines;
        // Underline offsets are made relative to this line, and only those that fall inside it are
        // kept.
        for (int u : underlines)
            if (u >= static_cast<int>(offset) && u < static_cast<int>(offset + line.size()))
                lineUnderlines.push_back(u - static_cast<int>(offset));
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\t') continue;
            std::string replacement = " ";
            if (format & DT_EXPANDTABS) {
                int before = measure(line.substr(0, i));
                // With 30 pixels of text before the tab and stops every 56, the stop is 56; with
                // 4-pixel spaces that is (26 + 3) / 4 = 7 spaces, rounded up and at least one.
                int stop = (before / tabWidth + 1) * tabWidth;
                replacement.clear();
                int spaceWidth = std::max(1, measure(" "));
                int n = std::max(1, (stop - before + spaceWidth - 1) / spaceWidth);
                replacement.assign(static_cast<size_t>(n), ' ');
            }
            line.replace(i, 1, replacement);
            for (int& u : lineUnderlines)
                if (u > static_cast<int>(i)) u += static_cast<int>(replacement.size()) - 1;
            i += replacement.size() - 1;
        }
        int w = measure(line);
        // Ellipses apply only to a line wider than a non-negative width.
        if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && w > width && width >= 0) {
            const std::string dots = "...";
            if (format & DT_PATH_ELLIPSIS) {
                size_t sep = line.find_last_of("/\\");
                // Path ellipsis keeps the last '/' or '\\' segment whole and shortens what comes
                // before it; without a separator the whole line is the tail and the head is empty.
                std::string tail = sep == std::string::npos ? line : line.substr(sep);
                std::string head = sep == std::string::npos ? std::string() : line.substr(0, sep);
                head.resize(fittingPrefix(head, width - measure(dots + tail)));
                // Shaping across the cut can differ a little from the estimate.
                while (!head.empty() && measure(head + dots + tail) > width)
                    head.erase(PreviousCharStart(head, head.size()));
                line = head + dots + tail;
            } else {
                size_t keep = fittingPrefix(line, width - measure(dots));
                // Each step drops one whole character until the prefix plus "..." fits, possibly
                // leaving only the dots.
                while (keep > 0 && measure(line.substr(0, keep) + dots) > width)
                    keep = PreviousCharStart(line, keep);
                line = line.substr(0, keep) + dots;
            }
            // Underlines at or past the last three bytes, where the dots now are, are dropped.
            std::erase_if(lineUnderlines, [&](int u) { return u >= static_cast<int>(line.size()) - 3; });
            w = measure(line);
        }
        // The widest line becomes the text's width, which DT_CALCRECT reports.
        result.width = std::max(result.width, w);
        result.lines.push_back({std::move(line), w});
        result.underlines.push_back(std::move(lineUnderlines));
    };

    for (auto& [para, offset] : paragraphs) {
        // A paragraph stays whole unless word breaking is on, the text is multi-line and the
        // paragraph is wider than the box.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || measure(para) <= width) {
            addLine(para, offset);
            continue;
        }
        // Greedy word wrap at spaces; a word wider than the rectangle stays
        // whole unless edit-control breaking is asked for.
        const auto xs = edges(para);
        // Widths of byte ranges come from the paragraph's single edges array.
        auto span = [&](size_t a, size_t b) { return FontData::WidthPixels(xs[b] - xs[a]); };
        size_t lineStart = 0;
        while (lineStart < para.size()) {
            size_t end = lineStart; // end of the text that fits
            size_t scan = lineStart;
            while (scan < para.size()) {
                size_t wordEnd = para.find(' ', scan);
                if (wordEnd == std::string::npos) wordEnd = para.size();
                // A word that does not fit ends the line only if the line already holds text;
                // otherwise the word is taken anyway and the line ends after it.
                if (span(lineStart, wordEnd) > width && end > lineStart) break;
                end = wordEnd;
                scan = wordEnd + 1;
                if (span(lineStart, end) > width) break;
            }
            // With DT_EDITCONTROL an overlong word is cut between characters, keeping at least one
            // so the loop always moves forward.
            if ((format & DT_EDITCONTROL) && span(lineStart, end) > width) {
                size_t fit = lineStart;
                for (size_t i = lineStart; i < end; i += static_cast<size_t>(Utf8CharLength(para, i))) {
                    size_t next = i + static_cast<size_t>(Utf8CharLength(para, i));
                    if (span(lineStart, next) > width && fit > lineStart) break;
                    fit = next;
                }
                end = fit;
            }
            addLine(para.substr(lineStart, end - lineStart), offset + lineStart);
            lineStart = end;
            // Spaces at the break are consumed, so the next line does not start with them.
            while (lineStart < para.size() && para[lineStart] == ' ')
                ++lineStart;
        }
        if (para.empty()) addLine(para, offset);
    }
    return result;
}

int DeviceContext::DrawText(const std::string& text, TRect& rect, uint32_t format, DRAWTEXTPARAMS* params) {
    // With DT_TABSTOP the second byte of the format is the tab length, not flags.
    DRAWTEXTPARAMS tabbed;
    if (format & DT_TABSTOP) {
        if (params) tabbed = *params;
        // The tab length is bits 8 to 15 of format, at least 1: DT_TABSTOP | (4 << 8) gives
        // 4-character stops, and those bits are then cleared so they are not read as flags.
        tabbed.iTabLength = std::max(1, static_cast<int>((format >> 8) & 0xFF));
        format &= ~0xFF00u;
    }
    // given keeps the caller's structure for uiLengthDrawn, while params may point at the local
    // copy.
    DRAWTEXTPARAMS* given = params;
    if (format & DT_TABSTOP) params = &tabbed;
    TRect box = {ClampCoordinate(rect.Left), ClampCoordinate(rect.Top), ClampCoordinate(rect.Right),
                 ClampCoordinate(rect.Bottom)};
    if (params) {
        // Margins are applied in 64 bits and clamped, so large margins cannot overflow the box
        // edges.
        box.Left = ClampCoordinate(int64_t(box.Left) + params->iLeftMargin);
        box.Right = ClampCoordinate(int64_t(box.Right) - params->iRightMargin);
    }
    TextLines lines = BreakText(text, std::max(0, box.Width()), format, params);
    int height = lines.lineHeight * static_cast<int>(lines.lines.size());
    // The full input length is always reported, even when lines were shortened with ellipses.
    if (given) given->uiLengthDrawn = static_cast<unsigned>(text.size());
    if (format & DT_CALCRECT) {
        auto saturate = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        };
        int64_t margins = params ? int64_t(params->iLeftMargin) + params->iRightMargin : 0;
        // DT_CALCRECT sets Right from the widest line plus the margins and Bottom from the total
        // height, saturated to 32 bits, and draws nothing.
        rect.Right = saturate(int64_t(rect.Left) + margins + lines.width);
        rect.Bottom = saturate(int64_t(rect.Top) + height);
        return height;
    }
    int top = box.Top;
    if (format & DT_SINGLELINE) {
        // Vertical alignment applies only to single-line text: a 30-pixel box with a 16-pixel line
        // puts the top 7 pixels down.
        if (format & DT_VCENTER)
            top = box.Top + (box.Height() - lines.lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = box.Bottom - lines.lineHeight;
    }
    DrawTextLines(lines, box, format, top);
    // For centred or bottom-aligned single lines the returned height includes that offset, 7 + 16
    // = 23 in the example above.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - box.Top + height;
    return height;
}

} // namespace kv
