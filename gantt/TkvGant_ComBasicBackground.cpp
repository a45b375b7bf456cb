// The Gantt area's background: stripes along the rows (or bands along the
// scale's long periods), the line for today, the user's background hook, the
// lines under the scale's marks and the focus rectangle. While printing
// everything lands in print pixels and the paper stays white.
#include <algorithm>

#include "gantt/TkvGant_ComBasic.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Math.h"

namespace kv {

namespace {

constexpr TColor kShortLineColor = 0x808080;
// Lower marks closer than this (screen pixels) get a line at every other one.
constexpr int kShortLineSpacing = 29;

void VerticalLine(TCanvas& Canvas, int X, int Height) {
    Canvas.MoveTo(X, 0);
    Canvas.LineTo(X, Height);
}

} // namespace

void TkvGant_ComBasic::DrawBackground() {
    TCanvas& canvas = itsGA->DrawCanvas();
    DrawStripes(canvas);
    DrawTodayLine(canvas);
    if (OnUserDrawBackground)
        OnUserDrawBackground(this, TRect{0, 0, itsGA->Width(), itsGA->Height()}, &canvas);
    if (m_destroying) return;
    TCanvas& after = itsGA->DrawCanvas();
    after.Pen().SetWidth(1);
    after.Pen().SetMode(pmCopy);
    after.Pen().SetStyle(psSolid);
    DrawGridLines(after);
    // The focus shows on screen only.
    if (!itsGA->IsPrinting() && itsGA->Focused()) {
        after.Brush().SetStyle(bsSolid);
        after.Brush().SetColor(clWhite);
        after.DrawFocusRect({2, 2, itsGA->Width() - 2, itsGA->Height() - 2});
    }
}

double TkvGant_ComBasic::TickFactor() const {
    // A print of the scaler leaves its marks in print pixels: each line is
    // scaled once, from whatever pixels the marks are in, to ours.
    const double made = itsDateScaler->TickPixelScale();
    return itsGA->EffectiveScaleX() / (made > 0 ? made : 1.0);
}

void TkvGant_ComBasic::FillStripe(TCanvas& Canvas, const TRect& R, bool Checkered) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    Canvas.Brush().SetStyle(bsSolid);
    if (Checkered && m_pyjamasBitmap) {
        Canvas.Brush().SetBitmap(m_pyjamasBitmap);
        Canvas.FillRect(R);
        Canvas.Brush().SetBitmap(0);
        return;
    }
    Canvas.Brush().SetColor(m_gantPyjamasColor);
    Canvas.FillRect(R);
}

void TkvGant_ComBasic::DrawStripes(TCanvas& Canvas) {
    // A screen paint starts on the buffer just filled with the area's
    // colour, which is the back colour: filling it again would change nothing.
    if (!itsGA->IsPrinting() && itsGA->Color() != m_gantBackColor) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(m_gantBackColor);
        Canvas.FillRect({0, 0, itsGA->Width(), itsGA->Height()});
    }
    if (m_verticalPyjamas)
        DrawVerticalStripes(Canvas);
    else
        DrawHorizontalStripes(Canvas);
}

void TkvGant_ComBasic::DrawHorizontalStripes(TCanvas& Canvas) {
    const int width = itsGA->Width(), height = itsGA->Height();
    // Paper shows the plain colour: a checker does not print well.
    const bool checkered = !itsGA->IsPrinting();
    int stripe = 0;
    // 64 bits: a print at a huge vertical scale makes stripes near the pixel limit.
    int64_t top = 0;
    if (m_useGridNotTree) {
        // The grid's rows as laid out, in its order; below them rows of the last height.
        for (TGantRow* row : RowList->ShownRows()) {
            if (stripe % 2 == 0) FillStripe(Canvas, {0, row->Rect.Top, width, row->Rect.Bottom}, checkered);
            top = row->Rect.Bottom;
            ++stripe;
        }
    }
    // At least a pixel: a print at a tiny vertical scale must still move on.
    const int h = std::max(1, RoundPixel(itsGA->EffectiveScaleY() * LastRowHeight));
    for (; top >= 0 && top < height; top += h, ++stripe)
        if (stripe % 2 == 0)
            FillStripe(
                Canvas,
                {0, static_cast<int>(top), width, static_cast<int>(std::min<int64_t>(top + h, height))},
                checkered);
}

void TkvGant_ComBasic::DrawVerticalStripes(TCanvas& Canvas) {
    const int width = itsGA->Width(), height = itsGA->Height();
    const std::vector<int>& ticks = itsDateScaler->UpperTickPixels();
    const double factor = TickFactor();
    // The parity follows the scale's upper periods, so a band keeps its
    // colour while the view scrolls by whole periods.
    const int first = itsDateScaler->FirstUpperNumber();
    int b = 0, c = 0, skipped = 0;
    for (size_t i = 0; b < width;) {
        const int w = i < ticks.size() ? RoundPixel(ticks[i++] * factor) : width;
        if (w < b) {
            skipped = 1;
            continue;
        }
        FillStripe(Canvas, {b, 0, w, height}, ((c + first + skipped) & 1) == 0);
        b = w;
        ++c;
    }
}

void TkvGant_ComBasic::DrawTodayLine(TCanvas& Canvas) {
    if (!TodayLineOnOff) return;
    int x = itsDateScaler->DateToPixel(Date() + 0.5);
    if (x <= 0 || x >= itsDateScaler->Width()) return;
    x = RoundPixel(x * itsGA->EffectiveScaleX());
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetMode(pmCopy);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(TodayLineColor);
    // The area's height is in the pixels drawn in, print pixels included.
    VerticalLine(Canvas, x, itsGA->Height());
}

void TkvGant_ComBasic::DrawGridLines(TCanvas& Canvas) {
    const int height = itsGA->Height();
    const double factor = TickFactor();
    if (DrawShortLines) {
        const std::vector<int>& ticks = itsDateScaler->LowerTickPixels();
        // Judged on screen pixels, so a print thins the lines as the screen does.
        const double made = std::max(itsDateScaler->TickPixelScale(), 1e-9);
        const size_t step = ticks.size() < 2 || (ticks[1] - ticks[0]) / made > kShortLineSpacing ? 1 : 2;
        Canvas.Pen().SetColor(kShortLineColor);
        for (size_t i = 0; i < ticks.size(); i += step)
            VerticalLine(Canvas, RoundPixel(ticks[i] * factor), height);
    }
    Canvas.Pen().SetColor(clBackground);
    if (DrawLongLines)
        for (int tick : itsDateScaler->UpperTickPixels())
            VerticalLine(Canvas, RoundPixel(tick * factor), height);
}

} // namespace kv
