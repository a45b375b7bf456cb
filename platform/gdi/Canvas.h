#pragma once
// TCanvas and its drawing tools, as the component framework knows them: a
// canvas wraps a DC (it does not own it) and selects its Pen, Brush and
// Font into it just before a drawing call needs them. Each tool keeps its
// GDI object until one of its properties changes, so drawing many times
// with the same tool creates and selects nothing new.
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace kv {

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint32_t; // a set of TFontStyle bits

// Common part of the tools: a lazily made GDI object and a change event.
class TGraphicsObject {
public:
    virtual ~TGraphicsObject();
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;

    std::function<void()> OnChange;

protected:
    TGraphicsObject() = default;
    // Drops the GDI object (made again on next use) and reports the change.
    void Changed();
    HGDIOBJ m_handle = 0;
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int Width() const { return m_width; }
    void SetWidth(int width);
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return m_mode; }
    void SetMode(TPenMode mode);
    void Assign(const TPen& other);

    HPEN Handle();
    int Rop2() const;

private:
    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    TPenMode m_mode = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style);
    // A pattern bitmap (not owned; copied into the brush when it is made).
    // Setting one makes the brush a pattern brush; 0 goes back to Style.
    HBITMAP Bitmap() const { return m_bitmap; }
    void SetBitmap(HBITMAP bitmap);
    void Assign(const TBrush& other);

    HBRUSH Handle();

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
    HBITMAP m_bitmap = 0;
};

class TFont : public TGraphicsObject {
public:
    TFont() = default;
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name);
    // Points at 96 pixels per inch; Height is the (negative) character height in pixels.
    int Size() const;
    void SetSize(int points);
    int Height() const { return m_height; }
    void SetHeight(int pixels);
    TColor Color() const { return m_color; }
    void SetColor(TColor color); // text colour only: keeps the GDI object
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    // Tenths of a degree, counter-clockwise.
    int Orientation() const { return m_orientation; }
    void SetOrientation(int tenths);
    void Assign(const TFont& other);

    HFONT Handle();
    LOGFONT LogFont() const;

private:
    std::string m_name = "Arial";
    int m_height = -11; // 8 points
    TColor m_color = clWindowText;
    TFontStyles m_style = 0;
    int m_orientation = 0;
};

class TCanvas {
public:
    explicit TCanvas(HDC dc = 0);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return m_dc; }
    // Changes the DC drawn on; the tools are selected into it again when used.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return m_dc != 0; }

    TPen& Pen() { return m_pen; }
    TBrush& Brush() { return m_brush; }
    TFont& Font() { return m_font; }

    TPoint PenPos() const;
    void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // Leaves PenPos at the end of the text.
    void TextOut(int x, int y, const std::string& text);
    // Text clipped to r, its background filled unless the brush is clear.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    // The DC's text output with the canvas's font and brush; the pen stays
    // where it is, so nothing is measured.
    void ExtTextOut(int x, int y, uint32_t options, const TRect* r, const std::string& text);
    int DrawText(const std::string& text, TRect& r, uint32_t format);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    void Draw(int x, int y, HBITMAP bitmap);
    void StretchDraw(const TRect& dest, HBITMAP bitmap);
    // The drawable area, in logical coordinates.
    TRect ClipRect() const;

private:
    void RequirePen();
    void RequireBrush();
    void RequireFont();
    HDC CheckedDC() const;

    HDC m_dc = 0;
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    HPEN m_selectedPen = 0;
    HBRUSH m_selectedBrush = 0;
    HFONT m_selectedFont = 0;
};

} // namespace kv
