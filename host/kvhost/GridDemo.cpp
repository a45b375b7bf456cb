/*
 * Shows a column grid of 20,000 work packages in a window on the X display, or writes it as a
 * picture. GridDemo reads the options and picks window or file. BuildDemo makes the form and a
 * DemoGrid, and DemoGrid::Build sets up icons, the checkpoint layout and subgrid, the columns and
 * the tree handlers before adding the packages as virtual rows. Row contents are never stored:
 * FillRow computes every text from the node's place in the tree, taken from PlaceOf. It runs for
 * each root row the grid loads, and once more for rows opened during Build.
 */
#include "host/kvhost/GridDemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "host/kvhost/DemoWindow.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"

using namespace kv;

namespace {

// The number of virtual root rows added in Build, also printed in the success message.
constexpr int kPackages = 20000;

// kOwners is indexed modulo 7 and kPhases modulo 4, the sizes of these tables.
const char* const kOwners[] = {"Avery", "Blake", "Casey", "Devon", "Emery", "Finley", "Harper"};
const char* const kPhases[] = {"Design", "Build", "Test", "Release"};

// The columns of the root, in order behind the info column.
enum { colTask = 1, colPhase, colDone, colStart, colSteps, colOwner };

// Where a node stands: its work package and, below it, its part and step.
struct Place {
    // Package is 1-based, while Part and Step stay −1 for nodes that are not that deep, which is
    // why TaskText tests them with > 0.
    int Package = 0;
    int Part = -1;
    int Step = -1;
};

// Collects 0-based indexes from node up to its root, prepending each so the path reads root first,
// then makes them 1-based. For example, the second step of the first part of the third package
// gives path [2,0,1], so Package 3, Part 1, Step 2. Levels below the third are ignored, and node
// must be non-null.
Place PlaceOf(TkvDataEntity_GridTreeNode* node) {
    std::vector<int> path;
    for (TkvDataEntity_GridTreeNode* n = node; n; n = n->Parent())
        path.insert(path.begin(), n->GetIndex());
    Place place;
    place.Package = path[0] + 1;
    if (path.size() > 1) place.Part = path[1] + 1;
    if (path.size() > 2) place.Step = path[2] + 1;
    return place;
}

std::string TaskText(const Place& p) {
    // For example, Part 1, Step 2 gives "Step 1.2".
    if (p.Step > 0) return "Step " + std::to_string(p.Part) + "." + std::to_string(p.Step);
    if (p.Part > 0) return "Part " + std::to_string(p.Part);
    return "Work package " + std::to_string(p.Package);
}

// A 16 pixel icon: a framed square of one colour on a transparent ground.
int AddIcon(HIMAGELIST list, COLORREF fill, COLORREF frame, bool round) {
    // Fuchsia marks the transparent ground that ImageList_AddMasked drops below. The square covers
    // pixels 2 to 13, and round leaves out its four corner pixels.
    std::vector<COLORREF> pixels(16 * 16, ColorToRGB(clFuchsia));
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            const bool corner = round && (x == 2 || x == 13) && (y == 2 || y == 13);
            if (corner) continue;
            const bool edge = x == 2 || x == 13 || y == 2 || y == 13;
            pixels[y * 16 + x] = edge ? frame : fill;
        }
    HBITMAP bitmap = CreateBitmap(16, 16, pixels.data());
    const int index = ImageList_AddMasked(list, bitmap, clFuchsia);
    DeleteObject(bitmap);
    return index;
}

// The column grid of the demo: a tree of work packages with their parts and
// steps, each package with a nested grid of its checkpoints.
class DemoGrid : public TkvGrid {
public:
    explicit DemoGrid(TComponent* owner) : TkvGrid(owner) {}

    void Build() {
        m_images = ImageList_Create(16, 16);
        // Added in order 0, 1, 2, so index = tree level: FillRow selects icons by level 0
        // (package), 1 (part) or 2 (step).
        AddIcon(m_images, RGB(0xF2, 0xC1, 0x4E), RGB(0x9A, 0x6B, 0x0B), false);
        AddIcon(m_images, RGB(0x7F, 0xB8, 0xE8), RGB(0x2E, 0x5E, 0x8C), true);
        AddIcon(m_images, RGB(0x9C, 0xD6, 0x8F), RGB(0x3B, 0x7A, 0x2E), true);
        SetImageList(m_images);

        // The name "Checkpoints" must match the SetLayoutName of the subgrid's two columns.
        TkvCellLayout* checkpoints = CellLayouts().Add();
        checkpoints->SetName("Checkpoints");
        checkpoints->SetBackColor(RGB(0xEE, 0xF3, 0xFB));
        checkpoints->SetFrameOptionsUse(true);
        checkpoints->SetFrameOptions(TFrameOptions{foRight, foBottom});
        checkpoints->SetFrameColor(RGB(0x8F, 0xA8, 0xC8));
        checkpoints->SetMinHeight(18);

        TkvGrid_SubGrid* steps = SubGrids().Add();
        steps->Name = "Checkpoints";
        steps->HasInfoCol = false;
        TkvGrid_Column* what = steps->Columns().Add();
        what->SetHeaderText("Checkpoint");
        what->SetWidth(110);
        what->SetLayoutName("Checkpoints");
        TkvGrid_Column* due = steps->Columns().Add();
        due->SetHeaderText("Due");
        due->SetWidth(70);
        due->SetLayoutName("Checkpoints");

        struct ColumnSetup {
            const char* Title;
            int Width;
            TColumnKind Kind;
        };
        // This order must follow the column enum. Column n of the enum is Items(n − 1), because
        // the enum counts the info column as 0.
        for (const ColumnSetup& s :
             {ColumnSetup{"Task", 200, tckSimpleEdit}, ColumnSetup{"Phase", 80, tckSimpleEdit},
              ColumnSetup{"Done", 46, tckBool}, ColumnSetup{"Start", 90, tckDate},
              ColumnSetup{"Checkpoints", 182, tckSubGrid}, ColumnSetup{"Owner", 90, tckSimpleEdit}}) {
            TkvGrid_Column* column = AddColumn();
            column->SetHeaderText(s.Title);
            column->SetWidth(s.Width);
            column->SetKind(s.Kind);
            column->SetSortEnable(true);
        }
        TkvGrid_Column* task = Columns().Items(colTask - 1);
        task->SetTreeButton(true);
        task->SetHasIcon(true);
        Columns().Items(colPhase - 1)->SetGroupcells(true);
        TkvGrid_Column* sub = Columns().Items(colSteps - 1);
        sub->SetSubGridName("Checkpoints");
        // Only work packages have checkpoints; rows of parts and steps are
        // made for their node, a package's row loads before it is bound.
        sub->OnContextSensitiveSubGrid = TOnContextSensitiveSubGrid::Closure(
            [](TkvGrid*, TAxisContentItem* row, TkvGrid_Column*, std::string& name) {
                auto* node = TkvGrid::NodeOfItem(row);
                if (node && node->Parent()) name.clear();
            });
        SetExtendLastColumnToWidth(true);
        ApplyColumns();

        SetTreeEnabled(&Root(), true);
        TkvGridTree* tree = GridTree();
        OnInitTreeSubDataList =
            TOnInitTreeSubDataList::Closure([](TkvGrid*, TkvGridTree*, TkvDataEntity_GridTreeNode* node) {
                // Packages get 3 parts, parts get 2 steps, and steps get no children.
                const int count = node->Level() == 0 ? 3 : (node->Level() == 1 ? 2 : 0);
                for (int i = 0; i < count; ++i)
                    node->ChildList()->Add();
            });
        OnVirtualLoad =
            TOnVirtualLoad::Closure([this](TBabGridCell* grid, TAxisContentItem* item, bool isRow) {
                // Only rows of the root grid are filled, not rows inside the checkpoint subgrids.
                if (isRow && grid == &Root()) FillRow(item);
            });
        OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
            [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
        tree->RootList()->AddVirtual(kPackages);
        // The first packages open, the second one down to its steps.
        for (int i = 0; i < 3; ++i) {
            auto* package = static_cast<TkvDataEntity_GridTreeNode*>(tree->RootList()->GetItem(i));
            package->SetExpanded(true);
            if (i == 1)
                static_cast<TkvDataEntity_GridTreeNode*>(package->ChildList()->GetItem(0))->SetExpanded(true);
        }
        // Rows made by expanding are filled as loaded ones are.
        TAxisContentList& rows = Root().YAxis();
        for (int pos = rows.FixedCount(); pos < rows.LoadedCount(); ++pos)
            FillRow(rows.ItemAtPos(pos));
        // Sorts by the Start column, with SortColumn set to that same column.
        SetSortCell(Root().Matrix().Cell(colStart, 0), false);
        SortColumn = Columns().Items(colStart - 1);
    }

    ~DemoGrid() override {
        // Detaches the list from the grid before destroying it.
        SetImageList(0);
        if (m_images) ImageList_Destroy(m_images);
    }

private:
    // Does nothing when the cell is missing or does not hold string data.
    void SetText(int col, TAxisContentItem* row, const std::string& text) {
        if (TBabCell* cell = Root().Matrix().Cell(col, row->Index()))
            if (auto* data = dynamic_cast<TBabSimpleCellStringData*>(cell->Data())) data->SetText(text);
    }

    void FillRow(TAxisContentItem* row) {
        TkvDataEntity_GridTreeNode* node = NodeOfItem(row);
        if (!node) return;
        const Place p = PlaceOf(node);
        // For example, for package 3, part 1, step 2: Done sums 3+1+2 = 6 → "TRUE"; Start is
        // 1+(9+1)%28 = 11 → "3/11/2025"; Owner is (3+1)%7 = 4 → "Emery"; Phase is (3−1)%4 = 2 →
        // "Test". On a package row, Part and Step are −1: std::max keeps them out of Start and
        // Owner, but Done adds them in.
        const int level = p.Step > 0 ? 2 : (p.Part > 0 ? 1 : 0);
        node->SetImageIndex(level);
        node->SetSelectedImageIndex(level);
        SetText(0, row, std::to_string(p.Package));
        SetText(colTask, row, TaskText(p));
        SetText(colPhase, row, kPhases[(p.Package - 1) % 4]);
        SetText(colDone, row, (p.Package + p.Part + p.Step) % 3 == 0 ? "TRUE" : "FALSE");
        SetText(colStart, row,
                "3/" + std::to_string(1 + (p.Package * 3 + std::max(p.Part, 0)) % 28) + "/2025");
        SetText(colOwner, row, kOwners[(p.Package + std::max(p.Part, 0)) % 7]);
        TBabCell* cell = Root().Matrix().Cell(colSteps, row->Index());
        // Part and step rows have no subgrid, because the handler in Build cleared their name, so
        // they stop here.
        if (!cell || !cell->IsGridCell()) return;
        auto* steps = static_cast<TBabGridCell*>(cell);
        if (steps->XAxis().Count() == 0) return;
        const char* names[] = {"Review", "Sign-off"};
        for (int i = 0; i < 2; ++i) {
            // r is the row count before Add, which is the index of the new row. Package 3 gets
            // "Review / 6 Apr" and "Sign-off / 13 Apr".
            const int r = steps->YAxis().Count();
            steps->YAxis().Add();
            for (int c = 0; c < 2; ++c) {
                TBabCell* inner = steps->Matrix().Cell(c, r);
                auto* data = inner ? dynamic_cast<TBabSimpleCellStringData*>(inner->Data()) : nullptr;
                if (!data) continue;
                data->SetText(c == 0 ? std::string(names[i])
                                     : std::to_string(3 + i * 7 + p.Package % 20) + " Apr");
            }
        }
    }

    // Created in Build and destroyed by the destructor.
    HIMAGELIST m_images = 0;
};

struct Demo {
    // The form owns the grid, so resetting Form frees both.
    std::unique_ptr<TForm> Form;
    DemoGrid* Grid = nullptr; // freed by the form
};

Demo BuildDemo() {
    Demo demo;
    demo.Form = std::make_unique<TForm>(nullptr);
    demo.Form->SetCaption("kvhost grid");
    demo.Form->SetBounds(40, 40, 900, 560);
    demo.Grid = new DemoGrid(demo.Form.get()); // freed by the form
    demo.Grid->SetParent(demo.Form.get());
    demo.Grid->SetAlign(alClient);
    demo.Grid->Build();
    demo.Form->Show();
    demo.Grid->SetFocus();
    return demo;
}

// Exit code 2 means bad arguments, set apart from the 1 returned when the display or file fails.
int Usage() {
    std::fprintf(stderr, "usage: kvhost grid [--window] [--png FILE]\n");
    return 2;
}

} // namespace

int GridDemo(int argc, char** argv) {
    bool window = false;
    std::string png;
    // Options start at argv[2], after the subcommand. --png without a file name, or any unknown
    // word, ends in Usage.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else
            return Usage();
    }
    // An explicit --window fails with exit code 1 when the display cannot open.
    if (window && !UseX11Display()) {
        std::fprintf(stderr, "kvhost grid: cannot open the X display\n");
        return 1;
    }
    // With no option given, a window is used when $DISPLAY is set and opens; otherwise the picture
    // goes to out/grid.png. The error_code overload keeps a failed directory creation from
    // throwing, which then surfaces as the write failing.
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
                std::printf("The column grid over %d work packages: %s\n", kPackages, png.c_str());
            } else {
                std::fprintf(stderr, "kvhost grid: cannot write %s\n", png.c_str());
                result = 1;
            }
        } else {
            std::printf("Scroll, open and close packages, click a header to sort, size columns at the\n"
                        "header borders. Close the window to end.\n");
            std::fflush(stdout);
            kvhost::RunUntilClosed(*demo.Form);
        }
    }
    if (window) CloseX11Display();
    return result;
}
