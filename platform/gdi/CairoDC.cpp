/*
 * Draws GDI-style lines, shapes, fills, block copies and text onto a Cairo surface, which is
 * either a bitmap selected into a memory context or a caller's surface limited to a set of clip
 * rectangles. SetTarget fixes the shared state that every drawing call reads: the referenced
 * surface, the origin, the scale, the non-overlapping clip parts and whether the target is a
 * 32-bit image surface. On such an image surface a primitive is turned into RegionRaster pixel
 * work over each clip part and then reported with Touched. On any other surface it becomes a Cairo
 * path, built between Begin and End on a context that Context creates lazily, and only the copy,
 * black and white mixes are drawn. Text goes through a glyph cache when it is straight and
 * unscaled on pixels, and through Pango otherwise.
 */
#include "platform/gdi/CairoDC.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/FontData.h"
#include "platform/gdi/GlyphCache.h"
#include "platform/gdi/TextEngine.h"

namespace kv {

namespace {

// Cairo takes colour channels as 0..1 fractions, so each 8-bit channel of the COLORREF is divided
// by 255.
void SetSourceColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Bits 16..23 of the raster operation hold a result bit for each combination of pattern, source
// and destination bits. Shifting by two lines up each entry with source clear (the bits kept by
// 0x33) against the same entry with source set. If every pair agrees, the source never changes the
// result. Worked example: a code byte of 0xF0 gives 0x3C & 0x33 = 0x30 and 0xF0 & 0x33 = 0x30,
// which are equal, so the source is not read.
bool RopReadsSource(uint32_t rop) {
    uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// An all-zero rectangle serves as the bounds of a target without parts, and as the empty start
// that the union in SetTarget grows from.
constexpr TRect kNoBounds{0, 0, 0, 0};

// The pieces of a that lie outside b.
void Subtract(const TRect& a, const TRect& b, std::vector<TRect>& out) {
    // If a and b do not overlap, a is kept whole. Otherwise the pieces are cut around their
    // intersection.
    TRect i = a.Intersect(b);
    if (i.IsEmpty()) {
        out.push_back(a);
        return;
    }
    // The top and bottom bands span the full width of a. The left and right pieces take only the
    // height of the intersection, so no two pieces overlap. Empty bands are dropped.
    const TRect pieces[] = {{a.Left, a.Top, a.Right, i.Top},
                            {a.Left, i.Bottom, a.Right, a.Bottom},
                            {a.Left, i.Top, i.Left, i.Bottom},
                            {i.Right, i.Top, a.Right, i.Bottom}};
    for (const TRect& p : pieces)
        if (!p.IsEmpty()) out.push_back(p);
}

// Rectangles covering the union of the given ones, none overlapping another.
std::vector<TRect> DisjointParts(const std::vector<TRect>& rects, const TRect& within) {
    // Worked example: with {0,0,10,10} already kept, a new {5,5,15,15} leaves {5,10,15,15} below
    // it and {10,5,15,10} to its right, giving three parts in all.
    std::vector<TRect> result;
    for (const TRect& given : rects) {
        // Each given rectangle is normalized and clipped to the drawable area first. It is then
        // cut against every part already kept, so parts kept earlier take precedence over later
        // ones.
        std::vector<TRect> pieces{given.Normalized().Intersect(within)};
        for (const TRect& taken : result) {
            std::vector<TRect> next;
            for (const TRect& piece : pieces)
                if (!piece.IsEmpty()) Subtract(piece, taken, next);
            pieces.swap(next);
        }
        for (const TRect& piece : pieces)
            if (!piece.IsEmpty()) result.push_back(piece);
        // The limit is checked after each input rectangle. A region that splits into too many
        // pieces throws here, before SetTarget has changed any state.
        if (result.size() > CairoDC::kMaxParts) throw EInvalidArgument("Clip region has too many rectangles");
    }
    return result;
}

} // namespace

// A memory context starts with a 1x1 bitmap under handle 0, so it always has a target to draw
// into.
CairoDC::CairoDC() : DeviceContext(DeviceKind::Memory) {
    SelectBitmap(0, std::make_shared<GdiBitmap>(1, 1));
}

CairoDC::CairoDC(cairo_surface_t* surface, TPoint origin, const TRect& clip)
    : DeviceContext(DeviceKind::Surface) {
    // A null surface, or one in an error state, is refused with an exception rather than kept.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        throw EInvalidArgument("Not a usable surface");
    SetTarget(surface, origin, clip, 1.0);
}

CairoDC::CairoDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip)
    : DeviceContext(DeviceKind::Surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        throw EInvalidArgument("Not a usable surface");
    SetTarget(surface, origin, clip, 1.0);
}

// This constructor sets no target. Until SetTarget or SelectBitmap runs, Context returns null.
CairoDC::CairoDC(DeviceKind kind) : DeviceContext(kind) {}

// The context is destroyed before the surface reference it was created on is released.
CairoDC::~CairoDC() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_target) cairo_surface_destroy(m_target);
}

void CairoDC::SetTarget(cairo_surface_t* surface, TPoint origin, const TRect& bounds, double scale) {
    SetTarget(surface, origin, std::vector<TRect>{bounds}, scale);
}

// The new clip parts are computed before any member changes. If DisjointParts throws, the context
// keeps its old target and clip untouched.
void CairoDC::SetTarget(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& parts,
                        double scale) {
    TRect within = kNoBounds;
    bool raster = false;
    // Only ARGB32 and RGB24 image surfaces take the pixel path. The drawable area is the image
    // size, moved by minus the origin into this context's coordinates. Worked example: a 100x50
    // image with origin (10,5) gives {-10,-5,90,45}.
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_format_t f = cairo_image_surface_get_format(surface);
        raster = f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24;
        within = TRect{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)}
                     .Offset(-origin.X, -origin.Y);
    } else if (surface) {
        // A surface that is not an image has no pixel size to read, so the drawable area is
        // bounded by the coordinate limit instead.
        within = {-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit};
    }
    std::vector<TRect> disjoint = surface ? DisjointParts(parts, within) : std::vector<TRect>{};

    // The old context is dropped together with the glyph clip recorded for it, since that clip
    // belonged only to that context.
    if (m_cr) cairo_destroy(m_cr);
    m_cr = nullptr;
    m_glyphClip.reset();
    if (m_target) cairo_surface_destroy(m_target);
    // The new reference is taken only after the old one is released. SetRegion holds an extra
    // reference so that a surface reused here is not freed in between.
    m_target = surface ? cairo_surface_reference(surface) : nullptr;
    m_origin = origin;
    m_scale = scale;
    m_raster = raster;
    m_parts = std::move(disjoint);
    // The bounds are the union of the disjoint parts. With no parts they stay the all-zero
    // rectangle.
    m_bounds = kNoBounds;
    for (const TRect& part : m_parts)
        m_bounds = m_bounds.Union(part);
}

void CairoDC::SetRegion(TPoint origin, const TRect& clip) {
    SetRegion(origin, std::vector<TRect>{clip});
}

// Only surface contexts accept a new clip region. The same surface, scale 1 and the new origin are
// passed back through SetTarget.
void CairoDC::SetRegion(TPoint origin, const std::vector<TRect>& clip) {
    if (Kind() != DeviceKind::Surface) throw EInvalidArgument("Not a surface device context");
    // The extra reference keeps m_target alive while SetTarget releases its own reference and
    // takes a new one. It is dropped on both the normal and the exception path.
    cairo_surface_t* surface = cairo_surface_reference(m_target);
    try {
        SetTarget(surface, origin, clip, 1.0);
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_surface_destroy(surface);
}

// A bitmap is accepted only by a memory context and only when it is not null; otherwise nothing
// changes and 0 is returned. On success the previous handle is returned, and the whole bitmap at
// origin (0,0) becomes the single clip part.
HBITMAP CairoDC::SelectBitmap(HBITMAP handle, std::shared_ptr<GdiBitmap> bitmap) {
    if (Kind() != DeviceKind::Memory || !bitmap) return 0;
    HBITMAP old = m_bitmapHandle;
    m_bitmap = std::move(bitmap);
    m_bitmapHandle = handle;
    SetTarget(m_bitmap->Surface(), {0, 0}, {0, 0, m_bitmap->Width(), m_bitmap->Height()}, 1.0);
    return old;
}

cairo_t* CairoDC::Context() {
    // A context that went into an error state (a degenerate matrix, say)
    // would ignore all later drawing; start a fresh one instead.
    if (m_cr && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
        m_glyphClip.reset();
    }
    // The context is created on first use and whenever the previous one was discarded.
    if (!m_cr && m_target) m_cr = cairo_create(m_target);
    return m_cr;
}

// Every call to Begin must be paired with End, because End restores the state saved here. The
// matrix is scale first, then the origin translation, so callers draw in device coordinates. The
// clip is the intersection of the region parts with the given rectangle.
cairo_t* CairoDC::Begin(const TRect& clip) {
    cairo_t* cr = Context();
    if (!cr) return nullptr;
    cairo_save(cr);
    cairo_reset_clip(cr); // the glyph fast path may have left its own clip
    cairo_identity_matrix(cr);
    cairo_scale(cr, m_scale, m_scale);
    cairo_translate(cr, m_origin.X, m_origin.Y);
    cairo_new_path(cr);
    RegionPath(cr, clip);
    cairo_clip(cr);
    return cr;
}

// One rectangle is added for each clip part that overlaps the clip. When none overlaps, a
// zero-size rectangle is still added, so cairo_clip gets a path to clip by and the resulting clip
// lets no pixel through.
void CairoDC::RegionPath(cairo_t* cr, const TRect& clip) const {
    bool any = false;
    for (const TRect& part : m_parts) {
        TRect r = part.Intersect(clip);
        if (r.IsEmpty()) continue;
        cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
        any = true;
    }
    if (!any) cairo_rectangle(cr, 0, 0, 0, 0);
}

// On raster targets the drawing is flushed so that the pixel code, which reads and writes the
// surface memory directly, sees what Cairo drew.
void CairoDC::End() {
    cairo_restore(m_cr);
    if (m_raster) cairo_surface_flush(m_target);
}

// This is called after direct pixel writes, so that Cairo does not rely on any copy of the surface
// it may be holding.
void CairoDC::Touched() {
    if (m_raster) cairo_surface_mark_dirty(m_target);
}

// A RegionRaster is built with one entry for each clip part, each limited to the effective clip
// and, when it is given, the extra clip. Empty intersections are passed on to Add as they are.
RegionRaster CairoDC::Raster(const TRect* extraClip) const {
    TRect clip = EffectiveClip();
    if (extraClip) clip = clip.Intersect(*extraClip);
    RegionRaster raster;
    for (const TRect& part : m_parts)
        raster.Add(m_target, m_origin, part.Intersect(clip));
    return raster;
}

PixelPen CairoDC::PenFor() const {
    const DeviceState& s = State();
    PixelPen pen;
    pen.ink = PixelInk::Solid(s.pen->Color(), s.rop2);
    pen.style = s.pen->Log().lopnStyle;
    pen.width = s.pen->Width();
    // The gaps of a styled line are filled only when the background is opaque and the mix is plain
    // copy. They are painted in the background colour with the same mix.
    pen.fillGaps = s.bkMode == OPAQUE && s.rop2 == R2_COPYPEN;
    pen.gap = PixelInk::Solid(s.bkColor, s.rop2);
    return pen;
}

PixelInk CairoDC::BrushInk(const GdiBrush& brush, int rop2) const {
    PixelInk ink = PixelInk::Solid(brush.Color(), rop2);
    // The ink borrows the brush's pattern bitmap through a raw pointer, so it is valid only while
    // the brush lives.
    if (brush.Pattern()) ink.pattern = brush.Pattern().get();
    ink.opaqueBackground = State().bkMode == OPAQUE;
    ink.background = PixelInk::FromColorRef(State().bkColor);
    return ink;
}

// ---- Vector drawing (PDF) ----

bool CairoDC::PathMixDraws() const {
    // A vector surface cannot read back destination pixels. Only the mixes that ignore the
    // destination can be drawn; for any other mix the path drawing does nothing.
    int rop2 = State().rop2;
    return rop2 == R2_COPYPEN || rop2 == R2_BLACK || rop2 == R2_WHITE;
}

void CairoDC::PathPen(cairo_t* cr) {
    const DeviceState& s = State();
    // The black and white mixes override the pen colour, because these are the only other mixes
    // that PathMixDraws lets through.
    COLORREF c = s.rop2 == R2_BLACK ? RGB(0, 0, 0) : s.rop2 == R2_WHITE ? RGB(255, 255, 255) : s.pen->Color();
    SetSourceColor(cr, c);
    cairo_set_line_width(cr, s.pen->Width());
    // Pens wider than one pixel get round caps and joins; one-pixel pens get square caps and miter
    // joins. Dashed styles then switch to butt caps, so that the caps do not fill the gaps.
    cairo_set_line_cap(cr, s.pen->Width() > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, s.pen->Width() > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    int style = s.pen->Log().lopnStyle;
    if (style == PS_DOT) {
        // Dash lengths scale with the pen width. Worked example: a width-2 dash pen gives 12 units
        // on and 4 off. The dash-dot styles are drawn as plain dashes.
        double dash[] = {1.0 * s.pen->Width(), 1.0 * s.pen->Width()};
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, dash, 2, 0);
    } else if (style == PS_DASH || style == PS_DASHDOT || style == PS_DASHDOTDOT) {
        double dash[] = {6.0 * s.pen->Width(), 2.0 * s.pen->Width()};
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, dash, 2, 0);
    }
}

bool CairoDC::PathBrush(cairo_t* cr, const GdiBrush& brush) {
    // Returning false tells callers to skip the fill, because a null brush paints nothing.
    if (brush.IsNull()) return false;
    if (brush.Pattern()) {
        // An opaque hatched brush paints the background colour under the hatch first. The path is
        // preserved so that the pattern can fill it again.
        if (brush.Log().lbStyle == BS_HATCHED && State().bkMode == OPAQUE) {
            SetSourceColor(cr, State().bkColor);
            cairo_fill_preserve(cr);
        }
        cairo_pattern_t* p = cairo_pattern_create_for_surface(brush.Pattern()->Surface());
        // The pattern bitmap tiles in both directions and is sampled without smoothing. The local
        // pattern is released after cairo_set_source, because the context holds its own reference
        // to it.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        return true;
    }
    SetSourceColor(cr, brush.Color());
    return true;
}

void CairoDC::PathLines(const std::vector<TPoint>& points, bool closed) {
    if (!Drawing() || points.size() < 2 || !HasPen() || !PathMixDraws()) return;
    cairo_t* cr = Begin(EffectiveClip());
    PathPen(cr);
    // The half-pixel offset puts each vertex on a pixel centre, so a one-pixel stroke covers whole
    // pixels instead of two half-covered rows.
    for (size_t i = 0; i < points.size(); ++i) {
        TPoint d = ToDevice(points[i]);
        if (i == 0)
            cairo_move_to(cr, d.X + 0.5, d.Y + 0.5);
        else
            cairo_line_to(cr, d.X + 0.5, d.Y + 0.5);
    }
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
    End();
}

// ---- Primitives ----

void CairoDC::LineTo(TPoint p) {
    // The start point is read before the base class moves the pen, because the base LineTo updates
    // the pen position even when nothing is drawn.
    TPoint from = State().penPos;
    DeviceContext::LineTo(p);
    if (!Drawing() || !HasPen()) return;
    if (!m_raster) {
        PathLines({from, p}, false);
        return;
    }
    // The dash phase carries on only when this line starts where the previous one ended, so a
    // chain of LineTo calls keeps one continuous pattern. Any other start begins the pattern
    // again.
    if (!(from == m_phaseAt)) m_stylePhase = 0;
    RegionRaster raster = Raster();
    raster.Line(ToDevice(from), ToDevice(p), PenFor(), m_stylePhase);
    m_phaseAt = p;
    Touched();
}

void CairoDC::Polyline(const std::vector<TPoint>& points) {
    if (!Drawing() || !HasPen() || points.size() < 2) return;
    if (!m_raster) return PathLines(points, false);
    std::vector<TPoint> device;
    device.reserve(points.size());
    for (auto& p : points)
        device.push_back(ToDevice(p));
    Raster().Polyline(device, PenFor(), false);
    Touched();
}

// Unlike Polyline, this does not require a pen, because the brush alone may fill the shape.
void CairoDC::Polygon(const std::vector<TPoint>& points) {
    if (!Drawing() || points.size() < 2) return;
    std::vector<TPoint> device;
    device.reserve(points.size());
    for (auto& p : points)
        device.push_back(ToDevice(p));
    // The raster path draws with any mix. A missing pen or brush is passed as null and simply
    // skipped.
    if (m_raster) {
        PixelPen pen = PenFor();
        PixelInk fill = BrushInk(*State().brush, State().rop2);
        Raster().Polygon(device, HasPen() ? &pen : nullptr, HasBrush() ? &fill : nullptr,
                         State().polyFillMode == WINDING);
        Touched();
        return;
    }
    if (!PathMixDraws()) return;
    cairo_t* cr = Begin(EffectiveClip());
    for (size_t i = 0; i < device.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, device[i].X + 0.5, device[i].Y + 0.5);
        else
            cairo_line_to(cr, device[i].X + 0.5, device[i].Y + 0.5);
    }
    cairo_close_path(cr);
    cairo_set_fill_rule(cr,
                        State().polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // The path is filled with preserve so the same outline can then be stroked. The final
    // cairo_new_path clears it before End.
    if (HasBrush() && PathBrush(cr, *State().brush)) cairo_fill_preserve(cr);
    if (HasPen()) {
        PathPen(cr);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    End();
}

void CairoDC::Rectangle(const TRect& r) {
    if (!Drawing()) return;
    // The rectangle is normalized, so corners given in either order describe the same box.
    TRect d = ToDevice(r).Normalized();
    if (m_raster) {
        PixelPen pen = PenFor();
        PixelInk fill = BrushInk(*State().brush, State().rop2);
        Raster().Rectangle(d, HasPen() ? &pen : nullptr, HasBrush() ? &fill : nullptr);
        Touched();
        return;
    }
    if (!PathMixDraws() || d.IsEmpty()) return;
    cairo_t* cr = Begin(EffectiveClip());
    // With a pen the fill covers the full box, and the outline is then stroked over its edge.
    // Without a pen the fill is one pixel narrower and shorter. Worked example: a 10x10 box fills
    // 9x9.
    if (HasBrush() && PathBrush(cr, *State().brush)) {
        if (HasPen())
            cairo_rectangle(cr, d.Left, d.Top, d.Width(), d.Height());
        else
            cairo_rectangle(cr, d.Left, d.Top, d.Width() - 1, d.Height() - 1);
        cairo_fill(cr);
    }
    if (HasPen()) {
        PathPen(cr);
        // The outline runs through the centres of the outer ring of pixels, from Left+0.5 to
        // Right-0.5.
        cairo_rectangle(cr, d.Left + 0.5, d.Top + 0.5, d.Width() - 1, d.Height() - 1);
        cairo_stroke(cr);
    }
    End();
}

void CairoDC::Ellipse(const TRect& r) {
    if (!Drawing()) return;
    TRect d = ToDevice(r).Normalized();
    if (m_raster) {
        PixelPen pen = PenFor();
        PixelInk fill = BrushInk(*State().brush, State().rop2);
        Raster().Ellipse(d, HasPen() ? &pen : nullptr, HasBrush() ? &fill : nullptr);
        Touched();
        return;
    }
    if (!PathMixDraws() || d.IsEmpty()) return;
    cairo_t* cr = Begin(EffectiveClip());
    // The scaled unit circle is built inside its own save and restore. The path survives the
    // restore, but the pen is then stroked at its true width instead of being scaled. Radii
    // smaller than half a pixel are raised to 0.5 so that the matrix stays usable.
    cairo_save(cr);
    cairo_translate(cr, (d.Left + d.Right) / 2.0, (d.Top + d.Bottom) / 2.0);
    cairo_scale(cr, std::max(0.5, (d.Width() - 1) / 2.0), std::max(0.5, (d.Height() - 1) / 2.0));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    if (HasBrush() && PathBrush(cr, *State().brush)) cairo_fill_preserve(cr);
    if (HasPen()) {
        PathPen(cr);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    End();
}

void CairoDC::RoundRect(const TRect& r, TSize corner) {
    if (!Drawing()) return;
    TRect d = ToDevice(r).Normalized();
    if (m_raster) {
        PixelPen pen = PenFor();
        PixelInk fill = BrushInk(*State().brush, State().rop2);
        Raster().RoundRect(d, corner.cx, corner.cy, HasPen() ? &pen : nullptr, HasBrush() ? &fill : nullptr);
        Touched();
        return;
    }
    if (!PathMixDraws() || d.IsEmpty()) return;
    cairo_t* cr = Begin(EffectiveClip());
    // Through pixel centres, as the outline of Rectangle.
    double l = d.Left + 0.5, t = d.Top + 0.5, rr = d.Right - 0.5, b = d.Bottom - 0.5;
    // The corner size is the full size of the ellipse in each corner, so half of it is the radius.
    // It is capped at half of the outline box. Worked example: a box from 0 to 20 with a corner of
    // 8 gives l=0.5, rr=19.5, ex=min(4, 9.5)=4.
    double ex = std::min(std::abs(corner.cx) / 2.0, (rr - l) / 2),
           ey = std::min(std::abs(corner.cy) / 2.0, (b - t) / 2);
    cairo_new_path(cr);
    // A corner of zero in either direction gives a plain rectangle through the pixel centres.
    if (ex <= 0 || ey <= 0) {
        cairo_rectangle(cr, l, t, rr - l, b - t);
    } else {
        auto corner_arc = [&](double x, double y, double from, double to) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, ex, ey);
            cairo_arc(cr, 0, 0, 1, from, to);
            cairo_restore(cr);
        };
        // The arcs run clockwise from the top-right corner around to the top-left, and close_path
        // joins the straight edges between them.
        corner_arc(rr - ex, t + ey, -M_PI / 2, 0);
        corner_arc(rr - ex, b - ey, 0, M_PI / 2);
        corner_arc(l + ex, b - ey, M_PI / 2, M_PI);
        corner_arc(l + ex, t + ey, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    if (HasBrush() && PathBrush(cr, *State().brush)) cairo_fill_preserve(cr);
    if (HasPen()) {
        PathPen(cr);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    End();
}

// The rectangle is not normalized here, and the brush is always applied with the copy mix,
// whatever the context's mix is.
void CairoDC::FillRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) {
    if (!Drawing() || !brush || brush->IsNull()) return;
    TRect d = ToDevice(r);
    if (d.IsEmpty()) return;
    if (m_raster) {
        Raster().FillRect(d.Left, d.Top, d.Right, d.Bottom, BrushInk(*brush, R2_COPYPEN));
        Touched();
        return;
    }
    cairo_t* cr = Begin(EffectiveClip());
    PathBrush(cr, *brush);
    cairo_rectangle(cr, d.Left, d.Top, d.Width(), d.Height());
    cairo_fill(cr);
    End();
}

void CairoDC::FrameRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) {
    if (!Drawing() || !brush || brush->IsNull()) return;
    TRect d = ToDevice(r);
    if (d.IsEmpty()) return;
    // The frame is one pixel wide and made of up to four bands. The top band is always drawn; the
    // bottom one only when the height is above 1; the sides only when the height is above 2.
    // Worked example: a 5x2 rectangle gets just the top and bottom rows. Both backends use this
    // same list of bands.
    auto bands = [&](auto&& fill) {
        fill(d.Left, d.Top, d.Right, d.Top + 1);
        if (d.Height() > 1) fill(d.Left, d.Bottom - 1, d.Right, d.Bottom);
        if (d.Height() > 2) {
            fill(d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1);
            if (d.Width() > 1) fill(d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1);
        }
    };
    if (m_raster) {
        RegionRaster raster = Raster();
        PixelInk ink = BrushInk(*brush, R2_COPYPEN);
        bands([&](int l, int t, int rr, int b) { raster.FillRect(l, t, rr, b, ink); });
        Touched();
        return;
    }
    cairo_t* cr = Begin(EffectiveClip());
    PathBrush(cr, *brush);
    bands([&](int l, int t, int rr, int b) { cairo_rectangle(cr, l, t, rr - l, b - t); });
    cairo_fill(cr);
    End();
}

void CairoDC::DrawFocusRect(const TRect& r) {
    if (!Drawing()) return;
    TRect d = ToDevice(r);
    if (m_raster) {
        // The raster path hands the empty-rectangle case to FocusRect, while the vector path
        // returns early for an empty rectangle.
        Raster().FocusRect(d);
        Touched();
        return;
    }
    if (d.IsEmpty()) return;
    cairo_t* cr = Begin(EffectiveClip());
    SetSourceColor(cr, RGB(0, 0, 0));
    double dash[] = {1.0, 1.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, d.Left + 0.5, d.Top + 0.5, d.Width() - 1, d.Height() - 1);
    cairo_stroke(cr);
    End();
}

void CairoDC::InvertRect(const TRect& r) {
    PatBlt(r, DSTINVERT);
}

// On raster targets only the five operations below are supported, and any other raster operation
// throws.
void CairoDC::PatBlt(const TRect& r, uint32_t rop) {
    if (!Drawing()) return;
    TRect d = ToDevice(r).Normalized();
    if (d.IsEmpty()) return;
    const GdiBrush& brush = *State().brush;
    if (m_raster) {
        RegionRaster raster = Raster();
        switch (rop) {
        case PATCOPY:
            if (!brush.IsNull())
                raster.FillRect(d.Left, d.Top, d.Right, d.Bottom, BrushInk(brush, R2_COPYPEN));
            break;
        case PATINVERT:
            if (!brush.IsNull())
                raster.FillRect(d.Left, d.Top, d.Right, d.Bottom, BrushInk(brush, R2_XORPEN));
            break;
        case DSTINVERT:
            // This ink inverts the destination and needs neither a colour nor a pattern.
            raster.FillRect(d.Left, d.Top, d.Right, d.Bottom, PixelInk{R2_NOT, 0, nullptr});
            break;
        case BLACKNESS:
            raster.FillRect(d.Left, d.Top, d.Right, d.Bottom, PixelInk::Solid(RGB(0, 0, 0)));
            break;
        case WHITENESS:
            raster.FillRect(d.Left, d.Top, d.Right, d.Bottom, PixelInk::Solid(RGB(255, 255, 255)));
            break;
        default:
            throw EInvalidArgument("Raster operation not supported by PatBlt");
        }
        Touched();
        return;
    }
    cairo_t* cr = Begin(EffectiveClip());
    bool draw = true;
    switch (rop) {
    case PATCOPY:
        draw = PathBrush(cr, brush);
        break;
    case BLACKNESS:
        SetSourceColor(cr, RGB(0, 0, 0));
        break;
    case WHITENESS:
        SetSourceColor(cr, RGB(255, 255, 255));
        break;
    default:
        // Only the operations below the default paint here. Any other raster operation leaves the
        // rectangle unpainted on vector targets.
        draw = false; // the inverting operations have no meaning on paper
    }
    if (draw) {
        cairo_rectangle(cr, d.Left, d.Top, d.Width(), d.Height());
        cairo_fill(cr);
    }
    End();
}

COLORREF CairoDC::SetPixel(TPoint p, COLORREF color) {
    // 0xFFFFFFFF is returned when nothing was set. On success the colour comes back with its top
    // byte cleared.
    if (!Drawing()) return 0xFFFFFFFF;
    TPoint d = ToDevice(p);
    if (m_raster) {
        if (!EffectiveClip().Contains(d)) return 0xFFFFFFFF;
        Raster().Plot(d.X, d.Y, PixelInk::Solid(color));
        Touched();
        return color & 0xFFFFFF;
    }
    cairo_t* cr = Begin(EffectiveClip());
    SetSourceColor(cr, color);
    cairo_rectangle(cr, d.X, d.Y, 1, 1);
    cairo_fill(cr);
    End();
    return color & 0xFFFFFF;
}

COLORREF CairoDC::GetPixel(TPoint p) const {
    // Vector targets cannot be read back, so they always report 0xFFFFFFFF, as does a point that
    // the raster cannot read.
    if (!m_raster) return 0xFFFFFFFF;
    TPoint d = ToDevice(p);
    uint32_t pixel;
    if (!Raster().GetPixel(d.X, d.Y, pixel)) return 0xFFFFFFFF;
    return PixelInk::ToColorRef(pixel);
}

void CairoDC::BitBlt(const TRect& dest, DeviceContext& source, TPoint sourceOrigin, uint32_t rop) {
    if (!Drawing()) return;
    // Operations that never read the source are handed to PatBlt, so no source surface is needed
    // for them.
    if (!RopReadsSource(rop)) return PatBlt(dest, rop);
    cairo_surface_t* src = source.ImageSurface();
    if (!src) return;
    TRect d = ToDevice(dest).Normalized();
    TPoint s = source.ToDevice(sourceOrigin) + source.SurfaceOrigin();
    // Only the source DC's own pixels are copied, never its neighbours' on a shared surface.
    TRect sourceBounds = source.DeviceBounds().Offset(source.SurfaceOrigin().X, source.SurfaceOrigin().Y);
    // The wanted source area is clipped to the source context's own bounds, and the destination is
    // moved by the same amount. Worked example: dest {10,10,30,30} read from (-5,0) within source
    // bounds {0,0,100,100} gives usable {0,0,15,20} and dest {15,10,30,30}.
    TRect wanted = TRect::FromSize(s.X, s.Y, d.Width(), d.Height());
    TRect usable = wanted.Intersect(sourceBounds);
    if (usable.IsEmpty()) return;
    d = TRect::FromSize(d.Left + usable.Left - s.X, d.Top + usable.Top - s.Y, usable.Width(),
                        usable.Height());
    s = usable.TopLeft();
    std::shared_ptr<GdiBitmap> temp;
    // When source and destination are the same surface, only the usable area is copied into a
    // snapshot, which is then read from its own (0,0).
    if (src == m_target) {
        // Overlapping copies within one surface read from a snapshot.
        GdiBitmap whole(cairo_surface_reference(src));
        temp = whole.Copy(usable);
        src = temp->Surface();
        s = {0, 0};
    }
    if (m_raster) {
        Raster().Blit(d, src, s, rop, BrushInk(*State().brush, R2_COPYPEN));
        Touched();
        return;
    }
    // The vector path copies the pixels with the copy mix, whatever the raster operation is.
    cairo_t* cr = Begin(EffectiveClip().Intersect(d));
    cairo_set_source_surface(cr, src, d.Left - s.X, d.Top - s.Y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, d.Left, d.Top, d.Width(), d.Height());
    cairo_fill(cr);
    End();
}

void CairoDC::StretchBlt(const TRect& dest, DeviceContext& source, const TRect& sourceRect, uint32_t rop) {
    if (!Drawing()) return;
    // A copy with equal positive sizes goes through BitBlt, which also clips against the source
    // bounds.
    if (dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height() && dest.Width() > 0 &&
        dest.Height() > 0)
        return BitBlt(dest, source, sourceRect.TopLeft(), rop);
    if (!RopReadsSource(rop)) return PatBlt(dest, rop);
    cairo_surface_t* src = source.ImageSurface();
    if (!src || sourceRect.Width() == 0 || sourceRect.Height() == 0) return;
    if (dest.Width() == 0 || dest.Height() == 0) return;
    TRect d = ToDevice(dest);
    TPoint so = source.SurfaceOrigin();
    // The rectangles are not normalized here, so a negative width or height on either side makes a
    // negative scale, which mirrors the image.
    TRect s = source.ToDevice(sourceRect).Offset(so.X, so.Y);
    std::shared_ptr<GdiBitmap> temp;
    // Because the source rectangle is not clipped here, a copy from the same surface snapshots the
    // whole surface rather than one area of it.
    if (src == m_target) {
        GdiBitmap whole(cairo_surface_reference(src));
        temp = whole.Copy({0, 0, whole.Width(), whole.Height()});
        src = temp->Surface();
    }
    // The HALFTONE mode goes through Cairo's smoothing filter even on raster targets. Every other
    // mode uses nearest-pixel sampling on the pixel path.
    if (m_raster && State().stretchMode != HALFTONE) {
        Raster().StretchNearest(d, src, s, rop);
        Touched();
        return;
    }
    TRect dn = d.Normalized(), sn = s.Normalized();
    cairo_t* cr = Begin(EffectiveClip().Intersect(dn));
    cairo_translate(cr, d.Left, d.Top);
    cairo_scale(cr, double(d.Width()) / s.Width(), double(d.Height()) / s.Height());
    cairo_translate(cr, -s.Left, -s.Top);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             State().stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The SOURCE operator replaces the destination pixels, alpha included, instead of blending
    // over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The rectangle is in source coordinates, because the matrix set above maps the source
    // rectangle onto the destination.
    cairo_rectangle(cr, sn.Left, sn.Top, sn.Width(), sn.Height());
    cairo_fill(cr);
    End();
}

void CairoDC::DrawBitmap(const TRect& dest, const GdiBitmap& bitmap, const TRect& sourceRect) {
    if (!Drawing() || sourceRect.Width() <= 0 || sourceRect.Height() <= 0) return;
    TRect d = ToDevice(dest).Normalized();
    if (d.IsEmpty()) return;
    cairo_t* cr = Begin(EffectiveClip().Intersect(d));
    cairo_translate(cr, d.Left, d.Top);
    // A 1:1 copy is sampled without smoothing, while a scaled one is filtered. The bitmap is
    // always painted over the destination with Cairo's default operator, and no raster operation
    // is involved.
    bool same = d.Width() == sourceRect.Width() && d.Height() == sourceRect.Height();
    cairo_scale(cr, double(d.Width()) / sourceRect.Width(), double(d.Height()) / sourceRect.Height());
    cairo_set_source_surface(cr, bitmap.Surface(), -sourceRect.Left, -sourceRect.Top);
    cairo_pattern_set_filter(cairo_get_source(cr), same ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, sourceRect.Width(), sourceRect.Height());
    cairo_fill(cr);
    End();
}

// ---- Text ----

void CairoDC::DrawText(FontData& font, const std::string& text, double x, double y, double angle,
                       const TRect& clip) {
    const FontData::Line& line = font.Glyphs(text);
    cairo_t* cr = Context();
    // The glyph cache is tried only for straight text at scale 1 on a raster target, and only when
    // the layout's glyphs are usable. Every other case goes through Pango.
    if (!cr || !m_raster || m_scale != 1.0 || angle != 0 || !line.glyphsUsable)
        return DrawTextRun(line.layout, x, y, angle, clip);
    // Straight text on pixels: the glyphs are placed by offset and blended
    // from cached masks, each run through Cairo only when the cache cannot.
    const double ox = x + m_origin.X, oy = y + m_origin.Y;
    // The clip parts are moved into surface coordinates, because the cache and the glyph positions
    // work on the surface directly and not through the context's matrix.
    m_glyphParts.clear();
    for (const TRect& part : m_parts) {
        const TRect r = part.Intersect(clip);
        if (!r.IsEmpty()) m_glyphParts.push_back(r.Offset(m_origin.X, m_origin.Y));
    }
    if (m_glyphParts.empty()) return;
    GlyphCache& cache = GlyphCache::Instance();
    // The text colour is converted to the raster pixel format, with the top byte cleared.
    const uint32_t color = PixelInk::FromColorRef(State().textColor) & 0xFFFFFF;
    bool flushed = false, touched = false;
    for (const auto& run : line.runs) {
        m_glyphBuffer.assign(run.glyphs.begin(), run.glyphs.end());
        for (auto& g : m_glyphBuffer) {
            g.x += ox;
            g.y += oy;
        }
        const int count = static_cast<int>(m_glyphBuffer.size());
        // The surface is flushed once before the first run, so the cache blends over everything
        // Cairo has drawn so far.
        if (!flushed) {
            cairo_surface_flush(m_target);
            flushed = true;
        }
        if (cache.DrawRun(m_target, m_glyphParts, run.font, m_glyphBuffer.data(), count, color)) {
            touched = true;
            continue;
        }
        // Before Cairo draws a run the cache could not draw, the cache's pixel writes are marked
        // dirty, so that Cairo does not draw over a stale copy.
        if (touched) {
            Touched();
            touched = false;
        }
        // The context keeps this clip between calls (the other drawing
        // saves and restores around its own).
        if (m_glyphClip != clip) {
            // The origin is applied only while the clip path is built. The matrix then goes back
            // to identity, since the glyph positions already include the origin.
            cairo_reset_clip(cr);
            cairo_new_path(cr);
            cairo_identity_matrix(cr);
            cairo_translate(cr, m_origin.X, m_origin.Y);
            RegionPath(cr, clip);
            cairo_identity_matrix(cr);
            cairo_clip(cr);
            m_glyphClip = clip;
        }
        SetSourceColor(cr, State().textColor);
        cairo_set_scaled_font(cr, run.font);
        cairo_show_glyphs(cr, m_glyphBuffer.data(), count);
        // Each run Cairo draws is flushed at once, so that a later run drawn by the cache blends
        // over it.
        cairo_surface_flush(m_target);
    }
    if (touched) Touched();
}

void CairoDC::DrawTextRun(PangoLayout* layout, double x, double y, double angle, const TRect& clip) {
    // Only the layout's first line is drawn, with its baseline placed at (x, y) and turned by the
    // angle.
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line) return;
    cairo_t* cr = Begin(clip);
    SetSourceColor(cr, State().textColor);
    cairo_translate(cr, x, y);
    if (angle != 0) cairo_rotate(cr, -angle);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, line);
    End();
}

void CairoDC::ExtTextOut(TPoint p, uint32_t options, const TRect* rect, const std::string& input) {
    if (!Drawing()) return;
    TRect clip = EffectiveClip();
    const DeviceState& s = State();
    // The ETO_OPAQUE rectangle is painted in the background colour whatever the background mode
    // is.
    if (rect && (options & ETO_OPAQUE)) {
        TRect box = ToDevice(*rect).Normalized();
        if (m_raster) {
            Raster().FillRect(box.Left, box.Top, box.Right, box.Bottom, PixelInk::Solid(s.bkColor));
            Touched();
        } else {
            cairo_t* cr = Begin(clip);
            SetSourceColor(cr, s.bkColor);
            cairo_rectangle(cr, box.Left, box.Top, box.Width(), box.Height());
            cairo_fill(cr);
            End();
        }
    }
    if (rect && (options & ETO_CLIPPED)) clip = clip.Intersect(ToDevice(*rect).Normalized());
    if (input.empty() || clip.IsEmpty()) return;

    auto& engine = TextEngine::Instance();
    // The text engine lock is held until this method returns, across layout and drawing.
    auto lock = engine.Lock();
    FontData& font = *CurrentFont()->Data();
    const TEXTMETRIC& tm = font.Metrics();
    const std::string text = ValidUtf8(input);
    const FontData::Line& line = font.LineLayout(text);
    const int width = FontData::WidthPixels(line.width);
    const double angle = font.EscapementRadians();

    // The reference point, moved to the cell's top-left along the text's own axes.
    double along = 0, across = 0; // offsets from the reference point, in text space
    // Masking with TA_CENTER keeps the horizontal alignment bits, and masking with TA_BASELINE
    // keeps the vertical ones. Worked example: centred text 7 pixels wide gives along = -3,
    // because of integer division.
    uint32_t h = s.textAlign & TA_CENTER;
    if (h == TA_RIGHT)
        along = -width;
    else if (h == TA_CENTER)
        along = -width / 2;
    uint32_t v = s.textAlign & TA_BASELINE;
    if (v == TA_BASELINE)
        across = -tm.tmAscent;
    else if (v == TA_BOTTOM)
        across = -tm.tmHeight;
    // With TA_UPDATECP the text starts at the current position and moves it on.
    if (s.textAlign & TA_UPDATECP) p = s.penPos;
    TPoint d = ToDevice(p);
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    // Text space x runs along the text, y down across it; device y grows down.
    double ox = d.X + along * cosA + across * sinA;
    double oy = d.Y - along * sinA + across * cosA;

    // The text cell gets its own background only when the ETO_OPAQUE rectangle has not already
    // painted one.
    if (s.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
        if (angle == 0 && m_raster) {
            TRect box = TRect::FromSize(static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)),
                                        width, tm.tmHeight);
            Raster(&clip).FillRect(box.Left, box.Top, box.Right, box.Bottom, PixelInk::Solid(s.bkColor));
            Touched();
        } else {
            cairo_t* cr = Begin(clip);
            // Antialiasing is turned off so the turned cell has hard pixel edges, as the unturned
            // raster fill does.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            SetSourceColor(cr, s.bkColor);
            cairo_translate(cr, ox, oy);
            cairo_rotate(cr, -angle);
            cairo_rectangle(cr, 0, 0, width, tm.tmHeight);
            cairo_fill(cr);
            End();
        }
    }
    // Baseline point: ascent below the cell's top, across the text.
    double bx = ox + tm.tmAscent * sinA, by = oy + tm.tmAscent * cosA;
    DrawText(font, text, bx, by, angle, clip);
    // The pen advances by the text width along the text's direction. This is done in logical units
    // from p and clamped to the coordinate range.
    if (s.textAlign & TA_UPDATECP)
        State().penPos = {ClampCoordinate(p.X + std::llround(width * cosA)),
                          ClampCoordinate(p.Y - std::llround(width * sinA))};
}

void CairoDC::DrawTextLines(const TextLines& lines, const TRect& rect, uint32_t format, int top) {
    if (!Drawing()) return;
    TRect box = ToDevice(rect);
    TRect clip = EffectiveClip();
    if (!(format & DT_NOCLIP)) clip = clip.Intersect(box.Normalized());
    if (clip.IsEmpty()) return;
    const DeviceState& s = State();
    auto& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    FontData& font = *CurrentFont()->Data();
    const TEXTMETRIC& tm = font.Metrics();
    // Line tops are kept in device coordinates, from the given top plus the viewport origin. Each
    // turn of the loop adds one line height.
    int y = top + State().viewportOrg.Y;
    for (size_t i = 0; i < lines.lines.size(); ++i, y += lines.lineHeight) {
        const auto& l = lines.lines[i];
        int x = box.Left;
        if (format & DT_CENTER)
            x = box.Left + (box.Width() - l.width) / 2;
        else if (format & DT_RIGHT)
            x = box.Right - l.width;
        // Lines are visited top to bottom, so the first line below the clip ends the loop. Lines
        // above the clip are skipped, and y still advances through the loop step.
        if (y >= clip.Bottom) break;
        if (y + lines.lineHeight <= clip.Top) continue;
        // DT_PREFIXONLY draws only the underlines, with no background and no text.
        if (s.bkMode == OPAQUE && !(format & DT_PREFIXONLY)) {
            if (m_raster) {
                Raster(&clip).FillRect(x, y, x + l.width, y + lines.lineHeight, PixelInk::Solid(s.bkColor));
                Touched();
            } else {
                cairo_t* cr = Begin(clip);
                SetSourceColor(cr, s.bkColor);
                cairo_rectangle(cr, x, y, l.width, lines.lineHeight);
                cairo_fill(cr);
                End();
            }
        }
        // An empty line keeps its background and its line height but draws no text or underlines.
        if (l.text.empty()) continue;
        // The layout is fetched even under DT_PREFIXONLY, because the underline positions are read
        // from it.
        const FontData::Line& run = font.LineLayout(l.text);
        if (!(format & DT_PREFIXONLY)) DrawText(font, l.text, x, y + tm.tmAscent, 0, clip);
        for (int u : lines.underlines[i]) {
            PangoRectangle pos;
            // Each underline index is looked up in the layout, and its position is converted from
            // Pango units to pixels. The underline is at least one pixel wide and sits one pixel
            // below the baseline.
            pango_layout_index_to_pos(run.layout, u, &pos);
            int ux = x + static_cast<int>(std::floor(double(pos.x) / PANGO_SCALE));
            int uw = std::max(1, static_cast<int>(std::ceil(double(pos.width) / PANGO_SCALE)));
            int uy = y + tm.tmAscent + 1;
            if (m_raster) {
                Raster(&clip).FillRect(ux, uy, ux + uw, uy + 1, PixelInk::Solid(s.textColor));
                Touched();
            } else {
                cairo_t* cr = Begin(clip);
                SetSourceColor(cr, s.textColor);
                cairo_rectangle(cr, ux, uy, uw, 1);
                cairo_fill(cr);
                End();
            }
        }
    }
}

} // namespace kv
