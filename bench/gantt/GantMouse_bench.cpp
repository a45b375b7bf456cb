// The Gantt area's mouse on a loaded chart: the hit test under the mouse,
// and a move-drag of 20 selected items from the injected press through the
// steps that redraw the outlines on the window to the release and its repaint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/gantt/BenchClock.h"
#include "gantt/TkvGant_ComBasic.h"
#include "platform/win/Headless.h"

namespace kv {

namespace {
using Clock = BenchClock;
double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}
double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

void MeasureGantMouse(TkvGant_ComBasic* gant, void (*Metric)(const char* name, double value)) {
    TkvOffscreenPaint_GA* area = gant->GA();
    const std::vector<TGantRow*>& shown = gant->RowList->ShownRows();
    // 20 selected items: one in each of the first shown rows, the pressed one among them.
    std::vector<TkvDataEntity_GantTime*> selected;
    for (TGantRow* row : shown) {
        if (selected.size() == 20) break;
        TkvDataList* layer = row->LayerCount() > 0 ? row->DataLists->DataList(0) : nullptr;
        if (!layer || layer->Count() == 0) continue;
        auto* item = static_cast<TkvDataEntity_GantTime*>(layer->GetItem(0));
        TRect r = gant->ItemRect(item);
        if (r.Top == -1 || r.Left < 0 || r.Right > area->Width() || r.Width() < 20) continue;
        item->SetSelected(true);
        selected.push_back(item);
    }
    if (selected.empty()) return;
    Headless::Pump();

    const int calls = 200000;
    int height = area->Height(), width = area->Width();
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < calls; ++i)
        benchmark::DoNotOptimize(gant->HitItem((i * 53) % width, (i * 37) % height));
    Metric("hit_item_ns", std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls);

    std::vector<double> presses, steps, releases;
    for (size_t round = 0; round < std::min<size_t>(15, selected.size()); ++round) {
        // Each round presses another row, so that no press is taken for a double click.
        TRect r = gant->ItemRect(selected[round]);
        TPoint press = area->ClientToScreen({r.Left + r.Width() / 2, (r.Top + r.Bottom) / 2});
        Clock::time_point t = Clock::now();
        Headless::MouseDown(press);
        Headless::Pump();
        presses.push_back(MsSince(t));
        for (int i = 1; i <= 20; ++i) {
            t = Clock::now();
            Headless::MouseMove({press.X + i, press.Y + (i % 3)});
            Headless::Pump();
            steps.push_back(MsSince(t));
            if (!gant->OutlineDrawn()) std::fprintf(stderr, "bench: no outline after a move step\n");
        }
        // Back to the press point: the release moves nothing, so every round is alike.
        Headless::MouseMove(press);
        t = Clock::now();
        Headless::MouseUp(press);
        Headless::Pump();
        area->Repaint();
        releases.push_back(MsSince(t));
    }
    Metric("mouse_press_ms", MedianOf(presses));
    Metric("mouse_move_step_ms", MedianOf(steps));
    Metric("mouse_release_ms", MedianOf(releases));
}

} // namespace kv
