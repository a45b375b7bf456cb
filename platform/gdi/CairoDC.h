#pragma once
// A DC that draws on a Cairo surface: the memory DC (on the selected
// bitmap), the surface DC (a region of a surface the window system owns)
// and, through PrinterDC, PDF pages.
//
// On image surfaces shapes are rasterised exactly into the pixels
// (PixelRaster), so the XOR and NOT mixes undo themselves; text and
// stretched images go through Cairo and Pango. On other surfaces (PDF)
// everything is a Cairo path, and the XOR mixes draw nothing (a focus
// rectangle becomes a plain dotted outline).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <optional>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontData.h"
#include "platform/gdi/PixelRaster.h"

namespace kv {

class CairoDC : public DeviceContext {
public:
    // A memory DC on a 1x1 bitmap until another bitmap is selected.
    CairoDC();
    // A DC over part of a surface: device (0,0) lies at origin on the surface
    // and drawing stays inside clip (device coordinates).
    CairoDC(cairo_surface_t* surface, TPoint origin, const TRect& clip);
    // The same over a region made of rectangles (device coordinates); where
    // they overlap, each pixel still belongs to one of them only.
    CairoDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip);
    ~CairoDC() override;

    HBITMAP SelectBitmap(HBITMAP handle, std::shared_ptr<GdiBitmap> bitmap) override;
    HBITMAP SelectedBitmap() const override { return m_bitmapHandle; }
    const std::shared_ptr<GdiBitmap>& Bitmap() const { return m_bitmap; }
    // Moves a surface DC to another region of its surface.
    void SetRegion(TPoint origin, const TRect& clip);
    void SetRegion(TPoint origin, const std::vector<TRect>& clip);
    // The disjoint rectangles drawing may touch, device coordinates.
    const std::vector<TRect>& Parts() const { return m_parts; }
    static constexpr size_t kMaxParts = 4096;
    TRect DeviceBounds() const override { return m_bounds; }

    void LineTo(TPoint p) override;
    void Polyline(const std::vector<TPoint>& points) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Rectangle(const TRect& r) override;
    void Ellipse(const TRect& r) override;
    void RoundRect(const TRect& r, TSize corner) override;
    void FillRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) override;
    void FrameRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) override;
    void DrawFocusRect(const TRect& r) override;
    void InvertRect(const TRect& r) override;
    void PatBlt(const TRect& r, uint32_t rop) override;
    COLORREF SetPixel(TPoint p, COLORREF color) override;
    COLORREF GetPixel(TPoint p) const override;
    void BitBlt(const TRect& dest, DeviceContext& source, TPoint sourceOrigin, uint32_t rop) override;
    void StretchBlt(const TRect& dest, DeviceContext& source, const TRect& sourceRect, uint32_t rop) override;
    void DrawBitmap(const TRect& dest, const GdiBitmap& bitmap, const TRect& sourceRect) override;
    void ExtTextOut(TPoint p, uint32_t options, const TRect* rect, const std::string& text) override;

protected:
    // For PrinterDC: a surface whose units are scaled to device pixels.
    CairoDC(DeviceKind kind);
    void SetTarget(cairo_surface_t* surface, TPoint origin, const TRect& bounds, double scale);
    void SetTarget(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& parts, double scale);
    // Drawing happens only while this is true (a printer between pages says no).
    virtual bool Drawing() const { return m_target != nullptr; }
    cairo_t* Context();

    cairo_surface_t* ImageSurface() const override { return m_raster ? m_target : nullptr; }
    TPoint SurfaceOrigin() const override { return m_origin; }
    void DrawTextLines(const TextLines& lines, const TRect& rect, uint32_t format, int top) override;

private:
    RegionRaster Raster(const TRect* extraClip = nullptr) const;
    // Adds the parts of the region inside clip to the context's path.
    void RegionPath(cairo_t* cr, const TRect& clip) const;
    PixelPen PenFor() const;
    PixelInk BrushInk(const GdiBrush& brush, int rop2) const;
    bool HasPen() const { return !State().pen->IsNull() && State().rop2 != R2_NOP; }
    bool HasBrush() const { return !State().brush->IsNull() && State().rop2 != R2_NOP; }
    void Touched();
    // Cairo set up for device coordinates and clipped to clip.
    cairo_t* Begin(const TRect& clip);
    void End();
    // Vector drawing for non-image surfaces.
    void PathPen(cairo_t* cr);
    bool PathBrush(cairo_t* cr, const GdiBrush& brush);
    bool PathMixDraws() const;
    void PathLines(const std::vector<TPoint>& points, bool closed);
    void DrawTextRun(PangoLayout* layout, double x, double y, double angle, const TRect& clip);
    // Draws text at baseline point (x, y), straight, from cached glyphs when it can.
    void DrawText(FontData& font, const std::string& text, double x, double y, double angle,
                  const TRect& clip);

    cairo_surface_t* m_target = nullptr;
    cairo_t* m_cr = nullptr;
    bool m_raster = false;
    TPoint m_origin;
    TRect m_bounds; // the bounding box of m_parts
    std::vector<TRect> m_parts;
    double m_scale = 1.0;
    std::shared_ptr<GdiBitmap> m_bitmap;
    HBITMAP m_bitmapHandle = 0;
    int64_t m_stylePhase = 0;
    // The clip left on the context by the glyph fast path (device coordinates).
    std::optional<TRect> m_glyphClip;
    std::vector<cairo_glyph_t> m_glyphBuffer;
    std::vector<TRect> m_glyphParts; // the text's clip on the surface, in surface pixels
    TPoint m_phaseAt{INT32_MIN, INT32_MIN};
};

} // namespace kv
