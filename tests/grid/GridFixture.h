#pragma once
// A root grid without a view: data classes, and hooks that let the host
// unload, keep or refuse, recording what the axis asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/TBabGridCellForViewer.h"
#include "grid/TLayoutProp.h"

namespace kv::test {

class GridFixture : public ::testing::Test {
protected:
    GridFixture() {
        root = std::make_unique<TBabGridCellForViewer>(nullptr, MakeCellData<TBabSimpleCellData>,
                                                       MakeCellData<TBabGridCellData>);
    }

    // Lets the host unload rows (and columns) and records loads and unloads.
    void AllowUnload(bool keep = true) {
        hostAllows = true;
        keepItems = keep;
        root->OnVirtualUnloadItem = TOnVirtualUnloadItem::Closure(
            [this](TBabGridCell*, TAxisContentItem* item, bool& can, bool perform, bool) {
                if (perform)
                    unloaded.push_back(item->Index());
                else
                    can = hostAllows;
            });
        root->OnKeepAsVirtual = TOnKeepAsVirtual::Closure(
            [this](TBabGridCell*, TAxisContentItem*, bool& keep, bool) { keep = keepItems; });
    }
    void RecordLoads() {
        root->OnVirtualLoadItem = TOnVirtualLoadItem::Closure(
            [this](TBabGridCell*, TAxisContentItem* item, bool) { loaded.push_back(item->Index()); });
    }

    // n columns, one fixed when header, and rows: a header plus virtual ones.
    void Build(int cols, int rows, bool header = true, bool infoColumn = false) {
        for (int c = 0; c < cols + (infoColumn ? 1 : 0); ++c)
            root->XAxis().Add();
        if (infoColumn) root->SetFixedCols(1);
        if (header) {
            root->YAxis().Add();
            root->SetFixedRows(1);
        }
        root->YAxis().AppendVirtual(rows);
    }
    // Loads every row, for small grids.
    void LoadAll() {
        for (int r = 0; r < Y().Count(); ++r)
            Y().Item(r);
    }

    TAxisContentList& X() { return root->XAxis(); }
    TAxisContentList& Y() { return root->YAxis(); }
    TBabCell* Cell(int c, int r) { return root->Matrix().Cell(c, r); }

    // Laid out with every item 20 pixels, cells 20 x 20 by default.
    void LayoutIn(int width, int height) { root->Layout({0, 0, width, height}); }

    std::unique_ptr<TBabGridCellForViewer> root;
    bool hostAllows = false;
    bool keepItems = true;
    std::vector<int> loaded;
    std::vector<int> unloaded;
};

// Checks the zones and the matrix shape of a grid.
inline void ExpectConsistent(TBabGridCell& grid, const std::string& where = "") {
    for (TAxisContentList* axis : {&grid.XAxis(), &grid.YAxis()}) {
        SCOPED_TRACE(where + (axis == &grid.YAxis() ? " rows" : " columns"));
        ASSERT_GE(axis->VirtualBefore, 0);
        ASSERT_GE(axis->VirtualAfter, 0);
        ASSERT_LE(axis->FixedCount(), axis->LoadedCount());
        ASSERT_EQ(axis->Count(), axis->LoadedCount() + axis->VirtualBefore + axis->VirtualAfter);
        int hidden = 0;
        for (int pos = 0; pos < axis->LoadedCount(); ++pos) {
            TAxisContentItem* item = axis->ItemAtPos(pos);
            ASSERT_EQ(item->Index(), axis->PosToIndex(pos)) << "position " << pos;
            ASSERT_TRUE(axis->IsLoaded(item->Index()));
            if (item->Hidden()) ++hidden;
        }
        ASSERT_EQ(hidden, axis->HiddenCount());
        if (axis->VirtualBefore > 0) {
            ASSERT_FALSE(axis->IsLoaded(axis->FixedCount()));
        }
        if (axis->VirtualAfter > 0) {
            ASSERT_FALSE(axis->IsLoaded(axis->Count() - 1));
        }
    }
    ASSERT_EQ(grid.Matrix().ColumnCount(), grid.XAxis().LoadedCount());
    ASSERT_EQ(grid.Matrix().RowCount(), grid.YAxis().LoadedCount());
    grid.Matrix().ForEachCell([&](TBabCell* cell) {
        ASSERT_EQ(cell->Parent, &grid);
        ASSERT_EQ(grid.XAxis().ItemAtPos(grid.XAxis().IndexToPos(cell->ColIndex())), cell->ColumnItem);
        ASSERT_EQ(grid.YAxis().ItemAtPos(grid.YAxis().IndexToPos(cell->RowIndex())), cell->RowItem);
    });
}

} // namespace kv::test
