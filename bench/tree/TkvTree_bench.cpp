// The tree control's workload: 100,000 entities as 1,000 roots of 100
// children. Each figure is also printed once at the end as "metric value unit".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/PaintApi.h"
#include "tree/TkvTree_ComBasic.h"

using namespace kv;

namespace {

// The last value of every figure, printed when the program ends.
struct Metrics {
    // Maps each name to its last value and a unit text that may carry a target.
    std::map<std::string, std::pair<double, std::string>> values;
    // Printed at program exit, three decimals, then the unit text.
    ~Metrics() {
        for (const auto& [name, v] : values)
            std::printf("%s %.3f %s\n", name.c_str(), v.first, v.second.c_str());
    }
};
// Built on first use, so Report works from any benchmark regardless of static start-up order.
Metrics& TheMetrics() {
    static Metrics metrics;
    return metrics;
}
// Overwrites, so the last run of a benchmark is the one printed.
void Report(const std::string& name, double value, const std::string& unit) {
    TheMetrics().values[name] = {value, unit};
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Reads the kB figure after a field prefix in /proc/self/status. For example "VmRSS:   123456 kB"
// gives 123456, since stol skips the spaces and stops at " kB". Answers 0 when the field is
// absent.
long RssKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// A form of 1600x900 holding the tree, with roots x children entities.
struct Workload {
    TForm form{nullptr};
    TkvTree_ComBasic* tree;
    // Entities are added after the form is shown, but no pass is run here, so callers choose when
    // the first pass happens and time it.
    Workload(int roots, int children) {
        form.SetBounds(0, 0, 1600, 900);
        tree = new TkvTree_ComBasic(&form); // freed by the form
        tree->SetParent(&form);
        tree->SetAlign(alClient);
        form.Show();
        Headless::Pump();
        for (int r = 0; r < roots; ++r) {
            auto* root = tree->AddEntity(nullptr);
            root->SetText("Root " + std::to_string(r));
            for (int c = 0; c < children; ++c)
                tree->AddEntity(root)->SetText("Child " + std::to_string(c));
        }
    }
    TkvDataEntity_Tree* Root(int i) { return static_cast<TkvDataEntity_Tree*>(tree->RootList()->GetItem(i)); }
    TkvDataEntity_Tree* Child(int r, int c) {
        return static_cast<TkvDataEntity_Tree*>(Root(r)->SubDataList()->GetItem(c));
    }
    // Answers the time of the pass alone, in ms.
    double ExpandAll() {
        for (int r = 0; r < tree->RootList()->Count(); ++r) {
            TkvDataEntity_Tree* root = Root(r);
            root->SetExpanded(true);
            for (int c = 0; c < root->SubDataList()->Count(); ++c)
                static_cast<TkvDataEntity_Tree*>(root->SubDataList()->GetItem(c))->SetExpanded(true);
        }
        auto t0 = std::chrono::steady_clock::now();
        tree->SyncNow();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    void Paint() {
        tree->Invalidate();
        // UpdateWindow right after Invalidate makes the paint happen now, inside the caller's
        // timing.
        UpdateWindow(tree->Handle());
    }
};

void BM_FirstPassAndExpandAll(benchmark::State& state) {
    for (auto _ : state) {
        Workload w(1000, 100);
        // Memory readings taken just before the first pass; VmHWM is the peak so far.
        long built = RssKb("VmRSS:"), peakBefore = RssKb("VmHWM:");
        auto t0 = Clock::now();
        w.tree->SyncNow();
        double first = Ms(t0);
        long after = RssKb("VmRSS:"), peakAfter = RssKb("VmHWM:");
        int nodes = w.tree->Items().Count();
        t0 = Clock::now();
        double expandPass = w.ExpandAll();
        double expand = Ms(t0);
        // Manual time: the first pass plus the whole expand, flag setting included, in seconds.
        state.SetIterationTime((first + expand) / 1000);
        Report("tree_first_pass_ms", first, "ms (target 60)");
        Report("tree_expand_all_ms", expand, "ms (target 30)");
        Report("tree_expand_all_pass_ms", expandPass, "ms, of it the pass");
        Report("tree_nodes_after_first_pass", nodes, "nodes, placeholders included");
        // Only the first of the two iterations reports memory figures.
        static bool firstRun = true; // later runs reuse the memory freed by earlier ones
        if (firstRun) {
            // RSS growth in bytes over nodes. For example 15000 kB of growth over 100000 nodes
            // gives about 153.6 bytes.
            Report("tree_bytes_per_node", (after - built) * 1024.0 / nodes, "bytes (target 150)");
            Report("tree_rss_before_first_pass_kb", built, "kB");
            Report("tree_rss_after_first_pass_kb", after, "kB");
            Report("tree_peak_rss_before_first_pass_kb", peakBefore, "kB");
            Report("tree_peak_rss_after_first_pass_kb", peakAfter, "kB");
        }
        firstRun = false;
    }
}
// Exactly two iterations, each building its own 100,000-entity tree.
BENCHMARK(BM_FirstPassAndExpandAll)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// One expanded tree shared by the benchmarks below.
Workload& Expanded() {
    // Built and expanded on the first call, then shared and never freed. Each benchmark changes
    // its scroll or contents, so each sets the state it needs.
    static Workload* w = [] {
        auto* made = new Workload(1000, 100);
        made->tree->SyncNow();
        made->ExpandAll();
        made->Paint();
        return made;
    }();
    return *w;
}

void BM_PaintExpanded(benchmark::State& state) {
    Workload& w = Expanded();
    // Scrolls to the top and paints once without timing, so every timed paint starts from the same
    // view.
    w.tree->SetTopEntity(w.Root(0));
    w.Paint();
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.Paint();
        double ms = Ms(t0);
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    // The mean time of one full paint.
    Report("tree_paint_1600x900_ms", total / state.iterations(), "ms (target 1.5)");
}
BENCHMARK(BM_PaintExpanded)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ScrollToMiddleAndPaint(benchmark::State& state) {
    Workload& w = Expanded();
    double total = 0;
    int flip = 0;
    for (auto _ : state) {
        // Alternates child 50 of roots 500 and 501, so each iteration scrolls somewhere new.
        TkvDataEntity_Tree* target = w.Child(500 + (flip++ & 1), 50);
        auto t0 = Clock::now();
        w.tree->SetTopEntity(target);
        w.Paint();
        double ms = Ms(t0);
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    Report("tree_scroll_middle_and_paint_ms", total / state.iterations(), "ms (target 2)");
}
BENCHMARK(BM_ScrollToMiddleAndPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NodeOfEntity(benchmark::State& state) {
    // 10 roots of 100 children, synced but not expanded. Arg 1000 selects it, and any other Arg
    // selects the expanded tree.
    static Workload* small = [] {
        auto* w = new Workload(10, 100);
        w->tree->SyncNow();
        return w;
    }();
    Workload& w = state.range(0) == 1000 ? *small : Expanded();
    int roots = w.tree->RootList()->Count();
    std::vector<TkvDataEntity_Tree*> sample;
    // A fixed sample of 1000 children: root (i*7) % roots, child (i*13) % 100.
    for (int i = 0; i < 1000; ++i)
        sample.push_back(w.Child((i * 7) % roots, (i * 13) % 100));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sample[i++ % sample.size()]->Node());
    state.SetLabel(std::to_string(state.range(0)) + " entities");
}
BENCHMARK(BM_NodeOfEntity)->Arg(1000)->Arg(100000);

void BM_PassAfterOneChange(benchmark::State& state) {
    Workload& w = Expanded();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // Cycles children 0 to 99 of root 500.
        TkvDataEntity_Tree* e = w.Child(500, n % 100);
        e->SetHideNode(true);
        auto t0 = Clock::now();
        w.tree->SyncNow();
        double us = Ms(t0) * 1000;
        // A hidden entity should have lost its node and the pass should report changes; otherwise
        // the pass did not run.
        if (e->Node() || w.tree->LastPassChanges() == 0) state.SkipWithError("the pass did not run");
        // Shows the entity again and syncs outside the timed span, so the next iteration starts
        // from the same tree.
        e->SetHideNode(false);
        w.tree->SyncNow();
        total += us;
        ++n;
        state.SetIterationTime(us / 1e6);
    }
    Report("tree_pass_after_one_change_us", total / n, "us (target 50)");
}
BENCHMARK(BM_PassAfterOneChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The other common change: one child added under an expanded root, then the pass.
void BM_PassAfterOneAdd(benchmark::State& state) {
    Workload& w = Expanded();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        TkvDataEntity_Tree* root = w.Root(500);
        // Inserts a new child at position 50; it gets a node only once a pass has run.
        TkvDataEntity_Tree* e = static_cast<TkvDataEntity_Tree*>(root->SubDataList()->Insert(50));
        auto t0 = Clock::now();
        w.tree->SyncNow();
        double us = Ms(t0) * 1000;
        if (!e->Node()) state.SkipWithError("the pass did not run");
        // Removal and its pass are untimed, so root 500 goes back to 100 children.
        root->SubDataList()->Remove(e);
        w.tree->SyncNow();
        total += us;
        ++n;
        state.SetIterationTime(us / 1e6);
    }
    Report("tree_pass_after_one_add_us", total / n, "us (target 50)");
}
BENCHMARK(BM_PassAfterOneAdd)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EntityAtVisibleRowAndItemRectMidTree(benchmark::State& state) {
    Workload& w = Expanded();
    w.tree->SetTopEntity(w.Child(500, 0));
    w.Paint();
    // A row in the middle of the visible rows.
    int mid = w.tree->VisibleRowCount() / 2;
    TkvDataEntity_Tree* e = w.tree->EntityAtVisibleRow(mid);
    double rowTotal = 0, rectTotal = 0;
    int n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The row moves through mid to mid+7, using n & 7.
        benchmark::DoNotOptimize(w.tree->EntityAtVisibleRow(mid + (n & 7)));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(w.tree->ItemRect(e));
        auto t2 = Clock::now();
        rowTotal += std::chrono::duration<double, std::micro>(t1 - t0).count();
        rectTotal += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++n;
    }
    // Means per call in µs for each lookup.
    Report("tree_entity_at_visible_row_us", rowTotal / n, "us (target 5)");
    Report("tree_item_rect_us", rectTotal / n, "us (target 5)");
}
BENCHMARK(BM_EntityAtVisibleRowAndItemRectMidTree);

void BM_TenThousandChildrenEachSelected(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh tree each iteration; building, syncing, painting and expanding root 500 are not
        // timed.
        Workload w(1000, 100);
        w.tree->SyncNow();
        w.Paint();
        TkvDataEntity_Tree* root = w.Root(500);
        root->SetExpanded(true);
        w.tree->SyncNow();
        auto t0 = Clock::now();
        // The timed span covers 10,000 add-and-select pairs plus the one pump after them.
        for (int i = 0; i < 10000; ++i) {
            TkvDataEntity_Tree* e = w.tree->AddEntity(root);
            w.tree->SelectEntity(e, {});
        }
        Headless::Pump();
        double ms = Ms(t0);
        state.SetIterationTime(ms / 1000);
        Report("tree_10000_children_each_selected_ms", ms, "ms (target 20)");
    }
}
BENCHMARK(BM_TenThousandChildrenEachSelected)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_DeleteRootAndClearAll(benchmark::State& state) {
    for (auto _ : state) {
        Workload w(1000, 100);
        w.tree->SyncNow();
        w.ExpandAll();
        // Ten roots one after the other, each with its pass: the mean.
        double deleteMs = 0;
        for (int i = 0; i < 10; ++i) {
            // Index 500 each time: once a root is removed, the next one takes its place, so ten
            // different roots go.
            TkvDataEntity_Tree* root = w.Root(500);
            auto t = Clock::now();
            w.tree->RemoveEntity(root);
            w.tree->SyncNow();
            // Each removal adds a tenth of its time, so the sum is the mean of the ten.
            deleteMs += Ms(t) / 10;
        }
        auto t0 = Clock::now();
        w.tree->ClearAll();
        w.tree->SyncNow();
        double clearMs = Ms(t0);
        state.SetIterationTime((deleteMs + clearMs) / 1000);
        Report("tree_delete_root_ms", deleteMs, "ms (target 0.5)");
        Report("tree_clear_all_ms", clearMs, "ms (target 100)");
    }
}
BENCHMARK(BM_DeleteRootAndClearAll)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
