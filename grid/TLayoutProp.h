#pragma once
// TLayoutProp: the formatting that many cells share (colours, font, minimum
// size, text alignment and wrapping, frame). Cells point to one; they do not
// own it.
#include <cstdint>
#include <string>

#include "grid/GridTypes.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/Method.h"

namespace kv {

class TLayoutProp;

enum TFrameOption { foLeft, foRight, foTop, foBottom };
using TFrameOptions = TSet<TFrameOption>;
enum TFrameKind { fkNormal, fk3d };

// Called for each frame line; clearing aDoDefaultDraw leaves the line undrawn.
using TOnLineDraw =
    TMethod<void(TLayoutProp* aLayoutProp, TFrameOption aFrameOption, TBabCell* aCell, const TRect& aDrawRect,
                 TPoint aStartPix, TPoint aStopPix, bool& aDoDefaultDraw, TCanvas& aCanvas)>;

class TLayoutProp : public TObject {
public:
    // The DrawText flags the layout implies.
    uint32_t TextFlags() const;
    // The colour of the second line of a 3D frame: each channel lightened by
    // a quarter, at most 255, a system colour resolved first.
    static TColor LightenedFrameColor(TColor Color);

    std::string Name;
    TColor BackColor = clWindow;
    TColor FrontColor = clBlack;
    bool UseFontInfo = false;
    TColor FontColor = clBlack;
    std::string FontName = "Arial";
    int FontSize = 8;
    TFontStyles FontStyle = 0;
    int MinWidth = 20;
    int MinHeight = 20;
    bool WrapTextAndFit = false;
    bool WindowsFlagDraw = false;
    uint32_t WindowsFlags = 0;
    bool FrameOptionsUse = false;
    TFrameOptions FrameOptions;
    TFrameKind FrameKind = fkNormal;
    TColor FrameColor = clBlack;
    bool HorzAlignRight = false;
    bool HorzAlignCenter = false;
    bool VertAlignCenter = false;
    bool EndEllipsis = false;
    TOnLineDraw OnFrameLineDraw;
};

} // namespace kv
