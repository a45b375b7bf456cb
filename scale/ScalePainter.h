#pragma once
// Draws the date scaler: the ticks and labels of both rows, the boxed look,
// the step buttons, the range indicator and the focus frame. It also records
// the rounded tick positions that the owners read to line their grids up with
// the scale, and where the step buttons were drawn.
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "scale/ScaleTypes.h"

namespace kv {

class TimeAxis;
class ScaleMarkBuilder;

// What one paint needs to know about the control and may call back into it.
struct ScalePaintContext {
    int Width{0};
    int Height{0};
    int ScaleLen{0};
    bool Horizontal{false};
    double EffectiveScaleX{1};
    double EffectiveScaleY{1};
    bool Printing{false};
    bool Focused{false};
    TColor Color{clBtnFace};
    // Rescales the canvas font for printing.
    std::function<void(TCanvas&)> ScalePrintFont;
    std::function<void(TCanvas&, const TRect&)> UserDrawBackground;
    std::function<void(TCanvas&, const TRect&)> UserDrawForeground;
    // Runs after the indicator: where a paint announces a change of the window.
    std::function<void()> AnnounceChange;
};

class ScalePainter {
public:
    ScalePainter();

    // Display settings.
    TFont TextFont1, TextFont2, TextFont3;
    TLookAndFeel LookAndFeel{tlfClassic};
    TScrollButtons ScrollButtons{tsbClassic};
    bool VerticalText{false};
    bool IndicatorOn{true};
    TIndicatorStyle IndicatorStyle{isNormal};
    bool LongDatesToLeftEnd{false};
    TOnInfoStringEvent OnInfoStringEvent;

    // Button state: drawn pressed while stepping that way.
    bool SteppingBack{false};
    bool SteppingForward{false};

    // Filled by each DrawAll.
    std::vector<int> LowerTickPixels;
    std::vector<int> UpperTickPixels;
    // The print scale the tick lists were made at: 1 after a screen paint.
    double TickPixelScale = 1;
    TRect BackButtonRect{-1, -1, -1, -1};
    TRect ForwardButtonRect{-1, -1, -1, -1};

    void DrawAll(TCanvas& C, const TRect& R, TimeAxis& Axis, const ScaleMarkBuilder& Marks,
                 const ScalePaintContext& Ctx);

    // The range indicator's text for the isSober and isNormal styles, before the hook.
    static std::string SoberText(TDateTime Start, TDateTime Stop);

private:
    struct Pass;
    void Ticks(Pass& p, bool Lower);
    void Labels(Pass& p, bool Lower);
    void DrawLabel(Pass& p, std::string Text, TScalerFont FontIndex, bool LeftAligned, bool Upper, int& Last,
                   int Base, int P);
    void UseFont(Pass& p, TScalerFont FontIndex);
    void BoxLines(Pass& p);
    void Buttons(Pass& p);
    void Indicator(Pass& p);
    int LabelPos(Pass& p, bool Lower, size_t I);
    int BoxPos(Pass& p, bool Lower, size_t I);
};

} // namespace kv
