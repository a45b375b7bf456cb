/*
 * Records drawing calls as a list of primitives and replays them onto another device context.
 * Every drawing override calls Add, which appends an entry carrying the current pen, brush and
 * font (both their logical values and the shared objects), colours, modes, viewport origin and
 * clip, and then the override fills in the geometry. Blits copy their source pixels at record
 * time, so later changes to the source do not alter a replay. Replay reinstalls each entry's state
 * on the target between Save and Restore and reissues the call, and Describe renders one entry as
 * a line of text.
 */
#include "platform/gdi/RecordingDC.h"

#include <cstdio>
#include <sstream>

#include "platform/gdi/CairoDC.h"

namespace kv {

// Any value outside the listed cases prints as "?".
const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::LineTo:
        return "LineTo";
    case PrimitiveType::Polyline:
        return "Polyline";
    case PrimitiveType::Polygon:
        return "Polygon";
    case PrimitiveType::Rectangle:
        return "Rectangle";
    case PrimitiveType::Ellipse:
        return "Ellipse";
    case PrimitiveType::RoundRect:
        return "RoundRect";
    case PrimitiveType::FillRect:
        return "FillRect";
    case PrimitiveType::FrameRect:
        return "FrameRect";
    case PrimitiveType::DrawFocusRect:
        return "DrawFocusRect";
    case PrimitiveType::InvertRect:
        return "InvertRect";
    case PrimitiveType::PatBlt:
        return "PatBlt";
    case PrimitiveType::SetPixel:
        return "SetPixel";
    case PrimitiveType::BitBlt:
        return "BitBlt";
    case PrimitiveType::StretchBlt:
        return "StretchBlt";
    case PrimitiveType::DrawBitmap:
        return "DrawBitmap";
    case PrimitiveType::TextOut:
        return "TextOut";
    case PrimitiveType::DrawText:
        return "DrawText";
    }
    return "?";
}

// Points are joined by '-', so points (1,2) and (3,4) give " (1,2)-(3,4)". Font and text colour
// appear only for the two text primitives, and the clip only when one was set.
std::string Describe(const RecordedPrimitive& p) {
    std::ostringstream out;
    auto hex = [&](COLORREF c) {
        char buffer[8];
        // Eight bytes hold '#', six hex digits and the terminator.
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        out << buffer;
    };
    auto rect = [&](const TRect& r) {
        out << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
    };
    auto point = [&](TPoint pt) { out << '(' << pt.X << ',' << pt.Y << ')'; };
    out << PrimitiveTypeName(p.type);
    for (size_t i = 0; i < p.points.size(); ++i) {
        out << (i ? "-" : " ");
        point(p.points[i]);
    }
    // Rectangle-style primitives have no points, and text primitives print their rectangle only
    // when one was given.
    if (p.points.empty() || p.hasRect) {
        out << ' ';
        rect(p.rect);
    }
    if (!p.text.empty()) out << " \"" << p.text << '"';
    if (p.flags) out << " flags " << p.flags;
    out << " pen " << p.pen.lopnStyle << '/' << p.pen.lopnWidth << '/';
    hex(ColorToRGB(p.pen.lopnColor));
    out << " brush " << p.brush.lbStyle << '/';
    hex(ColorToRGB(p.brush.lbColor));
    if (p.type == PrimitiveType::TextOut || p.type == PrimitiveType::DrawText) {
        out << " font " << p.font.lfFaceName << '/' << p.font.lfHeight << " text ";
        hex(p.textColor);
    }
    out << " rop " << p.rop2 << " org ";
    point(p.viewportOrg);
    if (p.clip) {
        out << " clip ";
        rect(*p.clip);
    }
    return out.str();
}

// Zero sizes are accepted.
RecordingDC::RecordingDC(TSize size) : DeviceContext(DeviceKind::Recording), m_size(size) {
    if (size.cx < 0 || size.cy < 0) throw EInvalidArgument("Size must not be negative");
}

// Throws once kMaxPrimitives entries exist, before anything is appended. The logical values serve
// Describe, and the shared objects let Replay reselect the very same pen, brush and font.
RecordedPrimitive& RecordingDC::Add(PrimitiveType type) {
    if (m_primitives.size() >= kMaxPrimitives) throw Exception("Recording is full");
    const DeviceState& s = State();
    RecordedPrimitive& p = m_primitives.emplace_back();
    p.type = type;
    p.pen = s.pen->Log();
    p.brush = s.brush->Log();
    p.font = CurrentFont()->Log();
    p.penObject = s.pen;
    p.brushObject = s.brush;
    p.fontObject = CurrentFont();
    p.textColor = s.textColor;
    p.bkColor = s.bkColor;
    p.bkMode = s.bkMode;
    p.rop2 = s.rop2;
    p.textAlign = s.textAlign;
    p.viewportOrg = s.viewportOrg;
    p.clip = s.clip;
    p.stretchMode = s.stretchMode;
    p.polyFillMode = s.polyFillMode;
    return p;
}

void RecordingDC::LineTo(TPoint to) {
    // The start is read before the base call so that the segment begins at the old pen position.
    TPoint from = State().penPos;
    DeviceContext::LineTo(to);
    Add(PrimitiveType::LineTo).points = {from, to};
}

void RecordingDC::Polyline(const std::vector<TPoint>& points) {
    Add(PrimitiveType::Polyline).points = points;
}

void RecordingDC::Polygon(const std::vector<TPoint>& points) {
    Add(PrimitiveType::Polygon).points = points;
}

void RecordingDC::Rectangle(const TRect& r) {
    Add(PrimitiveType::Rectangle).rect = r;
}

void RecordingDC::Ellipse(const TRect& r) {
    Add(PrimitiveType::Ellipse).rect = r;
}

void RecordingDC::RoundRect(const TRect& r, TSize corner) {
    auto& p = Add(PrimitiveType::RoundRect);
    p.rect = r;
    p.corner = corner;
}

void RecordingDC::FillRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) {
    auto& p = Add(PrimitiveType::FillRect);
    // The explicitly passed brush replaces the selected brush that Add captured, and Replay passes
    // this object back.
    p.rect = r;
    p.brush = brush->Log();
    p.brushObject = brush;
}

void RecordingDC::FrameRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) {
    auto& p = Add(PrimitiveType::FrameRect);
    p.rect = r;
    p.brush = brush->Log();
    p.brushObject = brush;
}

void RecordingDC::DrawFocusRect(const TRect& r) {
    Add(PrimitiveType::DrawFocusRect).rect = r;
}

void RecordingDC::InvertRect(const TRect& r) {
    Add(PrimitiveType::InvertRect).rect = r;
}

void RecordingDC::PatBlt(const TRect& r, uint32_t rop) {
    auto& p = Add(PrimitiveType::PatBlt);
    p.rect = r;
    // flags holds the raster operation.
    p.flags = rop;
}

COLORREF RecordingDC::SetPixel(TPoint pt, COLORREF color) {
    auto& p = Add(PrimitiveType::SetPixel);
    p.points = {pt};
    // The top byte is dropped, and the same masked colour is returned rather than a pixel read
    // back.
    p.color = color & 0xFFFFFF;
    return color & 0xFFFFFF;
}

// Returns null when the source has no image surface, and Replay then skips the blit. The logical
// corner is mapped to device and then to surface pixels, and absolute sizes keep mirrored
// rectangles copying a positive block. The surface gets an extra reference for the temporary
// wrapper whole, which lives only for this call.
std::shared_ptr<const GdiBitmap> RecordingDC::Snapshot(DeviceContext& source, const TRect& sourceRect) const {
    cairo_surface_t* surface = source.ImageSurface();
    if (!surface) return nullptr;
    GdiBitmap whole(cairo_surface_reference(surface));
    TPoint o = source.ToDevice(sourceRect.TopLeft()) + source.SurfaceOrigin();
    return whole.Copy(TRect::FromSize(o.X, o.Y, std::abs(sourceRect.Width()), std::abs(sourceRect.Height())));
}

void RecordingDC::BitBlt(const TRect& dest, DeviceContext& source, TPoint sourceOrigin, uint32_t rop) {
    // The source block has the destination's size at sourceOrigin.
    auto image =
        Snapshot(source, TRect::FromSize(sourceOrigin.X, sourceOrigin.Y, dest.Width(), dest.Height()));
    auto& p = Add(PrimitiveType::BitBlt);
    p.rect = dest;
    p.sourceRect = TRect::FromSize(sourceOrigin.X, sourceOrigin.Y, dest.Width(), dest.Height());
    p.flags = rop;
    p.image = std::move(image);
}

void RecordingDC::StretchBlt(const TRect& dest, DeviceContext& source, const TRect& sourceRect,
                             uint32_t rop) {
    // The copy needs an ordered rectangle, but the unnormalized sourceRect is stored so Replay can
    // restore the mirroring.
    auto image = Snapshot(source, sourceRect.Normalized());
    auto& p = Add(PrimitiveType::StretchBlt);
    p.rect = dest;
    p.sourceRect = sourceRect;
    p.flags = rop;
    p.image = std::move(image);
}

void RecordingDC::DrawBitmap(const TRect& dest, const GdiBitmap& bitmap, const TRect& sourceRect) {
    auto& p = Add(PrimitiveType::DrawBitmap);
    p.rect = dest;
    p.sourceRect = sourceRect;
    // Only the sourceRect part is kept, so Replay draws the whole copy.
    p.image = bitmap.Copy(sourceRect);
}

void RecordingDC::ExtTextOut(TPoint pt, uint32_t options, const TRect* rect, const std::string& text) {
    auto& p = Add(PrimitiveType::TextOut);
    p.points = {pt};
    p.text = text;
    p.flags = options;
    p.hasRect = rect != nullptr;
    if (rect) p.rect = *rect;
}

int RecordingDC::DrawText(const std::string& text, TRect& rect, uint32_t format, DRAWTEXTPARAMS* params) {
    // The base call may rewrite rect, so the caller's original is kept for replay.
    TRect given = rect;
    int height = DeviceContext::DrawText(text, rect, format, params);
    // DT_CALCRECT only measures, so nothing is recorded.
    if (!(format & DT_CALCRECT)) {
        auto& p = Add(PrimitiveType::DrawText);
        p.rect = given;
        p.text = text;
        p.flags = format;
        p.hasRect = true;
    }
    return height;
}

void RecordingDC::Replay(DeviceContext& target) const {
    for (const RecordedPrimitive& p : m_primitives) {
        // Each primitive runs inside its own Save/Restore(-1), so recorded state neither leaks
        // between primitives nor stays on the target afterwards.
        target.Save();
        DeviceState& s = target.State();
        s.pen = p.penObject;
        s.brush = p.brushObject;
        s.font = p.fontObject;
        s.textColor = p.textColor;
        s.bkColor = p.bkColor;
        s.bkMode = p.bkMode;
        s.rop2 = p.rop2;
        s.textAlign = p.textAlign;
        s.viewportOrg = p.viewportOrg;
        s.clip = p.clip;
        s.stretchMode = p.stretchMode;
        s.polyFillMode = p.polyFillMode;
        // Blits need a source DC, so a temporary CairoDC selects the copied image. The cast is
        // needed because SelectBitmap takes a non-const bitmap, and a null image from a failed
        // snapshot skips the blit.
        auto withImage = [&](auto&& draw) {
            if (!p.image) return;
            CairoDC source;
            source.SelectBitmap(0, std::const_pointer_cast<GdiBitmap>(p.image));
            draw(source);
        };
        switch (p.type) {
        case PrimitiveType::LineTo:
            target.MoveTo(p.points[0]);
            target.LineTo(p.points[1]);
            break;
        case PrimitiveType::Polyline:
            target.Polyline(p.points);
            break;
        case PrimitiveType::Polygon:
            target.Polygon(p.points);
            break;
        case PrimitiveType::Rectangle:
            target.Rectangle(p.rect);
            break;
        case PrimitiveType::RoundRect:
            target.RoundRect(p.rect, p.corner);
            break;
        case PrimitiveType::Ellipse:
            target.Ellipse(p.rect);
            break;
        case PrimitiveType::FillRect:
            target.FillRect(p.rect, p.brushObject);
            break;
        case PrimitiveType::FrameRect:
            target.FrameRect(p.rect, p.brushObject);
            break;
        case PrimitiveType::DrawFocusRect:
            target.DrawFocusRect(p.rect);
            break;
        case PrimitiveType::InvertRect:
            target.InvertRect(p.rect);
            break;
        case PrimitiveType::PatBlt:
            target.PatBlt(p.rect, p.flags);
            break;
        case PrimitiveType::SetPixel:
            target.SetPixel(p.points[0], p.color);
            break;
        case PrimitiveType::BitBlt:
            // The image is exactly the recorded source block, so it is read from its origin.
            withImage([&](DeviceContext& source) { target.BitBlt(p.rect, source, {0, 0}, p.flags); });
            break;
        case PrimitiveType::StretchBlt:
            withImage([&](DeviceContext& source) {
                // The whole image is the source, and swapping edges restores a recorded mirror.
                // For example, a recorded width of -10 on a 10×5 image gives from = (10,0,0,5).
                TRect from{0, 0, p.image->Width(), p.image->Height()};
                if (p.sourceRect.Width() < 0) std::swap(from.Left, from.Right);
                if (p.sourceRect.Height() < 0) std::swap(from.Top, from.Bottom);
                target.StretchBlt(p.rect, source, from, p.flags);
            });
            break;
        case PrimitiveType::DrawBitmap:
            if (p.image) target.DrawBitmap(p.rect, *p.image, {0, 0, p.image->Width(), p.image->Height()});
            break;
        case PrimitiveType::TextOut:
            target.ExtTextOut(p.points[0], p.flags, p.hasRect ? &p.rect : nullptr, p.text);
            break;
        case PrimitiveType::DrawText: {
            // DrawText takes the rectangle by non-const reference, so a copy is passed. params
            // were not recorded, so none are replayed.
            TRect r = p.rect;
            target.DrawText(p.text, r, p.flags);
            break;
        }
        }
        target.Restore(-1);
    }
}

} // namespace kv
