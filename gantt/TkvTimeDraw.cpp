/*
 * Draws each time item style into a rectangle on a canvas through static functions that keep no
 * state between calls, so every drawer sets the pen or brush it needs itself. The normal, span,
 * line and pipe drawers first pass the rectangle through CutLong. The span and line drawers turn
 * their small measures into device pixels through Scaled with Factor, so printed shapes keep their
 * screen proportions. The private Frame and SpanEnd helpers are shared by the normal, span and
 * line drawers.
 */
#include "gantt/TkvTimeDraw.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "paint/GStuff.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/Math.h"

namespace kv {

namespace {

// With Factor 1 a measure stays as it is; with Factor 2 a measure of 3 becomes 6.
int Scaled(int Measure, double Factor) {
    return RoundPixel(Measure * Factor);
}

// All four pen properties are set, so a dotted or inverting pen left by an earlier drawer cannot
// carry into a shape.
void UsePen(TCanvas& Canvas, TColor Color, int Width) {
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetMode(pmCopy);
    Canvas.Pen().SetColor(Color);
    Canvas.Pen().SetWidth(Width);
}

void UseBrush(TCanvas& Canvas, TColor Color) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Color);
}

// Integer division puts an odd width's middle toward the left: Left 10 and width 7 give 13.
int MiddleX(const TRect& D) {
    return D.Left + (D.Right - D.Left) / 2;
}

int MiddleY(const TRect& D) {
    return D.Top + (D.Bottom - D.Top) / 2;
}

} // namespace

// A rectangle is cut only when it reaches past both limits. One that crosses just one limit keeps
// both edges, so Left -800 with Right 300 stays as it is.
TRect TkvTimeDraw::CutLong(TRect D) {
    if (D.Left < kCutLeft && D.Right > kCutRight) {
        D.Left = kCutLeft;
        D.Right = kCutRight;
    }
    return D;
}

// FrameRect draws with the brush, so the frame colour goes on the brush, and the brush is left
// black afterwards.
void TkvTimeDraw::Frame(TCanvas& Canvas, const TRect& R) {
    UseBrush(Canvas, clBlack);
    Canvas.FrameRect(R);
}

void TkvTimeDraw::DrawNormal(TCanvas& Canvas, TColor Color, TRect D) {
    D = CutLong(D);
    UseBrush(Canvas, Color);
    Canvas.FillRect(D);
    Frame(Canvas, D);
}

void TkvTimeDraw::DrawSpan(TCanvas& Canvas, TColor Color, TRect D, double Factor) {
    D = CutLong(D);
    // With Factor 1 the bar is 4 high and each triangle is 3 rows tall in a box 5 wide. Each tip
    // moves 3 pixels inward from its box's middle: the left tip lands at Left+5 and the right one
    // at Right-6, since the second offset is negated.
    const int a = Scaled(4, Factor), t = Scaled(3, Factor), o = Scaled(3, Factor), e = Scaled(5, Factor);
    const TRect bar{D.Left, D.Top, D.Right, D.Top + a};
    UseBrush(Canvas, Color);
    Canvas.FillRect(bar);
    Frame(Canvas, bar);
    UsePen(Canvas, Color, 1);
    SpanEnd(Canvas, Color, {D.Left, D.Top + a, D.Left + e, D.Top + a + t}, o);
    SpanEnd(Canvas, Color, {D.Right - e, D.Top + a, D.Right, D.Top + a + t}, -o);
}

// The rows run from two below the box's bottom up to one above its top. With Top 4 and Bottom 7, y
// goes from 8 down to 3, which is six rows, and the widest row spans x-5..x+5.
void TkvTimeDraw::SpanEnd(TCanvas& Canvas, TColor Color, const TRect& Box, int Offset) {
    const int bottom = Box.Bottom + 2;
    const int x = Box.Left + (Box.Right - Box.Left) / 2 + Offset;
    // Widening by a pixel on each side per row upward: a triangle pointing down.
    Canvas.Pen().SetColor(Color);
    int k = 0;
    for (int y = bottom - 1; y >= Box.Top - 1; --y, ++k) {
        Canvas.MoveTo(x - k, y);
        Canvas.LineTo(x + k, y);
    }
    // K is the half-width of the widest row. The two black edges run from Box.Top down to the tip
    // row, and the right edge is drawn a pixel further left.
    const int K = k - 1;
    Canvas.Pen().SetColor(clBlack);
    Canvas.MoveTo(x - K, Box.Top);
    Canvas.LineTo(x, bottom);
    Canvas.MoveTo(x + K - 1, Box.Top);
    Canvas.LineTo(x - 1, bottom);
}

void TkvTimeDraw::DrawLine(TCanvas& Canvas, TColor Color, TRect D, double Factor, bool WithEndBars) {
    D = CutLong(D);
    const int ym = MiddleY(D);
    UsePen(Canvas, Color, Scaled(3, Factor));
    Canvas.MoveTo(D.Left, ym);
    // Ending at Right - 1 keeps the 3-wide line inside D; with Factor 1 the frame around it is 4
    // rows tall.
    Canvas.LineTo(D.Right - 1, ym);
    // Set back to 1 so that later pen drawing on this canvas is not 3 wide.
    Canvas.Pen().SetWidth(1);
    const int half = Scaled(2, Factor);
    Frame(Canvas, {D.Left, ym - half, D.Right, ym + half});
    if (!WithEndBars) return;
    Frame(Canvas, {D.Left, D.Top, D.Left + 2, D.Bottom});
    Frame(Canvas, {D.Right - 2, D.Top, D.Right, D.Bottom});
}

void TkvTimeDraw::DrawWave(TCanvas& Canvas, TColor Color, const TRect& D) {
    constexpr int kPoints = 20;
    const double w = D.Right - D.Left, h = D.Bottom - D.Top;
    const int ym = MiddleY(D);
    // The stretch before the first point stays empty; on a rectangle
    // narrower than the points, points on the same column are not joined.
    std::vector<TPoint> points;
    points.reserve(kPoints);
    for (int i = 1; i <= kPoints; ++i) {
        const int x = D.Left + RoundPixel(i * w / kPoints);
        // Point i lies at i/20 of the width and of a full sine period, scaled to half the height.
        // Since y grows downward, the first half of the period lies below the middle.
        const int y = ym + RoundPixel(std::sin(i * 2 * std::numbers::pi / kPoints) * h / 2);
        if (points.empty() || x > points.back().X) points.push_back({x, y});
    }
    UsePen(Canvas, Color, 3);
    // A polyline needs two points. A rectangle 0 wide keeps only the first point and draws
    // nothing.
    if (points.size() > 1) Canvas.Polyline(points);
    Canvas.Pen().SetWidth(1);
}

void TkvTimeDraw::DrawRomb(TCanvas& Canvas, TColor Color, const TRect& D) {
    const int xm = MiddleX(D), ym = MiddleY(D);
    UsePen(Canvas, Color, 3);
    // The fifth point closes the outline back at the left middle.
    Canvas.Polyline({{D.Left, ym}, {xm, D.Top}, {D.Right, ym}, {xm, D.Bottom}, {D.Left, ym}});
    Canvas.Pen().SetWidth(1);
}

void TkvTimeDraw::DrawImage(TCanvas& Canvas, const ImageList* Images, int ImageIndex, bool Printing,
                            const TRect& D) {
    // An index the host got wrong costs this item its image, not the whole paint.
    if (!Images || ImageIndex < 0 || ImageIndex >= Images->Count()) return;
    // While printing, the image is stretched into a square whose side is D's height: D from 10,20
    // to 200,50 gives 10,20 to 40,50.
    if (Printing)
        Images->StretchDraw(Canvas.Handle(), {D.Left, D.Top, D.Left + (D.Bottom - D.Top), D.Bottom},
                            ImageIndex);
    else
        Images->Draw(Canvas.Handle(), D.Left, D.Top, ImageIndex);
}

void TkvTimeDraw::DrawPipe(TCanvas& Canvas, TColor Color, TRect D) {
    GStuff::DrawGradientBar(Canvas, CutLong(D), Color);
}

void TkvTimeDraw::DrawSelectHandles(TCanvas& Canvas, TColor SelectionColor, const TRect& D) {
    GStuff::DrawCornerHandles(Canvas, D, SelectionColor);
}

} // namespace kv
