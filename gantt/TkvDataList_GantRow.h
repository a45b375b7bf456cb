#pragma once
// One draw layer of a Gantt row: a data list of time items.
#include <memory>

#include "model/TkvDataList.h"

namespace kv {

class GantLayerAutomation;
class TGantRow;

class TkvDataList_GantRow : public TkvDataList {
public:
    TkvDataList_GantRow();

    // Forgets the row first: the items that leave now belong to no row.
    void Detach() override;

    // The row that owns the list; not counted, nil once the row let it go.
    TGantRow* Row = nullptr;

protected:
    ~TkvDataList_GantRow() override;
    void* FindInterface(REFIID iid) override;

private:
    // Made when a host first asks for the layer's own interface.
    std::unique_ptr<GantLayerAutomation> m_automation;
};

} // namespace kv
