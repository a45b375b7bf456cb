/*
 * Rejects virtual items, which tree lists can't hold.
 */
#include "tree/TkvDataList_Tree.h"

#include "platform/rtl/Exceptions.h"

namespace kv {

void TkvDataList_Tree::AddVirtual(int) {
    throw EListError("Tree lists do not hold virtual items");
}

} // namespace kv
