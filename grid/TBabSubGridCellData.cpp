/*
 * Tells the cell's view, when it has one, about the new sub-grid data.
 */
#include "grid/TBabSubGridCellData.h"

#include "grid/TBabGridView_Custom.h"

namespace kv {

void TBabSubGridCellData::Init() {
    if (TBabGridView_Custom* view = ViewOf(Cell)) view->SubGridDataCreated(this);
}

} // namespace kv
