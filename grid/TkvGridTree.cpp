/*
 * Binds a tree of data lists to the rows of one grid cell's vertical axis. Each materialised node
 * with a loaded row holds it in RowItem, and that row points back through Node. Top-level nodes
 * outside the loaded block are stood in for by the axis's virtual rows, and RebalanceUnloaded
 * keeps their counts equal to the number of those nodes. Initialize must run first, because it
 * creates the list registry, the controller and the root list. The controller routes list events
 * to the slots below, which move, create or drop rows through Relocate and report to the host
 * through Change. The axis calls back through BindLoadedRow, UnloadIntervalOfRow, ReleaseRow,
 * KeepRowAsVirtual and DropRootNodes.
 */
#include "grid/TkvGridTree.h"

#include <algorithm>

#include "grid/TAxisContentList.h"
#include "grid/TBabGridCell.h"
#include "grid/TkvGrid.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// Gives null for a null entity or for one that is not a grid tree node, so callers can skip
// foreign entities.
TkvDataEntity_GridTreeNode* AsNode(TkvDataEntity* Entity) {
    return dynamic_cast<TkvDataEntity_GridTreeNode*>(Entity);
}

// Climbs the Parent chain to the top-level ancestor; a top-level node returns itself and null
// stays null.
TkvDataEntity_GridTreeNode* TopLevelOf(TkvDataEntity_GridTreeNode* Node) {
    while (Node && Node->Parent())
        Node = Node->Parent();
    return Node;
}

// Calls F for every materialised node below List, parents before children.
template <class F> void ForEachNode(TkvDataList* List, F&& f) {
    if (!List) return;
    // Only the window of each list is visited, from VirtualBefore for WindowSize entries, so
    // GetItem is asked only for entries inside the window, in pre-order.
    for (int p = 0; p < List->WindowSize(); ++p) {
        auto* node = AsNode(List->GetItem(List->VirtualBefore() + p));
        if (!node) continue;
        f(node);
        ForEachNode(node->ExistingChildList(), f);
    }
}

} // namespace

// Only stores the hook and the grid; lists, controller and root list stay null until Initialize,
// which the destructor tolerates.
TkvGridTree::TkvGridTree(const TOnGridTreeNode& InitSubListHook, TkvGrid* Grid)
    : OnInitSubList(InitSubListHook), m_grid(Grid) {}

void TkvGridTree::Initialize(TBabGridCell* GridCell) {
    m_lists = CreateLists();
    m_lists->Init();
    // The controller must exist before the root list is initialised with it. Its slots capture
    // this, so the destructor empties it before the lists go.
    m_controller = std::make_unique<TkvListController>();
    TkvListController& c = *m_controller;
    c.DeleteItem = [this](TkvDataEntity* e) { DeleteItem(e); };
    c.InsertItem = [this](TkvDataEntity* e) { InsertItem(e); };
    c.ItemArrived = [this](TkvDataEntity* e) { ItemArrived(e); };
    c.ItemLeaving = [this](TkvDataEntity* e) { ItemLeaving(e); };
    c.EntityCompare = [this](TkvDataEntity* a, TkvDataEntity* b) { return EntityCompare(a, b); };
    c.ItemMoved = [this](TkvDataEntity* e, int from, int to) { ItemMoved(e, from, to); };
    c.SelectionChanged = [this](TkvDataList* l, TkvDataEntity* e) { SelectionChanged(l, e); };
    c.ContentChanged = [this](TkvDataList* l) { ContentChanged(l); };
    c.VisibleChanged = [this](TkvDataEntity* e) { VisibleChanged(e); };
    c.VirtualLoad = [this](TkvDataEntity* e) { VirtualLoad(e); };
    c.VirtualUnLoad = [this](TkvDataEntity* e, bool& can) { VirtualUnLoad(e, can); };
    c.CountChanged = [this](TkvDataList* l) { CountChanged(l); };
    m_gridCell = GridCell;
    // The root list has no owning node; child lists made by MakeChildList carry theirs, and every
    // list is registered in m_lists.
    m_rootList = CreateDataList();
    m_rootList->Node = nullptr;
    m_rootList->Tree = this;
    m_rootList->Init(m_controller.get(), EntityClass());
    m_lists->Add(m_rootList);
}

TkvGridTree::~TkvGridTree() {
    // The nodes outlive the rows: no node keeps a row, and no list reports.
    if (m_rootList)
        ForEachNode(m_rootList, [](TkvDataEntity_GridTreeNode* node) { node->RowItem = nullptr; });
    // With m_gridCell null, Relocate, CountChanged, RebalanceUnloaded and the other row methods
    // return early while the lists are freed.
    m_gridCell = nullptr;
    if (m_controller) *m_controller = TkvListController();
    if (m_rootList) {
        // The member is cleared before freeing, so code reached during DetachAndFree sees no root
        // list. The root list goes before the registry that also holds it.
        TkvDataList_GridTree* list = m_rootList;
        m_rootList = nullptr;
        list->DetachAndFree();
    }
    if (m_lists) {
        TkvDataList2lev* lists = m_lists;
        m_lists = nullptr;
        lists->DetachAndFree();
    }
}

void TkvGridTree::UnbindRows() {
    // Unlinks both directions, fixed rows included, without changing the axis or its virtual
    // counts.
    if (!m_gridCell) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    for (int pos = 0; pos < axis.LoadedCount(); ++pos)
        axis.ItemAtPos(pos)->Node = nullptr;
    ForEachNode(m_rootList, [](TkvDataEntity_GridTreeNode* node) { node->RowItem = nullptr; });
}

TkvDataList_GridTree* TkvGridTree::CreateDataList() {
    // Returned unregistered; Initialize and MakeChildList add the list to m_lists.
    TkvDataList_GridTree* list = new TkvDataList_GridTree();
    return list;
}

TkvDataList2lev* TkvGridTree::CreateLists() {
    return new TkvDataList2lev();
}

const TkvEntityClass* TkvGridTree::EntityClass() {
    return EntityClassOf<TkvDataEntity_GridTreeNode>();
}

TkvDataList_GridTree* TkvGridTree::MakeChildList(TkvDataEntity_GridTreeNode* Node) {
    // A child list shares the controller and the entity class, so its events reach the same slots
    // as the root list's.
    TkvDataList_GridTree* list = CreateDataList();
    list->Node = Node;
    list->Tree = this;
    list->Init(m_controller.get(), EntityClass());
    m_lists->Add(list);
    return list;
}

void TkvGridTree::Change(int Code, TkvDataEntity_GridTreeNode* Node) {
    // Every row change reaches the host through this one hook, tagged by a gtc code.
    if (OnTreeChange) OnTreeChange(Code, Node);
}

TkvDataEntity_GridTreeNode* TkvGridTree::FirstChild(TkvDataEntity_GridTreeNode* Node) {
    // A null Node stands for the top level.
    TkvDataList* list = Node ? Node->ExistingChildList() : m_rootList;
    return list && list->Count() > 0 ? AsNode(list->GetItem(0)) : nullptr;
}

void TkvGridTree::RemoveNode(TkvDataEntity_GridTreeNode* Node) {
    // Removal goes through the node's own list; nodes of another tree are ignored.
    if (Node && Node->Tree() == this) Node->GetOwner()->Remove(Node);
}

// N counts shown rows behind the fixed ones. Example: if the first non-fixed row has visible index
// 1, N = 2 asks IndexFromVisible(3).
TkvDataEntity_GridTreeNode* TkvGridTree::NodeAtShownRow(int N) {
    if (!m_gridCell || N < 0) return nullptr;
    TAxisContentList& axis = m_gridCell->YAxis();
    const int visibleFixed = axis.VisibleIndex(axis.FixedCount());
    const int index = axis.IndexFromVisible(visibleFixed + N);
    if (index < axis.FixedCount() || !axis.IsLoaded(index) || axis.IsHiddenIndex(index)) return nullptr;
    // The index found may not show exactly at the asked place, so the visible index is checked
    // again.
    if (axis.VisibleIndex(index) != visibleFixed + N) return nullptr;
    return TkvGrid::NodeOfItem(axis.ItemAtPos(axis.IndexToPos(index)));
}

int TkvGridTree::ShownIndexOfRow(TAxisContentItem* Item) {
    if (!m_gridCell || !Item || Item->List != &m_gridCell->YAxis()) return -1;
    TAxisContentList& axis = *Item->List;
    // The reverse of NodeAtShownRow; -1 for a row of another axis or with no grid cell.
    return axis.VisibleIndex(Item->Index()) - axis.VisibleIndex(axis.FixedCount());
}

void TkvGridTree::ExpandAll() {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    ForEachNode(m_rootList, [&](TkvDataEntity_GridTreeNode* node) { nodes.push_back(node); });
    // Children before their parents, so each parent shows them once. A leaf
    // gets no list of its own here: registering 100,000 empty lists would
    // cost more than the expansion.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        (*it)->SetExpanded(true);
}

void TkvGridTree::CollapseAll() {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    // Only materialised nodes are collapsed, deepest first.
    ForEachNode(m_rootList, [&](TkvDataEntity_GridTreeNode* node) { nodes.push_back(node); });
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        (*it)->SetExpanded(false);
}

void TkvGridTree::RefreshRows() {
    // Tells the host that the whole row order may have changed.
    Change(gtcRowsRebuilt, nullptr);
}

// ---- controller slots ----

void TkvGridTree::InsertItem(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    // Keeps the node alive while the hooks below run.
    ComPtr<TkvDataEntity_GridTreeNode> alive(node);
    // The list reports a content change for this insert too; ContentChanged consumes this marker
    // and skips it.
    m_handledList = node->GetOwner();
    Relocate(node);
    Change(gtcInserted, node);
    if (OnNodeInserted) OnNodeInserted(this, node);
    TkvDataEntity_GridTreeNode* parent = node->Parent();
    // A top-level node is always visible; a child only while its parent is visible and expanded.
    node->SetVisible(!parent || (parent->GetVisible() && parent->Expanded()));
}

void TkvGridTree::DeleteItem(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    m_handledList = node->GetOwner();
    if (OnNodeDeleting) OnNodeDeleting(this, node);
    Change(gtcDeleting, node);
    // A node the list only releases keeps its unloaded row.
    const bool released = node == m_releasing;
    m_releasing = nullptr;
    // Deleting a top-level node changes how many unloaded rows stand before or behind the loaded
    // block.
    if (!released && m_handledList == m_rootList) RebalanceUnloaded();
}

void TkvGridTree::SelectionChanged(TkvDataList*, TkvDataEntity* Entity) {
    Change(gtcSelection, AsNode(Entity));
}

void TkvGridTree::VisibleChanged(TkvDataEntity* Entity) {
    Change(gtcVisible, AsNode(Entity));
}

bool TkvGridTree::RowsInListOrder(TkvDataList* List) {
    // True when the rows of the window's nodes, skipping rowless nodes, have rising axis indices.
    // Example: rows at 5, 7 and 6 fail at 6.
    int last = -1;
    for (int p = 0; p < List->WindowSize(); ++p) {
        auto* node = AsNode(List->GetItem(List->VirtualBefore() + p));
        if (!node || !node->RowItem) continue;
        const int index = node->RowItem->Index();
        if (index < last) return false;
        last = index;
    }
    return true;
}

void TkvGridTree::ContentChanged(TkvDataList* List) {
    // A change this tree already handled in InsertItem, DeleteItem or ItemArrived is consumed here
    // once.
    if (m_handledList == List) {
        m_handledList = nullptr;
        return;
    }
    // During a ranked sort the grid reorders the rows itself and then calls RefreshRows.
    if (Sorting || !m_gridCell || !List) return;
    // A sort of the list: the rows follow their nodes.
    if (!RowsInListOrder(List))
        for (int p = 0; p < List->WindowSize(); ++p)
            if (auto* node = AsNode(List->GetItem(List->VirtualBefore() + p))) Relocate(node);
    // The nodes may stand in a new order, unloaded ones included.
    Change(gtcRowsRebuilt, nullptr);
    if (List == m_rootList) RebalanceUnloaded();
}

void TkvGridTree::CountChanged(TkvDataList* List) {
    if (!m_gridCell || List != m_rootList) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    // An emptied root list clears the axis instead of rebalancing its counts to zero.
    if (m_rootList->Count() == 0) {
        axis.Clear();
        return;
    }
    RebalanceUnloaded();
}

int TkvGridTree::EntityCompare(TkvDataEntity* Entity1, TkvDataEntity* Entity2) {
    // Ranked mode is set by the grid's sort: nodes compare by the SortRank it assigned, and
    // entities that are not nodes rank 0.
    if (RankedSort) {
        const TkvDataEntity_GridTreeNode *a = AsNode(Entity1), *b = AsNode(Entity2);
        const int ra = a ? a->SortRank : 0, rb = b ? b->SortRank : 0;
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    }
    // Outside ranked mode entities compare by their current index.
    const int a = Entity1->GetIndex(), b = Entity2->GetIndex();
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TkvGridTree::InitSubList(TkvDataEntity_GridTreeNode* Node) {
    if (OnInitSubList) OnInitSubList(this, Node);
}

void TkvGridTree::ItemMoved(TkvDataEntity* Entity, int, int) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    // A sort places the rows itself, so moves reported while it runs are ignored.
    if (!node || Sorting) return;
    Change(gtcMoved, node);
    Relocate(node);
}

void TkvGridTree::ItemLeaving(TkvDataEntity* Entity) {
    // Only the most recent leaving is remembered. ItemArrived uses it to send a node back when its
    // new parent lies inside its own subtree.
    m_leaving = Entity;
    m_leftList = Entity->GetOwner();
    m_leftIndex = Entity->GetIndex();
}

void TkvGridTree::ItemArrived(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    ComPtr<TkvDataEntity_GridTreeNode> alive(node);
    m_handledList = node->GetOwner();
    TkvDataEntity_GridTreeNode* parent = node->Parent();
    // A node cannot become its own descendant: it goes back where it was.
    if (parent && node->Contains(parent)) {
        TkvDataList* back = m_leaving == Entity ? m_leftList : nullptr;
        const int index = m_leftIndex;
        m_leaving = nullptr;
        // The return is made only when the arrival matches the recorded leaving and the old index
        // still fits the old list, 0 to its Count.
        if (back && index >= 0 && index <= back->Count()) node->ChangeOwner(back, index);
        return;
    }
    m_leaving = nullptr;
    Relocate(node);
    Change(gtcMoved, node);
    if (parent) RebalanceUnloaded(); // it may have left the top level
}

void TkvGridTree::VirtualLoad(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    // Top-level nodes are never placed here: their rows come from axis loading through
    // BindLoadedRow. A child gets its row among its siblings now, unless the load began inside
    // RootNodeAt.
    if (!m_inBindLoadedRow && node->Parent()) Relocate(node);
    Change(gtcMaterialised, node);
}

void TkvGridTree::VirtualUnLoad(TkvDataEntity* Entity, bool& CanUnload) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    // Only a node with no row and no materialised children may be released; otherwise CanUnload is
    // left as it was.
    if (!node || node->RowItem) return;
    bool materialisedChildren = false;
    if (TkvDataList* children = node->ExistingChildList()) materialisedChildren = children->WindowSize() > 0;
    if (materialisedChildren) return;
    CanUnload = true;
    // Lets the DeleteItem that follows the release tell it from a deletion.
    m_releasing = node;
    Change(gtcReleasable, node);
}

// ---- rows ----

void TkvGridTree::PlaceRows(TkvDataEntity_GridTreeNode* Node) {
    if (!Node || !m_gridCell) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    if (!Node->RowItem) return;
    ComPtr<TkvDataEntity_GridTreeNode> alive(Node);
    // The row goes directly behind the row of the node before it in pre-order, or right behind the
    // fixed rows when none.
    TkvDataEntity_GridTreeNode* previous = Node->PrevPreOrder();
    if (previous && !previous->RowItem) {
        // The place lies among unloaded rows.
        DropSubtreeRows(Node);
        return;
    }
    const int target = previous ? previous->RowItem->Index() : axis.FixedCount() - 1;
    const int from = Node->RowItem->Index();
    // Example: with target 4, a row at 9 moves to 5, and a row at 2 moves to 4 because taking it
    // out shifts the target up.
    const int to = from > target ? target + 1 : target;
    if (to != from && to >= axis.FixedCount() && to < axis.Count()) axis.Move(from, to);
    Node->UpdateRowVisibility();
    if (TkvDataList* children = Node->ExistingChildList())
        for (int p = 0; p < children->WindowSize(); ++p) {
            TkvDataEntity_GridTreeNode* child = AsNode(children->GetItem(children->VirtualBefore() + p));
            // Children with rows are placed recursively; children without rows, null ones
            // included, go through Relocate, which may create their rows.
            if (child && child->RowItem)
                PlaceRows(child);
            else
                Relocate(child);
        }
}

void TkvGridTree::DropSubtreeRows(TkvDataEntity_GridTreeNode* Node) {
    TAxisContentList& axis = m_gridCell->YAxis();
    std::vector<TkvDataEntity_GridTreeNode*> nodes{Node};
    ForEachNode(Node->ExistingChildList(), [&](TkvDataEntity_GridTreeNode* n) { nodes.push_back(n); });
    // Descendants are removed before their ancestors. Each row is unlinked before Delete, so
    // ReleaseRow finds no node for it. Index is read anew because each Delete shifts the rows.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        TkvDataEntity_GridTreeNode* n = *it;
        if (!n->RowItem) continue;
        TAxisContentItem* row = n->RowItem;
        n->RowItem = nullptr;
        row->Node = nullptr;
        axis.Delete(row->Index());
    }
}

void TkvGridTree::Relocate(TkvDataEntity_GridTreeNode* Node) {
    if (!Node || !m_gridCell || Node->Tree() != this) return;
    // Walking the lists may let the list release the node itself.
    ComPtr<TkvDataEntity_GridTreeNode> alive(Node);
    TAxisContentList& axis = m_gridCell->YAxis();
    TkvDataEntity_GridTreeNode* parent = Node->Parent();
    // An unloaded neighbour is not materialised for this: its row is unloaded.
    TkvDataList* list = Node->GetOwner();
    const int own = Node->GetIndex();
    // An unmaterialised previous sibling means the node's place lies among unloaded rows.
    const bool previousUnloaded = own > 0 && !list->IsMaterialised(own - 1);
    TkvDataEntity_GridTreeNode* previous = previousUnloaded ? nullptr : Node->PrevPreOrder();
    // PrevPreOrder may have let the list release the node; alive keeps its memory, but it may have
    // left this tree.
    if (Node->Tree() != this) return;
    // Where the node's row belongs, and whether that place is loaded.
    bool loaded;
    int index = axis.FixedCount();
    if (previousUnloaded || (previous && !previous->RowItem)) {
        loaded = false;
    } else {
        if (previous) index = previous->RowItem->Index() + 1;
        // A child's place is loaded exactly when its parent has a row.
        if (parent)
            loaded = parent->RowItem != nullptr;
        else if (Node->RowItem)
            loaded = previous || axis.VirtualBefore == 0;
        else
            loaded = axis.IsLoaded(index) || (index == axis.Count() && axis.VirtualAfter == 0);
    }
    if (!loaded) {
        DropSubtreeRows(Node);
    } else if (Node->RowItem) {
        PlaceRows(Node);
    } else {
        TkvDataEntity_GridTreeNode* before = CreatingRowFor;
        // Makes the binding code reached from InsertLoaded skip this node and shift root indices
        // past it. The previous value comes back on success or on exception.
        CreatingRowFor = Node;
        try {
            TAxisContentItem* row = axis.InsertLoaded(index, Node);
            Node->RowItem = row;
            if (!Node->IsShown()) row->SetHidden(true);
            RestoreRows(Node, row, nullptr);
        } catch (...) {
            CreatingRowFor = before;
            throw;
        }
        CreatingRowFor = before;
    }
    // Any change at the top level may shift the unloaded counts.
    if (!parent) RebalanceUnloaded();
}

void TkvGridTree::RebalanceUnloaded() {
    if (!m_gridCell || !m_rootList) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    if (axis.LoadNesting > 0) return; // the load keeps the counts itself
    // The unloaded rows are those of the top-level nodes before the first
    // loaded one and behind the last loaded one.
    TkvDataEntity_GridTreeNode* first = nullptr;
    TkvDataEntity_GridTreeNode* last = nullptr;
    for (int pos = axis.FixedCount(); pos < axis.LoadedCount() && !first; ++pos)
        first = TopLevelOf(TkvGrid::NodeOfItem(axis.ItemAtPos(pos)));
    for (int pos = axis.LoadedCount() - 1; pos >= axis.FixedCount() && !last; --pos)
        last = TopLevelOf(TkvGrid::NodeOfItem(axis.ItemAtPos(pos)));
    const int total = m_rootList->Count();
    int before = axis.VirtualBefore, after;
    // Example: 10 top-level nodes with loaded rows from nodes 3 to 6 give 3 virtual rows before
    // and 3 behind.
    if (first && last && first->GetOwner() == m_rootList && last->GetOwner() == m_rootList) {
        before = first->GetIndex();
        after = total - 1 - last->GetIndex();
    } else {
        // With no rows bound to root nodes, the front count is kept but clamped to the total, and
        // the rest go behind.
        before = std::min(before, total);
        after = total - before;
    }
    // Each step deletes the row at the first non-fixed place until the front count fits.
    while (axis.VirtualBefore > before)
        axis.Delete(axis.FixedCount());
    while (axis.VirtualBefore < before)
        axis.InsertVirtual(axis.FirstLoadedIndex());
    while (axis.VirtualAfter > after)
        axis.Delete(axis.Count() - 1);
    if (axis.VirtualAfter < after) axis.AppendVirtual(after - axis.VirtualAfter);
}

TkvDataEntity_GridTreeNode* TkvGridTree::RootNodeAt(int Index) {
    // The node whose row is being made is not yet counted among the rows.
    if (CreatingRowFor && !CreatingRowFor->Parent() && CreatingRowFor->GetOwner() == m_rootList &&
        Index >= CreatingRowFor->GetIndex())
        ++Index;
    if (Index < 0 || Index >= m_rootList->Count()) return nullptr;
    // Loading an entry here may fire VirtualLoad, which must not relocate a node that is about to
    // get its row from this bind.
    m_inBindLoadedRow = true;
    TkvDataEntity_GridTreeNode* node;
    try {
        node = AsNode(m_rootList->GetItem(Index));
    } catch (...) {
        m_inBindLoadedRow = false;
        throw;
    }
    m_inBindLoadedRow = false;
    return node;
}

void TkvGridTree::BindLoadedRow(TAxisContentItem* Item, std::vector<TAxisContentItem*>* Restored) {
    if (!m_gridCell || !Item || Item->List != &m_gridCell->YAxis()) return;
    TAxisContentList& axis = *Item->List;
    const int index = Item->Index();
    TkvDataEntity_GridTreeNode* node = nullptr;
    bool found = false;
    // A loaded row is the row of a top-level node: the one at its place,
    // found from the nearest bound row.
    if (axis.LastLoadAtFront) {
        for (int i = index + 1; i < axis.Count() && axis.IsLoaded(i) && !found; ++i) {
            TkvDataEntity_GridTreeNode* next =
                TopLevelOf(TkvGrid::NodeOfItem(axis.ItemAtPos(axis.IndexToPos(i))));
            if (!next || next == CreatingRowFor) continue;
            found = true;
            // The wanted node stands just before the next row's top-level node. Example: next is
            // node 7, so node 6, or 5 when node 6 is the one being created.
            int at = next->GetIndex() - 1;
            if (CreatingRowFor && CreatingRowFor->GetOwner() == m_rootList &&
                at == CreatingRowFor->GetIndex())
                --at;
            if (at >= 0) node = AsNode(m_rootList->GetItem(at));
        }
    } else {
        for (int i = index - 1; i >= axis.FixedCount() && axis.IsLoaded(i) && !found; --i) {
            TkvDataEntity_GridTreeNode* prev =
                TopLevelOf(TkvGrid::NodeOfItem(axis.ItemAtPos(axis.IndexToPos(i))));
            if (!prev || prev == CreatingRowFor) continue;
            found = true;
            int at = prev->GetIndex() + 1;
            if (CreatingRowFor && CreatingRowFor->GetOwner() == m_rootList &&
                at == CreatingRowFor->GetIndex())
                ++at;
            if (at < m_rootList->Count()) node = AsNode(m_rootList->GetItem(at));
        }
    }
    // With no bound neighbour, the row's index less the fixed count is taken as its root-list
    // index.
    if (!found) node = RootNodeAt(index - axis.FixedCount());
    // Binding fails loudly rather than leave a loaded row without a node, or bind a node twice.
    if (!node || node == CreatingRowFor) throw Exception("No loadeditem found");
    if (node->RowItem) throw Exception("Unloaded or loaded?");
    Item->Node = node;
    node->RowItem = Item;
    if (!node->IsShown()) Item->SetHidden(true);
    // Its descendants get their rows back, behind it.
    RestoreRows(node, Item, Restored);
}

// Gives rows to the materialised descendants depth-first, each right behind the last row so far.
// It returns the last row of the subtree, so the next sibling goes behind it; new rows are added
// to Restored when it is given.
TAxisContentItem* TkvGridTree::RestoreRows(TkvDataEntity_GridTreeNode* Node, TAxisContentItem* After,
                                           std::vector<TAxisContentItem*>* Restored) {
    TkvDataList* children = Node->ExistingChildList();
    if (!children) return After;
    TAxisContentList& axis = m_gridCell->YAxis();
    for (int p = 0; p < children->WindowSize(); ++p) {
        TkvDataEntity_GridTreeNode* child = AsNode(children->GetItem(children->VirtualBefore() + p));
        if (!child) continue;
        if (!child->RowItem) {
            TAxisContentItem* row = axis.InsertLoaded(After->Index() + 1, child);
            child->RowItem = row;
            if (!child->IsShown()) row->SetHidden(true);
            if (Restored) Restored->push_back(row);
        }
        After = RestoreRows(child, child->RowItem, Restored);
    }
    return After;
}

void TkvGridTree::UnloadIntervalOfRow(TAxisContentItem* Item, int& Lo, int& Hi) {
    TkvDataEntity_GridTreeNode* top = TopLevelOf(TkvGrid::NodeOfItem(Item));
    if (!top || !m_gridCell) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    // The interval spans the whole block of one top-level subtree, so rows are unloaded with their
    // descendants.
    Lo = top->RowItem ? top->RowItem->Index() : axis.FirstLoadedIndex();
    const int lastLoaded = axis.VirtualBefore + axis.LoadedCount() - 1;
    const int next = top->GetIndex() + 1;
    TkvDataEntity_GridTreeNode* nextTop = next < m_rootList->Count() && m_rootList->IsMaterialised(next)
                                              ? AsNode(m_rootList->GetItem(next))
                                              : nullptr;
    // The block ends before the next top-level node's row, or at the last loaded index when that
    // node is unmaterialised or has no row. Hi is never below Lo.
    Hi = nextTop && nextTop->RowItem ? nextTop->RowItem->Index() - 1 : lastLoaded;
    Hi = std::max(Hi, Lo);
}

void TkvGridTree::ReleaseRow(TAxisContentItem* Item, bool UnloadPerform, bool& CanUnload) {
    // A performed unload takes the row out whatever the host answers.
    if (!UnloadPerform) return;
    // Only the link is cut, and CanUnload is left as it was; the axis removes the row.
    TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(Item);
    if (!node) return;
    Item->Node = nullptr;
    if (node->RowItem == Item) node->RowItem = nullptr;
}

void TkvGridTree::KeepRowAsVirtual(TAxisContentItem* Item, bool& Keep) {
    TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(Item);
    // Top-level rows and unbound rows stay as virtual placeholders. A child row goes away entirely
    // and comes back through RestoreRows when its top-level row loads again.
    Keep = !node || !node->Parent();
}

void TkvGridTree::DropRootNodes(TAxisContentList* Axis, int Lo, int Hi) {
    if (!Axis || !m_rootList) return;
    const int fixed = Axis->FixedCount();
    // Axis indices map to root-list indices by subtracting the fixed count. Deleting from the high
    // end keeps the lower indices valid, and indices outside the list are skipped.
    for (int i = Hi - fixed; i >= Lo - fixed; --i)
        if (i >= 0 && i < m_rootList->Count()) m_rootList->Delete(i);
}

} // namespace kv
