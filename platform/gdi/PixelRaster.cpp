/*
 * Draws GDI-style primitives directly into the pixel words of a cairo ARGB32 or RGB24 image
 * surface, applying binary (rop2) and ternary (BitBlt) raster operations, dash styles and pattern
 * brushes per pixel. The constructor maps the surface into device coordinates through origin and
 * narrows the clip to it; for other surface kinds it returns before m_data is set. Most drawing
 * ends in Span, which clips one row and writes it. Lines, polylines, polygons and styled
 * rectangles are first rasterised into a Mask of per-pixel codes (1 fill, 2 pen, 3 pen gap), so
 * each pixel is painted once and pen wins over gap and fill; ApplyMask then turns runs of equal
 * codes into Span calls. A phase counter carried from segment to segment keeps dash patterns
 * continuous.
 */
#include "platform/gdi/PixelRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiObjects.h"

namespace kv {

namespace {

// Gives a remainder in [0, m) even for negative a: FloorMod(-1, 8) is 7. This lets patterns and
// dashes repeat without a seam left of and above the origin. m must be positive.
int64_t FloorMod(int64_t a, int64_t m) {
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// The 16 mixes as truth tables: bit (2*P + D) of (rop2 - 1) is the result.
uint32_t Mix(int rop2, uint32_t p, uint32_t d) {
    // For example, R2_COPYPEN (13) gives t=12, so p&d | p&~d = p, and R2_XORPEN (7) gives t=6, so
    // p^d. Results are masked to the 24 colour bits and callers set alpha.
    uint32_t t = static_cast<uint32_t>(rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 8) r |= p & d;
    if (t & 4) r |= p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 1) r |= ~p & ~d;
    return r & 0xFFFFFF;
}

// Mixes that ignore the destination make opaque pixels; the others keep its alpha.
bool ReadsDestination(int rop2) {
    // Bits 1 and 3 of t are the results when D is 1, and bits 0 and 2 are the results when D is 0.
    // The destination matters when these pairs differ: COPYPEN gives 4 against 4 (it ignores the
    // destination), while XORPEN gives 1 against 4.
    uint32_t t = static_cast<uint32_t>(rop2 - 1) & 15;
    return ((t >> 1) & 5) != (t & 5);
}

// data stays null for a missing or empty bitmap, and callers test it to choose between the solid
// colour and the pattern.
struct PatternView {
    const uint32_t* data = nullptr;
    int64_t stride = 0, width = 0, height = 0;
    explicit PatternView(const GdiBitmap* bitmap) {
        if (!bitmap) return;
        cairo_surface_t* s = bitmap->Surface();
        cairo_surface_flush(s);
        data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
        stride = cairo_image_surface_get_stride(s) / 4;
        width = bitmap->Width();
        height = bitmap->Height();
        if (width <= 0 || height <= 0) data = nullptr;
    }
    // The raw pixel, alpha included.
    uint32_t At(int64_t x, int64_t y) const {
        // Both coordinates wrap, so device pixel (x, y) takes pattern pixel (x mod width, y mod
        // height). This anchors the brush at the device origin.
        return data[FloorMod(y, height) * stride + FloorMod(x, width)];
    }
};

// Raster operations of BitBlt as a function of source, pattern and destination.
uint32_t Rop3(uint32_t rop, uint32_t s, uint32_t p, uint32_t d) {
    // The ternary code is the third byte of rop. SRCCOPY's code 0xCC sets bits 2, 3, 6 and 7,
    // exactly those with S set, so the result is s.
    uint32_t code = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    // Bit (4*P + 2*S + D) of the code is the result for those inputs.
    for (int bit = 0; bit < 8; ++bit) {
        if (!((code >> bit) & 1)) continue;
        uint32_t pm = (bit & 4) ? p : ~p;
        uint32_t sm = (bit & 2) ? s : ~s;
        uint32_t dm = (bit & 1) ? d : ~d;
        r |= pm & sm & dm;
    }
    return r & 0xFFFFFF;
}

// The minor-axis offset of step i, rounded; 128-bit so that lines between
// far-apart 32-bit coordinates cannot overflow.
int64_t MinorOffset(int64_t i, int64_t minor, int64_t major) {
    // (2*i*minor + major) / (2*major) is i*minor/major rounded half up: i=1, minor=1, major=2
    // gives 4/4 = 1. The fast path runs only while i and minor are below 2^30, where the product
    // fits in 64 bits.
    if (major == 0) return 0;
    constexpr int64_t kSmall = int64_t(1) << 30;
    if (i < kSmall && minor < kSmall) return (2 * i * minor + major) / (2 * major);
    __int128 twice = static_cast<__int128>(2) * i * minor + major;
    return static_cast<int64_t>(twice / (static_cast<__int128>(2) * major));
}

} // namespace

PixelInk PixelInk::Solid(COLORREF color, int rop2) {
    PixelInk ink;
    ink.color = FromColorRef(color);
    ink.rop2 = rop2;
    return ink;
}

bool PenStyleOn(int style, int64_t index) {
    // index counts pixels along the stroke. cycle takes alternating on/off run lengths, starting
    // with on: for PS_DASH, indices 0..17 draw, 18..23 skip, and then the cycle repeats. FloorMod
    // keeps negative phases inside the cycle.
    auto cycle = [&](std::initializer_list<int> runs) {
        int total = 0;
        for (int r : runs)
            total += r;
        int64_t at = FloorMod(index, total);
        bool on = true;
        for (int r : runs) {
            if (at < r) return on;
            at -= r;
            on = !on;
        }
        return on;
    };
    switch (style) {
    case PS_DOT:
        return (index & 1) == 0;
    case PS_DASH:
        return cycle({18, 6});
    case PS_DASHDOT:
        return cycle({9, 6, 3, 6});
    case PS_DASHDOTDOT:
        return cycle({9, 3, 3, 3, 3, 3});
    // Solid, inside-frame and any other style draw every pixel.
    default:
        return true;
    }
}

PixelRaster::PixelRaster(cairo_surface_t* surface, TPoint origin, const TRect& clip) : m_origin(origin) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    // Only the 32-bit formats are handled; other formats leave m_data unset.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    cairo_surface_flush(surface);
    m_data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    m_stride = cairo_image_surface_get_stride(surface) / 4;
    // The surface's rectangle is shifted into device coordinates. With origin (10, 20), a 100x50
    // surface covers device x -10..90 and y -20..30.
    TRect surfaceInDevice =
        TRect{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)}.Offset(
            -origin.X, -origin.Y);
    m_clip = clip.Intersect(surfaceInDevice);
}

void PixelRaster::Span(int64_t y, int64_t x0, int64_t x1, const PixelInk& ink) {
    // x1 is exclusive. Rows outside the clip and inks with IsNop draw nothing.
    if (y < m_clip.Top || y >= m_clip.Bottom || ink.IsNop()) return;
    x0 = std::max<int64_t>(x0, m_clip.Left);
    x1 = std::min<int64_t>(x1, m_clip.Right);
    if (x0 >= x1) return;
    uint32_t* row = Row(y);
    PatternView pattern(ink.pattern);
    const bool keepAlpha = ReadsDestination(ink.rop2);
    if (!pattern.data) {
        uint32_t c = ink.color & 0xFFFFFF;
        switch (ink.rop2) {
        case R2_COPYPEN: {
            const uint32_t pixel = c | 0xFF000000u;
            // White, the usual background, is one byte repeated: the C
            // library's memset fills faster than a loop of words.
            if (pixel == 0xFFFFFFFFu)
                std::memset(row + x0, 0xFF, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
            else
                std::fill(row + x0, row + x1, pixel);
            return;
        }
        // c has no alpha bits, so XOR changes only the colour and keeps the destination's alpha.
        case R2_XORPEN:
            for (int64_t x = x0; x < x1; ++x)
                row[x] ^= c;
            return;
        case R2_NOT:
            for (int64_t x = x0; x < x1; ++x)
                row[x] ^= 0xFFFFFFu;
            return;
        default:
            for (int64_t x = x0; x < x1; ++x)
                row[x] = Mix(ink.rop2, c, row[x]) | (keepAlpha ? row[x] & 0xFF000000u : 0xFF000000u);
            return;
        }
    }
    if (ink.rop2 == R2_COPYPEN) {
        // Striped and checkered backgrounds fill large areas this way: walk
        // the pattern's row instead of finding each pixel's place in it.
        const uint32_t* source = pattern.data + FloorMod(y, pattern.height) * pattern.stride;
        int64_t px = FloorMod(x0, pattern.width);
        const int64_t w = pattern.width, n = x1 - x0;
        // The doubling path needs every pixel of the pattern row to be opaque and the span to be
        // at least one period long. Otherwise the loop below handles transparent pattern pixels,
        // skipping them or painting the background.
        bool opaque = w <= n;
        for (int64_t i = 0; opaque && i < w; ++i)
            opaque = (source[i] >> 24) != 0;
        if (opaque) {
            // One period of the pattern, then the span filled so far copied
            // after itself: a whole number of periods, so the pattern runs on.
            for (int64_t i = 0; i < w; ++i)
                row[x0 + i] = (source[(px + i) % w] & 0xFFFFFF) | 0xFF000000u;
            for (int64_t done = w; done < n;) {
                // Each copy at most doubles the filled part, so source and target never overlap.
                // With w=8 and n=30, done grows 8 → 16 → 30, the last chunk being 14.
                const int64_t chunk = std::min(done, n - done);
                std::memcpy(row + x0 + done, row + x0, static_cast<size_t>(chunk) * sizeof(uint32_t));
                done += chunk;
            }
            return;
        }
        for (int64_t x = x0; x < x1; ++x) {
            uint32_t p = source[px];
            if (++px == pattern.width) px = 0;
            if ((p >> 24) == 0) {
                if (!ink.opaqueBackground) continue;
                p = ink.background;
            }
            row[x] = (p & 0xFFFFFF) | 0xFF000000u;
        }
        return;
    }
    // General case: each pixel looks its pattern pixel up with At and mixes it with the
    // destination through the rop2.
    for (int64_t x = x0; x < x1; ++x) {
        uint32_t p = pattern.At(x, y);
        if ((p >> 24) == 0) {
            if (!ink.opaqueBackground) continue;
            p = ink.background;
        }
        row[x] = Mix(ink.rop2, p & 0xFFFFFF, row[x]) | (keepAlpha ? row[x] & 0xFF000000u : 0xFF000000u);
    }
}

void PixelRaster::Column(int64_t x, int64_t y0, int64_t y1, const PixelInk& ink) {
    if (x < m_clip.Left || x >= m_clip.Right || ink.IsNop()) return;
    y0 = std::max<int64_t>(y0, m_clip.Top);
    y1 = std::min<int64_t>(y1, m_clip.Bottom);
    // Only a solid copy ink writes directly. Everything else goes through Span one pixel at a time
    // to share its raster-op and pattern handling.
    if (ink.pattern || ink.rop2 != R2_COPYPEN) {
        for (int64_t y = y0; y < y1; ++y)
            Span(y, x, x + 1, ink);
        return;
    }
    const uint32_t c = (ink.color & 0xFFFFFF) | 0xFF000000u;
    for (int64_t y = y0; y < y1; ++y)
        Row(y)[x] = c;
}

void PixelRaster::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const PixelInk& ink) {
    if (!Valid()) return;
    // Rows are clipped here, and Span clips the columns.
    top = std::max<int64_t>(top, m_clip.Top);
    bottom = std::min<int64_t>(bottom, m_clip.Bottom);
    for (int64_t y = top; y < bottom; ++y)
        Span(y, left, right, ink);
}

void PixelRaster::Plot(int64_t x, int64_t y, const PixelInk& ink) {
    if (Valid()) Span(y, x, x + 1, ink);
}

bool PixelRaster::GetPixel(int64_t x, int64_t y, uint32_t& pixel) const {
    // Returns the raw pixel with its alpha. It reports false outside the clip or when the raster
    // has no surface.
    if (!Valid() || x < m_clip.Left || x >= m_clip.Right || y < m_clip.Top || y >= m_clip.Bottom)
        return false;
    pixel = Row(y)[x];
    return true;
}

// Pixel i of a line lies i steps along the major axis, and the minor
// coordinate rounded from the exact position (halves away from the start).
void PixelRaster::Line(TPoint a, TPoint b, const PixelPen& pen, int64_t& phase, bool includeEnd) {
    if (!Valid()) return;
    // A wide pen goes through a mask big enough for the disc stamped at either end.
    if (pen.width > 1) {
        int64_t r = pen.width;
        Mask mask = MakeMask(std::min(a.X, b.X) - r, std::min(a.Y, b.Y) - r, std::max(a.X, b.X) + r + 1,
                             std::max(a.Y, b.Y) + r + 1);
        LineIntoMask(mask, a, b, pen, phase, includeEnd);
        ApplyMask(mask, nullptr, &pen);
        return;
    }
    int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int64_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    // Without includeEnd the end point is left to the next segment, so a shared vertex is not
    // drawn twice; with an XOR pen, drawing it twice would restore it.
    int64_t count = major + (includeEnd ? 1 : 0);
    int64_t startPhase = phase;
    // The phase advances by the full length even when nothing is drawn, so the next segment's
    // dashes continue where this one ends.
    phase += major;
    if (count <= 0) return;
    // Only the steps whose major coordinate falls inside the clip matter.
    int64_t m0 = xMajor ? a.X : a.Y;
    int64_t lo = xMajor ? m_clip.Left : m_clip.Top, hi = (xMajor ? m_clip.Right : m_clip.Bottom) - 1;
    // Steps are limited to those whose major coordinate is inside the clip. With m0=100 going left
    // and the clip at x 0..49, the steps are 51..100.
    int64_t iLo = sMajor > 0 ? lo - m0 : m0 - hi;
    int64_t iHi = sMajor > 0 ? hi - m0 : m0 - lo;
    iLo = std::max<int64_t>(iLo, 0);
    iHi = std::min<int64_t>(iHi, count - 1);
    const bool styled = pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME;
    if (iLo > iHi) return;
    // An unstyled line along one axis is drawn as one span or one column.
    if (!styled && minor == 0) {
        // Straight along an axis: one span, or one column of pixels.
        const int64_t first = m0 + sMajor * iLo, last = m0 + sMajor * iHi;
        const int64_t from = std::min(first, last), to = std::max(first, last) + 1;
        if (xMajor)
            Span(a.Y, from, to, pen.ink);
        else
            Column(a.X, from, to, pen.ink);
        return;
    }
    for (int64_t i = iLo; i <= iHi; ++i) {
        int64_t off = MinorOffset(i, minor, major);
        int64_t mj = m0 + sMajor * i;
        int64_t mn = (xMajor ? a.Y : a.X) + sMinor * off;
        int64_t x = xMajor ? mj : mn, y = xMajor ? mn : mj;
        // With fillGaps, the off pixels of a dash are painted in the gap ink.
        if (!styled || PenStyleOn(pen.style, startPhase + i))
            Span(y, x, x + 1, pen.ink);
        else if (pen.fillGaps)
            Span(y, x, x + 1, pen.gap);
    }
}

// The box is clipped. If it does not overlap the clip it has zero size and no cells; cells start
// at 0, which means untouched.
PixelRaster::Mask PixelRaster::MakeMask(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    Mask mask;
    mask.left = std::max<int64_t>(left, m_clip.Left);
    mask.top = std::max<int64_t>(top, m_clip.Top);
    int64_t r = std::min<int64_t>(right, m_clip.Right), b = std::min<int64_t>(bottom, m_clip.Bottom);
    mask.width = std::max<int64_t>(0, r - mask.left);
    mask.height = std::max<int64_t>(0, b - mask.top);
    mask.cells.assign(static_cast<size_t>(mask.width * mask.height), 0);
    return mask;
}

void PixelRaster::LineIntoMask(Mask& mask, TPoint a, TPoint b, const PixelPen& pen, int64_t& phase,
                               bool includeEnd) {
    int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int64_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int width = std::max(1, pen.width);
    // Wide pens are round: a disc stamped at every pixel of the centre line,
    // which also gives the round caps and joins.
    const int64_t lowOff = -(width - 1) / 2, highOff = width / 2;
    // For an even width the disc's centre is half a pixel off the centre pixel, so the offsets
    // -1..2 are symmetric about it.
    const double centre = (width % 2 == 0) ? 0.5 : 0.0, radius2 = width * width / 4.0;
    // Each row of the disc is one run of cells: found once, not tested cell
    // by cell at every step of the line.
    struct DiscRow {
        int64_t from = 0, to = 0; // offsets from the centre pixel, half-open
    };
    std::vector<DiscRow> disc;
    if (width > 1) {
        disc.resize(static_cast<size_t>(highOff - lowOff + 1));
        for (int64_t oy = lowOff; oy <= highOff; ++oy) {
            DiscRow& run = disc[static_cast<size_t>(oy - lowOff)];
            bool any = false;
            for (int64_t ox = lowOff; ox <= highOff; ++ox) {
                const double fx = ox - centre, fy = oy - centre;
                // A cell is in the disc when its centre is within radius² + 0.25. Width 3 (limit
                // 2.5) keeps the corners at distance² 2 and fills a 3x3 square. Width 4 (limit
                // 4.25) drops its corners at 4.5.
                if (fx * fx + fy * fy > radius2 + 0.25) continue;
                if (!any) run.from = ox;
                run.to = ox + 1;
                any = true;
            }
        }
    }
    // Wide pens always stamp the end point as well, which gives round caps at both ends.
    int64_t count = major + ((includeEnd || width > 1) ? 1 : 0);
    int64_t startPhase = phase;
    phase += major;
    int64_t m0 = xMajor ? a.X : a.Y;
    // The step range is widened by the pen width, so discs centred just outside the mask still
    // paint the cells inside it.
    int64_t lo = (xMajor ? mask.left : mask.top) - width,
            hi = (xMajor ? mask.left + mask.width : mask.top + mask.height) + width;
    int64_t iLo = std::max<int64_t>(0, sMajor > 0 ? lo - m0 : m0 - hi);
    int64_t iHi = std::min<int64_t>(count - 1, sMajor > 0 ? hi - m0 : m0 - lo);
    const bool styled = pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME;
    for (int64_t i = iLo; i <= iHi; ++i) {
        int64_t off = MinorOffset(i, minor, major);
        int64_t mj = m0 + sMajor * i;
        int64_t mn = (xMajor ? a.Y : a.X) + sMinor * off;
        int64_t x = xMajor ? mj : mn, y = xMajor ? mn : mj;
        uint8_t value = 2;
        // The dash index is divided by the width, so dashes grow longer with wider pens.
        if (styled && !PenStyleOn(pen.style, (startPhase + i) / width)) {
            if (!pen.fillGaps) continue;
            value = 3;
        }
        if (width == 1) {
            if (value == 3) {
                // A gap never overwrites a dot drawn by another segment.
                if (x >= mask.left && y >= mask.top && x < mask.left + mask.width &&
                    y < mask.top + mask.height &&
                    mask.cells[static_cast<size_t>((y - mask.top) * mask.width + (x - mask.left))] == 2)
                    continue;
            }
            mask.Set(x, y, value);
            continue;
        }
        for (int64_t oy = lowOff; oy <= highOff; ++oy) {
            const int64_t py = y + oy;
            if (py < mask.top || py >= mask.top + mask.height) continue;
            const DiscRow& run = disc[static_cast<size_t>(oy - lowOff)];
            const int64_t x0 = std::max(x + run.from, mask.left);
            const int64_t x1 = std::min(x + run.to, mask.left + mask.width);
            if (x0 >= x1) continue;
            uint8_t* cell = mask.cells.data() + (py - mask.top) * mask.width;
            // Pen cells overwrite fill and gap cells, while gap cells below never overwrite pen
            // cells.
            if (value == 2) {
                std::memset(cell + (x0 - mask.left), 2, static_cast<size_t>(x1 - x0));
                continue;
            }
            for (int64_t px = x0; px < x1; ++px)
                if (cell[px - mask.left] != 2) cell[px - mask.left] = value;
        }
    }
}

// Scans each row for runs of equal codes. Code 0, or a code whose ink is null, writes nothing.
void PixelRaster::ApplyMask(const Mask& mask, const PixelInk* fill, const PixelPen* pen) {
    for (int64_t row = 0; row < mask.height; ++row) {
        const uint8_t* cells = mask.cells.data() + row * mask.width;
        int64_t y = mask.top + row;
        int64_t x = 0;
        while (x < mask.width) {
            uint8_t v = cells[x];
            int64_t end = x + 1;
            while (end < mask.width && cells[end] == v)
                ++end;
            const PixelInk* ink = v == 1   ? fill
                                  : v == 2 ? (pen ? &pen->ink : nullptr)
                                  : v == 3 ? (pen ? &pen->gap : nullptr)
                                           : nullptr;
            if (ink) Span(y, mask.left + x, mask.left + end, *ink);
            x = end;
        }
    }
}

// All segments share one mask, so overlaps and shared vertices are painted once, and the dash
// phase carries on from segment to segment.
void PixelRaster::Polyline(const std::vector<TPoint>& points, const PixelPen& pen, bool closed) {
    if (!Valid() || points.empty()) return;
    int64_t l = points[0].X, t = points[0].Y, r = l, b = t;
    for (auto& p : points) {
        l = std::min<int64_t>(l, p.X);
        t = std::min<int64_t>(t, p.Y);
        r = std::max<int64_t>(r, p.X);
        b = std::max<int64_t>(b, p.Y);
    }
    int64_t w = pen.width;
    Mask mask = MakeMask(l - w, t - w, r + w + 1, b + w + 1);
    int64_t phase = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        LineIntoMask(mask, points[i], points[i + 1], pen, phase, false);
    // The closing segment runs from the last point back to the first.
    if (closed && points.size() > 1) LineIntoMask(mask, points.back(), points.front(), pen, phase, false);
    ApplyMask(mask, nullptr, &pen);
}

void PixelRaster::Polygon(const std::vector<TPoint>& points, const PixelPen* pen, const PixelInk* fill,
                          bool winding) {
    if (!Valid() || points.size() < 2) return;
    int64_t l = points[0].X, t = points[0].Y, r = l, b = t;
    for (auto& p : points) {
        l = std::min<int64_t>(l, p.X);
        t = std::min<int64_t>(t, p.Y);
        r = std::max<int64_t>(r, p.X);
        b = std::max<int64_t>(b, p.Y);
    }
    int64_t w = pen ? pen->width : 0;
    Mask mask = MakeMask(l - w, t - w, r + w + 1, b + w + 1);
    if (mask.cells.empty()) return;
    if (fill) {
        // Pixel centres inside the polygon; an edge owns the rows from its
        // upper end up to (not including) its lower end, and a span its left end.
        std::vector<std::pair<double, int>> crossings;
        for (int64_t y = mask.top; y < mask.top + mask.height; ++y) {
            crossings.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                TPoint p = points[i], q = points[(i + 1) % points.size()];
                // Horizontal edges cross no row centre and are skipped.
                if (p.Y == q.Y) continue;
                int dir = q.Y > p.Y ? 1 : -1;
                if (dir < 0) std::swap(p, q);
                // Each edge covers rows from its upper end up to, but not including, its lower
                // end.
                if (y < p.Y || y >= q.Y) continue;
                double x = p.X + static_cast<double>(y - p.Y) * (double(q.X) - p.X) / (double(q.Y) - p.Y);
                crossings.emplace_back(x, dir);
            }
            std::sort(crossings.begin(), crossings.end());
            int wind = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                wind += crossings[i].second;
                // Even-odd fills between every other pair of crossings. Winding sums the edge
                // directions, so where two same-direction outlines overlap the sum is 2 and the
                // pixel is still inside.
                bool inside = winding ? wind != 0 : (i % 2) == 0;
                if (!inside) continue;
                // ceil fills the pixels from the left crossing up to, but not including, the right
                // one: crossings at 2.3 and 5.0 fill x 3 and 4.
                int64_t x0 = static_cast<int64_t>(std::ceil(crossings[i].first));
                int64_t x1 = static_cast<int64_t>(std::ceil(crossings[i + 1].first));
                x0 = std::max(x0, mask.left);
                x1 = std::min(x1, mask.left + mask.width);
                for (int64_t x = x0; x < x1; ++x)
                    mask.cells[static_cast<size_t>((y - mask.top) * mask.width + (x - mask.left))] = 1;
            }
        }
    }
    // The outline is traced after the fill, so pen codes replace fill codes along the edges.
    if (pen) {
        int64_t phase = 0;
        for (size_t i = 0; i < points.size(); ++i)
            LineIntoMask(mask, points[i], points[(i + 1) % points.size()], *pen, phase, false);
    }
    ApplyMask(mask, fill, pen);
}

void PixelRaster::Rectangle(const TRect& rect, const PixelPen* pen, const PixelInk* fill) {
    if (!Valid()) return;
    TRect r = rect.Normalized();
    if (!pen) {
        // Without a pen the interior is one pixel short on the right and bottom.
        if (fill) FillRect(r.Left, r.Top, int64_t(r.Right) - 1, int64_t(r.Bottom) - 1, *fill);
        return;
    }
    if (r.IsEmpty()) return;
    const int w = pen->width;
    const bool styled = pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME;
    // The frame is centred on the outline; PS_INSIDEFRAME keeps it inside.
    int64_t half = pen->style == PS_INSIDEFRAME ? 0 : w / 2;
    int64_t ol = int64_t(r.Left) - half, ot = int64_t(r.Top) - half;
    int64_t orr = int64_t(r.Right) - 1 - half + w, ob = int64_t(r.Bottom) - 1 - half + w;
    // PS_INSIDEFRAME keeps the frame within the rectangle, so the bands run inward from its edges.
    if (pen->style == PS_INSIDEFRAME) {
        orr = r.Right;
        ob = r.Bottom;
    }
    int64_t il = ol + w, it = ot + w, ir = orr - w, ib = ob - w;
    if (!styled) {
        // Four disjoint bands, then the interior: no pixel twice.
        for (int64_t y = std::max<int64_t>(ot, m_clip.Top); y < std::min<int64_t>(ob, m_clip.Bottom); ++y) {
            // Top and bottom band rows, and rows where the two side bands meet, are drawn as one
            // pen span.
            if (y < it || y >= ib || il >= ir) {
                Span(y, ol, orr, pen->ink);
            } else {
                Span(y, ol, il, pen->ink);
                Span(y, ir, orr, pen->ink);
                if (fill) Span(y, il, ir, *fill);
            }
        }
        return;
    }
    Mask mask = MakeMask(ol, ot, orr, ob);
    if (mask.cells.empty()) return;
    if (fill)
        for (int64_t y = std::max(it, mask.top); y < std::min(ib, mask.top + mask.height); ++y)
            for (int64_t x = std::max(il, mask.left); x < std::min(ir, mask.left + mask.width); ++x)
                mask.cells[static_cast<size_t>((y - mask.top) * mask.width + (x - mask.left))] = 1;
    // Styled frames go through the mask: the outline's corner pixels are joined by dashed strokes
    // that share one phase.
    std::vector<TPoint> corners = {
        {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
    int64_t phase = 0;
    for (size_t i = 0; i < 4; ++i)
        LineIntoMask(mask, corners[i], corners[(i + 1) % 4], *pen, phase, false);
    // A rectangle one pixel wide or high has no closing segment of its own.
    if (r.Width() == 1 || r.Height() == 1) LineIntoMask(mask, corners[0], corners[2], *pen, phase, true);
    ApplyMask(mask, fill, pen);
}

void PixelRaster::Ellipse(const TRect& rect, const PixelPen* pen, const PixelInk* fill) {
    TRect r = rect.Normalized();
    // Corners as large as the rectangle make the whole outline elliptical.
    RoundRect(r, r.Width(), r.Height(), pen, fill);
}

void PixelRaster::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight, const PixelPen* pen,
                            const PixelInk* fill) {
    if (!Valid()) return;
    TRect r = rect.Normalized();
    if (r.IsEmpty()) return;
    const int w = pen ? pen->width : 1;
    // The centre lies between the first and last pixel: for x 0..10 exclusive, cx is 4.5 and rx is
    // 5.
    const double cx = (int64_t(r.Left) + r.Right - 1) / 2.0, cy = (int64_t(r.Top) + r.Bottom - 1) / 2.0;
    const double rx = (int64_t(r.Right) - r.Left) / 2.0, ry = (int64_t(r.Bottom) - r.Top) / 2.0;
    // A pen of width w straddles the outline, so the shape grows by (w-1)/2: width 3 adds 1.
    const double grow = pen ? (w - 1) / 2.0 : 0.0;
    // A shape is a rectangle of half extents hx, hy around the centre whose
    // corners are quarter ellipses of radii ex, ey; an ellipse is all corner.
    struct Shape {
        double hx, hy, ex, ey;
    };
    // The pixels of row y inside a shape: a..b, symmetric about the centre.
    auto rowSpan = [&](int64_t y, const Shape& s, int64_t& a, int64_t& b) {
        if (s.hx <= 0 || s.hy <= 0) return false;
        double ay = std::abs(y - cy);
        if (ay > s.hy + 1e-9) return false;
        // A positive dy means row y lies in the rounded corner region, where the half width
        // follows the quarter ellipse.
        double dy = ay - (s.hy - s.ey), half = s.hx;
        if (dy > 0 && s.ex > 0 && s.ey > 0) {
            double v = dy / s.ey;
            half = (s.hx - s.ex) + s.ex * std::sqrt(std::max(0.0, 1.0 - v * v));
        }
        // The 1e-9 slack keeps pixels whose centres lie exactly on the boundary from being dropped
        // by rounding.
        a = static_cast<int64_t>(std::ceil(cx - half - 1e-9));
        b = static_cast<int64_t>(std::floor(cx + half + 1e-9));
        return a <= b;
    };
    const double ex = std::clamp(std::abs(cornerWidth) / 2.0, 0.0, rx);
    const double ey = std::clamp(std::abs(cornerHeight) / 2.0, 0.0, ry);
    const Shape outer{rx + grow, ry + grow, ex + grow, ey + grow};
    // The inner shape is the outer shape shrunk by the pen width; when its extents reach zero,
    // rowSpan finds no interior.
    const Shape inner{outer.hx - w, outer.hy - w, std::max(0.0, outer.ex - w), std::max(0.0, outer.ey - w)};
    int64_t top = std::max<int64_t>(static_cast<int64_t>(std::floor(cy - outer.hy)), m_clip.Top);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(std::ceil(cy + outer.hy)) + 1, m_clip.Bottom);
    for (int64_t y = top; y < bottom; ++y) {
        int64_t a, b;
        if (!rowSpan(y, outer, a, b)) continue;
        if (!pen) {
            if (fill) Span(y, a, b + 1, *fill);
            continue;
        }
        // The interior: for a one-pixel pen, the pixels whose four neighbours
        // are all inside; for a wide pen, the shape shrunk by its width.
        int64_t ia = 0, ib = -1;
        bool interior;
        if (w == 1) {
            int64_t a1, b1, a2, b2;
            // The neighbours left and right are covered by a+1 and b-1, and those above and below
            // by the spans of rows y-1 and y+1.
            interior = rowSpan(y - 1, outer, a1, b1) && rowSpan(y + 1, outer, a2, b2);
            if (interior) {
                ia = std::max({a + 1, a1, a2});
                ib = std::min({b - 1, b1, b2});
                interior = ia <= ib;
            }
        } else {
            interior = rowSpan(y, inner, ia, ib);
        }
        if (!interior) {
            Span(y, a, b + 1, pen->ink);
            continue;
        }
        Span(y, a, ia, pen->ink);
        if (fill) Span(y, ia, ib + 1, *fill);
        Span(y, ib + 1, b + 1, pen->ink);
    }
}

void PixelRaster::FocusRect(const TRect& rect) {
    if (!Valid()) return;
    TRect r = rect.Normalized();
    if (r.IsEmpty()) return;
    // An inverting ink: drawing the rectangle twice restores the pixels.
    const PixelInk invert = {R2_NOT, 0, nullptr};
    auto dot = [&](int64_t x, int64_t y) {
        // Only pixels with even x+y are inverted, which gives a checkerboard of dots.
        if (((x + y) & 1) == 0) Span(y, x, x + 1, invert);
    };
    auto row = [&](int64_t y) {
        if (y < m_clip.Top || y >= m_clip.Bottom) return;
        int64_t x0 = std::max<int64_t>(r.Left, m_clip.Left), x1 = std::min<int64_t>(r.Right, m_clip.Right);
        uint32_t* p = Row(y);
        // The first column is moved to one with even x+y: if x0+y is odd, the row starts at x0+1,
        // and from there every second pixel is inverted.
        for (int64_t x = x0 + ((x0 + y) & 1); x < x1; x += 2)
            p[x] ^= 0xFFFFFFu;
    };
    row(r.Top);
    // A rectangle one row high is inverted once, not twice.
    if (r.Bottom - 1 > r.Top) row(r.Bottom - 1);
    for (int64_t y = int64_t(r.Top) + 1; y < int64_t(r.Bottom) - 1; ++y) {
        dot(r.Left, y);
        // A rectangle one column wide gets one side only.
        if (r.Right - 1 > r.Left) dot(int64_t(r.Right) - 1, y);
    }
}

void PixelRaster::Blit(const TRect& dest, cairo_surface_t* source, TPoint sourcePos, uint32_t rop,
                       const PixelInk& brush) {
    if (!Valid() || !source || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_surface_flush(source);
    const uint32_t* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source));
    const int64_t srcStride = cairo_image_surface_get_stride(source) / 4;
    const int64_t sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    if (!src) return;
    PatternView pattern(brush.pattern);
    // Source pixels outside the source image are left alone in the destination.
    TRect d = dest.Intersect(m_clip);
    for (int64_t y = d.Top; y < d.Bottom; ++y) {
        // Each destination row reads the source row at the same offset from sourcePos.
        int64_t sy = sourcePos.Y + (y - dest.Top);
        if (sy < 0 || sy >= sh) continue;
        // Columns are limited to those with a source pixel. With dest.Left 10, sourcePos.X 5 and a
        // source 20 wide, x 10..24 reads source columns 5..19.
        int64_t x0 = std::max<int64_t>(d.Left, dest.Left - sourcePos.X);
        int64_t x1 = std::min<int64_t>(d.Right, dest.Left - sourcePos.X + sw);
        if (x0 >= x1) continue;
        uint32_t* row = Row(y);
        // srow is offset so that srow[x] is source column sourcePos.X + x - dest.Left.
        const uint32_t* srow = src + sy * srcStride + (sourcePos.X - dest.Left);
        if (rop == SRCCOPY && source != nullptr) {
            // SRCCOPY copies raw pixels, alpha included.
            std::copy(srow + x0, srow + x1, row + x0);
            continue;
        }
        for (int64_t x = x0; x < x1; ++x) {
            uint32_t p = pattern.data ? pattern.At(x, y) & 0xFFFFFF : brush.color;
            // The pattern is anchored at the device origin, and other rops make the result opaque.
            row[x] = Rop3(rop, srow[x], p, row[x]) | 0xFF000000u;
        }
    }
}

void PixelRaster::StretchNearest(const TRect& dest, cairo_surface_t* source, const TRect& sourceRect,
                                 uint32_t rop) {
    if (!Valid() || !source || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE) return;
    if (dest.Width() == 0 || dest.Height() == 0) return;
    cairo_surface_flush(source);
    const uint32_t* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source));
    const int64_t srcStride = cairo_image_surface_get_stride(source) / 4;
    const int64_t sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    if (!src) return;
    // Each destination pixel centre maps back into the source. A negative
    // extent mirrors as in the original: x with width -w covers the pixels
    // x - w + 1 .. x, so its edge lies one past x.
    auto edge = [](int64_t start, int64_t extent) { return extent < 0 ? start + 1 : start; };
    const int64_t dx0 = edge(dest.Left, dest.Width()), dy0 = edge(dest.Top, dest.Height());
    const int64_t sx0 = edge(sourceRect.Left, sourceRect.Width()),
                  sy0 = edge(sourceRect.Top, sourceRect.Height());
    // covered is the destination rectangle in ascending order. With dest.Left 10 and width -4, dx0
    // is 11 and the pixels covered are 7..10.
    TRect covered{static_cast<int32_t>(std::min<int64_t>(dx0, dx0 + dest.Width())),
                  static_cast<int32_t>(std::min<int64_t>(dy0, dy0 + dest.Height())),
                  static_cast<int32_t>(std::max<int64_t>(dx0, dx0 + dest.Width())),
                  static_cast<int32_t>(std::max<int64_t>(dy0, dy0 + dest.Height()))};
    TRect d = covered.Intersect(m_clip);
    const double scaleX = double(sourceRect.Width()) / dest.Width(),
                 scaleY = double(sourceRect.Height()) / dest.Height();
    for (int64_t y = d.Top; y < d.Bottom; ++y) {
        // The destination pixel centre is mapped through the scale and floored. Doubling a 2-wide
        // source into 4 pixels reads 0, 0, 1, 1. With width -4 at dx0 11 and scale -0.5, pixel 10
        // reads source 0 and pixel 7 reads source 1, which mirrors the image.
        int64_t sy = sy0 + static_cast<int64_t>(std::floor((y + 0.5 - dy0) * scaleY));
        if (sy < 0 || sy >= sh) continue;
        uint32_t* row = Row(y);
        for (int64_t x = d.Left; x < d.Right; ++x) {
            int64_t sx = sx0 + static_cast<int64_t>(std::floor((x + 0.5 - dx0) * scaleX));
            if (sx < 0 || sx >= sw) continue;
            uint32_t s = src[sy * srcStride + sx];
            // SRCCOPY stores the raw source pixel. Other rops apply Rop3 with a zero pattern and
            // produce an opaque pixel.
            row[x] = rop == SRCCOPY ? s : (Rop3(rop, s, 0, row[x]) | 0xFF000000u);
        }
    }
}

} // namespace kv
