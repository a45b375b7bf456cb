// Printing the Gantt chart as hosts do. A chart of 10,000 grid rows (four
// columns, an item a row, each item linked to the next row's) printed whole
// into a PDF on A4 pages at 300 dpi: pages a second, and the peak memory
// after page 10 and after the last page, which stays level because pages
// are not kept. Then a chart of 100,000 rows, one page laid out and
// measured without drawing (render false, as a host counting pages does),
// at the top and near the end. Every figure is printed as "metric value".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Metric.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TBabSimpleCellStringData.h"
#include "grid/TkvGridTree.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "print/TkvPrintGantt.h"

using namespace kv;

namespace {

using Clock = std::chrono::steady_clock;

using kv::bench::Metric;

// The process's peak resident memory so far, in MiB.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

const TDateTime kDay0 = EncodeDate(2024, 1, 1);
constexpr int kDpi = 300;
constexpr double kScale = kDpi / 96.0;
constexpr int kMargin = 150;

struct Chart {
    TForm form{nullptr};
    TkvGant_ComBasic* gant = nullptr;
    std::vector<TkvDataEntity_GridTreeNode*> nodes;

    void Build(int rows, bool links) {
        form.SetBounds(0, 0, 1200, 800);
        gant = new TkvGant_ComBasic(&form); // freed by the form
        gant->SetParent(&form);
        gant->SetAlign(alClient);
        gant->SetTreeWidth(320);
        TkvGrid* grid = gant->Grid();
        for (const char* title : {"Task", "Crew", "Start", "Days"}) {
            TkvGrid_Column* column = grid->AddColumn();
            column->SetHeaderText(title);
            column->SetWidth(80);
        }
        grid->Columns().Items(0)->SetTreeButton(true);
        grid->ApplyColumns();
        gant->SetUseGridNotTree(true);
        gant->SetGrid_HasHeaders(true);
        form.Show();
        gant->BeginUpdate();
        TkvDataList_GridTree* roots = grid->GridTree()->RootList();
        TkvDataEntity_GantTime* previous = nullptr;
        for (int i = 0; i < rows; ++i) {
            auto* node = static_cast<TkvDataEntity_GridTreeNode*>(roots->Add());
            nodes.push_back(node);
            TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0);
            item->Start = kDay0 + i % 40;
            item->Stop = item->Start + 3 + i % 5;
            item->Color = 0xE0A060;
            item->DoInfoPush();
            if (links && previous) {
                TkvDataEntity_Link* link = gant->AddLink();
                link->StartFinishOption = tlsfFS;
                link->SetLinkOwner(previous);
                link->SetLinkedTo(item);
            }
            previous = item;
            const int row = node->RowItem->Index();
            const std::string texts[] = {"Task " + std::to_string(i + 1), "Crew " + std::to_string(i % 7),
                                         std::to_string(1 + i % 28) + "/01", std::to_string(3 + i % 5)};
            for (int c = 0; c < 4; ++c)
                if (auto* data = dynamic_cast<TBabSimpleCellStringData*>(grid->CellAtIndex(c, row)->Data()))
                    data->SetText(texts[c]);
        }
        gant->EndUpdate();
        Headless::Pump();
    }
    TPrintToHdcRequest Request(HDC dc) const {
        TPrintToHdcRequest r;
        r.aHDC = dc;
        r.X = r.Y = kMargin;
        r.xScale = r.yScale = kScale;
        r.theTreewidth = 320;
        r.theStartDate = kDay0 - 1;
        r.theStopDate = kDay0 + 50;
        r.thePixLengthOfScale = static_cast<int>((2480 - 2 * kMargin) / kScale) - 320;
        r.thePixHeightOfScale = 45;
        return r;
    }
};

void WholeChartToPdf() {
    Chart chart;
    chart.Build(10000, true);
    const std::string path = (std::filesystem::temp_directory_path() / "kv_print_bench.pdf").string();
    HDC dc = CreatePdfPrinterDC(path);
    StartDoc(dc, "bench");
    StartPage(dc);
    double afterTen = 0;
    int pages = 0;
    chart.gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
        [&](TkvGant_ComBasic* g, int no, int& height, int& width, bool&, bool&) {
            if (no > 1) {
                EndPage(dc);
                StartPage(dc);
            }
            if (no == 11) afterTen = PeakMiB();
            pages = no;
            height = 3508 - kMargin;
            width = 2480 - kMargin;
            g->HdcToUseOnNewPage = static_cast<int>(dc);
        });
    int w = 0, h = 0;
    const Clock::time_point t0 = Clock::now();
    TkvPrintGantt::PrintGridMode(chart.gant, chart.Request(dc), w, h);
    EndPage(dc);
    EndDoc(dc);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    DeleteDC(dc);
    Metric("rows10000_pdf_pages", pages);
    Metric("rows10000_pdf_pages_per_s", pages / seconds);
    Metric("rows10000_pdf_peak_mib_after_page10", afterTen);
    Metric("rows10000_pdf_peak_mib_after_last", PeakMiB());
    Metric("rows10000_pdf_bytes", static_cast<double>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

// One page laid out and measured, not drawn, from the given row.
double CountingPageMs(Chart& chart, TkvDataEntity_GridTreeNode* start) {
    chart.gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
        [](TkvGant_ComBasic*, int no, int& height, int&, bool& goahead, bool& render) {
            height = 3508 - kMargin;
            render = false;
            goahead = no == 1;
        });
    HDC dc = CreateNullDC();
    TPrintToHdcRequest r = chart.Request(dc);
    r.theStartRow = start;
    int w = 0, h = 0;
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const Clock::time_point t0 = Clock::now();
        TkvPrintGantt::PrintGridMode(chart.gant, r, w, h);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    DeleteDC(dc);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    WholeChartToPdf();
    Chart chart;
    chart.Build(100000, false);
    Metric("rows100000_count_page1_ms", CountingPageMs(chart, nullptr));
    Metric("rows100000_count_page_near_end_ms", CountingPageMs(chart, chart.nodes[chart.nodes.size() - 30]));
    return 0;
}
