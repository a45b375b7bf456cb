/*
 * Makes the layer's automation object on first request and unties the layer from its row before
 * the base detach runs.
 */
#include "gantt/TkvDataList_GantRow.h"

#include "gantt/GantLayerAutomation.h"

namespace kv {

TkvDataList_GantRow::TkvDataList_GantRow() = default;
TkvDataList_GantRow::~TkvDataList_GantRow() = default;

void* TkvDataList_GantRow::FindInterface(REFIID iid) {
    if (iid == IkvDataList_GantRow::Iid || iid == IDispatch::Iid) {
        // One object answers both interface ids.
        if (!m_automation) m_automation = std::make_unique<GantLayerAutomation>(*this);
        return static_cast<IkvDataList_GantRow*>(m_automation.get());
    }
    return TkvDataList::FindInterface(iid);
}

void TkvDataList_GantRow::Detach() {
    Row = nullptr;
    TkvDataList::Detach();
}

} // namespace kv
