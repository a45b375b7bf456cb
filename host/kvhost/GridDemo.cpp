#include "host/kvhost/GridDemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "grid/TBabGridView_Custom.h"
#include "host/kvhost/DemoWindow.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"

using namespace kv;

namespace {

constexpr int kRows = 100000;

struct Column {
    const char* Title;
    int Width;
};
const Column kColumns[] = {{"#", 56},      {"Task", 190}, {"Phase", 90}, {"Done", 46},
                           {"Notes", 200}, {"Start", 90}, {"Owner", 110}};
enum { colInfo, colTask, colPhase, colDone, colNotes, colStart, colOwner };

const char* const kOwners[] = {"Avery", "Blake", "Casey", "Devon", "Emery", "Finley", "Harper"};
const char* const kPhases[] = {"Design", "Build", "Test", "Release"};

// A task every fourth row, its three steps below it.
bool IsTask(int row) {
    return (row - 1) % 4 == 0;
}

std::string CellTextAt(int col, int row) {
    const int task = (row - 1) / 4 + 1;
    switch (col) {
    case colInfo:
        return std::to_string(row);
    case colTask:
        return IsTask(row) ? "Work package " + std::to_string(task) : "Step " + std::to_string((row - 1) % 4);
    case colPhase:
        return kPhases[(task - 1) % 4];
    case colDone:
        return (row % 3 == 0) ? "TRUE" : "FALSE";
    case colNotes:
        return row % 4 == 2 ? "Waits for the parts list and the sign-off of the review board" : "On plan";
    case colStart:
        return std::to_string(1 + (task * 3) % 28) + " Mar 2025";
    default:
        return kOwners[row % 7];
    }
}

// The view with what a column grid would decide: merged phases, a sortable
// header, and a tree in the task column.
class DemoGridView : public TBabGridView_Custom {
public:
    explicit DemoGridView(TComponent* owner) : TBabGridView_Custom(owner) {
        m_wrap.WrapTextAndFit = true;
        m_wrap.MinHeight = 20;
        m_wrap.FontColor = 0x404040;
        OnIsTreeButtonCell = TOnCellBooleanEvent::Closure(
            [](TBabGridView_Custom*, TBabCell* c) { return c->ColIndex() == colTask; });
        OnCellInset = TOnCellInset::Closure(
            [](TBabGridView_Custom*, TBabCell* c) { return IsTask(c->RowIndex()) ? 0 : 1; });
        OnIsButtonTerminal = TOnCellBooleanEvent::Closure(
            [](TBabGridView_Custom*, TBabCell* c) { return !IsTask(c->RowIndex()); });
        // Every package shows its steps, so every button is a minus.
        OnIsButtonExpanded = TOnCellBooleanEvent::Closure([](TBabGridView_Custom*, TBabCell*) { return true; });
        OnGetParentButtonCell =
            TOnCellGetCellEvent::Closure([this](TBabGridView_Custom*, TBabCell* c) -> TBabCell* {
                const int row = c->RowIndex();
                if (IsTask(row)) return nullptr;
                return Root().Matrix().Cell(colTask, row - (row - 1) % 4);
            });
        OnVirtualLoad =
            TOnVirtualLoad::Closure([this](TBabGridCell* grid, TAxisContentItem* item, bool isRow) {
                if (isRow) FillRow(*grid, item->Index());
            });
        OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
            [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
    }

    bool GroupCells(TBabCell* Above, TBabCell* Cell) override {
        return Cell->ColIndex() == colPhase && !Above->IsFixed() && CellText(Above) == CellText(Cell);
    }
    bool CanSortByCell(TBabCell* Cell) override { return Cell->ColIndex() != colInfo; }
    void ColumnSort(TBabCell*, bool) override {} // the rows come sorted from the host

    void Build() {
        TBabGridCellForViewer& root = Root();
        for (const Column& c : kColumns) {
            TAxisContentItem* item = root.XAxis().Add();
            item->UserSizeSet = true;
            item->SetUserSize(c.Width);
        }
        root.YAxis().Add();
        root.SetFixedRows(1);
        root.SetFixedCols(1);
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            TBabCell* header = root.Matrix().Cell(c, 0);
            header->LayoutProp = nullptr;
            Data(header)->SetText(kColumns[c].Title);
        }
        root.YAxis().AppendVirtual(kRows);
        SetSortCell(root.Matrix().Cell(colStart, 0), false);
    }

private:
    static TBabSimpleCellStringData* Data(TBabCell* cell) {
        return static_cast<TBabSimpleCellStringData*>(cell->Data());
    }
    void FillRow(TBabGridCell& grid, int row) {
        for (int c = 0; c < grid.XAxis().Count(); ++c) {
            TBabCell* cell = grid.Matrix().Cell(c, row);
            if (c == colNotes) cell->LayoutProp = &m_wrap;
            Data(cell)->IsBool = c == colDone;
            Data(cell)->SetText(CellTextAt(c, row));
        }
    }

    TLayoutProp m_wrap;
};

struct Demo {
    std::unique_ptr<TForm> Form;
    DemoGridView* View = nullptr; // freed by the form
};

Demo BuildDemo() {
    Demo demo;
    demo.Form = std::make_unique<TForm>(nullptr);
    demo.Form->SetCaption("kvhost grid");
    demo.Form->SetBounds(40, 40, 820, 520);
    demo.View = new DemoGridView(demo.Form.get()); // freed by the form
    demo.View->SetParent(demo.Form.get());
    demo.View->SetAlign(alClient);
    demo.View->Build();
    demo.Form->Show();
    demo.View->SetFocus();
    // A selection of two rows' tasks, the focus on the second.
    TBabGridCellForViewer& root = demo.View->Root();
    root.ClickSelect(root.Matrix().Cell(colTask, 5), {});
    root.ClickSelect(root.Matrix().Cell(colTask, 6), {ssShift});
    root.SetFocusedCell(root.Matrix().Cell(colTask, 6));
    return demo;
}

int Usage() {
    std::fprintf(stderr, "usage: kvhost grid [--window] [--png FILE]\n");
    return 2;
}

} // namespace

int GridDemo(int argc, char** argv) {
    bool window = false;
    std::string png;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else
            return Usage();
    }
    if (window && !UseX11Display()) {
        std::fprintf(stderr, "kvhost grid: cannot open the X display\n");
        return 1;
    }
    if (!window && png.empty()) {
        const char* display = std::getenv("DISPLAY");
        window = display && *display && UseX11Display();
        if (!window) {
            std::error_code error;
            std::filesystem::create_directories("out", error);
            png = "out/grid.png";
        }
    }
    int result = 0;
    {
        Demo demo = BuildDemo();
        if (!png.empty()) {
            if (kvhost::WritePicture(*demo.Form, png)) {
                std::printf("The grid over %d rows: %s\n", kRows, png.c_str());
            } else {
                std::fprintf(stderr, "kvhost grid: cannot write %s\n", png.c_str());
                result = 1;
            }
        } else {
            std::printf("Scroll, click, size columns at the header borders, type to search.\n"
                        "Close the window to end.\n");
            std::fflush(stdout);
            kvhost::RunUntilClosed(*demo.Form);
        }
    }
    if (window) CloseX11Display();
    return result;
}
