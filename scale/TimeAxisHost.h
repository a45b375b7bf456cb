#pragma once
// What a TimeAxis needs from the control that shows it: the length of the
// axis, the duration of a run of pixels (which the control may redefine), the
// print scale along the axis, and the reactions to a changed window.
#include "platform/rtl/DateTime.h"

namespace kv {

class TimeAxisHost {
public:
    virtual ~TimeAxisHost() = default;
    // Length of the axis in pixels.
    virtual int AxisScaleLen() = 0;
    // Duration of N pixels.
    virtual double AxisPixelLenToDate(int N) = 0;
    // 1 on screen, the print scale along the axis while printing.
    virtual double AxisPrintScale() = 0;
    // Sets the scale; the control's own SetScale, which a subclass may redefine.
    virtual void AxisSetScale(double Value) = 0;
    // Rebuild the marks after a change of the window or of the hidden time.
    virtual void AxisRebuildMarks() = 0;
    // The window changed; the picture is out of date.
    virtual void AxisInvalidate() = 0;
    // Asked after a zoom: true refuses the new window.
    virtual bool AxisLimitScaling(TDateTime AStart, TDateTime AStop, double AScale) = 0;
};

} // namespace kv
