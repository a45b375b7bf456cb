#pragma once
// The device context behind an HDC: its state (selected objects, colours,
// modes, viewport origin, clip, the saved-state stack) and the drawing
// primitives in logical coordinates. This base class is the null DC: it
// keeps state and measures text but draws nothing. Memory, surface and
// printer DCs (CairoDC) and the recording DC override the primitives.
// A DC is used by one thread at a time; the handle tables and the text
// engine behind it are shared safely.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace kv {

enum class DeviceKind { Null, Memory, Surface, Printer, Recording };

// Everything SaveDC keeps and RestoreDC brings back.
struct DeviceState {
    std::shared_ptr<const GdiPen> pen;
    std::shared_ptr<const GdiBrush> brush;
    std::shared_ptr<const GdiFont> font;
    HPEN penHandle = 0;
    HBRUSH brushHandle = 0;
    HFONT fontHandle = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = COLORONCOLOR;
    int polyFillMode = ALTERNATE;
    uint32_t textAlign = TA_LEFT | TA_TOP;
    TPoint viewportOrg;
    TPoint penPos;
    std::optional<TRect> clip; // the selected clip region, device coordinates
};

// The text of a DrawText call broken into lines, before any drawing.
struct TextLines {
    struct Line {
        std::string text;
        int width = 0;
    };
    std::vector<Line> lines;
    // Byte offsets of mnemonic underlines per line (the '&' prefix).
    std::vector<std::vector<int>> underlines;
    int lineHeight = 0;
    int width = 0; // the widest line
};

class DeviceContext {
public:
    explicit DeviceContext(DeviceKind kind);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    DeviceKind Kind() const { return m_kind; }
    DeviceState& State() { return m_state; }
    const DeviceState& State() const { return m_state; }

    // SaveDC: the new depth (>= 1). RestoreDC: n > 0 restores that depth,
    // n < 0 goes back that many saves; false for a depth that does not exist.
    int Save();
    bool Restore(int saved);

    // Selecting a font, pen or brush object; returns the previous handle.
    HPEN SelectPen(HPEN handle, std::shared_ptr<const GdiPen> pen);
    HBRUSH SelectBrush(HBRUSH handle, std::shared_ptr<const GdiBrush> brush);
    HFONT SelectFont(HFONT handle, std::shared_ptr<const GdiFont> font);
    // A memory DC's image; other DCs refuse (null result).
    virtual HBITMAP SelectBitmap(HBITMAP handle, std::shared_ptr<GdiBitmap> bitmap) { return 0; }
    virtual HBITMAP SelectedBitmap() const { return 0; }

    // The device rectangle drawing may touch at all (image bounds, the
    // surface region or page), in device coordinates.
    virtual TRect DeviceBounds() const { return {0, 0, 0, 0}; }
    // DeviceBounds narrowed by the selected clip region.
    TRect EffectiveClip() const;
    // GetDeviceCaps values that differ per kind of device.
    virtual int PixelsPerInch() const { return 96; }

    // Device coordinates are kept within +-2^30 so that widths and
    // differences of any two of them fit 32 bits; no surface comes near.
    static constexpr int64_t kCoordinateLimit = (int64_t(1) << 30) - 1;
    static int32_t ClampCoordinate(int64_t v) {
        return static_cast<int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
    }
    TPoint ToDevice(TPoint p) const {
        return {ClampCoordinate(int64_t(p.X) + m_state.viewportOrg.X),
                ClampCoordinate(int64_t(p.Y) + m_state.viewportOrg.Y)};
    }
    TRect ToDevice(const TRect& r) const {
        TPoint a = ToDevice(r.TopLeft()), b = ToDevice(r.BottomRight());
        return {a.X, a.Y, b.X, b.Y};
    }

    // Primitives, in logical coordinates, using the selected objects and modes.
    virtual void MoveTo(TPoint p);
    virtual void LineTo(TPoint p);
    virtual void Polyline(const std::vector<TPoint>& points);
    virtual void Polygon(const std::vector<TPoint>& points);
    virtual void Rectangle(const TRect& r);
    virtual void Ellipse(const TRect& r);
    virtual void RoundRect(const TRect& r, TSize corner);
    virtual void FillRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) {}
    virtual void FrameRect(const TRect& r, const std::shared_ptr<const GdiBrush>& brush) {}
    virtual void DrawFocusRect(const TRect& r) {}
    virtual void InvertRect(const TRect& r) {}
    virtual void PatBlt(const TRect& r, uint32_t rop) {}
    virtual COLORREF SetPixel(TPoint p, COLORREF color) { return color; }
    virtual COLORREF GetPixel(TPoint p) const { return 0xFFFFFFFF; }
    // Copies from source (SRCCOPY and the other raster operations).
    virtual void BitBlt(const TRect& dest, DeviceContext& source, TPoint sourceOrigin, uint32_t rop) {}
    virtual void StretchBlt(const TRect& dest, DeviceContext& source, const TRect& sourceRect, uint32_t rop) {
    }
    // Draws an image with its alpha into dest, scaled to fit.
    virtual void DrawBitmap(const TRect& dest, const GdiBitmap& bitmap, const TRect& sourceRect) {}

    virtual void TextOut(TPoint p, const std::string& text);
    virtual void ExtTextOut(TPoint p, uint32_t options, const TRect* rect, const std::string& text);
    // Returns the height of the text (from rect's top to the text's bottom
    // for DT_VCENTER and DT_BOTTOM); DT_CALCRECT only measures into rect.
    virtual int DrawText(const std::string& text, TRect& rect, uint32_t format,
                         DRAWTEXTPARAMS* params = nullptr);

    // Measuring, on every kind of DC.
    TSize TextExtent(const std::string& text) const;
    TEXTMETRIC TextMetrics() const;
    TextLines BreakText(const std::string& text, int width, uint32_t format,
                        const DRAWTEXTPARAMS* params) const;
    // The font in effect (the default font when none is selected).
    const std::shared_ptr<const GdiFont>& CurrentFont() const;

protected:
    // The image surface pixels for GetPixel/BitBlt sources, when there are any.
    virtual cairo_surface_t* ImageSurface() const { return nullptr; }
    // Where device (0,0) lies on ImageSurface().
    virtual TPoint SurfaceOrigin() const { return {}; }
    friend class CairoDC;
    friend class RecordingDC;

    // DrawText after the lines are known; the default draws nothing.
    virtual void DrawTextLines(const TextLines& lines, const TRect& rect, uint32_t format, int top) {}
    // Called after RestoreDC and clip changes so a device can refresh what it caches.
    virtual void StateChanged() {}

private:
    DeviceKind m_kind;
    DeviceState m_state;
    std::vector<DeviceState> m_saved;
};

// The default objects of a new DC.
std::shared_ptr<const GdiPen> DefaultPen();
std::shared_ptr<const GdiBrush> DefaultBrush();
std::shared_ptr<const GdiFont> DefaultFont();

// Text as Pango accepts it: invalid UTF-8 bytes replaced.
std::string ValidUtf8(const std::string& text);

} // namespace kv
