// Repainting the Gantt area as a user sees it: a 1600 x 900 chart whose area
// shows 45 rows of 10 items, the nine styles in turn, each item with a label
// inside and every third with a date before it and a name after it, over the
// stripes and the scale's lines. Measured from the invalidation until the
// image is on the window: the chart alone, then the same view in the middle
// of a chart of 100,000 rows (tree mode, and grid mode). Every figure is
// printed as "metric value".
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Metric.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvGridTree.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"

using namespace kv;

namespace {

using Clock = std::chrono::steady_clock;

using kv::bench::Metric;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int kItemsPerRow = 10;
const TDateTime kDay0 = EncodeDate(2024, 1, 1);

struct Chart {
    explicit Chart(bool grid) : grid(grid) {}
    const bool grid;
    TForm form{nullptr};
    ImageList images{16, 16}; // rows of 18 pixels, and the image of tsImage items
    TkvGant_ComBasic* gant = nullptr;
    std::vector<TkvDataEntity_Tree*> nodes;
    std::vector<TkvDataEntity_GridTreeNode*> gridNodes;

    void Build(int rows) {
        images.AddImage(GdiBitmap(16, 16));
        form.SetBounds(0, 0, 1600, 900);
        gant = new TkvGant_ComBasic(&form); // freed by the form
        gant->SetParent(&form);
        gant->SetAlign(alClient);
        gant->SetTreeWidth(300);
        gant->TreeView()->SetImages(&images);
        gant->DrawShortLines = true;
        if (grid) {
            TkvGrid* g = gant->Grid();
            for (const char* title : {"Task", "Start"}) {
                TkvGrid_Column* column = g->AddColumn();
                column->SetHeaderText(title);
                column->SetWidth(150);
            }
            g->Columns().Items(0)->SetTreeButton(true);
            g->DefaultLayout().MinHeight = 18;
            g->ApplyColumns();
            gant->SetUseGridNotTree(true);
        }
        form.Show();
        Headless::Pump();
        gant->BeginUpdate();
        TkvDataList_GridTree* roots = grid ? gant->Grid()->GridTree()->RootList() : nullptr;
        for (int r = 0; r < rows; ++r) {
            TGantRow* row;
            if (grid) {
                gridNodes.push_back(static_cast<TkvDataEntity_GridTreeNode*>(roots->Add()));
                row = gant->RowList->FindRowFromGridNode(gridNodes.back());
            } else {
                nodes.push_back(gant->TreeView()->AddEntity(nullptr));
                nodes.back()->SetText("Row " + std::to_string(r));
                row = gant->RowList->FindRowFromTreeNode(nodes.back());
            }
            row->TimeItems_SelectionColor = clRed;
            for (int i = 0; i < kItemsPerRow; ++i) {
                TkvDataEntity_GantTime* item = gant->AddTimeItem(row, 0);
                item->Start = kDay0 + i * 3 + (r % 3) * 0.5;
                item->Stop = item->Start + 2;
                item->Style = static_cast<TTimeStyle>((r + i) % 9);
                item->Color = 0x40A0E0 + i * 0x000810;
                item->TopInset = item->BottomInset = 2;
                item->Texts->Add("Task " + std::to_string(i), 3, 1, 0);
                if (i % 3 == 0) {
                    item->Texts->AddEx("01/01", 2, 1, 2, TxTextRectPlace::trpOutsideNear,
                                       TxTextRectPlace::trpInside);
                    item->Texts->AddEx("Crew", 2, 1, 3, TxTextRectPlace::trpOutsideFar,
                                       TxTextRectPlace::trpInside);
                }
                if (i == 4) item->SetSelected(true);
            }
        }
        gant->EndUpdate();
        // 30 days across the area's 1300 pixels: all ten items of a row in view.
        gant->SetScaleAndTree(kDay0 - 1, kDay0 + 30, 300);
        Headless::Pump();
    }
    void ShowMiddle() {
        const size_t middle = (grid ? gridNodes.size() : nodes.size()) / 2;
        if (grid)
            gant->Grid()->Root().SetTopRow(gant->Grid()->Root().FixedRows() + static_cast<int>(middle));
        else
            gant->TreeView()->SetTopEntity(nodes[middle]);
        Headless::Pump();
    }
    // From the invalidation until the image is on the window: the time
    // that passes, and the processor time the window thread spent on it
    // (which other programs on a busy machine do not inflate).
    double Repaint(double& CpuMs) {
        Clock::time_point t = Clock::now();
        const double cpu0 = ThreadCpuMs();
        gant->GA()->Invalidate();
        Headless::Pump();
        CpuMs = ThreadCpuMs() - cpu0;
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
    static double ThreadCpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
};

int g_repaints = 60;

void Measure(const std::string& prefix, int rows, bool grid, bool middle) {
    Chart chart(grid);
    Clock::time_point t0 = Clock::now();
    chart.Build(rows);
    if (middle) chart.ShowMiddle();
    Metric(prefix + "build_ms", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    Metric(prefix + "rows_shown", static_cast<double>(chart.gant->RowList->ShownRows().size()));
    Metric(prefix + "area_width", chart.gant->GA()->Width());
    Metric(prefix + "area_height", chart.gant->GA()->Height());
    double cpu = 0;
    chart.Repaint(cpu); // the first paint lays out and warms the text caches
    std::vector<double> times, cpuTimes;
    for (int i = 0; i < g_repaints; ++i) {
        times.push_back(chart.Repaint(cpu));
        cpuTimes.push_back(cpu);
    }
    Metric(prefix + "repaint_median_ms", Median(times));
    Metric(prefix + "repaint_cpu_median_ms", Median(cpuTimes));
    std::sort(times.begin(), times.end());
    Metric(prefix + "repaint_p90_ms", times[times.size() * 9 / 10]);
}

} // namespace

// [REPAINTS [small]]: how many repaints each chart is measured over (60);
// "small" measures the 45-row chart only.
int main(int argc, char** argv) {
    if (argc > 1) g_repaints = std::max(1, std::atoi(argv[1]));
    Measure("rows45_", 45, false, false);
    if (argc > 2 && std::string(argv[2]) == "small") return 0;
    Measure("rows100000_", 100000, false, true);
    Measure("grid_rows100000_", 100000, true, true);
    return 0;
}
