#pragma once
// The rules by which the start and stop of a dragged time item are rounded.
// Both grids are anchored at midnight of the day concerned, and halves go to
// the even multiple. A grid that a pixel cannot show is coarsened to a whole
// multiple of itself (EffectiveSnap). A step that is zero, negative, infinite
// or not a number means "no snapping" for its side.
#include "platform/rtl/DateTime.h"

namespace kv {

class TSnapHandler {
public:
    bool StartSnapONOFF = true;
    bool LengthSnapONOFF = true;
    // When moving, keep the rounded stop instead of the length before the move.
    bool LengthSnapOnMoveONOFF = false;
    TDateTime StartSnap = 5.0 / MinsPerDay;
    TDateTime LengthSnap = 1.0 / HoursPerDay;
    // The duration of one pixel of the time axis; set by the owner before every use.
    double PixelSpan = 0;

    // Snap times K, with K the number of whole steps in one pixel, when that
    // is coarser than Snap; else Snap itself.
    TDateTime EffectiveSnap(TDateTime Snap) const;
    // Rounds Stop to the length grid, then Start to the start grid.
    void SnapRange(TDateTime& Start, TDateTime& Stop) const;
    // Rounds the start of a moved item; the length stays unless LengthSnapOnMoveONOFF.
    void SnapMove(TDateTime& Start, TDateTime& Stop) const;
    // A move of more than half a day at both ends goes by whole days,
    // keeping the times of day of OldStart and OldStop.
    void SnapDays(TDateTime& Start, TDateTime& Stop, TDateTime OldStart, TDateTime OldStop) const;

    // Whether Snap is a usable step (finite and positive).
    static bool IsSnapStep(TDateTime Snap);
    // Value rounded to the nearest multiple of Step counted from midnight of its day.
    static TDateTime SnapToGrid(TDateTime Value, TDateTime Step);
};

} // namespace kv
