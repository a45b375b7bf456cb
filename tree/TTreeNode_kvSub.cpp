#include "tree/TTreeNode_kvSub.h"

#include "tree/TkvTree_ComBasic.h"

namespace kv {

TTreeNode_kvSub::~TTreeNode_kvSub() {
    Destroying = true;
    if (auto* entity = static_cast<TkvDataEntity_Tree*>(Data())) {
        if (entity->m_node == this) {
            entity->m_node = nullptr;
            entity->m_placeholderNode = nullptr; // a child of this node, going with it
        }
    } else if (Parent() && Parent()->Data()) {
        // A placeholder: its entity is its parent's.
        auto* owner = static_cast<TkvDataEntity_Tree*>(Parent()->Data());
        if (owner->m_placeholderNode == this) owner->m_placeholderNode = nullptr;
    }
    auto* tree = static_cast<TkvTree_ComBasic*>(TreeView());
    if (tree && !tree->ComponentState().Contains(csDestroying)) {
        SetData(nullptr);
        if (tree->m_savedSelected == this) {
            tree->m_savedSelected = nullptr;
            tree->SetSelected(nullptr);
        }
        if (tree->m_savedTop == this) {
            tree->m_savedTop = nullptr;
            tree->SetTopEntity(nullptr);
        }
        if (tree->m_rangeAnchor == this) tree->m_rangeAnchor = nullptr;
        if (tree->m_editingNode == this) tree->m_editingNode = nullptr;
        if (m_pendingSlot >= 0) tree->m_pendingDeletion[m_pendingSlot] = nullptr;
        // Deleted by someone else than the pass or an expansion: the next pass walks every list.
        else if (!tree->m_syncing && !tree->m_expanding)
            tree->RequestFullSync();
        m_pendingSlot = -1;
    }
}

} // namespace kv
