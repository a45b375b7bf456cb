#pragma once
// The data of a grid cell of the view; it tells the view of the new sub-grid.
#include "grid/TBabCellData.h"

namespace kv {

class TBabSubGridCellData : public TBabGridCellData {
public:
    void Init() override;
};

} // namespace kv
