#include "gantt/TkvDataEntity_GantTime.h"

#include "gantt/TkvDataList_GantRow.h"

namespace kv {

TGantRow* TkvDataEntity_GantTime::Row() const {
    auto* layer = dynamic_cast<TkvDataList_GantRow*>(GetOwner());
    return layer ? layer->Row : nullptr;
}

} // namespace kv
