#pragma once
// One draw layer of a Gantt row: a data list of time items.
#include "model/TkvDataList.h"

namespace kv {

class TGantRow;

class TkvDataList_GantRow : public TkvDataList {
public:
    TkvDataList_GantRow() = default;

    // Forgets the row first: the items that leave now belong to no row.
    void Detach() override;

    // The row that owns the list; not counted, nil once the row let it go.
    TGantRow* Row = nullptr;

protected:
    ~TkvDataList_GantRow() override = default;
};

} // namespace kv
