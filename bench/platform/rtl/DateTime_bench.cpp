/*
 * Times the date routines: turning a serial day count into year, month and day, the reverse,
 * formatting serials with several format strings, and parsing a fixed date string. Each benchmark
 * records one item per iteration, so results read as items per second. Most inputs change on every
 * iteration and wrap within a fixed range, so one repeated value is not what gets timed.
 */
#include <benchmark/benchmark.h>

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"

namespace {

// Serials spread over four centuries so the decoder sees every branch.
constexpr int kSpan = 146097;

void BM_DecodeDate(benchmark::State& state) {
    int serial = 0;
    int y, m, d;
    for (auto _ : state) {
        kv::DecodeDate(static_cast<double>(serial), y, m, d);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(d);
        // Wraps back to 0 at kSpan, so the serials cover 0 to 146096 over and over.
        if (++serial == kSpan) serial = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeDate);

void BM_EncodeDate(benchmark::State& state) {
    int day = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::EncodeDate(2023, 3, day));
        // Cycles 1 to 31; every day in that range exists in March, so each call encodes a real
        // date.
        if (++day > 31) day = 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeDate);

// The labels a time scale writes under its tick marks.
void BM_FormatDateTime(benchmark::State& state, const char* format) {
    double value = 45000.25;
    for (auto _ : state) {
        std::string label = kv::FormatDateTime(format, value);
        benchmark::DoNotOptimize(label);
        // A step of 1.01 changes both the day and the time of day each call; after about 4950
        // steps the value passes 50000 and restarts.
        value += 1.01;
        if (value > 50000) value = 45000.25;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FormatDateTime, dd_mmm_yyyy, "dd mmm yyyy");
BENCHMARK_CAPTURE(BM_FormatDateTime, HH_NN, "HH:NN");
BENCHMARK_CAPTURE(BM_FormatDateTime, mmmm_YYYY, "mmmm YYYY");
BENCHMARK_CAPTURE(BM_FormatDateTime, dddddd, "dddddd");

void BM_DateTimeToString(benchmark::State& state) {
    double value = 45000.25;
    std::string label;
    for (auto _ : state) {
        // Writes into label, which lives outside the loop and is reused, unlike FormatDateTime
        // above, which returns a new string each call.
        kv::DateTimeToString(label, "ddd dd", value);
        benchmark::DoNotOptimize(label);
        value += 1.01;
        if (value > 50000) value = 45000.25;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateTimeToString);

void BM_StrToDate(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::StrToDate("3/15/2023"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToDate);

} // namespace
