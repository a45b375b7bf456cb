#pragma once
// A time axis of a given length with its mark builder, without a control.
#include "platform/rtl/DateTime.h"
#include "scale/ScaleMarkBuilder.h"
#include "scale/TimeAxis.h"

namespace kv {

class AxisFixture : public TimeAxisHost {
public:
    explicit AxisFixture(int Length = 700) : Length(Length) {}

    // Sets the window without limits and rebuilds the marks.
    void Show(TDateTime AStart, TDateTime AStop) {
        Axis.InitWindow(AStart, AStop);
        Axis.ChangePending = false;
        AxisRebuildMarks();
    }

    int AxisScaleLen() override { return Length; }
    double AxisPixelLenToDate(int N) override { return Axis.Scale() * N; }
    double AxisPrintScale() override { return PrintScale; }
    void AxisSetScale(double Value) override { Axis.SetScale(Value); }
    void AxisRebuildMarks() override { Marks.RebuildMarks(Axis, *this); }
    void AxisInvalidate() override { ++Invalidations; }
    bool AxisLimitScaling(TDateTime, TDateTime, double) override { return RefuseZoom; }

    int Length;
    double PrintScale{1};
    bool RefuseZoom{false};
    int Invalidations{0};
    TimeAxis Axis{*this};
    ScaleMarkBuilder Marks;
};

inline TDateTime Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}
inline TDateTime At(int y, int m, int d, int h, int mi = 0) {
    return EncodeDate(y, m, d) + EncodeTime(h, mi, 0, 0);
}

} // namespace kv
