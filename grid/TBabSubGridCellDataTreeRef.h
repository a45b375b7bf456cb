#pragma once
// The data of a grid cell of the column grid: the sub-grid definition it was
// built from, and the grid tree laid over its rows when that is switched on.
#include <memory>

#include "grid/TBabSubGridCellData.h"

namespace kv {

class TkvGridTree;
class TkvGrid_SubGrid;
class TBabGridCell;

class TBabSubGridCellDataTreeRef : public TBabSubGridCellData {
public:
    TBabSubGridCellDataTreeRef();
    ~TBabSubGridCellDataTreeRef() override;

    // Asks the grid to make the tree.
    virtual std::unique_ptr<TkvGridTree> CreateGridTree();

    bool TreeEnabled = false;
    std::unique_ptr<TkvGridTree> Tree;
    TkvGrid_SubGrid* SubGrid = nullptr; // the definition; not owned
    TBabGridCell* GridCell = nullptr;   // the cell, set once it is complete
};

} // namespace kv
