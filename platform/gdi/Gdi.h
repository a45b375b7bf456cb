#pragma once
// The drawing interface as free functions over handles, named and behaving
// as the original platform's. Every function checks its handles: a stale,
// foreign or invented handle throws EInvalidHandle and nothing is drawn.
// Coordinates are logical (shifted by the viewport origin); clip regions
// are in device coordinates.
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace kv {

// ---- Device contexts ----

// A memory DC holding a 1x1 bitmap until one is selected; dc is ignored (may be 0).
HDC CreateCompatibleDC(HDC dc);
// A DC over a region of an image surface owned by someone else (the window
// system): device (0,0) lies at origin on the surface, and drawing never
// leaves clip (device coordinates, further limited by the surface). The DC
// holds a reference to the surface.
HDC CreateSurfaceDC(cairo_surface_t* surface, TPoint origin, TRect clip);
// The same over a region made of rectangles (device coordinates), such as
// the visible parts of a window under overlapping siblings. The rectangles
// may overlap; every pixel is still drawn once, so XOR drawing undoes itself.
HDC CreateSurfaceRegionDC(cairo_surface_t* surface, TPoint origin, const std::vector<TRect>& clip);
// Moves a surface DC to another region of its surface (origin and clip as above).
void SetSurfaceDCRegion(HDC dc, TPoint origin, TRect clip);
void SetSurfaceDCParts(HDC dc, TPoint origin, const std::vector<TRect>& clip);
// A DC that measures text and keeps state but draws nothing.
HDC CreateNullDC();
// A DC that records every primitive with its state (see RecordingDC.h).
HDC CreateRecordingDC();
// A printer DC writing a PDF file; page size in device pixels ({0,0}: A4).
HDC CreatePdfPrinterDC(const std::string& path, TSize pageSize = {}, int dpi = 300);
bool DeleteDC(HDC dc);

// Printing (PDF printer DCs): StartDoc returns a positive job number.
int StartDoc(HDC dc, const std::string& title);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

enum : int {
    BITSPIXEL = 12,
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    TECHNOLOGY = 2,
};
enum : int {
    DT_RASDISPLAY = 1,
    DT_RASPRINTER = 2,
    DT_METAFILE = 5,
};
int GetDeviceCaps(HDC dc, int index);

// ---- Objects ----

HPEN CreatePen(int style, int width, TColor color);
HPEN CreatePenIndirect(const LOGPEN& log);
HBRUSH CreateSolidBrush(TColor color);
// Hatch lines in color on an 8x8 tile; between them the background colour
// (opaque mode) or nothing (transparent mode).
HBRUSH CreateHatchBrush(int hatch, TColor color);
// The brush keeps its own copy of the bitmap; it is tiled from the device origin.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& log);
HFONT CreateFontIndirect(const LOGFONT& log);
// An opaque black bitmap; pixels (0x00BBGGRR, row after row) fill it when given.
HBITMAP CreateBitmap(int width, int height, const COLORREF* pixels = nullptr);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap over a copy of an image surface's pixels.
HBITMAP CreateBitmapFromSurface(cairo_surface_t* surface);
// The bitmap's own surface (borrowed; valid while the bitmap lives).
cairo_surface_t* GetBitmapSurface(HBITMAP bitmap);
HBITMAP LoadBitmapPNG(const std::string& path);
void SaveBitmapPNG(HBITMAP bitmap, const std::string& path);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& rect);
int GetRgnBox(HRGN region, TRect& rect);
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);

// Frees any drawing object; false when the handle is not a live object or
// is a stock object. An object still selected into a DC stays usable there.
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
bool GetObject(HGDIOBJ object, LOGPEN& log);
bool GetObject(HGDIOBJ object, LOGBRUSH& log);
bool GetObject(HGDIOBJ object, LOGFONT& log);
bool GetObject(HGDIOBJ object, BITMAP& info);

// ---- State ----

// Pens, brushes, fonts, bitmaps (memory DCs) and regions (as SelectClipRgn).
// Returns the previously selected object of the same kind (0 for the DC's
// initial one; for a region, the region type).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, uint32_t kind);
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int saved);

COLORREF SetTextColor(HDC dc, TColor color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, TColor color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int SetPolyFillMode(HDC dc, int mode);

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old = nullptr);
bool GetViewportOrgEx(HDC dc, TPoint* origin);
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* old = nullptr);

// Clip regions, device coordinates. SelectClipRgn copies the region (0
// removes the clip); GetClipRgn copies the current one into region and
// returns 1, or 0 when there is none. IntersectClipRect takes logical
// coordinates. GetClipBox gives the drawable area in logical coordinates.
int SelectClipRgn(HDC dc, HRGN region);
int GetClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, TRect& rect);

// ---- Drawing ----

bool MoveToEx(HDC dc, int x, int y, TPoint* old = nullptr);
bool GetCurrentPositionEx(HDC dc, TPoint* position);
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const TPoint* points, int count);
bool Polygon(HDC dc, const TPoint* points, int count);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// A rectangle whose corners are quarter ellipses width x height in size.
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
int FillRect(HDC dc, const TRect& rect, HBRUSH brush);
int FrameRect(HDC dc, const TRect& rect, HBRUSH brush);
bool DrawFocusRect(HDC dc, const TRect& rect);
bool InvertRect(HDC dc, const TRect& rect);
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop);
COLORREF SetPixel(HDC dc, int x, int y, TColor color);
// CLR_INVALID outside the clip or on devices without pixels.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
COLORREF GetPixel(HDC dc, int x, int y);
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                uint32_t rop);
// Draws a bitmap with its alpha, scaled into dest.
bool DrawBitmap(HDC dc, const TRect& dest, HBITMAP bitmap);

// ---- Text (UTF-8) ----

bool TextOut(HDC dc, int x, int y, const std::string& text);
bool ExtTextOut(HDC dc, int x, int y, uint32_t options, const TRect* rect, const std::string& text);
int DrawText(HDC dc, const std::string& text, TRect& rect, uint32_t format);
int DrawTextEx(HDC dc, const std::string& text, TRect& rect, uint32_t format, DRAWTEXTPARAMS* params);
bool GetTextExtentPoint32(HDC dc, const std::string& text, TSize& size);
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);

// Font sizes: points to the (negative) character height at 96 pixels per inch.
int FontHeightFromPoints(int points);

} // namespace kv
