#pragma once
// One link line: an orthogonal path from P1 to P2 with its arrow head, in
// the shape of a link style. The chart's links and the rubber band of a
// dependency drag both draw with it.
#include "gantt/TkvDataEntity_Link.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Geometry.h"

namespace kv {

// Link may be nil (the rubber band); its StartFinishOption tlsfSS routes the
// line around the left of both starts. PenWidth 0 draws 1-pixel lines.
// FactorX and FactorY scale the arrow and the detour while printing.
// tlsUserDraw is drawn as tlsMSProject.
void DrawLinkLine(TPoint P1, TPoint P2, const TkvDataEntity_Link* Link, int PenWidth, TColor Color,
                  TLinkStyle Style, TCanvas& Canvas, double FactorX = 1.0, double FactorY = 1.0);

} // namespace kv
