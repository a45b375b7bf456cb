#include "grid/TBabGridCellForViewer.h"

namespace kv {

TBabGridCellForViewer::TBabGridCellForViewer(TBabGridView_Custom* View, TBabCellDataClass SimpleCellDataClass,
                                             TBabCellDataClass GridCellDataClass)
    : TBabGridCell(nullptr), View(View), SimpleCellDataClass(SimpleCellDataClass),
      GridCellDataClass(GridCellDataClass) {
    if (GridCellDataClass) {
        SetData(GridCellDataClass());
        Data()->Init();
    }
}

TBabGridCellForViewer::~TBabGridCellForViewer() {
    // The cells go while the hooks still answer; nothing is reported after.
    DestroyCells();
    m_destroying = true;
}

} // namespace kv
