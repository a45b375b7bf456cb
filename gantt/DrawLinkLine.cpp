/*
 * Works out where a link line between two Gantt items starts and stops, routes it as an orthogonal
 * polyline, and draws it with an arrow head. LinkEndPoints gives the two points and the style,
 * RouteLinkLine turns two points into a polyline plus a tip and a direction, and DrawLinkLine
 * strokes that route and adds the head.
 */
#include "gantt/DrawLinkLine.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
int Scaled(int Pixels, double Factor) {
    return static_cast<int>(std::nearbyint(Pixels * Factor));
}
} // namespace

TLinkEnds LinkEndPoints(const TRect& R1, const TRect& R2, bool SameRow, TLinkStyle Style,
                        TLinkStartFinishOption Option) {
    TLinkEnds ends;
    TPoint& start = ends.Start;
    TPoint& stop = ends.Stop;
    start = {R1.Left + (R1.Right - R1.Left) / 2, R1.Top + (R1.Bottom - R1.Top) / 2};
    // Ends in one row always get tlsDefault as their style, whatever Style asks for.
    const TLinkStyle s = SameRow ? tlsDefault : Style;
    ends.Style = s;
    stop = {R2.Left + (R2.Right - R2.Left) / 2, R2.Top + (R2.Bottom - R2.Top) / 2};
    // tlsMSProject aims at R2's facing edge: its top when R2 lies lower than R1, otherwise its
    // bottom.
    if (s == tlsMSProject) stop.Y = R2.Top > R1.Top ? R2.Top : R2.Bottom;
    // The arrow shift: how far a filled head moves the stop off the item's edge.
    int a = 0;
    // Picks the vertical edge each end uses; a is 3 when the line enters R2 at its left edge and
    // -3 at its right.
    switch (Option) {
    case tlsfNormal:
        if (start.X < stop.X) {
            start.X = R1.Right;
            stop.X = R2.Left;
            a = 3;
        } else {
            start.X = R1.Left;
            stop.X = R2.Right;
            a = -3;
        }
        break;
    case tlsfSS:
        start.X = R1.Left;
        stop.X = R2.Left;
        stop.Y = R2.Top + (R2.Bottom - R2.Top) / 2;
        break;
    case tlsfSF:
        start.X = R1.Left;
        stop.X = R2.Right;
        a = -3;
        break;
    case tlsfFS:
        start.X = R1.Right;
        stop.X = R2.Left;
        a = 3;
        break;
    case tlsfFF:
        start.X = R1.Right;
        stop.X = R2.Right;
        a = -3;
        break;
    }
    // Only tlsMSProject applies the shift; e.g. tlsfFS with R2.Left 100 gives stop.X 103.
    if (s == tlsMSProject) stop.X += a;
    return ends;
}

TLinkRoute RouteLinkLine(TPoint P1, TPoint P2, const TkvDataEntity_Link* Link, TLinkStyle Style,
                         double FactorX, double FactorY) {
    const int B = Scaled(3, FactorY), G = Scaled(7, FactorX);
    TLinkRoute route;
    int d = 1;
    TPoint e = P2;
    route.Points.push_back(P1);
    if (Link && Link->StartFinishOption == tlsfSS) {
        // Detours G pixels left of the leftmost end and reaches P2 horizontally, with Direction
        // left at 1.
        int x0 = std::min(P1.X, e.X) - G;
        route.Points.push_back({x0, P1.Y});
        route.Points.push_back({x0, e.Y});
        route.Points.push_back({e.X, e.Y});
    } else if (Style == tlsDefault) {
        if (e.X < P1.X) d = -1;
        // The line stops one pixel short of the item.
        e.X -= d;
        // E.g. P1 (10,20), P2 (50,40): tip (49,40), xm 29, points (10,20) (29,20) (29,40) (49,40).
        int xm = P1.X + (e.X - P1.X) / 2;
        route.Points.push_back({xm, P1.Y});
        route.Points.push_back({xm, e.Y});
        route.Points.push_back({e.X, e.Y});
    } else {
        route.FilledHead = true;
        // d -1 means the target lies lower and the head points down: P1 (10,20), P2 (50,40), B 3
        // give tip (53,39) and points (10,20) (53,20) (53,36).
        if (P1.Y < e.Y) d = -1;
        e.X = P1.X < e.X ? e.X + B : e.X - B;
        e.Y += d;
        route.Points.push_back({e.X, P1.Y});
        route.Points.push_back({e.X, e.Y + B * d});
    }
    route.Tip = e;
    route.Direction = d;
    return route;
}

void DrawLinkLine(TPoint P1, TPoint P2, const TkvDataEntity_Link* Link, int PenWidth, TColor Color,
                  TLinkStyle Style, TCanvas& Canvas, double FactorX, double FactorY) {
    const int A = Scaled(3, FactorX), B = Scaled(3, FactorY);
    const TLinkRoute route = RouteLinkLine(P1, P2, Link, Style, FactorX, FactorY);
    const TPoint e = route.Tip;
    const int d = route.Direction;
    int oldWidth = Canvas.Pen().Width();
    Canvas.Pen().SetColor(Color);
    Canvas.Pen().SetWidth(PenWidth);
    Canvas.MoveTo(P1.X, P1.Y);
    for (size_t i = 1; i < route.Points.size(); ++i)
        Canvas.LineTo(route.Points[i].X, route.Points[i].Y);
    TRect clip = Canvas.ClipRect();
    // The head is drawn only when its tip lies inside the clip rectangle, edges included; the line
    // is drawn either way.
    bool tipShown = e.X >= clip.Left && e.X <= clip.Right && e.Y >= clip.Top && e.Y <= clip.Bottom;
    if (tipShown) {
        if (!route.FilledHead) {
            Canvas.MoveTo(e.X, e.Y);
            Canvas.LineTo(e.X - A * d, e.Y - A);
            Canvas.LineTo(e.X - A * d, e.Y + A);
            Canvas.LineTo(e.X, e.Y);
        } else {
            TColor oldBrush = Canvas.Brush().Color();
            TBrushStyle oldStyle = Canvas.Brush().Style();
            Canvas.Brush().SetColor(Color);
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Polygon({{e.X, e.Y}, {e.X - B, e.Y + B * d}, {e.X + B, e.Y + B * d}});
            Canvas.Brush().SetColor(oldBrush);
            Canvas.Brush().SetStyle(oldStyle);
        }
    }
    // Only the pen width is put back; the pen keeps Color afterwards.
    Canvas.Pen().SetWidth(oldWidth);
}

} // namespace kv
