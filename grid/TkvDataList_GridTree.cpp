/*
 * After the base detach, the list forgets its tree and its parent node.
 */
#include "grid/TkvDataList_GridTree.h"

namespace kv {

void TkvDataList_GridTree::Detach() {
    TkvDataList::Detach();
    Tree = nullptr;
    Node = nullptr;
}

} // namespace kv
