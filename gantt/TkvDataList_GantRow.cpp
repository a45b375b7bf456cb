#include "gantt/TkvDataList_GantRow.h"

namespace kv {

void TkvDataList_GantRow::Detach() {
    Row = nullptr;
    TkvDataList::Detach();
}

} // namespace kv
