// The speed of the time axis on a 1920-pixel axis: the conversions every item
// and every mouse gesture go through, and the mark rebuild after a rescale.
#include <benchmark/benchmark.h>

#include "platform/rtl/DateTime.h"
#include "scale/ScaleMarkBuilder.h"
#include "scale/TimeAxis.h"

using namespace kv;

namespace {

// A minimal host for one TimeAxis: the scale is always 1920 pixels long, the print scale is 1,
// scaling is never limited and invalidation does nothing. Rebuilding the marks passes Axis and
// this host to Marks.
class Axis1920 : public TimeAxisHost {
public:
    explicit Axis1920(bool hideWeekend) {
        // Jan 1 to Mar 1 2024 is 60 days, which is why the rescale benchmark uses scales near 60 /
        // 1920.
        Axis.InitWindow(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1));
        // Sets bits 0 and 6 of the hidden-day mask when hideWeekend is true.
        if (hideWeekend) Axis.SetHiddenDays((1u << 0) | (1u << 6));
        AxisRebuildMarks();
    }
    int AxisScaleLen() override { return 1920; }
    // Days for N pixels: at a scale of 60 / 1920, N = 1920 gives 60 days.
    double AxisPixelLenToDate(int N) override { return Axis.Scale() * N; }
    double AxisPrintScale() override { return 1; }
    void AxisSetScale(double Value) override { Axis.SetScale(Value); }
    void AxisRebuildMarks() override { Marks.RebuildMarks(Axis, *this); }
    void AxisInvalidate() override {}
    bool AxisLimitScaling(TDateTime, TDateTime, double) override { return false; }

    // Declared before Marks, so both exist when the constructor body calls AxisRebuildMarks.
    TimeAxis Axis{*this};
    ScaleMarkBuilder Marks;
};

void BM_DateToPixel(benchmark::State& state) {
    Axis1920 a(state.range(0) != 0);
    const TDateTime start = a.Axis.Start(), span = a.Axis.Stop() - a.Axis.Start();
    double d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Axis.DateToPixel(start + d));
        d += 0.37;
        // The offset wraps within the span, so every date stays inside the window.
        if (d > span) d -= span;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateToPixel)->ArgName("weekendHidden")->Arg(0)->Arg(1);

void BM_PixelToDate(benchmark::State& state) {
    Axis1920 a(state.range(0) != 0);
    int p = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Axis.PixelToDate(p));
        // Steps 37 pixels and wraps at 1920, so it visits many pixels instead of one.
        p = (p + 37) % 1920;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PixelToDate)->ArgName("weekendHidden")->Arg(0)->Arg(1);

// A rescale and the rebuild of both rows of marks it causes.
void BM_RebuildMarksAfterRescale(benchmark::State& state) {
    Axis1920 a(state.range(0) != 0);
    const double scales[] = {60.0 / 1920, 61.0 / 1920};
    int i = 0;
    for (auto _ : state) {
        // i ^= 1 alternates 1, 0, 1, ..., so the scale swings between 61/1920 and 60/1920 and no
        // two calls in a row pass the same value.
        a.Axis.SetScale(scales[i ^= 1]);
        // Reads the mark count so the rebuild's result is used.
        benchmark::DoNotOptimize(a.Axis.LowerMarks.size());
    }
}
BENCHMARK(BM_RebuildMarksAfterRescale)
    ->ArgName("weekendHidden")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
