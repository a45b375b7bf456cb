// The synchronisation pass of TkvTree_ComBasic: brings the nodes in line
// with the lists. The list handlers and the expansion queue the entities
// whose node may be out of line; the pass visits those (and, for a branch
// that was just shown, everything below) instead of every list.
#include <algorithm>

#include "model/TkvBeginUpdate.h"
#include "tree/TkvTree_ComBasic.h"

namespace kv {

// A paint runs SyncNow, so asking for a pass is setting the flag and invalidating.
void TkvTree_ComBasic::RequestSync() {
    // A pass already waiting has asked for its paint.
    if (m_syncPending) return;
    m_syncPending = true;
    Invalidate();
}

void TkvTree_ComBasic::RequestFullSync() {
    // The next pass drops the queue and walks every list from the roots.
    m_fullSync = true;
    RequestSync();
}

void TkvTree_ComBasic::QueueSync(TkvDataEntity_Tree* E, bool Deep) {
    // A repeated request only adds depth: queueing E shallow and then deep keeps one entry, marked
    // deep.
    if (Deep) E->m_deepSync = true;
    if (E->m_syncSlot >= 0) return;
    // The slot lets UnqueueSync clear the entry without a search.
    E->m_syncSlot = static_cast<int32_t>(m_syncQueue.size());
    m_syncQueue.push_back(E);
}

void TkvTree_ComBasic::UnqueueSync(TkvDataEntity_Tree* E) {
    // The entry is cleared only if the slot still points at E; the flags are reset in every case.
    if (E->m_syncSlot >= 0 && E->m_syncSlot < static_cast<int32_t>(m_syncQueue.size()) &&
        m_syncQueue[E->m_syncSlot] == E)
        m_syncQueue[E->m_syncSlot] = nullptr;
    E->m_syncSlot = -1;
    E->m_deepSync = false;
}

void TkvTree_ComBasic::QueueSort(TkvDataList_Tree* L) {
    // The list is marked on every call but enters the queue once.
    L->NeedsSort = true;
    if (L->m_sortQueued) return;
    L->m_sortQueued = true;
    m_sortQueue.push_back(L);
}

void TkvTree_ComBasic::UnqueueSort(TkvDataList_Tree* L) {
    if (!L->m_sortQueued) return;
    // Its entries are set to nil, not removed; SortPass skips nil.
    std::replace(m_sortQueue.begin(), m_sortQueue.end(), L, static_cast<TkvDataList_Tree*>(nullptr));
    L->m_sortQueued = false;
}

void TkvTree_ComBasic::Changed() {
    ++m_passChanges;
    // Counts the pass's changes; inside a pass the guard is told too, whose begin step calls
    // Items().BeginUpdate().
    if (m_guard) m_guard->BeginOnce();
}

void TkvTree_ComBasic::SyncNow() {
    // No pass runs without a request, inside another pass or during an expansion.
    if (!m_syncPending || m_syncing || m_expanding) return;
    m_syncPending = false;
    if (m_foreignNodes) {
        // Clearing the items deletes every node, which the full pass rebuilds.
        Items().Clear();
        m_foreignNodes = false;
        m_fullSync = true;
    }
    Sync();
    // Cleared again because the node deletions of the clear, and changes during the pass, request
    // a pass that this one has just covered.
    m_syncPending = false;
    // The auto expansion runs last, so it sees the nodes this pass made.
    AutoExpandPass();
}

void TkvTree_ComBasic::Sync() {
    if (ComponentState().Contains(csDestroying)) return;
    m_syncing = true;
    m_passChanges = 0;
    ++m_passCount;
    // Saved before the pass, because inserting, moving and deleting nodes can change the
    // selection, the top row and the horizontal scroll.
    m_savedSelected = Selected();
    m_savedTop = TopItem();
    SCROLLINFO horz;
    horz.fMask = SIF_POS;
    GetScrollInfo(SB_HORZ, horz);
    m_savedHorzScroll = horz.nPos;

    auto restore = [this] {
        SetSelected(m_savedSelected);
        SetTopItem(m_savedTop);
        SCROLLINFO now;
        now.fMask = SIF_POS;
        GetScrollInfo(SB_HORZ, now);
        // The horizontal position is set back only when it moved and a position was read.
        if (now.nPos != m_savedHorzScroll && m_savedHorzScroll >= 0) {
            SCROLLINFO back;
            back.fMask = SIF_POS;
            back.nPos = m_savedHorzScroll;
            SetScrollInfo(SB_HORZ, back, false);
        }
    };
    {
        // The guard ends the items' update when the block is left, on success or exception.
        TkvBeginUpdate guard([this] { Items().BeginUpdate(); }, [this] { Items().EndUpdate(); });
        m_guard = &guard;
        try {
            if (m_fullSync) {
                m_fullSync = false;
                // The queue is thrown away, with each entry's slot and depth reset, since the walk
                // from every root covers it all.
                for (TkvDataEntity_Tree* e : m_syncQueue)
                    if (e) e->m_syncSlot = -1, e->m_deepSync = false;
                m_syncQueue.clear();
                for (int i = 0; i < m_rootList->Count(); ++i) {
                    auto* e = static_cast<TkvDataEntity_Tree*>(m_rootList->GetItem(i));
                    if (e) SyncNode(e->m_node, e, true);
                }
            }
            // Entities queued by the pass itself (an expansion shows a branch) are visited too.
            for (size_t i = 0; i < m_syncQueue.size(); ++i) {
                TkvDataEntity_Tree* e = m_syncQueue[i];
                if (!e) continue;
                bool deep = e->m_deepSync;
                e->m_syncSlot = -1;
                e->m_deepSync = false;
                // Emptied before the visit, so a new request during it gets a fresh entry.
                m_syncQueue[i] = nullptr;
                // Entities whose branch is hidden or not built yet are skipped; they are visited
                // when it gets built.
                if (Reachable(e)) SyncNode(e->m_node, e, deep);
            }
            m_syncQueue.clear();

            for (size_t i = 0; i < m_pendingDeletion.size(); ++i) {
                TTreeNode_kvSub* n = m_pendingDeletion[i];
                if (!n) continue;
                Changed();
                // Saved references to a node about to go are dropped, so the restore never uses
                // it.
                if (n == m_savedSelected) m_savedSelected = nullptr;
                if (n == m_savedTop) m_savedTop = nullptr;
                // A node already being destroyed only has its slot emptied.
                if (n->Destroying) {
                    n->m_pendingSlot = -1;
                    m_pendingDeletion[i] = nullptr;
                } else {
                    delete n; // its destructor empties its slot and those of its children
                }
            }
            m_pendingDeletion.clear();
            // Sorting runs after every node is made or deleted, so it sees the final set.
            SortPass();
        } catch (...) {
            m_guard = nullptr;
            // The restore runs even when the pass fails, and its own exception is swallowed so the
            // first one is rethrown with the flags reset.
            try {
                restore();
            } catch (...) {
            }
            m_syncing = false;
            m_lastPassChanges = m_passChanges;
            throw;
        }
        m_guard = nullptr;
        restore();
    }
    m_syncing = false;
    m_lastPassChanges = m_passChanges;
}

bool TkvTree_ComBasic::Reachable(TkvDataEntity_Tree* E) const {
    // An entity is reached only if the tree owns it and every ancestor has a node, is not hidden,
    // and is either visible or has no placeholder.
    if (!Owns(E)) return false;
    for (TkvDataEntity_Tree* a = E->ParentEntity(); a; a = a->ParentEntity()) {
        if (!a->m_node || a->m_hideNode) return false;
        if (a->m_placeholderNode && !a->m_node->IsVisible()) return false;
    }
    return true;
}

TTreeNode* TkvTree_ComBasic::InsertNodeFor(TkvDataEntity_Tree* E, TTreeNode* ParentNode) {
    // Before the node of the next sibling that has one, so the nodes stay in index order.
    TkvDataList* list = E->GetOwner();
    int index = E->GetIndex();
    // Nodes are mostly made in index order: then the new one goes last.
    TTreeNode* last = ParentNode ? ParentNode->GetLastChild() : Items().GetLastRoot();
    TkvDataEntity_Tree* lastEntity = EntityOf(last);
    // Appends when there is no last node or the last node's entity sits in the same list with a
    // lower index: with A and B shown, C at index 2 follows B at index 1.
    if (!last || (lastEntity && lastEntity->GetOwner() == list && lastEntity->GetIndex() < index))
        return Items().AddChildObject(ParentNode, E->m_text, E);
    int count = list->Count();
    // Otherwise inserts before the first later sibling that has a node under the same parent.
    for (int i = index + 1; i < count; ++i) {
        auto* next = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
        if (next && next->m_node && next->m_node->Parent() == ParentNode)
            return Items().InsertObject(next->m_node, E->m_text, E);
    }
    return Items().AddChildObject(ParentNode, E->m_text, E);
}

void TkvTree_ComBasic::PlaceNode(TkvDataEntity_Tree* E) {
    TkvDataEntity_Tree* parent = E->ParentEntity();
    TTreeNode* parentNode = parent ? parent->m_node : nullptr;
    TkvDataList* list = E->GetOwner();
    int count = list->Count();
    // Moves E's node before the first later sibling with a node under the same parent, or to the
    // end, and only if it is not already there.
    for (int i = E->GetIndex() + 1; i < count; ++i) {
        auto* next = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
        if (next && next->m_node && next->m_node != E->m_node && next->m_node->Parent() == parentNode) {
            if (E->m_node->GetNextSibling() != next->m_node || E->m_node->Parent() != parentNode)
                E->m_node->MoveTo(next->m_node, naInsert);
            return;
        }
    }
    TTreeNode* last = parentNode ? parentNode->GetLastChild() : Items().GetLastRoot();
    if (last != E->m_node || E->m_node->Parent() != parentNode) E->m_node->MoveTo(parentNode, naAddChild);
}

void TkvTree_ComBasic::SyncNode(TTreeNode* N, TkvDataEntity_Tree* E, bool Deep) {
    // A walk through the whole subtree covers whatever the entity waits in the queue for.
    if (E && Deep && E->m_syncSlot >= 0) UnqueueSync(E);
    if (E && E->m_hideNode) {
        // A hidden entity loses its node, placeholder and subtree, if it has any.
        if (N || E->m_placeholderNode) {
            Changed();
            DetachNodes(E);
        }
        return;
    }
    if (N && !E) {
        Changed();
        // A node without an entity is removed with its children, last child first, so the walk
        // does not depend on siblings that are being queued.
        for (TTreeNode* child = N->GetLastChild(); child;) {
            TTreeNode* prev = child->GetPrevSibling();
            SyncNode(child, nullptr, true);
            child = prev;
        }
        QueueNodeForDeletion(N);
        return;
    }
    if (!E) return;
    if (!N) {
        TkvDataEntity_Tree* parent = E->ParentEntity();
        TTreeNode* parentNode = parent ? parent->m_node : nullptr;
        // A child whose parent has no node waits; it is reached when the parent gets one.
        if (parent && !parentNode) return;
        if (parent && parent->m_placeholderNode) {
            // The parent's placeholder becomes this entity's node, so no node is inserted.
            N = parent->m_placeholderNode;
            parent->m_placeholderNode = nullptr;
            N->SetData(E);
            Changed();
        } else {
            Changed();
            N = InsertNodeFor(E, parentNode);
            // Linked at once: a handler of the expansion below may fail or look.
            E->m_node = N;
            // The parent entity is expanded but its node had no child to expand until now.
            if (parentNode && parent->m_expanded && !parentNode->Expanded()) {
                // The expansion's handlers may delete or clear anything.
                ComPtr<TkvDataEntity> keep(E);
                parentNode->SetExpanded(true);
                // Stops if the expansion handlers gave the entity another node or took it out of
                // its list.
                if (E->m_node != N || !E->GetOwner()) return;
            }
        }
        // An entity that may have children but has none yet gets a placeholder so it shows as
        // expandable; with m_maxLevels 3, only nodes whose Level() is below 2 get one, and -1
        // means no limit.
        if (E->m_subDataList && E->m_subDataList->Count() == 0 && !E->m_placeholderNode &&
            MayHaveChildren(E) && (m_maxLevels == -1 || N->Level() < m_maxLevels - 1)) {
            Changed();
            E->m_placeholderNode = Items().AddChildObject(N, PlaceholderText, nullptr);
        }
        Deep = true; // nothing below a new node has a node yet
    }
    E->m_node = N;
    N->SetData(E);
    // Each property is written and counted as a change only when it differs.
    if (N->Text() != E->m_text) {
        Changed();
        N->SetText(E->m_text);
    }
    if (N->ImageIndex() != E->m_imageIndex) {
        Changed();
        N->SetImageIndex(E->m_imageIndex);
    }
    if (N->SelectedIndex() != E->m_selectedIndex) {
        Changed();
        N->SetSelectedIndex(E->m_selectedIndex);
    }
    if (N->Expanded() != E->m_expanded) {
        bool was = N->Expanded();
        ComPtr<TkvDataEntity> keep(E);
        N->SetExpanded(E->m_expanded);
        if (E->m_node != N || !E->GetOwner()) return; // a handler of the expansion took it away
        if (N->Expanded() != was) Changed();
    }
    // A node that is not visible and still holds its placeholder gets no child nodes yet; Expand
    // queues a deep visit later.
    if (!N->IsVisible() && E->m_placeholderNode) return;
    TkvDataList_Tree* list = E->m_subDataList;
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        auto* child = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
        if (!child) continue;
        // A shallow visit makes nodes only for children without one; a deep one visits every
        // child.
        if (Deep || !child->m_node) SyncNode(child->m_node, child, Deep);
        if (E->m_subDataList != list) return; // a handler let the list go
    }
}

void TkvTree_ComBasic::DetachNodes(TkvDataEntity_Tree* E) {
    if (E->m_node) {
        // Queued rather than deleted, so the nodes go at the end of the pass.
        QueueNodeForDeletion(E->m_node);
        E->m_node = nullptr;
    }
    if (E->m_placeholderNode) {
        QueueNodeForDeletion(E->m_placeholderNode);
        E->m_placeholderNode = nullptr;
    }
    if (TkvDataList_Tree* list = E->m_subDataList)
        for (int i = 0; i < list->Count(); ++i)
            if (auto* child = static_cast<TkvDataEntity_Tree*>(list->GetItem(i))) DetachNodes(child);
}

void TkvTree_ComBasic::QueueNodeForDeletion(TTreeNode* N) {
    auto* node = static_cast<TTreeNode_kvSub*>(N);
    if (node->m_pendingSlot < 0) {
        node->m_pendingSlot = static_cast<int32_t>(m_pendingDeletion.size());
        m_pendingDeletion.push_back(node);
    }
    // The node no longer points at any entity.
    node->SetData(nullptr);
}

void TkvTree_ComBasic::SortPass() {
    // The queue is taken whole; lists queued while sorting wait for the next pass.
    std::vector<TkvDataList_Tree*> lists = std::move(m_sortQueue);
    m_sortQueue.clear();
    auto byIndex = [this](TTreeNode* a, TTreeNode* b) {
        TkvDataEntity_Tree* ea = EntityOf(a);
        TkvDataEntity_Tree* eb = EntityOf(b);
        if (!ea || !eb || !ea->GetOwner() || !eb->GetOwner()) return 0;
        // Orders nodes by their entities' indexes; a node whose entity is missing or in no list
        // compares equal.
        return ea->GetIndex() - eb->GetIndex();
    };
    for (TkvDataList_Tree* list : lists) {
        if (!list) continue;
        list->m_sortQueued = false;
        if (!list->NeedsSort || list->Count() == 0) {
            list->NeedsSort = false;
            continue;
        }
        TkvDataEntity_Tree* parent = list->ParentEntity;
        list->NeedsSort = false;
        // The same holds when the parent's node is removed.
        if (parent && !parent->m_node) continue; // its children get nodes in order when they come
        Changed();
        if (parent)
            parent->m_node->CustomSort(byIndex, false);
        else
            CustomSort(byIndex, false);
    }
}

void TkvTree_ComBasic::AutoExpandPass() {
    if (m_autoExpandLevels <= 0) return;
    // Every entity above the level limit, shown and not yet expanded.
    struct Walk {
        TkvTree_ComBasic* tree;
        int levels;
        void In(TkvDataList* list, int level) {
            // Lists deeper than the limit are skipped: with 2 levels, roots and their children are
            // expanded, grandchildren not.
            if (!list || level > levels - 1) return;
            for (int i = 0; i < list->Count(); ++i) {
                auto* e = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
                if (!e) continue;
                if (e->GetVisible() && !e->Expanded()) tree->ExpandEntity(e);
                // Descends only if the entity is still in this list after the expansion.
                if (e->GetOwner() == list) In(e->SubDataList(), level + 1);
            }
        }
    } walk{this, m_autoExpandLevels};
    walk.In(m_rootList, 0);
    // Runs the pass the expansions asked for, so the new nodes exist before the paint.
    SyncNow();
}

} // namespace kv
