// How fast dragged items are snapped: every mouse move of a drag snaps once.
#include <benchmark/benchmark.h>

#include "paint/TSnapHandler.h"
#include "platform/rtl/DateTime.h"

using namespace kv;

namespace {

void BM_SnapMove(benchmark::State& state) {
    TSnapHandler snap;
    // A span of three minutes as a day fraction (3 / 1440 ≈ 0.00208), since TDateTime counts in
    // days.
    snap.PixelSpan = 3.0 / MinsPerDay;
    const TDateTime base = EncodeDate(2024, 3, 15);
    double shift = 0;
    for (auto _ : state) {
        // Start is 0.3 of a day (07:12) and stop is 0.4 (09:36), both moved by shift. Each step
        // adds 0.7 minutes, so successive moves sit at different offsets from the 3-minute span.
        TDateTime start = base + 0.3 + shift, stop = base + 0.4 + shift;
        snap.SnapMove(start, stop);
        benchmark::DoNotOptimize(start);
        benchmark::DoNotOptimize(stop);
        shift += 0.7 / MinsPerDay;
        // Wraps back after two days, so the values stay close to base.
        if (shift > 2) shift = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapMove);

void BM_SnapMoveAndDays(benchmark::State& state) {
    TSnapHandler snap;
    snap.PixelSpan = 3.0 / MinsPerDay;
    const TDateTime base = EncodeDate(2024, 3, 15);
    const TDateTime oldStart = base + 0.3, oldStop = base + 0.4;
    double shift = 0;
    for (auto _ : state) {
        TDateTime start = oldStart + shift, stop = oldStop + shift;
        snap.SnapMove(start, stop);
        // SnapDays is given the unmoved times as well as the snapped ones.
        snap.SnapDays(start, stop, oldStart, oldStop);
        benchmark::DoNotOptimize(start);
        benchmark::DoNotOptimize(stop);
        shift += 0.7 / MinsPerDay;
        if (shift > 2) shift = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapMoveAndDays);

} // namespace
