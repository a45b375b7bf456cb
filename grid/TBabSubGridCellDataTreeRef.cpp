#include "grid/TBabSubGridCellDataTreeRef.h"

#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"

namespace kv {

TBabSubGridCellDataTreeRef::TBabSubGridCellDataTreeRef() = default;

TBabSubGridCellDataTreeRef::~TBabSubGridCellDataTreeRef() {
    Tree.reset();
    // The cell is half gone already: only its address is used.
    if (SubGrid && GridCell) SubGrid->RemoveGridCell(GridCell);
}

std::unique_ptr<TkvGridTree> TBabSubGridCellDataTreeRef::CreateGridTree() {
    auto* grid = dynamic_cast<TkvGrid*>(ViewOf(Cell));
    return grid ? grid->CreateGridTree() : nullptr;
}

} // namespace kv
