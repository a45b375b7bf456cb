// The cell model on its own: hit test, cell rectangles, visible indexes,
// front loads, deselecting, and memory while scrolling a million rows.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "grid/TBabGridCellForViewer.h"

using namespace kv;

namespace {

std::unique_ptr<TBabGridCellForViewer> MakeRoot(int rows, int cols = 8) {
    auto root = std::make_unique<TBabGridCellForViewer>(nullptr, MakeCellData<TBabSimpleCellData>,
                                                        MakeCellData<TBabGridCellData>);
    root->OnVirtualUnloadItem = TOnVirtualUnloadItem::Closure(
        [](TBabGridCell*, TAxisContentItem*, bool& can, bool, bool) { can = true; });
    for (int c = 0; c < cols; ++c)
        root->XAxis().Add();
    root->YAxis().Add();
    root->SetFixedRows(1);
    root->YAxis().AppendVirtual(rows);
    return root;
}

// A 1600 x 900 layout in the middle of the rows.
void LayOut(TBabGridCellForViewer& root, int top) {
    root.SetTopRow(top);
    root.Layout({0, 0, 1600, 900});
    root.PaintCells(
        {0, 0, 1600, 900}, [](void*, const TRect&, TBabCell*, TBabDrawStateSet) {}, nullptr);
}

void BM_CellAt(benchmark::State& state) {
    auto root = MakeRoot(100000);
    LayOut(*root, 50000);
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(root->CellAt(x % 1600, 450, true));
        x += 37;
    }
}
BENCHMARK(BM_CellAt);

// What the Gantt rows read for each row in view: the drawn rectangle.
void BM_RowCellRect(benchmark::State& state) {
    auto root = MakeRoot(static_cast<int>(state.range(0)));
    LayOut(*root, static_cast<int>(state.range(0)) / 2);
    const auto& rows = root->YAxis().VisibleItems();
    size_t i = 0;
    for (auto _ : state) {
        TAxisContentItem* row = rows[i++ % rows.size()];
        benchmark::DoNotOptimize(root->Matrix().Cell(0, row->Index())->DrawnRect());
    }
}
BENCHMARK(BM_RowCellRect)->Arg(1000)->Arg(1000000);

void BM_VisibleIndexRoundTrip(benchmark::State& state) {
    // A window of range(0) loaded rows with every tenth hidden.
    auto root = MakeRoot(1000000, 1);
    TAxisContentList& y = root->YAxis();
    const int window = static_cast<int>(state.range(0));
    for (int r = 1; r <= window; ++r)
        y.Item(r);
    for (int r = 10; r <= window && r < 400; r += 10)
        y.Item(r)->SetHidden(true);
    int i = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(y.IndexFromVisible(y.VisibleIndex(i)));
        i = i % window + 1;
    }
}
BENCHMARK(BM_VisibleIndexRoundTrip)->Arg(50)->Arg(450);

// Loading one row in front of the window, as scrolling up does.
void BM_FrontLoad(benchmark::State& state) {
    auto root = MakeRoot(10000000);
    TAxisContentList& y = root->YAxis();
    int row = 9000000;
    y.Item(row);
    for (auto _ : state) {
        y.Item(--row);
        if (y.LoadedCount() > 400) {
            state.PauseTiming();
            y.LastLoadedLo = y.LastLoadedHi = row;
            y.UnloadFar();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FrontLoad);

void BM_DeselectAll(benchmark::State& state) {
    auto root = MakeRoot(100000);
    int made = 0;
    LayOut(*root, 1);
    root->OnGetCellKind = TOnGetCellKind::Closure([&](TBabGridCell*, TAxisContentItem*, TAxisContentItem*) {
        ++made;
        return 0;
    });
    for (auto _ : state) {
        root->Matrix().Cell(3, 5)->SetSelected(true);
        root->SetSelected(false);
    }
    state.counters["cells_made"] = made;
}
BENCHMARK(BM_DeselectAll);

// Scrolling a million rows end to end, a screen at a time.
void BM_ScrollAMillionRows(benchmark::State& state) {
    for (auto _ : state) {
        auto root = MakeRoot(1000000);
        for (int top = 1; top < 1000000; top += 45)
            LayOut(*root, top);
        state.counters["loaded_at_end"] = root->YAxis().LoadedCount();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("grid_scroll_1000000_rows_peak_rss_mb %.1f\n", usage.ru_maxrss / 1024.0);
}
BENCHMARK(BM_ScrollAMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
