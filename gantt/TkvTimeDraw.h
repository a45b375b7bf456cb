#pragma once
// The shapes of the time item styles, drawn into an item's rectangle on any
// canvas. Class operations only; nothing is kept between calls. Factor scales
// the styles' small measures while printing (1 on screen).
#include "platform/gdi/Canvas.h"

namespace kv {

class ImageList;

class TkvTimeDraw {
public:
    TkvTimeDraw() = delete;

    // Filled with Color, framed in black.
    static void DrawNormal(TCanvas& Canvas, TColor Color, TRect D);
    // A bar 4 high at the top, with a triangle hanging below each end.
    static void DrawSpan(TCanvas& Canvas, TColor Color, TRect D, double Factor);
    // A 3-wide line across the middle in a black frame; with end bars, black
    // bars 2 wide over the full height at both ends.
    static void DrawLine(TCanvas& Canvas, TColor Color, TRect D, double Factor, bool WithEndBars);
    // One sine period across the rectangle.
    static void DrawWave(TCanvas& Canvas, TColor Color, const TRect& D);
    // The outline of the diamond touching the middles of the four edges.
    static void DrawRomb(TCanvas& Canvas, TColor Color, const TRect& D);
    // The image at its own size at the top left; while printing stretched
    // into the square on the left edge. Nothing without a list or for an
    // index outside it.
    static void DrawImage(TCanvas& Canvas, const ImageList* Images, int ImageIndex, bool Printing,
                          const TRect& D);
    // A bar shaded like a pipe, darkest at two thirds of its height.
    static void DrawPipe(TCanvas& Canvas, TColor Color, TRect D);
    // Four 5 x 5 squares in the corners.
    static void DrawSelectHandles(TCanvas& Canvas, TColor SelectionColor, const TRect& D);

    // A rectangle from far left to far right is cut to this stretch before
    // drawing, so no drawing call gets coordinates far outside the view.
    static constexpr int kCutLeft = -500;
    static constexpr int kCutRight = 2000;
    static TRect CutLong(TRect D);

private:
    static void SpanEnd(TCanvas& Canvas, TColor Color, const TRect& Box, int Offset);
    static void Frame(TCanvas& Canvas, const TRect& R);
};

} // namespace kv
