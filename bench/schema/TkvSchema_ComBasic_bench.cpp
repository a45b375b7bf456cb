// The schedule view with many columns: its layout, column geometry, a scroll
// with its paint, placing items into columns and adding columns. Each figure
// a user would feel is also printed as one "metric value" line at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "schema/TkvSchema_ComBasic.h"

using namespace kv;

namespace {

// The last figure of each metric, printed when the program ends.
struct Metrics {
    // Maps each metric name to its last per-iteration figure; the map prints in name order.
    std::map<std::string, double> values;
    // Runs when the program exits, after every benchmark, and prints four decimals per line.
    ~Metrics() {
        for (const auto& [name, value] : values)
            std::printf("%s %.4f\n", name.c_str(), value);
    }
};
Metrics metrics;

void Report(const std::string& name, const benchmark::State& state, double totalSeconds, double unit) {
    // Per-iteration cost in the given unit. For example 0.5 s over 1000 iterations with unit 1e3
    // gives 0.5 ms. Nothing is recorded when there are no iterations.
    if (state.iterations() > 0) metrics.values[name] = totalSeconds * unit / double(state.iterations());
}

// Starts counting when constructed; Elapsed gives the wall seconds since then.
class Seconds {
public:
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// A form with a schedule view of count columns, 50 pixels each, laid out.
struct Scene {
    // Columns are added after the form is shown, then one pump handles the layout they cause
    // before any timing.
    explicit Scene(int count) {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 800);
        schema = new TkvSchema_ComBasic(form.get()); // freed by the form
        schema->SetParent(form.get());
        schema->SetAlign(alClient);
        form->Show();
        for (int i = 0; i < count; ++i)
            schema->AddColumn();
        Headless::Pump();
    }
    // Resetting the form frees the schema it owns, and the pump then handles the messages that
    // teardown leaves.
    ~Scene() {
        form.reset();
        Headless::Pump();
    }
    // Held by a unique_ptr so the destructor can free the form before its last pump.
    std::unique_ptr<TForm> form;
    TkvSchema_ComBasic* schema = nullptr;
};

void BM_SchemaDoLayout(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    bool wide = false;
    // Wall time of the whole loop, loop overhead included, which is what Report divides.
    Seconds clock;
    for (auto _ : state) {
        // A split point that moves, so that every child gets new bounds.
        wide = !wide;
        scene.schema->QuadPX = wide ? 90 : 50;
        scene.schema->DoLayout();
    }
    Report("schema_dolayout_1000_columns_ms", state, clock.Elapsed(), 1e3);
}
BENCHMARK(BM_SchemaDoLayout)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SchemaColumnEnd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    TkvSchema_ComBasic* schema = scene.schema;
    // The first call builds the table outside timing, so the loop times lookups only.
    schema->ColumnEnd(false, 0); // the table is built once
    int col = 0;
    Seconds clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(schema->ColumnEnd(false, col));
        // Steps 7 columns and wraps without %. For example, with count 10, col 7 becomes 4.
        col = col + 7 < count ? col + 7 : col + 7 - count;
    }
    // The column count is part of the name, so each Arg keeps its own metric.
    Report("schema_column_end_ns_" + std::to_string(count) + "_columns", state, clock.Elapsed(), 1e9);
}
BENCHMARK(BM_SchemaColumnEnd)->Arg(10)->Arg(1000)->Arg(100000);

void BM_SchemaScrollToLastColumnAndPaint(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    TkvSchema_ComBasic* schema = scene.schema;
    bool last = false;
    Seconds clock;
    for (auto _ : state) {
        last = !last;
        // Alternates the first and the last column, so every iteration scrolls across the whole
        // width.
        schema->SetTopLeftCol(last ? count - 1 : 0);
        schema->SchemaArea->Repaint();
        schema->Header->Repaint();
    }
    Report("schema_scroll_and_paint_1000_columns_ms", state, clock.Elapsed(), 1e3);
}
BENCHMARK(BM_SchemaScrollToLastColumnAndPaint)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SchemaPlaceItems(benchmark::State& state) {
    const int columns = 1000, items = static_cast<int>(state.range(0));
    Scene scene(columns);
    TkvSchema_ComBasic* schema = scene.schema;
    std::vector<TkvDataEntity_SchemaTime*> placed;
    const TDateTime start = schema->ScalerStart();
    for (int i = 0; i < items; ++i) {
        // Since 37 and 1000 share no factor, items 0 to 999 fill each column once, so 10000 items
        // put ten in each. Starts step half a day through ten days, and each item lasts 0.25.
        TkvDataEntity_SchemaTime* item = schema->AddSchemaTime(i % 3);
        item->Col = (i * 37) % columns;
        item->Start = start + (i % 20) * 0.5;
        item->Stop = item->Start + 0.25;
        placed.push_back(item);
    }
    Seconds clock;
    for (auto _ : state) {
        int shown = 0;
        for (TkvDataEntity_SchemaTime* item : placed) {
            TRect r;
            // Adds ItemRect's result to the count, so the calls cannot be dropped.
            shown += schema->ItemRect(item, r);
        }
        benchmark::DoNotOptimize(shown);
    }
    Report("schema_place_10000_items_ms", state, clock.Elapsed(), 1e3);
}
BENCHMARK(BM_SchemaPlaceItems)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SchemaAddColumns(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(0);
    TkvSchema_ComBasic* schema = scene.schema;
    double total = 0;
    for (auto _ : state) {
        // A clock per iteration covers only the adds; clearing and pumping sit outside it and
        // outside the library's timing.
        Seconds clock;
        for (int i = 0; i < count; ++i)
            schema->AddColumn();
        total += clock.Elapsed();
        state.PauseTiming();
        schema->Columns->ClearColumns();
        Headless::Pump();
        state.ResumeTiming();
    }
    // The mean time of 1000 adds in ms.
    Report("schema_add_1000_columns_ms", state, total, 1e3);
}
BENCHMARK(BM_SchemaAddColumns)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
