#pragma once
// The drawing objects behind HPEN, HBRUSH, HBITMAP and HRGN, and the
// process-wide handle tables of every drawing object. A DC keeps the
// objects it has selected alive through shared pointers, so deleting a
// handle that is still selected never leaves the DC with a dangling object.
#include <memory>

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiTypes.h"

namespace kv {

class DeviceContext;
class FontData;
class ImageList;

class GdiPen {
public:
    explicit GdiPen(const LOGPEN& log) : m_log(log) {}
    const LOGPEN& Log() const { return m_log; }
    COLORREF Color() const { return ColorToRGB(m_log.lopnColor); }
    int Width() const { return m_log.lopnWidth < 1 ? 1 : m_log.lopnWidth; }
    bool IsNull() const { return m_log.lopnStyle == PS_NULL; }

private:
    LOGPEN m_log;
};

class GdiBrush {
public:
    GdiBrush(const LOGBRUSH& log, std::shared_ptr<const GdiBitmap> pattern);
    const LOGBRUSH& Log() const { return m_log; }
    COLORREF Color() const { return ColorToRGB(m_log.lbColor); }
    bool IsNull() const { return m_log.lbStyle == BS_NULL; }
    // The tile of a pattern brush (a private copy), else null.
    const std::shared_ptr<const GdiBitmap>& Pattern() const { return m_pattern; }

private:
    LOGBRUSH m_log;
    std::shared_ptr<const GdiBitmap> m_pattern;
};

// Regions are rectangles in device coordinates; an empty rectangle is the
// null region.
class GdiRegion {
public:
    explicit GdiRegion(const TRect& rect) : m_rect(rect.Normalized()) {}
    const TRect& Rect() const { return m_rect; }
    void SetRect(const TRect& rect) { m_rect = rect.Normalized(); }

private:
    TRect m_rect;
};

// The font object behind an HFONT: the logical font and the shared,
// cached Pango data for it.
class GdiFont {
public:
    explicit GdiFont(const LOGFONT& log);
    const LOGFONT& Log() const { return m_log; }
    const std::shared_ptr<FontData>& Data() const { return m_data; }

private:
    LOGFONT m_log;
    std::shared_ptr<FontData> m_data;
};

HandleTable<DeviceContext>& DeviceContextTable();
HandleTable<GdiBitmap>& BitmapTable();
HandleTable<GdiPen>& PenTable();
HandleTable<GdiBrush>& BrushTable();
HandleTable<GdiFont>& FontTable();
HandleTable<GdiRegion>& RegionTable();
HandleTable<ImageList>& ImageListTable();

// The object behind a handle; EInvalidHandle when the handle is stale, of
// another kind or was never made.
std::shared_ptr<DeviceContext> GetDeviceContext(HDC dc);
std::shared_ptr<GdiBitmap> GetBitmapObject(HBITMAP bitmap);
std::shared_ptr<GdiPen> GetPenObject(HPEN pen);
std::shared_ptr<GdiBrush> GetBrushObject(HBRUSH brush);
std::shared_ptr<GdiFont> GetFontObject(HFONT font);
std::shared_ptr<GdiRegion> GetRegionObject(HRGN region);

// True for the handles of GetStockObject, which DeleteObject keeps.
bool IsStockObject(HGDIOBJ object);

} // namespace kv
