// The grid view as a user meets it: 100,000 rows of 8 columns on a loadable
// axis, in a 1600 x 900 window. Each workload prints one "metric value" line.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CpuClock.h"
#include <cstdio>
#include <memory>
#include <string>

#include "bench/Metric.h"
#include "grid/TBabGridView_Custom.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/VirtualKeys.h"

using namespace kv;

namespace {

using Clock = CpuClock;

// Converts a CpuClock span to fractional milliseconds, so 1,500,000 ns gives 1.5 for the printed
// metrics.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A form with a grid of cols columns over rows loadable rows.
struct Grid {
    // Builds the whole window and shows the form last, so the caller's first Headless::Pump lays
    // out and paints the grid. The lambdas capture this, so a Grid must stay where it was made and
    // must not be copied or moved.
    explicit Grid(int rows, int cols = 8) {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 1600, 900);
        view = new TBabGridView_Custom(form.get()); // freed by the form
        view->SetParent(form.get());
        view->SetAlign(alClient);
        TBabGridCellForViewer& root = view->Root();
        // Fills every column of a row as the row is loaded, and counts the loads. Column loads are
        // ignored because only the rows are appended as loadable.
        view->OnVirtualLoad =
            TOnVirtualLoad::Closure([this](TBabGridCell* grid, TAxisContentItem* item, bool isRow) {
                if (!isRow) return;
                ++loads;
                for (int c = 0; c < grid->XAxis().Count(); ++c)
                    Text(grid->Matrix().Cell(c, item->Index()),
                         "Row " + std::to_string(item->Index()) + " / " + std::to_string(c));
            });
        // Lets every row be unloaded, so the loaded window can shrink again while scrolling.
        view->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
            [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
        // Counts each cell the root makes through this hook. BM_GridSetUpAndFirstPaint reports the
        // count as cells made.
        root.OnGetCellKind =
            TOnGetCellKind::Closure([this](TBabGridCell*, TAxisContentItem*, TAxisContentItem*) {
                ++cellsMade;
                return 0;
            });
        for (int c = 0; c < cols; ++c) {
            TAxisContentItem* item = root.XAxis().Add();
            // The size is marked as user-set before it is given, so 8 columns of 190 pixels take
            // 1,520 of the 1,600.
            item->UserSizeSet = true;
            item->SetUserSize(190);
        }
        // Row 0 is the only row added directly and is made fixed. It holds the column titles above
        // the loadable rows appended after it.
        root.YAxis().Add();
        root.SetFixedRows(1);
        for (int c = 0; c < cols; ++c)
            Text(root.Matrix().Cell(c, 0), "Column " + std::to_string(c));
        root.YAxis().AppendVirtual(rows);
        form->Show();
    }
    // Assumes that every cell it is given holds simple string data, because the static_cast is not
    // checked.
    static void Text(TBabCell* cell, const std::string& text) {
        static_cast<TBabSimpleCellStringData*>(cell->Data())->SetText(text);
    }
    std::unique_ptr<TForm> form;
    TBabGridView_Custom* view = nullptr;
    int loads = 0;
    int cellsMade = 0;
};

using kv::bench::Metric;

void BM_GridSetUpAndFirstPaint(benchmark::State& state) {
    double total = 0;
    int made = 0, n = 0;
    for (auto _ : state) {
        // The timing covers building the form and grid as well as the first pump, since both come
        // before the user sees rows.
        const auto start = Clock::now();
        Grid grid(100000);
        Headless::Pump();
        total += Ms(Clock::now() - start);
        // Only the last iteration's count is kept. Each Grid counts from zero, so the figure is
        // the count for one setup.
        made = grid.cellsMade;
        ++n;
    }
    Metric("grid_setup_first_paint_ms", total / n);
    Metric("grid_setup_cells_made", made);
}
BENCHMARK(BM_GridSetUpAndFirstPaint)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_GridFullPaint(benchmark::State& state) {
    Grid grid(100000);
    Headless::Pump();
    // The clock runs once around the whole loop and the total is divided by the iteration count,
    // giving the mean over 200 full repaints.
    const auto start = Clock::now();
    int n = 0;
    for (auto _ : state) {
        // Invalidate draws nothing by itself; the paint is done inside the pump that follows.
        grid.view->Invalidate();
        Headless::Pump();
        ++n;
    }
    Metric("grid_full_paint_ms", Ms(Clock::now() - start) / n);
}
BENCHMARK(BM_GridFullPaint)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_GridArrowKeyScrollStep(benchmark::State& state) {
    Grid grid(100000);
    Headless::Pump();
    grid.view->SetFocus();
    // The focus on the last whole row, so that every Down scrolls one row.
    TBabGridCellForViewer& root = grid.view->Root();
    // This is set only after a pump, so VisibleRowCount is read once the window has been laid out.
    root.SetFocusedCell(root.Matrix().Cell(0, root.VisibleRowCount - 1));
    Headless::Pump();
    const int top = root.TopRow();
    int paints = 0;
    const auto start = Clock::now();
    int n = 0;
    for (auto _ : state) {
        Headless::Press(VK_DOWN);
        paints += Headless::Pump() > 0;
        ++n;
    }
    Metric("grid_arrow_scroll_step_ms", Ms(Clock::now() - start) / n);
    // This is how far the top moved over all the presses. At one row per press, 500 iterations
    // give 500.
    Metric("grid_arrow_scroll_rows_moved", root.TopRow() - top);
}
BENCHMARK(BM_GridArrowKeyScrollStep)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_GridThumbJumpToTheMiddle(benchmark::State& state) {
    Grid grid(100000);
    Headless::Pump();
    TScrollbar_kv& bar = grid.view->VertScrollBar();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // Alternates between rows 50,000 and 25,000, so no two jumps in a row go to the same place
        // and each one moves 25,000 rows.
        int position = (n % 2 == 0) ? 50000 : 25000;
        const auto start = Clock::now();
        // Calls the scrollbar's handler directly with scTrack, as a thumb drag reports it, instead
        // of feeding in mouse input.
        bar.OnScroll(&bar, scTrack, position);
        Headless::Pump();
        total += Ms(Clock::now() - start);
        ++n;
    }
    Metric("grid_thumb_jump_paint_ms", total / n);
}
BENCHMARK(BM_GridThumbJumpToTheMiddle)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_GridIncrementalSearch(benchmark::State& state) {
    // 100,000 loaded rows of two columns, the match in the last.
    TForm form(nullptr);
    form.SetBounds(0, 0, 1600, 900);
    auto* view = new TBabGridView_Custom(&form); // freed by the form
    view->SetParent(&form);
    view->SetAlign(alClient);
    TBabGridCellForViewer& root = view->Root();
    root.XAxis().Add();
    root.XAxis().Add();
    // Rows are added as ordinary rows rather than loadable ones, so the search walks 100,000 rows
    // that are all present. Column 1 stays empty.
    for (int r = 0; r < 100000; ++r) {
        root.YAxis().Add();
        Grid::Text(root.Matrix().Cell(0, r), "item " + std::to_string(r));
    }
    // The other rows read "item N", so the last row is the only text that starts with "z".
    Grid::Text(root.Matrix().Cell(0, 99999), "zebra");
    form.Show();
    Headless::Pump();
    view->SetFocus();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // The focus goes back to row 1 on each iteration, so every search starts near the top.
        root.SetFocusedCell(root.Matrix().Cell(0, 1));
        Headless::Pump();
        // The first key finds "zebra" in the last row; later ones within the
        // second search for "zz..." through every row in vain: the same walk.
        const auto start = Clock::now();
        Headless::TypeText("z");
        Headless::Pump();
        total += Ms(Clock::now() - start);
        // Only the first key is checked, because later keys extend the typed text and are expected
        // to find nothing.
        if (n == 0 && root.FocusedCell() != root.Matrix().Cell(0, 99999)) state.SkipWithError("no match");
        ++n;
    }
    Metric("grid_search_100000_rows_ms", total / n);
}
BENCHMARK(BM_GridIncrementalSearch)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
