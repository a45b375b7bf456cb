/*
 * Most functions here turn a handle into its DeviceContext through a per-thread cache, check their
 * arguments, and pass the call on to that DC's own method. The rest create, look up and remove
 * pens, brushes, fonts, bitmaps and regions in their handle tables. Stock objects are built once,
 * on first use, and DeleteObject refuses them. A process-wide deletion counter makes every
 * thread's cached DC stale whenever any DC is deleted. Calls that need two DCs keep both alive
 * with shared_ptr instead of using the cache.
 */
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/gdi/CairoDC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PixelRaster.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/TextEngine.h"

namespace kv {

namespace {

// Drawing calls come in long runs on one DC, and looking a handle up takes
// the tables' lock and a counted reference each time. So each thread keeps
// the DC it used last, with a reference that keeps it alive, and looks it up
// again after any DeleteDC in the process.
std::atomic<uint64_t> g_dcDeletions{0};
// The cache entry: the handle it answers for, the deletion count seen when it was filled, and an
// owning reference so the object cannot be freed while cached.
struct LastDc {
    HDC handle = 0;
    uint64_t deletions = 0;
    std::shared_ptr<DeviceContext> object;
};
// thread_local, so reading and refilling the cache needs no lock; each thread keeps its own.
thread_local LastDc t_lastDc;

// The DC of a handle for one call (EInvalidHandle for a bad one). A call
// that needs two DCs holds them with HeldDc: a second lookup here would
// drop the first one's reference.
DeviceContext* Dc(HDC dc) {
    LastDc& last = t_lastDc;
    const uint64_t deletions = g_dcDeletions.load(std::memory_order_acquire);
    // A hit needs a nonzero handle, so the empty entry (handle 0) never matches. It also needs an
    // unchanged deletion count: cached at count 5, a DeleteDC on any thread makes it 6, and the
    // next call here misses and looks the handle up again.
    if (dc && last.handle == dc && last.deletions == deletions) return last.object.get();
    // Assigning releases the reference to the previously cached DC before the new pointer is
    // returned.
    last.object = GetDeviceContext(dc);
    // The count stored is the one loaded before the lookup, so a DeleteDC that races with the
    // lookup leaves the entry stale and the next call looks up again.
    last.handle = dc;
    last.deletions = deletions;
    return last.object.get();
}

// An owning reference that is independent of the per-thread cache, so later Dc calls cannot
// release it.
std::shared_ptr<DeviceContext> HeldDc(HDC dc) {
    return GetDeviceContext(dc);
}

// A rectangle from a corner and a size, saturating instead of overflowing.
TRect Sized(int x, int y, int width, int height) {
    // The sums are done in 64 bits, so x + width cannot wrap before ClampCoordinate limits it; a
    // corner near INT_MAX with a positive width saturates instead of becoming negative.
    return {x, y, DeviceContext::ClampCoordinate(int64_t(x) + width),
            DeviceContext::ClampCoordinate(int64_t(y) + height)};
}

// dynamic_cast on the DC's dynamic type; every print call below goes through here, so StartDoc on
// a memory or surface DC throws instead of doing nothing.
PrinterDC& Printer(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDC*>(&dc);
    if (!printer) throw EInvalidArgument("Not a printer device context");
    return *printer;
}

HDC AddDc(std::shared_ptr<DeviceContext> dc) {
    return DeviceContextTable().Add(std::move(dc));
}

// Maps each stock index to a handle registered once in the ordinary object tables, so stock
// objects select and query like any other object.
struct StockObjects {
    std::map<int, HGDIOBJ> handles;
    StockObjects() {
        // Builds a LOGBRUSH with no hatch and no pattern bitmap.
        auto brush = [&](int index, TColor color, int style = BS_SOLID) {
            handles[index] =
                BrushTable().Add(std::make_shared<GdiBrush>(LOGBRUSH{style, color, 0, 0}, nullptr));
        };
        auto pen = [&](int index, TColor color, int style = PS_SOLID) {
            handles[index] = PenTable().Add(std::make_shared<GdiPen>(LOGPEN{style, 0, color}));
        };
        brush(WHITE_BRUSH, clWhite);
        brush(LTGRAY_BRUSH, clSilver);
        brush(GRAY_BRUSH, clGray);
        brush(DKGRAY_BRUSH, static_cast<TColor>(RGB(64, 64, 64)));
        brush(BLACK_BRUSH, clBlack);
        // The null brush and null pen carry black only to fill the field; their null style decides
        // how they draw.
        brush(NULL_BRUSH, clBlack, BS_NULL);
        pen(WHITE_PEN, clWhite);
        pen(BLACK_PEN, clBlack);
        pen(NULL_PEN, clBlack, PS_NULL);
        LOGFONT system;
        // A negative height, as FontHeightFromPoints gives, asks for that character height.
        system.lfHeight = FontHeightFromPoints(10);
        system.lfWeight = FW_BOLD;
        handles[SYSTEM_FONT] = FontTable().Add(std::make_shared<GdiFont>(system));
        LOGFONT gui;
        gui.lfHeight = FontHeightFromPoints(8);
        gui.lfFaceName = "MS Shell Dlg";
        handles[DEFAULT_GUI_FONT] = FontTable().Add(std::make_shared<GdiFont>(gui));
    }
};

// Built on first use; a function-local static is initialized once even when threads race. The
// object is never deleted, so it has no destructor to run at exit.
StockObjects& Stock() {
    static auto* stock = new StockObjects();
    return *stock;
}

} // namespace

bool IsStockObject(HGDIOBJ object) {
    // Every DeleteObject asks: a flat scan of a dozen handles, not a tree walk.
    static const std::vector<HGDIOBJ> all = [] {
        // Calling Stock() here creates the stock objects if nothing has yet, so the snapshot
        // always holds all of them.
        std::vector<HGDIOBJ> handles;
        for (auto& [index, handle] : Stock().handles)
            handles.push_back(handle);
        return handles;
    }();
    return std::find(all.begin(), all.end(), object) != all.end();
}

int FontHeightFromPoints(int points) {
    // The sign is flipped because a negative LOGFONT height means character height rather than
    // cell height.
    return -TextEngine::PointsToPixels(points);
}

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC dc) {
    // Only a liveness check: Dc throws for a bad handle, and the new DC takes nothing from the
    // given one.
    if (dc) Dc(dc); // a given reference DC must at least be live
    return AddDc(std::make_shared<CairoDC>());
}

HDC CreateSurfaceDC(cairo_surface_t* surface, TPoint origin, TRect clip) {
    // Null surfaces, surfaces in an error state and non-image surfaces are rejected before a
    // CairoDC is built.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        throw EInvalidArgument("A surface device context needs an image surface");
    return AddDc(std::make_shared<CairoDC>(surface, origin, clip));
}

HDC CreateSurfaceRegionDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        throw EInvalidArgument("A surface device context needs an image surface");
    return AddDc(std::make_shared<CairoDC>(surface, origin, clip));
}

void SetSurfaceDCParts(HDC dc, TPoint origin, const std::vector<TRect>& clip) {
    auto d = Dc(dc);
    // The check is only on the dynamic type: any CairoDC passes, however it was created.
    auto* cairoDc = dynamic_cast<CairoDC*>(d);
    if (!cairoDc) throw EInvalidArgument("Not a surface device context");
    cairoDc->SetRegion(origin, clip);
}

void SetSurfaceDCRegion(HDC dc, TPoint origin, TRect clip) {
    auto d = Dc(dc);
    auto* cairoDc = dynamic_cast<CairoDC*>(d);
    if (!cairoDc) throw EInvalidArgument("Not a surface device context");
    cairoDc->SetRegion(origin, clip);
}

HDC CreateNullDC() {
    // A plain DeviceContext of kind Null, with no subclass.
    return AddDc(std::make_shared<DeviceContext>(DeviceKind::Null));
}

HDC CreateRecordingDC() {
    return AddDc(std::make_shared<RecordingDC>());
}

HDC CreatePdfPrinterDC(const std::string& path, TSize pageSize, int dpi) {
    return AddDc(std::make_shared<PrinterDC>(path, pageSize, dpi));
}

bool DeleteDC(HDC dc) {
    // Counted before removal, so after this returns every thread's cache misses on its next call;
    // acq_rel pairs with the acquire load in Dc.
    g_dcDeletions.fetch_add(1, std::memory_order_acq_rel);
    // The thread's own reference goes too, so the DC and its bitmap go now.
    if (t_lastDc.handle == dc) t_lastDc = LastDc{};
    // The result is whatever the table reports for removing that handle.
    return DeviceContextTable().Remove(dc);
}

int StartDoc(HDC dc, const std::string& title) {
    auto d = Dc(dc);
    Printer(*d).StartDoc(title);
    // On a normal return this is always 1; errors come only as exceptions from Dc, Printer or the
    // PrinterDC call.
    return 1;
}

int StartPage(HDC dc) {
    auto d = Dc(dc);
    Printer(*d).StartPage();
    return 1;
}

int EndPage(HDC dc) {
    auto d = Dc(dc);
    Printer(*d).EndPage();
    return 1;
}

int EndDoc(HDC dc) {
    auto d = Dc(dc);
    Printer(*d).EndDoc();
    return 1;
}

int AbortDoc(HDC dc) {
    auto d = Dc(dc);
    Printer(*d).AbortDoc();
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    auto d = Dc(dc);
    // Read once; width and height indexes both come from it.
    TRect bounds = d->DeviceBounds();
    switch (index) {
    case HORZRES:
    case PHYSICALWIDTH:
        // Physical and printable sizes are reported as the same, with no margins.
        return bounds.Width();
    case VERTRES:
    case PHYSICALHEIGHT:
        return bounds.Height();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return d->PixelsPerInch();
    case BITSPIXEL:
        // Fixed at 32 for every device.
        return 32;
    case TECHNOLOGY:
        // Printer and Recording kinds map to their own codes; every other kind, Null included,
        // reports a raster display.
        return d->Kind() == DeviceKind::Printer     ? DT_RASPRINTER
               : d->Kind() == DeviceKind::Recording ? DT_METAFILE
                                                    : DT_RASDISPLAY;
    default:
        // Unknown indexes give 0 rather than throwing.
        return 0;
    }
}

// ---- Objects ----

HPEN CreatePen(int style, int width, TColor color) {
    return CreatePenIndirect(LOGPEN{style, width, color});
}

HPEN CreatePenIndirect(const LOGPEN& log) {
    // Relies on the pen styles being consecutive numbers from PS_SOLID to PS_INSIDEFRAME; widths
    // are accepted from 0 to 10000.
    if (log.lopnStyle < PS_SOLID || log.lopnStyle > PS_INSIDEFRAME)
        throw EInvalidArgument("Unknown pen style");
    if (log.lopnWidth < 0) throw EInvalidArgument("Pen width must not be negative");
    if (log.lopnWidth > 10000) throw EInvalidArgument("Pen too wide");
    return PenTable().Add(std::make_shared<GdiPen>(log));
}

HBRUSH CreateSolidBrush(TColor color) {
    return CreateBrushIndirect(LOGBRUSH{BS_SOLID, color, 0, 0});
}

HBRUSH CreateHatchBrush(int hatch, TColor color) {
    return CreateBrushIndirect(LOGBRUSH{BS_HATCHED, color, hatch, 0});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    // The colour field is 0 and unused; the bitmap alone decides how a pattern brush looks.
    return CreateBrushIndirect(LOGBRUSH{BS_PATTERN, 0, 0, bitmap});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& log) {
    // Stays empty for solid and null brushes; only hatch and pattern brushes get a tile.
    std::shared_ptr<const GdiBitmap> pattern;
    switch (log.lbStyle) {
    case BS_SOLID:
    case BS_NULL:
        break;
    case BS_HATCHED: {
        if (log.lbHatch < HS_HORIZONTAL || log.lbHatch > HS_DIAGCROSS)
            throw EInvalidArgument("Unknown hatch style");
        // An 8x8 tile: the lines in the brush colour, the rest transparent
        // (filled with the background colour in opaque mode).
        auto tile = std::make_shared<GdiBitmap>(8, 8);
        cairo_surface_t* s = tile->Surface();
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        // The cairo stride is in bytes; divided by 4 it is the row length in 32-bit ARGB pixels,
        // which can exceed 8.
        int stride = cairo_image_surface_get_stride(s) / 4;
        // Alpha 0xFF makes the lines opaque; off pixels are written as 0, fully transparent.
        uint32_t ink = 0xFF000000u | PixelInk::FromColorRef(ColorToRGB(log.lbColor));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // h is the bottom row, v the left column, f the main diagonal and b the
                // anti-diagonal; at x=3, y=4, x+y is 7, so only b is true and the pixel is lit for
                // BDIAGONAL and DIAGCROSS.
                bool h = y == 7, v = x == 0, f = x == y, b = x + y == 7;
                // After the range check above, anything not matched earlier is HS_DIAGCROSS, which
                // takes both diagonals.
                bool on = log.lbHatch == HS_HORIZONTAL  ? h
                          : log.lbHatch == HS_VERTICAL  ? v
                          : log.lbHatch == HS_FDIAGONAL ? f
                          : log.lbHatch == HS_BDIAGONAL ? b
                          : log.lbHatch == HS_CROSS     ? h || v
                                                        : f || b;
                data[y * stride + x] = on ? ink : 0;
            }
        // Pixels were written straight into memory, so cairo is told before the tile is used as a
        // source.
        cairo_surface_mark_dirty(s);
        pattern = tile;
        break;
    }
    case BS_PATTERN: {
        auto bitmap = GetBitmapObject(log.lbPattern);
        // A zero-sized tile could not be repeated across an area, so it is refused here rather
        // than at paint time.
        if (bitmap->Width() == 0 || bitmap->Height() == 0) throw EInvalidArgument("Empty pattern bitmap");
        // Cloned so that later drawing into the source bitmap, or deleting it, leaves the brush
        // unchanged.
        pattern = bitmap->Clone();
        break;
    }
    default:
        throw EInvalidArgument("Unknown brush style");
    }
    return BrushTable().Add(std::make_shared<GdiBrush>(log, std::move(pattern)));
}

HFONT CreateFontIndirect(const LOGFONT& log) {
    // The limit counts bytes of the string, not characters.
    if (log.lfFaceName.size() > 255) throw EInvalidArgument("Font name too long");
    return FontTable().Add(std::make_shared<GdiFont>(log));
}

HBITMAP CreateBitmap(int width, int height, const COLORREF* pixels) {
    // The constructor checks the size and starts every pixel opaque black.
    auto bitmap = std::make_shared<GdiBitmap>(width, height);
    if (pixels) {
        cairo_surface_t* s = bitmap->Surface();
        // Flushed before writing to the pixel memory directly, and marked dirty afterwards.
        cairo_surface_flush(s);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        int stride = cairo_image_surface_get_stride(s) / 4;
        // The input is packed row after row with row length width, not stride; for width 3, pixel
        // (1,2) is pixels[7], so the caller must supply width times height values.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data[y * stride + x] = 0xFF000000u | PixelInk::FromColorRef(pixels[y * width + x]);
        cairo_surface_mark_dirty(s);
    }
    return BitmapTable().Add(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    // The DC is only checked for liveness; the bitmap is the same as CreateBitmap's.
    if (dc) Dc(dc);
    return CreateBitmap(width, height);
}

HBITMAP CreateBitmapFromSurface(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        throw EInvalidArgument("Not an image");
    // GdiBitmap releases its surface when destroyed, so the view takes its own reference; when it
    // goes out of scope only that reference goes and the caller's surface is left alone, while the
    // table gets an independent pixel copy.
    GdiBitmap view(cairo_surface_reference(surface));
    return BitmapTable().Add(view.Clone());
}

cairo_surface_t* GetBitmapSurface(HBITMAP bitmap) {
    return GetBitmapObject(bitmap)->Surface();
}

HBITMAP LoadBitmapPNG(const std::string& path) {
    // cairo returns an error surface rather than null on failure, so the status is checked and
    // that surface is still destroyed.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw Exception("Cannot read the image " + path);
    }
    // Other formats are converted: Clone paints them into a new ARGB32 bitmap, and the adopting
    // view frees the loaded surface on leaving this block.
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        GdiBitmap loaded(s);
        return BitmapTable().Add(loaded.Clone());
    }
    // ARGB32 images are adopted without a copy; the bitmap takes over the load's reference.
    return BitmapTable().Add(std::make_shared<GdiBitmap>(s));
}

void SaveBitmapPNG(HBITMAP bitmap, const std::string& path) {
    auto b = GetBitmapObject(bitmap);
    // Empty bitmaps are refused before any file is written.
    if (b->Width() == 0 || b->Height() == 0) throw EInvalidArgument("Cannot save an empty bitmap");
    // Pending drawing is flushed into memory so the PNG holds the latest pixels.
    cairo_surface_flush(b->Surface());
    if (cairo_surface_write_to_png(b->Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw Exception("Cannot write the image " + path);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // The rectangle is stored as given, without normalizing.
    return RegionTable().Add(std::make_shared<GdiRegion>(TRect{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const TRect& rect) {
    return CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

int GetRgnBox(HRGN region, TRect& rect) {
    auto r = GetRegionObject(region);
    // An empty region reports as all zeros, whatever corners it was set with.
    rect = r->Rect().IsEmpty() ? TRect{} : r->Rect();
    return rect.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    GetRegionObject(region)->SetRect({left, top, right, bottom});
    return true;
}

bool DeleteObject(HGDIOBJ object) {
    // Checked first, so stock handles are never removed from their tables.
    if (IsStockObject(object)) return false;
    // The object's kind comes from the handle itself; handles of any other kind, DCs included,
    // give false.
    switch (HandleKindOf(object)) {
    case kHandleKindPen:
        return PenTable().Remove(object);
    case kHandleKindBrush:
        return BrushTable().Remove(object);
    case kHandleKindFont:
        return FontTable().Remove(object);
    case kHandleKindBitmap:
        return BitmapTable().Remove(object);
    case kHandleKindRegion:
        return RegionTable().Remove(object);
    default:
        return false;
    }
}

// Indexes with no stock object give 0.
HGDIOBJ GetStockObject(int index) {
    auto& handles = Stock().handles;
    auto it = handles.find(index);
    return it == handles.end() ? 0 : it->second;
}

bool GetObject(HGDIOBJ object, LOGPEN& log) {
    // Each overload searches only its own table, so a handle of another kind returns false and
    // leaves log unchanged.
    auto p = PenTable().Find(object);
    if (p) log = p->Log();
    return p != nullptr;
}

bool GetObject(HGDIOBJ object, LOGBRUSH& log) {
    auto b = BrushTable().Find(object);
    if (b) log = b->Log();
    return b != nullptr;
}

bool GetObject(HGDIOBJ object, LOGFONT& log) {
    auto f = FontTable().Find(object);
    if (f) log = f->Log();
    return f != nullptr;
}

bool GetObject(HGDIOBJ object, BITMAP& info) {
    auto b = BitmapTable().Find(object);
    if (!b) return false;
    info.bmWidth = b->Width();
    info.bmHeight = b->Height();
    // Reports the surface's row stride, as cairo laid it out.
    info.bmWidthBytes = cairo_image_surface_get_stride(b->Surface());
    info.bmBitsPixel = 32;
    return true;
}

// ---- State ----

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto d = Dc(dc);
    switch (HandleKindOf(object)) {
    case kHandleKindPen:
        return d->SelectPen(object, GetPenObject(object));
    case kHandleKindBrush:
        return d->SelectBrush(object, GetBrushObject(object));
    case kHandleKindFont:
        return d->SelectFont(object, GetFontObject(object));
    case kHandleKindBitmap: {
        // Looked up before the kind check, so a bad bitmap handle is reported ahead of a wrong DC
        // kind.
        auto bitmap = GetBitmapObject(object);
        if (d->Kind() != DeviceKind::Memory)
            throw EInvalidArgument("Only a memory device context takes a bitmap");
        return d->SelectBitmap(object, std::move(bitmap));
    }
    case kHandleKindRegion:
        // Regions go through the clipping path, and the region type comes back cast to a handle.
        return static_cast<HGDIOBJ>(SelectClipRgn(dc, object));
    default:
        throw EInvalidHandle("Invalid handle");
    }
}

HGDIOBJ GetCurrentObject(HDC dc, uint32_t kind) {
    auto d = Dc(dc);
    switch (kind) {
    case kHandleKindPen:
        return d->State().penHandle;
    case kHandleKindBrush:
        return d->State().brushHandle;
    case kHandleKindFont:
        return d->State().fontHandle;
    case kHandleKindBitmap:
        // The bitmap comes from the DC itself; regions and other kinds are not tracked and give 0.
        return d->SelectedBitmap();
    default:
        return 0;
    }
}

int SaveDC(HDC dc) {
    return Dc(dc)->Save();
}
bool RestoreDC(HDC dc, int saved) {
    return Dc(dc)->Restore(saved);
}

COLORREF SetTextColor(HDC dc, TColor color) {
    auto d = Dc(dc);
    // std::exchange stores the new colour as COLORREF and returns the old one.
    return std::exchange(d->State().textColor, ColorToRGB(color));
}
COLORREF GetTextColor(HDC dc) {
    return Dc(dc)->State().textColor;
}

COLORREF SetBkColor(HDC dc, TColor color) {
    auto d = Dc(dc);
    return std::exchange(d->State().bkColor, ColorToRGB(color));
}
COLORREF GetBkColor(HDC dc) {
    return Dc(dc)->State().bkColor;
}

int SetBkMode(HDC dc, int mode) {
    auto d = Dc(dc);
    // The DC is looked up first, so a bad handle is reported ahead of a bad mode.
    if (mode != TRANSPARENT && mode != OPAQUE) throw EInvalidArgument("Unknown background mode");
    return std::exchange(d->State().bkMode, mode);
}
int GetBkMode(HDC dc) {
    return Dc(dc)->State().bkMode;
}

int SetROP2(HDC dc, int rop2) {
    auto d = Dc(dc);
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) throw EInvalidArgument("Unknown mix mode");
    return std::exchange(d->State().rop2, rop2);
}
int GetROP2(HDC dc) {
    return Dc(dc)->State().rop2;
}

uint32_t SetTextAlign(HDC dc, uint32_t align) {
    auto d = Dc(dc);
    // Only the update-position, centre and baseline flags are kept; any other bits are dropped
    // before storing.
    return std::exchange(d->State().textAlign, align & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
}
uint32_t GetTextAlign(HDC dc) {
    return Dc(dc)->State().textAlign;
}

int SetStretchBltMode(HDC dc, int mode) {
    auto d = Dc(dc);
    // Modes from 1 to HALFTONE are accepted.
    if (mode < 1 || mode > HALFTONE) throw EInvalidArgument("Unknown stretch mode");
    return std::exchange(d->State().stretchMode, mode);
}

int SetPolyFillMode(HDC dc, int mode) {
    auto d = Dc(dc);
    if (mode != ALTERNATE && mode != WINDING) throw EInvalidArgument("Unknown fill mode");
    return std::exchange(d->State().polyFillMode, mode);
}

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old) {
    auto d = Dc(dc);
    if (old) *old = d->State().viewportOrg;
    // Any origin is accepted; later logical coordinates are shifted by it.
    d->State().viewportOrg = {x, y};
    return true;
}

bool GetViewportOrgEx(HDC dc, TPoint* origin) {
    auto d = Dc(dc);
    if (origin) *origin = d->State().viewportOrg;
    return true;
}

bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* old) {
    auto d = Dc(dc);
    if (old) *old = d->State().viewportOrg;
    d->State().viewportOrg = d->State().viewportOrg + TPoint{dx, dy};
    return true;
}

namespace {
int RegionType(const DeviceContext& d) {
    // Clips are single rectangles, so only NULLREGION or SIMPLEREGION can result.
    TRect clip = d.EffectiveClip();
    return clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}
} // namespace

int SelectClipRgn(HDC dc, HRGN region) {
    auto d = Dc(dc);
    // Region 0 removes the clip; otherwise the rectangle is copied, so later changes to the region
    // do not reach the DC. It is used as device coordinates, without the viewport shift.
    if (region == 0)
        d->State().clip.reset();
    else
        d->State().clip = GetRegionObject(region)->Rect();
    return RegionType(*d);
}

int GetClipRgn(HDC dc, HRGN region) {
    auto d = Dc(dc);
    auto r = GetRegionObject(region);
    // Without a clip the region is left unchanged.
    if (!d->State().clip) return 0;
    r->SetRect(*d->State().clip);
    return 1;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = Dc(dc);
    // Normalized before conversion, so reversed corners work: (10,10,0,0) becomes (0,0,10,10) and
    // is then shifted to device coordinates.
    TRect r = d->ToDevice(TRect{left, top, right, bottom}.Normalized());
    // With no clip, the whole device is the starting point, so the intersection can only shrink
    // the drawable area.
    TRect current = d->State().clip ? *d->State().clip : d->DeviceBounds();
    d->State().clip = current.Intersect(r);
    return RegionType(*d);
}

int GetClipBox(HDC dc, TRect& rect) {
    auto d = Dc(dc);
    TRect clip = d->EffectiveClip();
    TPoint o = d->State().viewportOrg;
    // Shifts the device clip back to logical coordinates: clip (0,0,100,50) with origin (20,10)
    // gives (-20,-10,80,40).
    rect = clip.IsEmpty() ? TRect{} : clip.Offset(-o.X, -o.Y);
    return rect.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

// ---- Drawing ----

bool MoveToEx(HDC dc, int x, int y, TPoint* old) {
    auto d = Dc(dc);
    // The old position is captured before MoveTo changes it.
    if (old) *old = d->State().penPos;
    d->MoveTo({x, y});
    return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint* position) {
    auto d = Dc(dc);
    if (position) *position = d->State().penPos;
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    Dc(dc)->LineTo({x, y});
    return true;
}

namespace {
// Copies the caller's points. A negative count, or a positive count with no array, throws; a count
// below minimum gives an empty vector, so a one-point Polyline returns false and draws nothing.
std::vector<TPoint> Points(const TPoint* points, int count, int minimum) {
    if (count < 0) throw EInvalidArgument("Point count must not be negative");
    if (count > 0 && !points) throw EInvalidArgument("No points");
    if (count < minimum) return {};
    return std::vector<TPoint>(points, points + count);
}
} // namespace

bool Polyline(HDC dc, const TPoint* points, int count) {
    auto d = Dc(dc);
    auto v = Points(points, count, 2);
    if (v.empty()) return false;
    d->Polyline(v);
    return true;
}

bool Polygon(HDC dc, const TPoint* points, int count) {
    auto d = Dc(dc);
    auto v = Points(points, count, 2);
    if (v.empty()) return false;
    d->Polygon(v);
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Dc(dc)->Rectangle({left, top, right, bottom});
    return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Dc(dc)->Ellipse({left, top, right, bottom});
    return true;
}

bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    Dc(dc)->RoundRect({left, top, right, bottom}, {width, height});
    return true;
}

// The brush is checked and passed directly to the DC; the DC's selected brush is unchanged.
int FillRect(HDC dc, const TRect& rect, HBRUSH brush) {
    auto d = Dc(dc);
    d->FillRect(rect, GetBrushObject(brush));
    return 1;
}

int FrameRect(HDC dc, const TRect& rect, HBRUSH brush) {
    auto d = Dc(dc);
    d->FrameRect(rect, GetBrushObject(brush));
    return 1;
}

bool DrawFocusRect(HDC dc, const TRect& rect) {
    Dc(dc)->DrawFocusRect(rect);
    return true;
}

bool InvertRect(HDC dc, const TRect& rect) {
    Dc(dc)->InvertRect(rect);
    return true;
}

bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop) {
    auto d = Dc(dc);
    // Only these five pattern operations are accepted; raster operations that need a source must
    // go through BitBlt.
    if (rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS)
        throw EInvalidArgument("Raster operation not supported by PatBlt");
    d->PatBlt(Sized(x, y, width, height), rop);
    return true;
}

COLORREF SetPixel(HDC dc, int x, int y, TColor color) {
    return Dc(dc)->SetPixel({x, y}, ColorToRGB(color));
}

COLORREF GetPixel(HDC dc, int x, int y) {
    return Dc(dc)->GetPixel({x, y});
}

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, uint32_t rop) {
    // Both DCs are held by shared_ptr for the whole call. With no source handle the operation
    // becomes a pattern-only PatBlt over the same rectangle.
    auto d = HeldDc(dest);
    std::shared_ptr<DeviceContext> s = source ? HeldDc(source) : nullptr;
    if (!s) {
        d->PatBlt(Sized(x, y, width, height), rop);
        return true;
    }
    d->BitBlt(Sized(x, y, width, height), *s, {sx, sy}, rop);
    return true;
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                uint32_t rop) {
    auto d = HeldDc(dest);
    auto s = HeldDc(source);
    // Both rectangles are built from corner and size with saturation; the DC's stretch mode is
    // left to StretchBlt to use.
    d->StretchBlt(Sized(x, y, width, height), *s, Sized(sx, sy, sw, sh), rop);
    return true;
}

bool DrawBitmap(HDC dc, const TRect& dest, HBITMAP bitmap) {
    auto d = Dc(dc);
    auto b = GetBitmapObject(bitmap);
    // The whole bitmap is the source rectangle, scaled into dest.
    d->DrawBitmap(dest, *b, {0, 0, b->Width(), b->Height()});
    return true;
}

// ---- Text ----

bool TextOut(HDC dc, int x, int y, const std::string& text) {
    Dc(dc)->TextOut({x, y}, text);
    return true;
}

bool ExtTextOut(HDC dc, int x, int y, uint32_t options, const TRect* rect, const std::string& text) {
    Dc(dc)->ExtTextOut({x, y}, options, rect, text);
    return true;
}

int DrawText(HDC dc, const std::string& text, TRect& rect, uint32_t format) {
    // Returns whatever value the DC's DrawText computes.
    return Dc(dc)->DrawText(text, rect, format);
}

int DrawTextEx(HDC dc, const std::string& text, TRect& rect, uint32_t format, DRAWTEXTPARAMS* params) {
    return Dc(dc)->DrawText(text, rect, format, params);
}

bool GetTextExtentPoint32(HDC dc, const std::string& text, TSize& size) {
    // The extent is measured with the DC's current state; nothing is drawn.
    size = Dc(dc)->TextExtent(text);
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics) {
    metrics = Dc(dc)->TextMetrics();
    return true;
}

} // namespace kv
