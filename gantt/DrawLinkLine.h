#pragma once
// One link line: an orthogonal path from P1 to P2 with its arrow head, in
// the shape of a link style. The chart's links and the rubber band of a
// dependency drag both draw with it.
#include <vector>

#include "gantt/TkvDataEntity_Link.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Geometry.h"

namespace kv {

// The path of a link line and where its head sits.
struct TLinkRoute {
    std::vector<TPoint> Points; // from P1, at least two
    TPoint Tip{0, 0};
    // 1 or -1: which way the head points.
    int Direction = 1;
    // A filled head pointing up or down rather than an outlined one along the line.
    bool FilledHead = false;
};

// Where a link's line starts and stops between the rectangles of its two
// ends, and the style it is drawn in: a tlsMSProject link within one row is
// drawn as tlsDefault.
struct TLinkEnds {
    TPoint Start{0, 0};
    TPoint Stop{0, 0};
    TLinkStyle Style = tlsDefault;
};
TLinkEnds LinkEndPoints(const TRect& R1, const TRect& R2, bool SameRow, TLinkStyle Style,
                        TLinkStartFinishOption Option);

// Link may be nil (the rubber band); its StartFinishOption tlsfSS routes the
// line around the left of both starts. FactorX and FactorY scale the arrow
// and the detour while printing. tlsUserDraw is routed as tlsMSProject.
TLinkRoute RouteLinkLine(TPoint P1, TPoint P2, const TkvDataEntity_Link* Link, TLinkStyle Style,
                         double FactorX = 1.0, double FactorY = 1.0);

// PenWidth 0 draws 1-pixel lines.
void DrawLinkLine(TPoint P1, TPoint P2, const TkvDataEntity_Link* Link, int PenWidth, TColor Color,
                  TLinkStyle Style, TCanvas& Canvas, double FactorX = 1.0, double FactorY = 1.0);

} // namespace kv
