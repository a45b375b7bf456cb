// The Gantt chart's workload: R rows with one item each, loaded in one update
// bracket, painted whole at 1600 x 900; then repaints, jumps to the middle
// and the finds. "--rows R" measures R rows in grid mode (a 400-pixel grid of
// four columns); "--tree" measures them in tree mode instead, its figures
// named tree_*. Without --rows the program runs itself once per size and
// mode (one process each, so each peak RSS is its own). "--cpu" reads
// processor time instead of wall time. Every figure is printed as
// "metric value".
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Metric.h"
#include "bench/gantt/BenchClock.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvGridTree.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"

using namespace kv;

namespace kv {
void MeasureGantMouse(TkvGant_ComBasic* gant, void (*Metric)(const char* name, double value));
}

namespace {

using Clock = BenchClock;
double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// "--links": a finish-to-start link from every row's item to the next row's,
// made in the load's update bracket, and every link shown (lsAlways).
bool g_links = false;

// Tree-mode figures carry a prefix, so that both modes can be told apart.
const char* g_prefix = "";

void Metric(const char* name, double value) {
    kv::bench::Metric(std::string(g_prefix) + name, value);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The draws every Gantt component was measured with.
struct Draws {
    uint32_t s = 12345;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>((uint64_t{Next()} * n) >> 32); }
};

struct Workload {
    explicit Workload(bool grid) : grid(grid) {}
    const bool grid;
    TForm form{nullptr};
    ImageList rowHeight{16, 19}; // 21-pixel rows
    TkvGant_ComBasic* gant = nullptr;
    std::vector<TkvDataEntity_Tree*> nodes;
    std::vector<TkvDataEntity_GridTreeNode*> gridNodes;
    std::vector<TkvDataEntity_GantTime*> items;

    void Build() {
        form.SetBounds(0, 0, 1600, 900);
        gant = new TkvGant_ComBasic(&form); // freed by the form
        gant->SetParent(&form);
        gant->SetAlign(alClient);
        gant->SetTreeWidth(400);
        gant->TreeView()->SetImages(&rowHeight);
        if (grid) {
            TkvGrid* g = gant->Grid();
            for (const char* title : {"Task", "Type", "Start", "End"}) {
                TkvGrid_Column* column = g->AddColumn();
                column->SetHeaderText(title);
                column->SetWidth(100);
            }
            g->Columns().Items(0)->SetTreeButton(true);
            g->DefaultLayout().MinHeight = 21;
            g->ApplyColumns();
            gant->SetUseGridNotTree(true);
            gant->SetGrid_HasHeaders(true);
        }
        if (g_links) gant->SetLinkShow(lsAlways);
        form.Show();
        Headless::Pump();
        SetView(EncodeDate(2023, 12, 25));
        Paint();
    }
    void SetView(TDateTime start) {
        gant->DateScaler()->BeginUpdate();
        gant->SetStart(start);
        gant->SetScale(1.0 / 20);
        gant->DateScaler()->EndUpdate();
    }
    void Load(int rows) {
        Draws draws;
        const TDateTime day0 = EncodeDate(2024, 1, 1);
        gant->BeginUpdate();
        TkvDataList_GridTree* roots = grid ? gant->Grid()->GridTree()->RootList() : nullptr;
        (grid ? gridNodes.reserve(rows) : nodes.reserve(rows));
        for (int i = 0; i < rows; ++i) {
            TkvDataEntity_GantTime* item;
            if (grid) {
                auto* node = static_cast<TkvDataEntity_GridTreeNode*>(roots->Add());
                gridNodes.push_back(node);
                item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0);
            } else {
                TkvDataEntity_Tree* node = gant->TreeView()->AddEntity(nullptr);
                nodes.push_back(node);
                item = gant->AddGantTime(node, 0);
            }
            item->Start = day0 + draws.Below(700);
            item->Stop = item->Start + 1 + draws.Below(30);
            item->DoInfoPush();
            items.push_back(item);
        }
        if (g_links)
            for (int i = 0; i + 1 < rows; ++i) {
                TkvDataEntity_Link* link = gant->AddLink();
                link->StartFinishOption = tlsfFS;
                link->SetLinkOwner(items[i]);
                link->SetLinkedTo(items[i + 1]);
            }
        gant->EndUpdate();
    }
    // The whole control, painted now.
    void Paint() {
        Headless::Pump();
        form.Repaint();
        gant->Repaint();
        Headless::Pump();
    }
    void SetTopRow(int row) {
        if (grid)
            gant->Grid()->Root().SetTopRow(gant->Grid()->Root().FixedRows() + row);
        else
            gant->TreeView()->SetTopEntity(nodes[row]);
    }
    size_t Rows() const { return grid ? gridNodes.size() : nodes.size(); }
    TGantRow* FindRow(size_t i) const {
        return grid ? gant->RowList->FindRowFromGridNode(gridNodes[i])
                    : gant->RowList->FindRowFromTreeNode(nodes[i]);
    }
    void RemoveAll() {
        if (grid)
            gant->Grid()->GridTree()->RootList()->Clear();
        else
            gant->TreeView()->ClearAll();
    }
};

Workload* g_workload = nullptr;

void BM_FindRowFromNode(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_workload->FindRow(i));
        i = (i + 7919) % g_workload->Rows();
    }
}
BENCHMARK(BM_FindRowFromNode);

void BM_FindRowFromY(benchmark::State& state) {
    int y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_workload->gant->RowList->FindRowFromY(y));
        y = (y + 37) % 800;
    }
}
BENCHMARK(BM_FindRowFromY);

template <class F> double NsPerCall(F&& call, int n) {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < n; ++i)
        call(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / n;
}

// One item deleted from the middle with its links, and an item of no link
// added to a middle row and deleted, which costs the same whatever the links.
// Each delete is a thousand rows before the last, as separate deletes of a
// user would be, not a run of neighbours.
void MeasureDeletes(Workload& w) {
    const size_t middle = w.Rows() / 2;
    std::vector<double> withLinks, without;
    for (size_t k = 0; k < 5; ++k) {
        TkvDataEntity_GantTime* item = w.items[middle - 1000 * k];
        Clock::time_point t = Clock::now();
        w.gant->RemoveTimeItem(item);
        withLinks.push_back(Ms(t) * 1000);
        TkvDataEntity_GantTime* lone = w.gant->AddTimeItem(w.FindRow(middle + 10 + k), 1);
        t = Clock::now();
        w.gant->RemoveTimeItem(lone);
        without.push_back(Ms(t) * 1000);
    }
    Headless::Pump();
    Metric("delete_item_mid_us", Median(withLinks));
    Metric("delete_item_without_links_us", Median(without));
}

// The link under points along the link lines the last paint drew.
void MeasureLinkAt(Workload& w) {
    w.Paint();
    Metric("link_at_ns",
           NsPerCall([&](int i) { benchmark::DoNotOptimize(w.gant->LinkAt(700 + i % 400, 100 + i % 700)); },
                     100000));
}

// Half the rows removed one by one from the front, as a host that drops its
// oldest tasks first: in tree mode under parents of 200 children each, so
// that the tree's own lists stay short and the row list's cost shows.
void MeasureFrontRemoval(int rows) {
    Workload w(false);
    w.Build();
    const int perParent = 200;
    std::vector<TkvDataEntity_Tree*> children;
    children.reserve(static_cast<size_t>(rows));
    w.gant->BeginUpdate();
    for (int i = 0; i < rows; i += perParent) {
        TkvDataEntity_Tree* parent = w.gant->TreeView()->AddEntity(nullptr);
        for (int j = 0; j < perParent && i + j < rows; ++j)
            children.push_back(w.gant->TreeView()->AddEntity(parent));
    }
    w.gant->EndUpdate();
    w.Paint();
    const int before = w.gant->RowList->Count();
    Clock::time_point t = Clock::now();
    for (size_t i = 0; i < children.size() / 2; ++i)
        w.gant->TreeView()->RemoveEntity(children[i]);
    Headless::Pump();
    Metric("remove_front_half_ms", Ms(t));
    if (w.gant->RowList->Count() != before - static_cast<int>(children.size() / 2))
        std::fprintf(stderr, "bench: the front removal left a wrong number of rows\n");
}

int RunSize(int rows, bool grid, int argc, char** argv) {
    g_prefix = grid ? "" : "tree_";
    Workload w(grid);
    g_workload = &w;
    w.Build();
    Clock::time_point t0 = Clock::now();
    w.Load(rows);
    w.Paint();
    Metric("load_plus_first_paint_ms", Ms(t0));

    std::vector<double> repaints;
    for (int i = 0; i < 10; ++i) {
        Clock::time_point t = Clock::now();
        w.Paint();
        repaints.push_back(Ms(t));
    }
    Metric("repaint_median_ms", Median(repaints));

    std::vector<double> jumps;
    for (int i = 0; i < 5; ++i) {
        w.SetTopRow(0);
        w.SetView(EncodeDate(2023, 12, 25));
        w.Paint();
        Clock::time_point t = Clock::now();
        w.SetTopRow(rows / 2);
        w.SetView(EncodeDate(2024, 12, 31));
        w.Paint();
        jumps.push_back(Ms(t));
    }
    Metric("scroll_mid_repaint_ms", jumps.front());
    Metric("scroll_mid_repaint_median_ms", Median(jumps));
    if (w.gant->RowList->FindRowFromY(10) == nullptr) std::fprintf(stderr, "bench: no row at the top\n");

    const int calls = 1000000;
    Metric(
        grid ? "find_row_from_grid_node_ns" : "find_row_from_tree_node_ns",
        NsPerCall(
            [&](int i) { benchmark::DoNotOptimize(w.FindRow((static_cast<size_t>(i) * 7919) % w.Rows())); },
            calls));
    Metric("find_row_from_y_ns",
           NsPerCall([&](int i) { benchmark::DoNotOptimize(w.gant->RowList->FindRowFromY((i * 37) % 800)); },
                     calls));
    MeasureDeletes(w);
    if (g_links) MeasureLinkAt(w);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    MeasureGantMouse(w.gant, Metric);

    Metric("peak_rss_kb", static_cast<double>(PeakRssKb()));
    Clock::time_point tr = Clock::now();
    w.RemoveAll();
    Headless::Pump();
    Metric("remove_all_rows_ms", Ms(tr));
    if (w.gant->RowList->Count() != 0) std::fprintf(stderr, "bench: rows left after the removal\n");
    g_workload = nullptr;
    // In the tree process only: its rows cost less than the tree workload's,
    // so the process's peak stays the workload's.
    if (!grid && rows <= 100000) MeasureFrontRemoval(rows);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 0;
    bool tree = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tree") == 0)
            tree = true;
        else if (std::strcmp(argv[i], "--links") == 0)
            g_links = true;
        else if (std::strcmp(argv[i], "--cpu") == 0)
            BenchClock::ProcessorTime = true;
        else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rows = std::atoi(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
    if (rows > 0) {
        std::printf("rows %d%s\n", rows, g_links ? " links" : "");
        int n = static_cast<int>(rest.size());
        return RunSize(rows, !tree, n, rest.data());
    }
    // One process per size and mode.
    int result = 0;
    for (const char* size : {"100000 --tree", "100000", "1000000"}) {
        std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --rows " + size;
        if (g_links) command += " --links";
        if (BenchClock::ProcessorTime) command += " --cpu";
        for (size_t i = 1; i < rest.size(); ++i)
            command += std::string(" '") + rest[i] + "'";
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) result = 1;
    }
    return result;
}
