#pragma once
// Drawing and date-parsing helpers that several controls share. Class-level
// operations only; there are no instances.
#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace kv {

class GStuff {
public:
    GStuff() = delete;

    // Image Index of the list, copied onto a white bitmap of the image's
    // size and drawn with StretchDrawBitmap. An index outside the list is an
    // EListError.
    static void StretchDrawImage(TCanvas& Canvas, const TRect& Rect, HIMAGELIST ImageList, int Index);
    // The bitmap stretched to Rect through an independent copy of its
    // pixels, so that it reaches every kind of DC (printers included) and
    // works while the bitmap is selected elsewhere. EInvalidHandle for a
    // handle that is not a bitmap.
    static void StretchDrawBitmap(TCanvas& Canvas, const TRect& Rect, HBITMAP Bitmap);
    // A new 2 x 2 checker, A at (0,0) and (1,1), B at (1,0) and (0,1): as a
    // brush pattern an even mix of the two colours. The caller owns it.
    static HBITMAP CreatePyjamasBitmap(TColor A, TColor B);
    // Red, green and blue each multiplied by Factor, rounded and held within
    // 0..255, so that no channel spills into its neighbour. A system colour
    // is resolved to its RGB value first.
    static TColor ScaleColor(TColor Color, double Factor);
    // Fills Rect with horizontal lines that darken for two thirds of the
    // height and lighten again towards the bottom; small bars are a plain
    // fill. Nothing is drawn outside Rect. Leaves the pen and brush in Color.
    static void DrawGradientBar(TCanvas& Canvas, const TRect& Rect, TColor Color);
    // Four 5 x 5 squares in Color inside the corners of Rect.
    static void DrawCornerHandles(TCanvas& Canvas, const TRect& Rect, TColor Color = clBlack);
    // Reads a date that may name its month by the short month name (when the
    // short date format shows one, "MMM"); a time of day in the text is
    // dropped. A text that is no date is an EConvertError.
    static TDateTime StrToDateMonthNames(const std::string& S,
                                         const TFormatSettings& Settings = FormatSettings());

    static constexpr int kHandleSize = 5;
    static constexpr int kPlainFillSize = 14;
};

} // namespace kv
