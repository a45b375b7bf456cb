#pragma once
// TkvDataList_GridTree: one list of grid-tree nodes: the top level of a tree
// (Node nil) or the children of one node.
#include "model/TkvDataList.h"

namespace kv {

class TkvGridTree;
class TkvDataEntity_GridTreeNode;

class TkvDataList_GridTree : public TkvDataList {
public:
    TkvDataList_GridTree() = default;
    // Forgets its tree and node once the tree lets it go.
    void Detach() override;

    TkvDataEntity_GridTreeNode* Node = nullptr; // the parent; nil for the top level; not owned
    TkvGridTree* Tree = nullptr;                // nil once the tree let the list go

protected:
    ~TkvDataList_GridTree() override = default;
};

} // namespace kv
