/*
 * Builds the pen, brush, font and region objects' process-wide handle tables, one per kind and
 * each tagged with its own kind value, and resolves handles through them. Each table is created on
 * the first call of its accessor; the Get functions simply forward to that table's Get.
 */
#include "platform/gdi/GdiObjects.h"

#include <cstring>
#include <set>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/TextEngine.h"

namespace kv {

GdiBrush::GdiBrush(const LOGBRUSH& log, std::shared_ptr<const GdiBitmap> pattern)
    : m_log(log), m_pattern(std::move(pattern)) {}

// The font data is fetched from the text engine once, when the object is made.
GdiFont::GdiFont(const LOGFONT& log) : m_log(log), m_data(TextEngine::Instance().Font(log)) {}

HandleTable<DeviceContext>& DeviceContextTable() {
    // Allocated and never deleted, so the table stays valid even for lookups made while other
    // statics are being destroyed at exit.
    static auto* table = new HandleTable<DeviceContext>(kHandleKindDC);
    return *table;
}
HandleTable<GdiBitmap>& BitmapTable() {
    static auto* table = new HandleTable<GdiBitmap>(kHandleKindBitmap);
    return *table;
}
HandleTable<GdiPen>& PenTable() {
    static auto* table = new HandleTable<GdiPen>(kHandleKindPen);
    return *table;
}
HandleTable<GdiBrush>& BrushTable() {
    static auto* table = new HandleTable<GdiBrush>(kHandleKindBrush);
    return *table;
}
HandleTable<GdiFont>& FontTable() {
    static auto* table = new HandleTable<GdiFont>(kHandleKindFont);
    return *table;
}
HandleTable<GdiRegion>& RegionTable() {
    static auto* table = new HandleTable<GdiRegion>(kHandleKindRegion);
    return *table;
}
HandleTable<ImageList>& ImageListTable() {
    static auto* table = new HandleTable<ImageList>(kHandleKindImageList);
    return *table;
}

// The returned shared pointer keeps the object alive even if its handle is deleted while the
// caller still uses it.
std::shared_ptr<DeviceContext> GetDeviceContext(HDC dc) {
    return DeviceContextTable().Get(dc);
}
std::shared_ptr<GdiBitmap> GetBitmapObject(HBITMAP bitmap) {
    return BitmapTable().Get(bitmap);
}
std::shared_ptr<GdiPen> GetPenObject(HPEN pen) {
    return PenTable().Get(pen);
}
std::shared_ptr<GdiBrush> GetBrushObject(HBRUSH brush) {
    return BrushTable().Get(brush);
}
std::shared_ptr<GdiFont> GetFontObject(HFONT font) {
    return FontTable().Get(font);
}
std::shared_ptr<GdiRegion> GetRegionObject(HRGN region) {
    return RegionTable().Get(region);
}

} // namespace kv
