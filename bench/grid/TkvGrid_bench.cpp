// The column grid with a grid tree as the Gantt chart's grid uses it:
// 100,000 grid-tree nodes (1,000 parents of 100 children each) under 4
// columns, in a 1600 x 900 window. Each workload prints one "metric value" line.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CpuClock.h"
#include <cstdio>
#include <memory>
#include <string>

#include "bench/Metric.h"
#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"

using namespace kv;

namespace {

using Clock = CpuClock;
using Node = TkvDataEntity_GridTreeNode;

// With every parent expanded, 1,000 parents of 100 children each give 1,000 × 101 = 101,000 shown
// rows.
constexpr int kParents = 1000;
constexpr int kChildren = 100;

// Converts a CpuClock span to milliseconds as a double.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

using kv::bench::Metric;

// The texts of a node's row: a name, a date, a number and an owner.
void FillRow(TkvGrid& grid, Node* node) {
    // A node without a row item has no grid row to fill, so it is skipped.
    if (!node->RowItem) return;
    const int row = node->RowItem->Index();
    // A child's id is its parent's index × 100 plus its own index, so child 2 of parent 3 gets
    // 302. Top-level nodes use their own index, so parent and child ids overlap.
    const int id =
        node->Parent() ? node->Parent()->GetIndex() * kChildren + node->GetIndex() : node->GetIndex();
    // Multiplying by 7919 and taking the result modulo 100,000 scatters the names, so sorting
    // really reorders the rows. For example, id 2 gives "Task 15838". The date uses day 1 + id %
    // 28 and month 1 + id % 12.
    const std::string texts[] = {"Task " + std::to_string((id * 7919) % 100000),
                                 std::to_string(1 + id % 28) + "/" + std::to_string(1 + id % 12) + "/2025",
                                 std::to_string(id % 977), id % 2 ? "Avery" : "Blake"};
    // The texts go to matrix columns 1 to 4. The dynamic_cast leaves any cell without string data
    // untouched.
    for (int c = 0; c < 4; ++c)
        if (auto* data =
                dynamic_cast<TBabSimpleCellStringData*>(grid.Root().Matrix().Cell(c + 1, row)->Data()))
            data->SetText(texts[c]);
}

struct TreeGrid {
    // Builds four sortable columns (text, date, text, text), puts the tree button on the first,
    // applies the columns, enables the tree at the root and only then reads the tree. The form is
    // shown last.
    TreeGrid() {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 1600, 900);
        grid = new TkvGrid(form.get()); // freed by the form
        grid->SetParent(form.get());
        grid->SetAlign(alClient);
        const TColumnKind kinds[] = {tckSimpleEdit, tckDate, tckSimpleEdit, tckSimpleEdit};
        const char* titles[] = {"Task", "Start", "Work", "Owner"};
        for (int c = 0; c < 4; ++c) {
            TkvGrid_Column* column = grid->AddColumn();
            column->SetHeaderText(titles[c]);
            column->SetWidth(200);
            column->SetKind(kinds[c]);
            column->SetSortEnable(true);
        }
        grid->Columns().Items(0)->SetTreeButton(true);
        grid->ApplyColumns();
        grid->SetTreeEnabled(&grid->Root(), true);
        tree = grid->GridTree();
        form->Show();
    }
    // Adds each parent and then its 100 children at once, so every child lands after all earlier
    // parents' subtrees.
    void FillParentByParent() {
        for (int p = 0; p < kParents; ++p) {
            auto* parent = static_cast<Node*>(tree->RootList()->Add());
            for (int c = 0; c < kChildren; ++c)
                parent->ChildList()->Add();
        }
    }
    // Adds all 1,000 parents first and then goes back to give each one its children. The same
    // nodes are built as by FillParentByParent, only in this order.
    void FillParentsFirst() {
        for (int p = 0; p < kParents; ++p)
            tree->RootList()->Add();
        for (int p = 0; p < kParents; ++p) {
            auto* parent = static_cast<Node*>(tree->RootList()->GetItem(p));
            for (int c = 0; c < kChildren; ++c)
                parent->ChildList()->Add();
        }
    }
    // Walks the tree in pre-order from the first top-level node, so each parent's row is filled
    // before those of its children.
    void FillTexts() {
        for (Node* n = tree->FirstChild(nullptr); n; n = n->NextPreOrder())
            FillRow(*grid, n);
    }
    std::unique_ptr<TForm> form;
    TkvGrid* grid = nullptr;
    TkvGridTree* tree = nullptr;
};

void BM_FillParentByParent(benchmark::State& state) {
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        TreeGrid g;
        // The clock starts after TreeGrid is built, so only the fill is timed.
        const auto start = Clock::now();
        g.FillParentByParent();
        total += Ms(Clock::now() - start);
        ++n;
    }
    Metric("grid_tree_fill_parent_by_parent_ms", total / n);
}
BENCHMARK(BM_FillParentByParent)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FillParentsFirst(benchmark::State& state) {
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        TreeGrid g;
        const auto start = Clock::now();
        g.FillParentsFirst();
        total += Ms(Clock::now() - start);
        ++n;
    }
    Metric("grid_tree_fill_parents_first_ms", total / n);
}
BENCHMARK(BM_FillParentsFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

// Times three separate sorts (by name, by date and by owner). The last figure also includes
// switching on grouping and repainting.
void BM_SortAndGroup(benchmark::State& state) {
    for (auto _ : state) {
        TreeGrid g;
        g.FillParentByParent();
        g.FillTexts();
        // The tree is expanded before sorting, so the sorts run with every child row shown.
        g.tree->ExpandAll();
        auto start = Clock::now();
        g.grid->SortByColumn(0, false);
        Metric("grid_tree_sort_text_ms", Ms(Clock::now() - start));
        start = Clock::now();
        g.grid->SortByColumn(1, false);
        Metric("grid_tree_sort_date_ms", Ms(Clock::now() - start));
        start = Clock::now();
        g.grid->SortByColumn(3, false);
        // Grouping is switched on right after the sort by owner, so equal owners sit next to each
        // other. The repaint falls inside the timing.
        g.grid->Columns().Items(3)->SetGroupcells(true);
        g.grid->Repaint();
        Metric("grid_tree_group_ms", Ms(Clock::now() - start));
    }
}
BENCHMARK(BM_SortAndGroup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExpandCollapsePaintAndShownRows(benchmark::State& state) {
    for (auto _ : state) {
        TreeGrid g;
        g.FillParentByParent();
        g.FillTexts();
        auto start = Clock::now();
        g.tree->ExpandAll();
        Metric("grid_tree_expand_all_ms", Ms(Clock::now() - start));
        TAxisContentList& y = g.grid->Root().YAxis();
        constexpr int kCalls = 100000;
        // Times both lookups at the current expansion. Count is the number of shown rows: 101,000
        // when expanded and 1,000 when collapsed.
        auto shown = [&](const char* nodeMetric, const char* indexMetric, int count) {
            // Lays out first, so the loaded rows match the current expansion before the loops read
            // them.
            g.grid->LayOutNow();
            int found = 0;
            auto s = Clock::now();
            for (int i = 0; i < kCalls; ++i)
                found += g.tree->NodeAtShownRow((i * 7919) % count) != nullptr;
            // Milliseconds × 1,000 divided by 100,000 calls gives microseconds per call.
            Metric(nodeMetric, Ms(Clock::now() - s) * 1000.0 / kCalls);
            long sum = 0;
            s = Clock::now();
            for (int i = 0; i < kCalls; ++i)
                sum += g.tree->ShownIndexOfRow(y.ItemAtPos(1 + (i * 7919) % (y.LoadedCount() - 1)));
            Metric(indexMetric, Ms(Clock::now() - s) * 1000.0 / kCalls);
            benchmark::DoNotOptimize(found);
            benchmark::DoNotOptimize(sum);
        };
        shown("grid_tree_node_at_shown_row_expanded_us", "grid_tree_shown_index_expanded_us",
              kParents * (kChildren + 1));
        // The untimed repaint after the jump lets the timed one start from a window that is
        // already laid out at the middle.
        g.grid->Root().SetTopRow(y.Count() / 2);
        g.grid->Repaint();
        start = Clock::now();
        g.grid->Invalidate();
        g.grid->Repaint();
        Metric("grid_tree_paint_middle_ms", Ms(Clock::now() - start));
        start = Clock::now();
        g.tree->CollapseAll();
        Metric("grid_tree_collapse_all_ms", Ms(Clock::now() - start));
        // After CollapseAll only the 1,000 parents are shown, so both lookups now run over 1,000
        // rows.
        shown("grid_tree_node_at_shown_row_collapsed_us", "grid_tree_shown_index_collapsed_us", kParents);
    }
}
BENCHMARK(BM_ExpandCollapsePaintAndShownRows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
