#include "gantt/TkvDataEntity_GantTime.h"

#include "gantt/TkvDataEntity_Link.h"
#include "gantt/TkvDataList_GantRow.h"

namespace kv {

TGantRow* TkvDataEntity_GantTime::Row() const {
    auto* layer = dynamic_cast<TkvDataList_GantRow*>(GetOwner());
    return layer ? layer->Row : nullptr;
}

IkvDataEntity_GantTime2* TkvDataEntity_GantTime::Interface2() {
    if (!m_automation) m_automation = std::make_unique<GantTimeAutomation>(*this, *this);
    return m_automation.get();
}

TkvDataEntity_GantTime::~TkvDataEntity_GantTime() {
    // A link that outlives the item (held by a host, or in another list)
    // must read an empty end rather than freed memory.
    for (TkvDataEntity_Link* link : Links.Links())
        link->ForgetEnd(this);
}

void* TkvDataEntity_GantTime::FindInterface(REFIID iid) {
    if (iid == IkvDataEntity_GantTime2::Iid || iid == IkvDataEntity_GantTime::Iid || iid == IDispatch::Iid)
        return static_cast<IkvDataEntity_GantTime2*>(Interface2());
    return TkvDataEntity::FindInterface(iid);
}

} // namespace kv
