#pragma once
// The class of every node of a tree control.
#include "platform/ui/TTreeNode.h"

namespace kv {

class TkvTree_ComBasic;

class TTreeNode_kvSub : public TTreeNode {
public:
    explicit TTreeNode_kvSub(TTreeNodes* Owner) : TTreeNode(Owner) {}
    // Unlinks the node from its entity and from the tree's saved references.
    ~TTreeNode_kvSub() override;

    bool Destroying{false};

private:
    friend class TkvTree_ComBasic;
    // The slot in the tree's deletion queue; -1 when not queued.
    int32_t m_pendingSlot{-1};
};

} // namespace kv
