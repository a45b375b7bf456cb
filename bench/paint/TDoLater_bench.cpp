#include <benchmark/benchmark.h>

#include <vector>

#include "paint/TDoLater.h"
#include "platform/win/Headless.h"

using namespace kv;

namespace {

class Sink : public TObject {
public:
    int calls = 0;
    void Call(TObject*) { ++calls; }
    TDoLaterHandler OnCall() { return TDoLaterHandler(this, &Sink::Call); }
};

// A burst of distinct calls (one per Param), then the message loop runs them.
void BM_PostDistinctThenRun(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<TObject> params(n);
    Sink sink;
    const TDoLaterHandler handler = sink.OnCall();
    for (auto _ : state) {
        for (TObject& p : params)
            TDoLater::Post(handler, &p);
        Headless::Pump();
    }
    benchmark::DoNotOptimize(sink.calls);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_PostDistinctThenRun)->Arg(100000)->Unit(benchmark::kMillisecond);

// A burst of the same call merges into one.
void BM_PostSameThenRun(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    TObject param;
    Sink sink;
    const TDoLaterHandler handler = sink.OnCall();
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            TDoLater::Post(handler, &param);
        Headless::Pump();
    }
    benchmark::DoNotOptimize(sink.calls);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_PostSameThenRun)->Arg(100000)->Unit(benchmark::kMillisecond);

// Cancel of one handler among many waiting calls does not walk the queue.
void BM_CancelAmongWaiting(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<TObject> params(n);
    std::vector<Sink> sinks(2);
    for (TObject& p : params)
        TDoLater::Post(sinks[0].OnCall(), &p);
    for (auto _ : state) {
        TDoLater::Post(sinks[1].OnCall(), nullptr);
        TDoLater::Cancel(sinks[1].OnCall());
    }
    TDoLater::Cancel(sinks[0].OnCall());
}
BENCHMARK(BM_CancelAmongWaiting)->Arg(1000)->Arg(100000);

} // namespace
