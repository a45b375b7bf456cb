/*
 * Shows entities held in data lists as a tree view. A list controller made in InitData routes
 * every list event to a Handle method, which updates the node for that entity or queues it, then
 * asks for a synchronisation pass. Each entity gets its own child list when inserted. All lists
 * are registered in AllLists, with the root list always at index 0. Deleted entities' lists are
 * marked doomed and freed in batches, and a subtree that arrives from another tree hands its lists
 * over through ReleaseSubtree on the source and AdoptSubtree here. Selection lives in the
 * entities' flags, and m_selectedEntities mirrors them using per-entity slot indexes.
 */
#include "tree/TkvTree_ComBasic.h"

#include <algorithm>
#include <exception>

#include "model/TDataListTrav.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {
// The default ListClass; the caller must Init the returned list and register it in AllLists.
TkvDataList_Tree* CreateTreeList() {
    return new TkvDataList_Tree();
}
} // namespace

// ListClass and EntityClass are set before InitData because InitData uses both to make the root
// list.
TkvTree_ComBasic::TkvTree_ComBasic(TComponent* AOwner) : TCustomTreeView(AOwner) {
    ListClass = &CreateTreeList;
    EntityClass = EntityClassOf<TkvDataEntity_Tree>();
    m_syncing = false;
    m_scrollBarVert = m_scrollBarHorz = true;
    InitData();
}

TkvTree_ComBasic::~TkvTree_ComBasic() {
    // Cleared first so that the teardown below never selects an entity that is about to go.
    m_selectLater = nullptr;
    SyncNow();
    // Marks the component as destroying, so ClearAll below empties only the root list and does not
    // append the root to AllLists again.
    Destroying();
    ClearAll();
    Items().Clear();
    if (m_rootList) m_rootList->DetachAndFree();
    if (m_allLists) m_allLists->DetachAndFree();
    m_rootList = nullptr;
    m_allLists = nullptr;
    m_controller.reset();
    m_pendingDeletion.clear();
    // Both posted callbacks are cancelled so that neither one runs on a freed tree.
    TDoLater::Cancel(TDoLaterHandler(this, &TkvTree_ComBasic::SelectionCheckCall));
    TDoLater::Cancel(TDoLaterHandler(this, &TkvTree_ComBasic::SelectLaterCall));
}

// Unlike the destructor, this expects both lists to exist. InitData then makes a new controller,
// root list and AllLists from the current ListClass and EntityClass.
void TkvTree_ComBasic::ReinitData() {
    ClearAll();
    Items().Clear();
    m_rootList->DetachAndFree();
    m_allLists->DetachAndFree();
    m_rootList = nullptr;
    m_allLists = nullptr;
    m_syncQueue.clear();
    m_sortQueue.clear();
    m_pendingDeletion.clear();
    m_selectedEntities.clear();
    m_selectLater = nullptr;
    m_lastTopEntity = nullptr;
    InitData();
}

TkvDataList2lev* TkvTree_ComBasic::CreateAllLists() {
    return new TkvDataList2lev();
}

void TkvTree_ComBasic::InitData() {
    // Outside design time, nodes loaded with the form are dropped: nodes come only from the lists.
    if (!ComponentState().Contains(csDesigning)) Items().Clear();
    m_pendingDeletion.clear();
    m_allLists = CreateAllLists();
    m_allLists->Init();
    m_expanding = false;
    m_maxLevels = -1;
    SetHideSelection(false);
    m_multiSelect = false;
    m_rangeAnchor = nullptr;
    // Replacing the controller frees the one made by an earlier InitData.
    m_controller = std::make_unique<TkvListController_Tree>(this);
    m_rootList = ListClass();
    m_rootList->Init(m_controller.get(), EntityClass);
    // The root list goes in first and so sits at index 0, which ClearAll relies on when it keeps
    // that index.
    m_allLists->Append(m_rootList);

    TkvListController_Tree& c = *m_controller;
    // Each slot calls the matching Handle method on this tree; the tree owns the controller, so
    // the captured pointer stays valid.
    c.DeleteItem = [this](TkvDataEntity* e) { HandleDeleteItem(e); };
    c.InsertItem = [this](TkvDataEntity* e) { HandleInsertItem(e); };
    c.ItemArrived = [this](TkvDataEntity* e) { HandleItemArrived(e); };
    c.ItemLeaving = [this](TkvDataEntity* e) { HandleItemLeaving(e); };
    c.EntityCompare = [this](TkvDataEntity* a, TkvDataEntity* b) { return HandleEntityCompare(a, b); };
    c.SelectionChanged = [this](TkvDataList* l, TkvDataEntity* e) { HandleSelectionChanged(l, e); };
    c.ContentChanged = [this](TkvDataList* l) { HandleContentChanged(l); };
    c.VisibleChanged = [this](TkvDataEntity* e) { HandleVisibleChanged(e); };
    c.BeforeCanEditItem = [this](TkvDataEntity* e) { HandleBeforeCanEditItem(e); };
    c.InfoPush = [this](TkvDataEntity* e) { HandleInfoPush(e); };
    c.ItemMoved = [this](TkvDataEntity* e, int from, int to) { HandleItemMoved(e, from, to); };

    OnCustomDrawItem = TTVCustomDrawItemEvent(this, &TkvTree_ComBasic::CustomDrawItemHandler);
    OnAdvancedCustomDrawItem =
        TTVAdvancedCustomDrawItemEvent(this, &TkvTree_ComBasic::AdvancedCustomDrawItemHandler);
}

void TkvTree_ComBasic::CreateParams(TCreateParams& params) {
    TCustomTreeView::CreateParams(params);
    // Adds lines and buttons to top-level nodes as well.
    params.Style |= TVS_LINESATROOT;
}

void TkvTree_ComBasic::Loaded() {
    TCustomTreeView::Loaded();
    if (!ComponentState().Contains(csDesigning)) Items().Clear();
}

void TkvTree_ComBasic::SetFocus() {
    TCustomTreeView::SetFocus();
}

// ---------------------------------------------------------------------------
// Owner operations

bool TkvTree_ComBasic::Owns(const TkvDataEntity_Tree* E) const {
    // False for null, for an entity in no list, or for one whose list belongs to another tree.
    return E && E->GetOwner() && E->Tree() == this;
}

void TkvTree_ComBasic::CheckOwned(const TkvDataEntity_Tree* E, const char* Operation) const {
    // Null passes, so operations that accept nil (the root as parent, clearing the top entity)
    // still work.
    if (E && !Owns(E)) throw Exception(std::string(Operation) + ": the entity is not in a list of this tree");
}

TkvDataEntity_Tree* TkvTree_ComBasic::AddEntity(TkvDataEntity_Tree* Parent) {
    CheckOwned(Parent, "AddEntity");
    // A nil parent adds at top level, into the root list.
    TkvDataList* list = Parent ? static_cast<TkvDataList*>(Parent->SubDataList()) : m_rootList;
    if (!list) throw Exception("AddEntity: the parent has no list of children");
    return static_cast<TkvDataEntity_Tree*>(list->Add());
}

void TkvTree_ComBasic::RemoveEntity(TkvDataEntity_Tree* E) {
    if (!E) return;
    CheckOwned(E, "RemoveEntity");
    // The tree's selected node is cleared first so it never points at the node of a removed
    // entity.
    if (E->Node() && E->Node() == Selected()) SetSelected(nullptr);
    if (TkvDataList* list = E->GetOwner()) list->Remove(E);
}

void TkvTree_ComBasic::ClearAll() {
    // Guards against re-entry, e.g. a delete handler calling ClearAll while a clear is running.
    if (m_clearingAll) return; // the clear running empties everything
    bool destroying = ComponentState().Contains(csDestroying);
    m_clearingAll = true;
    try {
        // The root list is cleared first. The other lists are cleared from the end, and the count
        // is checked at each step because handlers run by clearing may remove lists from AllLists.
        m_rootList->Clear();
        if (!destroying)
            for (int i = m_allLists->Count() - 1; i >= 0; --i)
                if (i < m_allLists->Count()) m_allLists->DataList(i)->Clear();
    } catch (...) {
        // On failure the guard is reset and doomed lists are freed before the error is passed on,
        // so nothing stays marked.
        m_clearingAll = false;
        FreeDoomedLists();
        throw;
    }
    m_clearingAll = false;
    // Inside a deletion, its end frees the lists: one of them may still be being emptied.
    if (m_deleteDepth > 0) return;
    // Every list but the root one goes; those let go by their entities among them.
    std::vector<TkvDataList*> lists;
    // Collects every list except index 0. Doomed lists are among them, so m_doomedLists is only
    // emptied below, never freed twice.
    for (int i = m_allLists->Count() - 1; i >= 1; --i)
        lists.push_back(m_allLists->DataList(i));
    m_allLists->Clear();
    // The lists let go by their entities are among them: they leave AllLists only when freed.
    m_doomedLists.clear();
    for (TkvDataList* list : lists) {
        if (list == m_rootList) continue;
        if (auto* treeList = dynamic_cast<TkvDataList_Tree*>(list)) {
            UnqueueSort(treeList);
            // An entity still being deleted (ClearAll from its OnDeleteItem) lets go of its list here.
            TkvDataEntity_Tree* parent = treeList->ParentEntity;
            // Doomed lists were already unlinked in HandleDeleteItem; the link is only undone
            // while the parent still points at this list.
            if (!treeList->m_doomed && parent && parent->m_subDataList == treeList)
                parent->m_subDataList = nullptr;
        }
        list->DetachAndFree();
    }
    // AllLists is left holding the root list alone, at index 0.
    if (!destroying) m_allLists->Append(m_rootList);
}

TkvDataEntity_Tree* TkvTree_ComBasic::CurrentEntity() {
    // A pass runs first so that the selected node reflects the lists.
    SyncNow();
    return EntityOf(Selected());
}

TkvDataEntity_Tree* TkvTree_ComBasic::EntityOf(const TTreeNode* N) const {
    return N ? static_cast<TkvDataEntity_Tree*>(N->Data()) : nullptr;
}

TkvDataEntity_Tree* TkvTree_ComBasic::EntityAt(int X, int Y) {
    return EntityOf(GetNodeAt(X, Y));
}

TkvDataEntity_Tree* TkvTree_ComBasic::EntityAtVisibleRow(int N) {
    if (N < 0) return nullptr;
    // Node rows are trusted only when no pass is pending or running and every visible row has
    // data. Otherwise the walk below counts visible entities depth first, going into each visible
    // entity's child list whatever its expanded state. Example: N=2 with root [A (child B), C]: A
    // brings n to 1, B to 0, and C to -1, so C is returned.
    if (!m_syncPending && !m_syncing && VisibleRowsWithoutData() == 0) return EntityOf(VisibleRow(N));
    // The nodes lag behind the lists: walk the lists.
    struct Walk {
        int n;
        TkvDataEntity_Tree* In(TkvDataList* list) {
            if (!list) return nullptr;
            for (int i = 0; i < list->Count(); ++i) {
                auto* e = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
                if (!e || !e->GetVisible()) continue;
                if (--n < 0) return e;
                if (TkvDataEntity_Tree* found = In(e->SubDataList())) return found;
            }
            return nullptr;
        }
    } walk{N};
    return walk.In(m_rootList);
}

TkvDataEntity_Tree* TkvTree_ComBasic::NextVisible(TkvDataEntity_Tree* E) {
    return E ? E->NextVisible() : nullptr;
}

TkvDataEntity_Tree* TkvTree_ComBasic::PrevVisible(TkvDataEntity_Tree* E) {
    return E ? E->PrevVisible() : nullptr;
}

TkvDataEntity_Tree* TkvTree_ComBasic::TopEntity() {
    auto* top = static_cast<TTreeNode_kvSub*>(TopItem());
    // A top node that is being destroyed, or is waiting in the deletion queue, has no entity to
    // report.
    if (!top || top->Destroying || top->m_pendingSlot >= 0) return nullptr;
    return EntityOf(top);
}

void TkvTree_ComBasic::SetTopEntity(TkvDataEntity_Tree* E) {
    CheckOwned(E, "SetTopEntity");
    TTreeNode* old = TopItem();
    if (E) {
        // The horizontal scroll position is saved and put back around SetTopItem, so that
        // scrolling to a node does not also scroll sideways.
        SCROLLINFO info;
        info.fMask = SIF_POS;
        GetScrollInfo(SB_HORZ, info);
        if (E->Node()) SetTopItem(E->Node());
        SetScrollInfo(SB_HORZ, info, false);
        // CheckTopItem fires OnTopItemChanged only if the top entity differs from the last one
        // reported.
        if (old != E->Node()) CheckTopItem();
    } else {
        SetTopItem(nullptr);
        if (old) CheckTopItem();
    }
}

void TkvTree_ComBasic::CheckTopItem() {
    TkvDataEntity_Tree* top = TopEntity();
    if (top == m_lastTopEntity) return;
    m_lastTopEntity = top;
    if (OnTopItemChanged) OnTopItemChanged(this);
}

TRect TkvTree_ComBasic::ItemRect(TkvDataEntity_Tree* E) {
    const TRect none{-1, -1, -1, -1};
    // Returns the sentinel when E is not owned, has no node, or the window has no handle.
    // DisplayRect(true) gives the text area, and an all-zero rectangle is also treated as none.
    if (!Owns(E) || !HandleAllocated() || !E->Node()) return none;
    TRect r = E->Node()->DisplayRect(true);
    if (r == TRect{}) return none;
    return r;
}

void TkvTree_ComBasic::SetAutoExpandLevels(int Value) {
    m_autoExpandLevels = Value;
    // Only requests a pass, so that the new level count takes effect.
    RequestSync();
}

void TkvTree_ComBasic::SetDrawGridLines(bool Value) {
    m_drawGridLines = Value;
    Invalidate();
}

void TkvTree_ComBasic::SetScrollBarVert(bool Value) {
    m_scrollBarVert = Value;
    ShowScrollBar(SB_VERT, Value);
}

void TkvTree_ComBasic::SetScrollBarHorz(bool Value) {
    m_scrollBarHorz = Value;
    ShowScrollBar(SB_HORZ, Value);
}

// ---------------------------------------------------------------------------
// List handlers

void TkvTree_ComBasic::HandleDeleteItem(TkvDataEntity* Entity) {
    auto* e = dynamic_cast<TkvDataEntity_Tree*>(Entity);
    if (!e) return;
    // The tree's own references go before the user handlers run, so that no pending selection or
    // top entity refers to a deleted entity.
    if (e == m_selectLater) m_selectLater = nullptr;
    if (e == m_lastTopEntity) m_lastTopEntity = nullptr;
    UnqueueSync(e);
    Untrack(e);
    // The handlers may change the lists; the entity itself lives until this returns.
    ComPtr<TkvDataEntity> keep(Entity);
    // A failing handler still lets the entity's nodes and lists go; its failure is passed on after.
    std::exception_ptr failure;
    try {
        if (OnDataEntityDelete) OnDataEntityDelete(this, e);
        if (OnDeleteItem) OnDeleteItem(this, e);
    } catch (...) {
        failure = std::current_exception();
    }
    // m_deleteDepth counts nested deletions. Clearing the child list below deletes its entities
    // through this same handler.
    ++m_deleteDepth;
    try {
        DetachNodes(e);
        if (TkvDataList_Tree* list = e->m_subDataList) {
            e->m_subDataList = nullptr;
            // Marked doomed and unlinked before clearing. After clearing, Init with no controller
            // stops its events from reaching this tree.
            list->m_doomed = true;
            UnqueueSort(list);
            m_doomedLists.push_back(list);
            list->Clear();
            // Empty, and deaf from now on: it waits in AllLists until the next sweep.
            list->ParentEntity = nullptr;
            list->Init(nullptr, list->EntityClass());
        }
    } catch (...) {
        --m_deleteDepth;
        throw;
    }
    // Freeing takes a sweep over AllLists: done once enough lists wait, so
    // that each deletion costs its own subtree only.
    if (--m_deleteDepth == 0 && !m_clearingAll &&
        m_doomedLists.size() * 16 >= static_cast<size_t>(m_allLists->Count()))
        FreeDoomedLists();
    RequestSync();
    if (failure) std::rethrow_exception(failure);
}

void TkvTree_ComBasic::FreeDoomedLists() {
    if (m_doomedLists.empty()) return;
    // The queue is moved out before freeing; clear() gives the moved-from vector a defined empty
    // state.
    std::vector<TkvDataList_Tree*> doomed = std::move(m_doomedLists);
    m_doomedLists.clear();
    // One RemoveIf pass drops every doomed list from AllLists, and then each one is freed.
    m_allLists->RemoveIf([](TkvDataList* l) {
        auto* t = dynamic_cast<TkvDataList_Tree*>(l);
        return t && t->m_doomed;
    });
    for (TkvDataList_Tree* list : doomed)
        list->DetachAndFree();
}

void TkvTree_ComBasic::HandleInsertItem(TkvDataEntity* Entity) {
    auto* e = dynamic_cast<TkvDataEntity_Tree*>(Entity);
    if (!e) return;
    // Every inserted entity gets an empty child list at once, linked both ways and registered, and
    // is queued so that the next pass makes its node.
    TkvDataList_Tree* list = ListClass();
    list->Init(m_controller.get(), EntityClass);
    list->ParentEntity = e;
    e->m_subDataList = list;
    m_allLists->Append(list);
    QueueSync(e);
    RequestSync();
    if (OnInsertItem) OnInsertItem(this, e);
}

void TkvTree_ComBasic::HandleItemArrived(TkvDataEntity* Entity) {
    auto* e = dynamic_cast<TkvDataEntity_Tree*>(Entity);
    if (!e) return;
    TkvDataList_Tree* sub = e->m_subDataList;
    auto* from = sub ? dynamic_cast<TkvListController_Tree*>(sub->Controller()) : nullptr;
    // The controller of the arriving entity's child list tells which tree it came from. That tree
    // unregisters the lists and forgets the entities, and this tree takes them over; the entity is
    // then queued like any other.
    if (from && from->Tree && from->Tree != this) {
        // From another tree: this one takes the subtree's lists.
        std::vector<TkvDataList_Tree*> lists;
        from->Tree->ReleaseSubtree(e, lists);
        AdoptSubtree(e, lists);
    } else if (!sub) {
        // With no child list, the entity is handled as a fresh insert, which queues it itself.
        HandleInsertItem(e);
        return;
    } else if (e->m_node) {
        TkvDataEntity_Tree* parent = e->ParentEntity();
        // If the parent shows no real children, E's node is dropped; otherwise it is moved into
        // place under the parent's node.
        if (parent && (!parent->m_node || parent->m_placeholderNode || parent->m_hideNode))
            DetachNodes(e); // made again when the parent's children are shown
        else
            PlaceNode(e);
    }
    QueueSync(e);
    RequestSync();
}

void TkvTree_ComBasic::HandleItemLeaving(TkvDataEntity*) {}

void TkvTree_ComBasic::HandleItemMoved(TkvDataEntity* Entity, int, int) {
    auto* e = dynamic_cast<TkvDataEntity_Tree*>(Entity);
    if (!e) return;
    // The node moves with its subtree; without a node the next pass makes one in place.
    if (e->m_node) PlaceNode(e);
    QueueSync(e);
    RequestSync();
}

void TkvTree_ComBasic::HandleSelectionChanged(TkvDataList* L, TkvDataEntity* Entity) {
    auto* e = dynamic_cast<TkvDataEntity_Tree*>(Entity);
    if (e) TrackSelection(e);
    SyncNow();
    if (e && e->m_node) Invalidate();
    if (OnSelectionChanged) OnSelectionChanged(this, L, Entity);
}

void TkvTree_ComBasic::TrackSelection(TkvDataEntity_Tree* E) {
    // m_selectedSlot is E's index in m_selectedEntities, or -1. Only entities this tree owns are
    // added.
    bool tracked = E->m_selectedSlot >= 0;
    if (E->Selected() && !tracked && Owns(E)) {
        E->m_selectedSlot = static_cast<int32_t>(m_selectedEntities.size());
        m_selectedEntities.push_back(E);
    } else if (!E->Selected() && tracked) {
        Untrack(E);
    }
}

void TkvTree_ComBasic::Untrack(TkvDataEntity_Tree* E) {
    if (E->m_selectedSlot < 0) return;
    // Swap-with-last removal. Example: [A, B, C] untracking A (slot 0) moves C into slot 0, sets
    // C's slot to 0, and pops, leaving [C, B].
    TkvDataEntity_Tree* last = m_selectedEntities.back();
    m_selectedEntities[E->m_selectedSlot] = last;
    last->m_selectedSlot = E->m_selectedSlot;
    m_selectedEntities.pop_back();
    E->m_selectedSlot = -1;
}

void TkvTree_ComBasic::HandleContentChanged(TkvDataList* L) {
    RequestSync();
    if (OnContentChanged) OnContentChanged(this, L);
}

int TkvTree_ComBasic::HandleEntityCompare(TkvDataEntity* E1, TkvDataEntity* E2) {
    // Only a sort compares: its list's nodes are put in the new order at the next pass.
    if (auto* list = dynamic_cast<TkvDataList_Tree*>(E1->GetOwner())) QueueSort(list);
    // With no OnSortCompare, every pair compares equal.
    return OnSortCompare ? OnSortCompare(E1, E2) : 0;
}

void TkvTree_ComBasic::HandleBeforeCanEditItem(TkvDataEntity* E) {
    if (OnBeforeCanEditItem) OnBeforeCanEditItem(this, E);
}

void TkvTree_ComBasic::HandleInfoPush(TkvDataEntity* E) {
    if (OnValueChanged) OnValueChanged(this, E);
}

void TkvTree_ComBasic::HandleVisibleChanged(TkvDataEntity*) {}

bool TkvTree_ComBasic::MayHaveChildren(TkvDataEntity_Tree*) {
    // The base class lets any entity have children.
    return true;
}

void TkvTree_ComBasic::ExpandEntity(TkvDataEntity_Tree* E) {
    E->SetExpanded(true);
}

// ---------------------------------------------------------------------------
// Moving a subtree between trees

void TkvTree_ComBasic::CollectSubtreeLists(TkvDataEntity_Tree* E, std::vector<TkvDataList_Tree*>& Lists) {
    // Pre-order: E's own child list comes first, then the lists under each child. Entities without
    // a child list add nothing.
    TkvDataList_Tree* list = E->m_subDataList;
    if (!list) return;
    Lists.push_back(list);
    for (int i = 0; i < list->Count(); ++i)
        if (auto* child = static_cast<TkvDataEntity_Tree*>(list->GetItem(i)))
            CollectSubtreeLists(child, Lists);
}

void TkvTree_ComBasic::ReleaseSubtree(TkvDataEntity_Tree* E, std::vector<TkvDataList_Tree*>& Lists) {
    // E's nodes are dropped here before its lists leave this tree.
    DetachNodes(E);
    CollectSubtreeLists(E, Lists);
    auto forget = [this](TkvDataEntity_Tree* e) {
        UnqueueSync(e);
        if (e == m_selectLater) m_selectLater = nullptr;
        if (e == m_lastTopEntity) m_lastTopEntity = nullptr;
        Untrack(e); // the flag stays: the other tree tracks it
    };
    forget(E);
    for (TkvDataList_Tree* list : Lists) {
        UnqueueSort(list);
        // m_moving marks the lists for a single RemoveIf pass and is then reset, so the flag
        // carries no meaning in the receiving tree.
        list->m_moving = true;
        for (int i = 0; i < list->Count(); ++i)
            if (auto* child = static_cast<TkvDataEntity_Tree*>(list->GetItem(i))) forget(child);
    }
    m_allLists->RemoveIf([](TkvDataList* l) {
        auto* t = dynamic_cast<TkvDataList_Tree*>(l);
        return t && t->m_moving;
    });
    for (TkvDataList_Tree* list : Lists)
        list->m_moving = false;
    RequestSync();
}

void TkvTree_ComBasic::AdoptSubtree(TkvDataEntity_Tree* E, const std::vector<TkvDataList_Tree*>& Lists) {
    TrackSelection(E);
    for (TkvDataList_Tree* list : Lists) {
        // Each list keeps its entity class, but its events now go to this tree's controller.
        list->Init(m_controller.get(), list->EntityClass());
        m_allLists->Append(list);
        for (int i = 0; i < list->Count(); ++i)
            if (auto* child = static_cast<TkvDataEntity_Tree*>(list->GetItem(i))) TrackSelection(child);
    }
}

// ---------------------------------------------------------------------------
// Selection

void TkvTree_ComBasic::ClearAllSelections() {
    // A handler of the change may select, delete or clear; each entity is
    // held while it is being deselected and left alone once it has gone.
    std::vector<ComPtr<TkvDataEntity>> selected;
    // Entities are copied out first because SetSelected(false) untracks them, and the
    // swap-with-last removal reorders m_selectedEntities mid-loop.
    selected.reserve(m_selectedEntities.size());
    for (TkvDataEntity_Tree* e : m_selectedEntities)
        selected.emplace_back(e);
    for (auto& e : selected)
        if (e->GetOwner()) e->SetSelected(false);
}

void TkvTree_ComBasic::SelectEntity(TkvDataEntity_Tree* E, TShiftState Shift) {
    CheckOwned(E, "SelectEntity");
    // The time stamp changes only when the target differs from the current entity.
    if (E != CurrentEntity()) m_lastSelectionTime = Now();
    if (!E) {
        m_rangeAnchor = nullptr;
        ClearAllSelections();
        return;
    }
    ComPtr<TkvDataEntity> keep(E);
    // Shift and Ctrl count only in multi-select; otherwise this is a plain selection.
    if ((Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) && m_multiSelect) {
        if (Shift.Contains(ssShift)) {
            // With no anchor yet, E's own node becomes the anchor. If E has no node, nothing
            // happens.
            if (!m_rangeAnchor) m_rangeAnchor = E->m_node;
            int from = RowOf(m_rangeAnchor), to = RowOf(E->m_node);
            if (!m_rangeAnchor || !E->m_node) return;
            // Shift alone replaces the selection with the range; Shift+Ctrl adds the range to it.
            if (!Shift.Contains(ssCtrl)) ClearAllSelections();
            if (from < 0 || to < 0) {
                // One end is not shown: the range is the entity alone.
                if (E->GetOwner()) E->SetSelected(true);
                return;
            }
            // The rows shown between the two ends, both included.
            std::vector<ComPtr<TkvDataEntity>> range;
            // Example: anchor on row 5, E on row 2, so rows 2 to 5 are selected. The entities are
            // held first because selecting runs handlers that may change rows.
            for (int r = std::min(from, to); r <= std::max(from, to); ++r)
                if (TkvDataEntity_Tree* e = EntityOf(VisibleRow(r))) range.emplace_back(e);
            for (auto& e : range)
                if (e->GetOwner()) e->SetSelected(true);
        } else {
            // Ctrl alone toggles E and moves the anchor to it.
            m_rangeAnchor = E->m_node;
            E->SetSelected(!E->Selected());
        }
        return;
    }
    m_rangeAnchor = E->m_node;
    ClearAllSelections();
    // A handler run while clearing may have removed E; keep holds it alive for this check.
    if (!E->GetOwner()) return;
    E->SetSelected(true);
    // The tree view's own selected node is set later, once a pass has given E its node.
    if (E->GetOwner()) SelectEntityLater(E);
}

void TkvTree_ComBasic::SelectEntityLater(TkvDataEntity_Tree* E) {
    CheckOwned(E, "SelectEntityLater");
    RequestSync();
    TDoLater::Post(TDoLaterHandler(this, &TkvTree_ComBasic::SelectLaterCall));
    // If called again before the posted call runs, the entity from the latest call is the one
    // selected.
    m_selectLater = E;
}

void TkvTree_ComBasic::SelectLaterCall(TObject*) {
    SyncNow();
    // The pass runs first so that the entity has its node. A nil target, including one cleared
    // because the entity was deleted, clears the selection.
    SetSelected(m_selectLater ? m_selectLater->m_node : nullptr);
}

void TkvTree_ComBasic::SelectionCheckCall(TObject*) {
    TkvDataEntity_Tree* current = CurrentEntity();
    // If the current node's entity has lost its flag, it is selected again as a plain selection,
    // which clears any others.
    if (current && !current->Selected()) SelectEntity(current, {});
}

} // namespace kv
