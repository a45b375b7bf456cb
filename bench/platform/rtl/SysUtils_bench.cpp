/*
 * Times three string helpers: printf-style formatting with a string, an int and a two-decimal
 * float, conversion of a double to text, and upper-casing a string that holds non-ASCII bytes.
 * Each benchmark records one item per iteration.
 */
#include <benchmark/benchmark.h>

#include "platform/rtl/SysUtils.h"

namespace {

void BM_FormatMixed(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        std::string text = kv::Format("%s %d: %.2f", "Task", i, i * 0.25);
        ++i;
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatMixed);

void BM_FloatToStr(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) {
        std::string text = kv::FloatToStr(value);
        benchmark::DoNotOptimize(text);
        // The value grows by 1.37 each call, so its text gets longer over a run.
        value += 1.37;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStr);

void BM_AnsiUpperCase(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = kv::AnsiUpperCase("K\xC3\xB6rsb\xC3\xA4rsgr\xC3\xB6t med gr\xC3\xA4"
                                             "dde");
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnsiUpperCase);

} // namespace
