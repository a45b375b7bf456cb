/*
 * Builds a grid view on a shown headless form and records how the view calls its editing, sorting
 * and grouping hooks. SetUp places a RecordingGridView of 400 by 300 on the form and pumps
 * messages. Fill then adds columns 80 pixels wide, one header row made fixed, and a count of
 * virtual rows whose texts the load hook writes as each row loads. Click, Key and Focus pump after
 * each input so the view has handled it before a test checks state. TearDown destroys the view
 * before the base class tears down the form.
 */
#pragma once
// A grid view on a shown form: columns with a header row, and rows that
// load on demand with the text "r<row> c<col>".
#include <string>
#include <vector>

#include "grid/TBabGridView_Custom.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {

// Records what the view asks of the editing flow.
class RecordingGridView : public TBabGridView_Custom {
public:
    using TBabGridView_Custom::TBabGridView_Custom;
    // Counts the call and captures ToggleOnStart() before handing on to the base, so the flag
    // reflects the state at the moment editing began.
    void StartEdit() override {
        ++starts;
        toggled = ToggleOnStart();
        TBabGridView_Custom::StartEdit();
    }
    // Gives the same answer for every cell, so a test turns header sorting on or off for the whole
    // view.
    bool CanSortByCell(TBabCell* Cell) override { return sortable; }
    // Records the column index and direction without calling the base, so no rows are reordered;
    // tests read sorts to see which sorts the view asked for.
    void ColumnSort(TBabCell* Cell, bool Descending) override {
        sorts.push_back({Cell->ColIndex(), Descending});
    }
    // With no group function set, no two cells are grouped.
    bool GroupCells(TBabCell* Above, TBabCell* Cell) override { return group && group(Above, Cell); }
    using TBabGridView_Custom::DrawCanvas;

    int starts = 0;
    bool toggled = false;
    bool sortable = false;
    std::vector<std::pair<int, bool>> sorts;
    std::function<bool(TBabCell*, TBabCell*)> group;
};

class GridViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form->SetBounds(20, 20, 700, 500);
        // The view has no owner component; the fixture's unique_ptr owns it.
        view = std::make_unique<RecordingGridView>(nullptr);
        view->SetParent(form.get());
        view->SetBounds(0, 0, 400, 300);
        Headless::Pump();
    }
    void TearDown() override {
        // The view is destroyed first because it is parented to the form that the base TearDown
        // removes.
        view.reset();
        UiTest::TearDown();
    }

    // cols columns of width 80 under a header; rows loadable rows.
    void Fill(int cols, int rows, bool unload = true) {
        TBabGridCellForViewer& root = view->Root();
        // Only row loads are handled; each column of the loaded row gets its text, so row 3,
        // column 1 reads "r3 c1".
        view->OnVirtualLoad =
            TOnVirtualLoad::Closure([this](TBabGridCell* grid, TAxisContentItem* item, bool isRow) {
                if (!isRow) return;
                for (int c = 0; c < grid->XAxis().Count(); ++c)
                    SetText(c, item->Index(), Label("r", item->Index(), " c", c));
            });
        // The unload hook agrees to every request and ignores perform; with unload false, no
        // unload hook is set.
        if (unload)
            view->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
                [](TBabGridCell*, TAxisContentItem*, bool, bool perform, bool& can) { can = true; });
        for (int c = 0; c < cols; ++c) {
            TAxisContentItem* item = root.XAxis().Add();
            item->UserSizeSet = true;
            item->SetUserSize(80);
        }
        // The header is added as a real item before the virtual rows, and only then made fixed.
        root.YAxis().Add();
        root.SetFixedRows(1);
        for (int c = 0; c < cols; ++c) {
            SetText(c, 0, Label("Head ", c, "", -1));
            Cell(c, 0)->LayoutProp = nullptr; // made before the row became fixed
        }
        // The rows are appended as virtual rows, so none is loaded until asked for; the axis then
        // counts rows plus the header.
        root.YAxis().AppendVirtual(rows);
        Headless::Pump();
    }
    // first a, then b when not negative, appended piece by piece.
    static std::string Label(const char* first, int a, const char* second, int b) {
        // Label("Head ", 2, "", -1) gives "Head 2"; Label("r", 3, " c", 1) gives "r3 c1".
        std::string out(first);
        out.append(std::to_string(a));
        out.append(second);
        if (b >= 0) out.append(std::to_string(b));
        return out;
    }
    void SetText(int col, int row, const std::string& text) {
        // Text is written only when the cell's data is string data; any other data is left
        // unchanged without error.
        if (auto* data =
                dynamic_cast<TBabSimpleCellStringData*>(view->Root().Matrix().Cell(col, row)->Data()))
            data->SetText(text);
    }
    TBabCell* Cell(int col, int row) { return view->Root().Matrix().Cell(col, row); }
    TPoint Screen(int x, int y) { return At(*view, x, y); }
    void Click(int x, int y, MouseButton button = MouseButton::Left) {
        Headless::Click(Screen(x, y), button);
        Headless::Pump();
    }
    void Key(UINT vk) {
        Headless::Press(vk);
        Headless::Pump();
    }
    // A pixel of the client area (inside the border).
    uint32_t Pixel(int x, int y) {
        // Half the gap between outer and client width is taken as the border on each side: width
        // 404 and client 400 give 2, so Pixel(0, 0) reads window pixel (2, 2).
        const int frame = (view->Width() - view->ClientWidth()) / 2;
        return Headless::PixelAt(view->Handle(), {x + frame, y + frame});
    }
    void Focus() {
        view->SetFocus();
        Headless::Pump();
    }

    std::unique_ptr<RecordingGridView> view;
};

} // namespace kv::test
