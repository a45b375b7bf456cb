#pragma once
// A DC that draws nothing and keeps a list of the primitives drawn on it,
// each with the state it was drawn in, so that a test can ask which
// primitive went where with which pen, brush, font, mix and clip. The list
// can be replayed onto any other DC.
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace kv {

enum class PrimitiveType {
    LineTo,
    Polyline,
    Polygon,
    Rectangle,
    Ellipse,
    RoundRect,
    FillRect,
    FrameRect,
    DrawFocusRect,
    InvertRect,
    PatBlt,
    SetPixel,
    BitBlt,
    StretchBlt,
    DrawBitmap,
    TextOut,
    DrawText,
};

const char* PrimitiveTypeName(PrimitiveType type);

struct RecordedPrimitive {
    PrimitiveType type = PrimitiveType::LineTo;
    // Logical coordinates as given: LineTo's start and end, the points of a
    // polyline or polygon, a text's reference point.
    std::vector<TPoint> points;
    TRect rect;       // the shape, the filled or destination rectangle, the text's rectangle
    TRect sourceRect; // BitBlt and StretchBlt sources
    std::string text;
    uint32_t flags = 0; // DrawText format, ExtTextOut options or raster operation
    bool hasRect = false;
    COLORREF color = 0; // SetPixel
    TSize corner;       // RoundRect's corner ellipse

    // The state in effect.
    LOGPEN pen;
    LOGBRUSH brush; // the brush used: the selected one, or FillRect's and FrameRect's own
    LOGFONT font;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    uint32_t textAlign = 0;
    TPoint viewportOrg;
    std::optional<TRect> clip; // the selected clip region, device coordinates

    // What replaying needs.
    std::shared_ptr<const GdiPen> penObject;
    std::shared_ptr<const GdiBrush> brushObject;
    std::shared_ptr<const GdiFont> fontObject;
    std::shared_ptr<const GdiBitmap> image; // copy of the source pixels of a block transfer
    int stretchMode = COLORONCOLOR;
    int polyFillMode = ALTERNATE;
};

// One line for a test's failure message, e.g.
// "Rectangle (2,2,50,30) pen 0/1/#000000 brush 0/#FFFF00 rop 13 org (0,0)".
std::string Describe(const RecordedPrimitive& primitive);

class RecordingDC : public DeviceContext {
public:
    // size: the device area reported as its bounds (clip box, device caps).
    explicit RecordingDC(TSize size = {1920, 1080});

    const std::vector<RecordedPrimitive>& Primitives() const { return m_primitives; }
    void Clear() { m_primitives.clear(); }
    // Draws every recorded primitive onto target, each in its recorded state;
    // target's own state is left as it was.
    void Replay(DeviceContext& target) const;

    TRect DeviceBounds() const override { return {0, 0, m_size.cx, m_size.cy}; }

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
    void BitBlt(const TRect& dest, DeviceContext& source, TPoint sourceOrigin, uint32_t rop) override;
    void StretchBlt(const TRect& dest, DeviceContext& source, const TRect& sourceRect, uint32_t rop) override;
    void DrawBitmap(const TRect& dest, const GdiBitmap& bitmap, const TRect& sourceRect) override;
    void ExtTextOut(TPoint p, uint32_t options, const TRect* rect, const std::string& text) override;
    int DrawText(const std::string& text, TRect& rect, uint32_t format,
                 DRAWTEXTPARAMS* params = nullptr) override;

    static constexpr size_t kMaxPrimitives = 1000000;

private:
    RecordedPrimitive& Add(PrimitiveType type);
    std::shared_ptr<const GdiBitmap> Snapshot(DeviceContext& source, const TRect& sourceRect) const;

    TSize m_size;
    std::vector<RecordedPrimitive> m_primitives;
};

} // namespace kv
