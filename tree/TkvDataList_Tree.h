#pragma once
// A list of tree entities: the tree's roots, or the children of one entity.
#include "model/TkvDataList.h"

namespace kv {

class TkvDataEntity_Tree;

class TkvDataList_Tree : public TkvDataList {
public:
    TkvDataList_Tree() = default;

    // Tree lists hold only entities that were added or inserted: each needs
    // the list of its own children, which a virtual item never gets.
    void AddVirtual(int N) override;

    // Not owned: the entity owns this list.
    TkvDataEntity_Tree* ParentEntity{nullptr};
    // The nodes of this list must be put in index order at the next pass.
    bool NeedsSort{false};

private:
    friend class TkvTree_ComBasic;
    // Queued for the next pass's sort.
    bool m_sortQueued{false};
    // Let go by its entity: freed once the tree has taken it out of AllLists.
    bool m_doomed{false};
    // Leaving for another tree with its entity.
    bool m_moving{false};
};

} // namespace kv
