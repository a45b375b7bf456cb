/*
 * Implements the canvas tools and TCanvas on top of the DC functions. Each tool (pen, brush, font)
 * builds its GDI object lazily in Handle() and discards it in Changed() whenever a property that
 * is part of that object changes. Properties that are only DC state (pen mode, font colour) just
 * fire OnChange. TCanvas remembers the last handle it selected for each tool: the Require*
 * helpers, called at the start of the drawing methods, select a tool only when its handle differs,
 * and they reapply the per-call DC state (mix, background, text colour) every time.
 */
#include "platform/gdi/Canvas.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/rtl/Math.h"

namespace kv {

// The tool owns its GDI object, so the object is deleted with the tool; 0 means none has been made
// yet.
TGraphicsObject::~TGraphicsObject() {
    if (m_handle) DeleteObject(m_handle);
}

// Deleting and zeroing the handle makes the next Handle() call build a new object from the current
// properties; OnChange runs after the handle is already gone.
void TGraphicsObject::Changed() {
    if (m_handle) DeleteObject(m_handle);
    m_handle = 0;
    if (OnChange) OnChange();
}

// ---- TPen ----

void TPen::SetColor(TColor color) {
    // An equal value returns before Changed, so the GDI object and the listeners are left alone.
    if (color == m_color) return;
    m_color = color;
    Changed();
}

void TPen::SetWidth(int width) {
    // Negative widths are refused before the equality test, so they throw even when the value
    // would not change.
    if (width < 0) throw EInvalidArgument("Pen width must not be negative");
    if (width == m_width) return;
    m_width = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    // The range check relies on the enum order psSolid..psInsideFrame, which is also the index
    // order of kStyles in Handle().
    if (style < psSolid || style > psInsideFrame) throw EInvalidArgument("Unknown pen style");
    if (style == m_style) return;
    m_style = style;
    Changed();
}

void TPen::SetMode(TPenMode mode) {
    if (mode < pmBlack || mode > pmNotXor) throw EInvalidArgument("Unknown pen mode");
    if (mode == m_mode) return;
    m_mode = mode;
    if (OnChange) OnChange(); // the mode is DC state, not part of the pen object
}

void TPen::Assign(const TPen& other) {
    // Self-assignment returns early; otherwise all four fields are copied and Changed runs once,
    // even if nothing differed.
    if (&other == this) return;
    m_color = other.m_color;
    m_width = other.m_width;
    m_style = other.m_style;
    m_mode = other.m_mode;
    Changed();
}

HPEN TPen::Handle() {
    if (!m_handle) {
        // Indexed by TPenStyle, so the table order must match the enum: psClear (5) maps to
        // PS_NULL.
        static const int kStyles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                      PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        m_handle = CreatePen(kStyles[m_style], m_width, m_color);
    }
    return m_handle;
}

int TPen::Rop2() const {
    // One entry per TPenMode in enum order: pmBlack (0) gives R2_BLACK and pmNotXor (15) gives
    // R2_NOTXORPEN, and SetMode keeps the mode within 0..15.
    static const int kMixes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                 R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                 R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                 R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return kMixes[m_mode];
}

// ---- TBrush ----

TBrush::~TBrush() = default;

void TBrush::SetColor(TColor color) {
    if (color == m_color) return;
    m_color = color;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style < bsSolid || style > bsDiagCross) throw EInvalidArgument("Unknown brush style");
    // The early return applies only when no bitmap is set, so choosing any style leaves pattern
    // mode and clears the bitmap.
    if (style == m_style && !m_bitmap) return;
    m_style = style;
    m_bitmap = 0;
    Changed();
}

void TBrush::SetBitmap(HBITMAP bitmap) {
    if (bitmap) GetBitmapSurface(bitmap); // refuses a bad handle now, not at drawing time
    // Setting 0 returns the brush to its Style; Changed runs even when the same bitmap is set
    // again.
    m_bitmap = bitmap;
    Changed();
}

void TBrush::Assign(const TBrush& other) {
    if (&other == this) return;
    m_color = other.m_color;
    m_style = other.m_style;
    m_bitmap = other.m_bitmap;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!m_handle) {
        // A bitmap takes precedence over Style; bsClear becomes a BS_NULL brush, and the remaining
        // styles are hatches.
        if (m_bitmap)
            m_handle = CreatePatternBrush(m_bitmap);
        else if (m_style == bsSolid)
            m_handle = CreateSolidBrush(m_color);
        else if (m_style == bsClear)
            m_handle = CreateBrushIndirect(LOGBRUSH{BS_NULL, m_color, 0, 0});
        else {
            static const int kHatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                                           HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
            // Hatch styles start at bsHorizontal (2), so bsHorizontal maps to index 0
            // (HS_HORIZONTAL) and bsDiagCross (7) to index 5 (HS_DIAGCROSS).
            m_handle = CreateHatchBrush(kHatches[m_style - bsHorizontal], m_color);
        }
    }
    return m_handle;
}

// ---- TFont ----

void TFont::SetName(const std::string& name) {
    if (name == m_name) return;
    // The length limit is checked only for a different name; a name equal to the current one
    // returns first.
    if (name.size() > 255) throw EInvalidArgument("Font name too long");
    m_name = name;
    Changed();
}

int TFont::Size() const {
    // Converts the negative pixel height back to points at 96 pixels per inch: -11 gives 8.25
    // before RoundPixel, and -16 gives exactly 12.
    return RoundPixel(-static_cast<double>(m_height) * 72.0 / 96.0);
}

void TFont::SetSize(int points) {
    SetHeight(FontHeightFromPoints(points));
}

void TFont::SetHeight(int pixels) {
    if (pixels == m_height) return;
    // Heights beyond ±2000 pixels throw; the sign is stored as given, and the equality test runs
    // first.
    if (pixels > 2000 || pixels < -2000) throw EInvalidArgument("Font size out of range");
    m_height = pixels;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == m_color) return;
    m_color = color;
    // Colour is not part of the font object, so only OnChange fires; RequireFont applies it with
    // SetTextColor on every text call.
    if (OnChange) OnChange();
}

void TFont::SetStyle(TFontStyles style) {
    // Bits other than the four styles are dropped before comparing, so 0x13 is stored as 0x03
    // (bold and italic).
    style &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    if (style == m_style) return;
    m_style = style;
    Changed();
}

void TFont::SetOrientation(int tenths) {
    if (tenths == m_orientation) return;
    // Stored as the C++ remainder by 3600, so 3700 becomes 100 and -3700 becomes -100.
    m_orientation = tenths % 3600;
    Changed();
}

void TFont::Assign(const TFont& other) {
    if (&other == this) return;
    m_name = other.m_name;
    m_height = other.m_height;
    m_color = other.m_color;
    m_style = other.m_style;
    m_orientation = other.m_orientation;
    Changed();
}

LOGFONT TFont::LogFont() const {
    LOGFONT log;
    log.lfFaceName = m_name;
    log.lfHeight = m_height;
    // Only bold changes the weight; TFontStyles can express no other weight.
    log.lfWeight = (m_style & fsBold) ? FW_BOLD : FW_NORMAL;
    log.lfItalic = (m_style & fsItalic) != 0;
    log.lfUnderline = (m_style & fsUnderline) != 0;
    log.lfStrikeOut = (m_style & fsStrikeOut) != 0;
    // Escapement and orientation both take the same tenths-of-degree value, so the characters turn
    // together with the baseline.
    log.lfEscapement = m_orientation;
    log.lfOrientation = m_orientation;
    return log;
}

HFONT TFont::Handle() {
    if (!m_handle) m_handle = CreateFontIndirect(LogFont());
    return m_handle;
}

// ---- TCanvas ----

TCanvas::TCanvas(HDC dc) : m_dc(dc) {}

TCanvas::~TCanvas() {
    // Put stock objects back so the DC keeps none of this canvas's tools alive.
    if (!m_dc || !DeviceContextTable().IsValid(m_dc)) return;
    // Only the kinds of tool that this canvas has selected are replaced with stock objects.
    try {
        if (m_selectedPen) SelectObject(m_dc, GetStockObject(BLACK_PEN));
        if (m_selectedBrush) SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
        if (m_selectedFont) SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
    } catch (const Exception&) {
        // the DC went away meanwhile; nothing to put back
    }
}

void TCanvas::SetHandle(HDC dc) {
    // Forgetting the selected handles forces each Require* call to select its tool into the new
    // DC; otherwise a handle equal to the old cache would be skipped.
    m_dc = dc;
    m_selectedPen = 0;
    m_selectedBrush = 0;
    m_selectedFont = 0;
}

HDC TCanvas::CheckedDC() const {
    // Each drawing path passes through here or through a Require* helper, so a canvas with no DC
    // throws instead of drawing on handle 0.
    if (!m_dc) throw Exception("Canvas does not allow drawing");
    return m_dc;
}

void TCanvas::RequirePen() {
    HDC dc = CheckedDC();
    HPEN pen = m_pen.Handle();
    // Selection is skipped when the same handle is already selected, so repeated drawing with an
    // unchanged pen costs only the SetROP2 call.
    if (pen != m_selectedPen) {
        SelectObject(dc, pen);
        m_selectedPen = pen;
    }
    // The mix comes from the pen mode and is DC state, so it is set on every call; a mode change
    // does not produce a new handle.
    SetROP2(dc, m_pen.Rop2());
}

void TCanvas::RequireBrush() {
    HDC dc = CheckedDC();
    HBRUSH brush = m_brush.Handle();
    if (brush != m_selectedBrush) {
        SelectObject(dc, brush);
        m_selectedBrush = brush;
    }
    // A solid brush also gives text and styled pens an opaque background of its colour.
    if (m_brush.Style() == bsSolid && !m_brush.Bitmap()) {
        SetBkColor(dc, m_brush.Color());
        SetBkMode(dc, OPAQUE);
    } else {
        // Hatched, clear and pattern brushes get a transparent background whose colour is the
        // complement of the brush's RGB value masked to 24 bits; for example, white 0xFFFFFF gives
        // 0x000000.
        SetBkColor(dc, static_cast<TColor>(~ColorToRGB(m_brush.Color()) & 0xFFFFFF));
        SetBkMode(dc, TRANSPARENT);
    }
}

void TCanvas::RequireFont() {
    HDC dc = CheckedDC();
    HFONT font = m_font.Handle();
    if (font != m_selectedFont) {
        SelectObject(dc, font);
        m_selectedFont = font;
    }
    // Text colour is set on every call because changing the font colour keeps the same handle.
    SetTextColor(dc, m_font.Color());
}

TPoint TCanvas::PenPos() const {
    TPoint p;
    GetCurrentPositionEx(CheckedDC(), &p);
    return p;
}

void TCanvas::MoveTo(int x, int y) {
    MoveToEx(CheckedDC(), x, y);
}

void TCanvas::LineTo(int x, int y) {
    // The pen is selected first, then the brush, which also sets the background that styled pens
    // use; both helpers check the DC, so m_dc is non-zero afterwards.
    RequirePen();
    RequireBrush();
    kv::LineTo(m_dc, x, y);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    RequirePen();
    RequireBrush();
    kv::Polyline(m_dc, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    RequirePen();
    RequireBrush();
    kv::Polygon(m_dc, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    RequirePen();
    RequireBrush();
    kv::Rectangle(m_dc, x1, y1, x2, y2);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    RequirePen();
    RequireBrush();
    kv::Ellipse(m_dc, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    RequirePen();
    RequireBrush();
    kv::RoundRect(m_dc, x1, y1, x2, y2, cornerWidth, cornerHeight);
}

void TCanvas::FillRect(const TRect& r) {
    // FillRect and FrameRect pass the brush handle explicitly but still call RequireBrush, which
    // keeps the selected brush and background in step with it.
    RequireBrush();
    kv::FillRect(m_dc, r, m_brush.Handle());
}

void TCanvas::FrameRect(const TRect& r) {
    RequireBrush();
    kv::FrameRect(m_dc, r, m_brush.Handle());
}

void TCanvas::DrawFocusRect(const TRect& r) {
    kv::DrawFocusRect(CheckedDC(), r);
}

COLORREF TCanvas::Pixel(int x, int y) const {
    return GetPixel(CheckedDC(), x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    kv::SetPixel(CheckedDC(), x, y, color);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    RequireFont();
    RequireBrush();
    kv::TextOut(m_dc, x, y, text);
    // The pen moves on to the end of the text, so consecutive TextOuts can chain.
    TSize size;
    GetTextExtentPoint32(m_dc, text, size);
    // The end point is summed in 64 bits and passed through ClampCoordinate, so a large x plus the
    // text width cannot overflow int.
    MoveToEx(m_dc, DeviceContext::ClampCoordinate(int64_t(x) + size.cx), y);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    RequireFont();
    RequireBrush();
    uint32_t options = ETO_CLIPPED;
    // Only bsClear leaves out ETO_OPAQUE; hatched and pattern brushes still ask for an opaque
    // rectangle.
    if (m_brush.Style() != bsClear) options |= ETO_OPAQUE;
    kv::ExtTextOut(m_dc, x, y, options, &r, text);
}

void TCanvas::ExtTextOut(int x, int y, uint32_t options, const TRect* r, const std::string& text) {
    RequireFont();
    RequireBrush();
    kv::ExtTextOut(m_dc, x, y, options, r, text);
}

int TCanvas::DrawText(const std::string& text, TRect& r, uint32_t format) {
    RequireFont();
    RequireBrush();
    return kv::DrawText(m_dc, text, r, format);
}

TSize TCanvas::TextExtent(const std::string& text) {
    // Measuring needs only the font, so no brush or background is set.
    RequireFont();
    TSize size;
    GetTextExtentPoint32(m_dc, text, size);
    return size;
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    RequireBrush();
    // Source and destination sizes both come from the rectangles, so differing sizes stretch, and
    // both canvases must have a DC.
    StretchBlt(CheckedDC(), dest.Left, dest.Top, dest.Width(), dest.Height(), source.CheckedDC(),
               sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height(), SRCCOPY);
}

void TCanvas::Draw(int x, int y, HBITMAP bitmap) {
    BITMAP info;
    // The bitmap's own size gives the destination rectangle, so an unknown handle throws here
    // before anything is drawn.
    if (!GetObject(bitmap, info)) throw EInvalidHandle("Invalid handle");
    DrawBitmap(CheckedDC(), TRect::FromSize(x, y, info.bmWidth, info.bmHeight), bitmap);
}

void TCanvas::StretchDraw(const TRect& dest, HBITMAP bitmap) {
    // The bitmap is scaled to fill dest, whatever its own size.
    DrawBitmap(CheckedDC(), dest, bitmap);
}

TRect TCanvas::ClipRect() const {
    TRect r;
    GetClipBox(CheckedDC(), r);
    return r;
}

} // namespace kv
