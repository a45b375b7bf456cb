/*
 * Tests a grid cell's layout, painting, selection, focus and keyboard navigation through the root
 * grid from GridFixture. Tests that read positions or visible counts call LayoutIn first.
 * GridCellTest adds Paint, which collects each painted cell's frame and state from PaintCells, and
 * CountSelection, which counts SelectionChanged events. SubGridTest sets OnGetCellKind before
 * Build so that column 1 below the header holds 2 by 2 sub-grids, to test selection, focus and
 * navigation across grid levels.
 */
#include "grid/TBabGridCell.h"

#include <map>

#include "tests/grid/GridFixture.h"

namespace kv::test {
namespace {

class GridCellTest : public GridFixture {
protected:
    // Paints and records each cell's frame and state.
    struct Painted {
        TRect frame;
        TBabDrawStateSet state;
    };
    std::map<TBabCell*, Painted> Paint(TRect r) {
        std::map<TBabCell*, Painted> out;
        // Each painted cell's frame and state are stored; a later call for the same cell
        // overwrites the earlier one.
        root->PaintCells(
            r,
            [&](void*, const TRect& frame, TBabCell* cell, TBabDrawStateSet state) {
                out[cell] = {frame, state};
            },
            nullptr);
        return out;
    }
    int selectionEvents = 0;
    void CountSelection() {
        // The listener is made with CreateOwned and is not kept by the fixture.
        TSingleEventListener::CreateOwned(root->SelectionChanged,
                                          [this](TSingleEventListener*) { ++selectionEvents; });
    }
};

TEST_F(GridCellTest, LayoutPlacesWhatFitsAndCountsWhole) {
    Build(3, 40);
    LayoutIn(100, 250); // 20-pixel rows: a header and 11.5 rows
    // At height 250 with 20-pixel rows, the header and 11 whole rows make 12; row 12 is only
    // partly shown, so it is loaded but not counted, giving 13 loaded.
    EXPECT_EQ(root->VisibleRowCount, 12) << "the partly shown row is not counted";
    EXPECT_FALSE(root->AllRowsFit);
    EXPECT_EQ(root->VisibleColCount, 3);
    EXPECT_TRUE(root->AllColumnsFit);
    // Default sizes are 20, so row 5 starts at 100 and column 2 at 40.
    EXPECT_EQ(Y().Item(5)->Position, 100);
    EXPECT_EQ(X().Item(2)->Position, 40);
    EXPECT_EQ(Y().LoadedCount(), 13) << "only the rows the walk reached";
}

TEST_F(GridCellTest, AHiddenColumnTakesNoWidthAndIsNeverHit) {
    Build(3, 5);
    X().Item(1)->SetHidden(true);
    LayoutIn(200, 200);
    // Column 1 is hidden, so column 2 starts at 20, right after column 0.
    EXPECT_EQ(X().Item(2)->Position, 20);
    for (int x = 0; x < 60; ++x) {
        TBabCell* cell = root->CellAt(x, 30, false);
        if (cell) {
            EXPECT_NE(cell->ColIndex(), 1) << x;
        }
    }
    // x 25 lies in column 2, which spans 20 to 40.
    EXPECT_EQ(root->CellAt(25, 30, false)->ColIndex(), 2);
}

TEST_F(GridCellTest, UserSizesAndMinimumsDecideItemSizes) {
    Build(2, 5);
    X().Item(0)->UserSizeSet = true;
    X().Item(0)->SetUserSize(70);
    X().Item(1)->UserSizeSet = true;
    X().Item(1)->SetUserSize(5); // below the cell minimum
    Y().Item(2)->UserSizeSet = true;
    Y().Item(2)->SetUserSize(33);
    LayoutIn(300, 300);
    EXPECT_EQ(X().Item(0)->Size, 70);
    // The user size 5 is raised to the 20-pixel minimum; row 3 starts after the header, row 1 and
    // row 2, at 20 + 20 + 33.
    EXPECT_EQ(X().Item(1)->Size, 20);
    EXPECT_EQ(Y().Item(2)->Size, 33);
    EXPECT_EQ(Y().Item(3)->Position, 20 + 20 + 33);
}

TEST_F(GridCellTest, RowSizesStartAfreshAtTheFirstShownColumn) {
    Build(2, 3);
    LayoutIn(300, 300);
    Cell(1, 2)->CellHeight = 60;
    LayoutIn(300, 300);
    EXPECT_EQ(Y().Item(2)->Size, 60);
    X().Item(0)->SetHidden(true);
    Cell(1, 2)->CellHeight = 25;
    LayoutIn(300, 300);
    // With column 0 hidden, row 2's size comes anew from column 1's height, 25, rather than
    // keeping the earlier 60.
    EXPECT_EQ(Y().Item(2)->Size, 25) << "a hidden first column does not keep rows tall";
}

TEST_F(GridCellTest, LeftColNeverLiesOnTheInfoColumn) {
    Build(3, 5, true, /*infoColumn*/ true);
    // The info column is 0, so a left column of 0 moves to 1, and a negative top row clamps to the
    // first non-fixed row, 1.
    root->SetLeftCol(0);
    EXPECT_EQ(root->LeftCol(), 1);
    root->SetTopRow(-4);
    EXPECT_EQ(root->TopRow(), 1);
}

TEST_F(GridCellTest, PaintHandsEachCellInViewWithItsState) {
    Build(2, 10);
    LayoutIn(100, 100);
    root->SetFocusedCell(Cell(1, 2));
    Cell(0, 3)->SetSelected(true);
    auto painted = Paint({0, 0, 100, 100});
    // 100 by 100 with 20-pixel cells shows 2 columns by 5 rows, so 10 cells are painted.
    EXPECT_EQ(painted.size(), 2u * 5u);
    EXPECT_TRUE(painted[Cell(0, 0)].state.Contains(babFixed));
    EXPECT_TRUE(painted[Cell(1, 2)].state.Contains(babFocused));
    EXPECT_TRUE(painted[Cell(0, 3)].state.Contains(babSelected));
    // Column 1 spans x 20 to 40 and row 2 spans y 40 to 60.
    EXPECT_EQ(painted[Cell(1, 2)].frame, (TRect{20, 40, 40, 60}));
    EXPECT_EQ(Cell(1, 4)->DrawnRect(), (TRect{20, 80, 40, 100}));
}

TEST_F(GridCellTest, ACellScrolledAwayHasNoDrawnRect) {
    Build(1, 50);
    LayoutIn(100, 100);
    Paint({0, 0, 100, 100});
    TBabCell* cell = Cell(0, 2);
    // A rect of all -1 marks a cell that was not drawn.
    ASSERT_NE(cell->DrawnRect().Left, -1);
    root->SetTopRow(20);
    LayoutIn(100, 100);
    Paint({0, 0, 100, 100});
    EXPECT_EQ(cell->DrawnRect(), (TRect{-1, -1, -1, -1}));
}

TEST_F(GridCellTest, GroupedCellsPaintAsOneAndHitTheLowerCell) {
    Build(1, 6);
    LayoutIn(100, 200);
    root->OnGroupCells = TOnGroupCells::Closure(
        [](TBabCell* above, TBabCell* cell) { return above->RowIndex() == 2 && cell->RowIndex() == 3; });
    auto painted = Paint({0, 0, 100, 200});
    // The merged frame covers rows 2 and 3 (y 40 to 80), and hits in either half return the lower
    // cell.
    EXPECT_EQ(painted[Cell(0, 3)].frame, (TRect{0, 40, 20, 80}));
    EXPECT_TRUE(Cell(0, 2)->Grouped);
    EXPECT_FALSE(Cell(0, 2)->GroupLast);
    EXPECT_EQ(root->CellAt(5, 45, false), Cell(0, 3));
    EXPECT_EQ(root->CellAt(5, 75, false), Cell(0, 3));
}

TEST_F(GridCellTest, AStaleRunOnTheLastLoadedRowEnds) {
    Build(1, 1000);
    LayoutIn(100, 100);
    // The last loaded row's index is VirtualBefore + LoadedCount - 1.
    TBabCell* last = Cell(0, Y().VirtualBefore + Y().LoadedCount() - 1);
    last->Grouped = true;
    last->GroupLast = false;
    // A run still marked as open on the last loaded row ends at that cell.
    EXPECT_EQ(last->GroupLastCell(), last);
}

TEST_F(GridCellTest, RowSelectSelectsTheRowOncePerCell) {
    // Column 0 is the info column; the data columns are 1 to 3.
    Build(3, 5, true, true);
    root->RowSelect = true;
    CountSelection();
    Cell(2, 3)->SetSelected(true);
    // One event per selected cell: columns 1 to 3 make 3.
    EXPECT_EQ(selectionEvents, 3);
    EXPECT_FALSE(Cell(0, 3)->GetSelected()) << "the info column stays";
    EXPECT_TRUE(Cell(1, 3)->GetSelected());
    EXPECT_TRUE(Cell(3, 3)->GetSelected());
}

TEST_F(GridCellTest, ClickSelectFollowsShiftAndControl) {
    Build(3, 10);
    LoadAll();
    auto selected = [&] {
        std::vector<std::pair<int, int>> out;
        root->Matrix().ForEachCell([&](TBabCell* c) {
            if (c->GetSelected()) out.push_back({c->ColIndex(), c->RowIndex()});
        });
        std::sort(out.begin(), out.end());
        return out;
    };
    root->ClickSelect(Cell(0, 2), {});
    // The shift click extends from the anchor (0, 2) to (1, 3), selecting the 2 by 2 rectangle.
    root->ClickSelect(Cell(1, 3), {ssShift});
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 2}, {1, 3}}));
    // A control click toggles only the clicked cell.
    root->ClickSelect(Cell(1, 3), {ssCtrl});
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 2}}));
    root->ClickSelect(Cell(2, 5), {ssCtrl});
    // Shift with control adds (2, 5) to (2, 6) to the 3 cells already selected, making 5.
    root->ClickSelect(Cell(2, 6), {ssShift, ssCtrl});
    EXPECT_EQ(selected().size(), 5u);
    root->ClickSelect(Cell(0, 0), {}); // a header cell
    EXPECT_EQ(selected().size(), 5u);
    for (TShiftState shift : {TShiftState{ssShift}, TShiftState{ssCtrl}})
        root->ClickSelect(nullptr, shift); // below the last row
    EXPECT_EQ(selected().size(), 5u);
    root->ClickSelect(nullptr, {});
    EXPECT_TRUE(selected().empty()) << "a plain press on no cell clears";
    root->MultiSelect = false;
    root->ClickSelect(Cell(0, 2), {});
    // Without MultiSelect, a shift click selects only the clicked cell.
    root->ClickSelect(Cell(0, 4), {ssShift});
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{0, 4}}));
}

class SubGridTest : public GridCellTest {
protected:
    void SetUp() override {
        // Column 1 of the root holds sub-grids of 2 x 2 cells.
        root->OnGetCellKind =
            TOnGetCellKind::Closure([](TBabGridCell* grid, TAxisContentItem* col, TAxisContentItem* row) {
                // Parent null marks the root; rows from 1 get sub-grids, so the header row has
                // none.
                return grid->Parent == nullptr && col->Index() == 1 && row->Index() >= 1 ? 1 : 0;
            });
        Build(3, 4);
        LoadAll();
        for (int r = 1; r <= 4; ++r) {
            auto* sub = Sub(r);
            sub->XAxis().Add();
            sub->XAxis().Add();
            sub->YAxis().Add();
            sub->YAxis().Add();
        }
    }
    // The cast holds only because OnGetCellKind made column 1 cells sub-grids.
    TBabGridCell* Sub(int row) { return static_cast<TBabGridCell*>(Cell(1, row)); }
};

TEST_F(SubGridTest, ShiftClickAcrossSubGridsChangesNothing) {
    root->ClickSelect(Sub(1)->Matrix().Cell(0, 0), {});
    selectionEvents = 0;
    CountSelection();
    // A shift click in a different sub-grid fires no event and keeps the earlier selection.
    root->ClickSelect(Sub(2)->Matrix().Cell(1, 1), {ssShift});
    EXPECT_EQ(selectionEvents, 0);
    EXPECT_TRUE(Sub(1)->Matrix().Cell(0, 0)->GetSelected());
}

TEST_F(SubGridTest, DeselectingAGridReachesItsCellsWithoutMakingAny) {
    Sub(2)->Matrix().Cell(1, 1)->SetSelected(true);
    int made = 0;
    // The cell-kind hook becomes a counter, so deselecting must reach only cells that already
    // exist.
    root->OnGetCellKind = TOnGetCellKind::Closure([&](TBabGridCell*, TAxisContentItem*, TAxisContentItem*) {
        ++made;
        return 0;
    });
    root->SetSelected(false);
    EXPECT_FALSE(Sub(2)->Matrix().Cell(1, 1)->GetSelected());
    EXPECT_EQ(made, 0);
}

TEST_F(SubGridTest, FocusingADeepCellFocusesItsGridAndReportsUpwards) {
    int rootChanges = 0;
    TSingleEventListener::CreateOwned(root->FocusChanged, [&](TSingleEventListener*) { ++rootChanges; });
    TBabCell* deep = Sub(2)->Matrix().Cell(1, 0);
    root->SetFocusedCell(deep);
    // The root's focused cell is the sub-grid holding the deep cell, and FocusedLeaf is the deep
    // cell itself.
    EXPECT_EQ(root->FocusedCell(), Sub(2));
    EXPECT_EQ(root->FocusedLeaf(), deep);
    EXPECT_GE(rootChanges, 1);
    root->SetFocusedCell(Cell(0, 1));
    EXPECT_EQ(Sub(2)->FocusedCell(), nullptr) << "leaving a sub-grid clears its focus";
}

TEST_F(SubGridTest, NavigationLeavesASubGridAtItsEdge) {
    root->SetFocusedCell(Sub(2)->Matrix().Cell(1, 0));
    // Column 1 is the sub-grid's last, so stepping right leaves it for root column 2 in the same
    // row.
    TBabCell* target = root->Navigate(root->FocusedCell(), nsRight, true);
    EXPECT_EQ(target, Cell(2, 2));
    TBabCell* inside = root->Navigate(Sub(3), nsStay, true);
    EXPECT_EQ(inside, Sub(3)->Matrix().Cell(0, 0)) << "Enter enters a sub-grid at its first cell";
}

TEST_F(SubGridTest, EnterIntoASubGridWithoutRowsFindsNothing) {
    // After Clear the sub-grid has no rows at all.
    Sub(4)->YAxis().Clear();
    EXPECT_EQ(root->Navigate(Sub(4), nsStay, true), nullptr);
}

TEST_F(GridCellTest, NavigationStepsFollowTheTable) {
    Build(4, 30, true, true);
    LayoutIn(200, 250); // 12 rows placed, one of them fixed
    ASSERT_EQ(root->VisibleRowCount, 12);
    struct Case {
        TNavigateStep step;
        int col, row, wantCol, wantRow;
    };
    const Case cases[] = {
        {nsLeft, 2, 5, 1, 5},       {nsLeft, 1, 5, 1, 5},       {nsRight, 4, 5, 4, 5},
        {nsUp, 2, 1, 2, 1},         {nsDown, 2, 30, 2, 30},     {nsPageDown, 2, 3, 2, 14},
        {nsPageDown, 2, 25, 2, 30}, {nsPageUp, 2, 5, 2, 1},     {nsFirstRow, 3, 20, 3, 1},
        {nsLastRow, 3, 2, 3, 30},   {nsFirstCol, 3, 20, 1, 20}, {nsLastCol, 1, 2, 4, 2},
        {nsStay, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " from " + std::to_string(c.col) + "," + std::to_string(c.row));
        TBabCell* target = root->Navigate(Cell(c.col, c.row), c.step, false);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->ColIndex(), c.wantCol);
        EXPECT_EQ(target->RowIndex(), c.wantRow);
    }
}

TEST_F(GridCellTest, StepsPassHiddenItemsAndAPageIsAtLeastARow) {
    Build(4, 10);
    LoadAll();
    X().Item(2)->SetHidden(true);
    X().Item(3)->SetHidden(true);
    Y().Item(4)->SetHidden(true);
    // Columns 2 and 3 are hidden, so nothing lies to the right; Down from row 3 skips the hidden
    // row 4.
    EXPECT_EQ(root->Navigate(Cell(1, 3), nsRight, false), Cell(1, 3)) << "nothing shows to the right";
    EXPECT_EQ(root->Navigate(Cell(1, 3), nsLastCol, false), Cell(1, 3));
    EXPECT_EQ(root->Navigate(Cell(1, 3), nsDown, false), Cell(1, 5));
    EXPECT_EQ(root->Navigate(Cell(1, 5), nsUp, false), Cell(1, 3));
    // With no visible rows counted, a page still moves one row: 2 goes to 3.
    root->VisibleRowCount = 0; // no layout yet
    EXPECT_EQ(root->Navigate(Cell(1, 2), nsPageDown, false), Cell(1, 3));
}

TEST_F(GridCellTest, AGridWithoutColumnsNavigatesNowhere) {
    // Rows are added but no columns, so no cell exists to go to.
    Y().AppendVirtual(5);
    EXPECT_EQ(root->Navigate(Cell(0, 1), nsDown, false), nullptr);
}

TEST_F(GridCellTest, LastRowOnAVirtualGridNeverReadsTheFreedStart) {
    Build(2, 100000);
    AllowUnload();
    LayoutIn(200, 200);
    TBabCell* start = Cell(1, 3);
    root->SetFocusedCell(start);
    // Going to the last of 100000 rows loads the far end; the test expects the start row to be
    // unloaded on the way and the focus cleared.
    TBabCell* target = root->Navigate(start, nsLastRow, false);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->RowIndex(), 100000);
    EXPECT_EQ(root->FocusedCell(), nullptr) << "the start was unloaded and forgotten";
}

} // namespace
} // namespace kv::test
