#include "grid/TkvGridTree.h"

#include <algorithm>

#include "grid/TAxisContentList.h"
#include "grid/TBabGridCell.h"
#include "grid/TkvGrid.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

TkvDataEntity_GridTreeNode* AsNode(TkvDataEntity* Entity) {
    return dynamic_cast<TkvDataEntity_GridTreeNode*>(Entity);
}

TkvDataEntity_GridTreeNode* TopLevelOf(TkvDataEntity_GridTreeNode* Node) {
    while (Node && Node->Parent())
        Node = Node->Parent();
    return Node;
}

// Calls F for every materialised node below List, parents before children.
template <class F> void ForEachNode(TkvDataList* List, F&& f) {
    if (!List) return;
    for (int p = 0; p < List->WindowSize(); ++p) {
        auto* node = AsNode(List->GetItem(List->VirtualBefore() + p));
        if (!node) continue;
        f(node);
        ForEachNode(node->ExistingChildList(), f);
    }
}

} // namespace

TkvGridTree::TkvGridTree(const TOnGridTreeNode& InitSubListHook, TkvGrid* Grid)
    : OnInitSubList(InitSubListHook), m_grid(Grid) {}

void TkvGridTree::Initialize(TBabGridCell* GridCell) {
    m_lists = CreateLists();
    m_lists->Init();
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
    m_rootList = CreateDataList();
    m_rootList->Node = nullptr;
    m_rootList->Tree = this;
    m_rootList->Init(m_controller.get(), EntityClass());
    m_lists->Add(m_rootList);
}

TkvGridTree::~TkvGridTree() {
    // The nodes outlive the rows: no node keeps a row, and no list reports.
    if (m_rootList) ForEachNode(m_rootList, [](TkvDataEntity_GridTreeNode* node) { node->RowItem = nullptr; });
    m_gridCell = nullptr;
    if (m_controller) *m_controller = TkvListController();
    if (m_rootList) {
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
    if (!m_gridCell) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    for (int pos = 0; pos < axis.LoadedCount(); ++pos)
        axis.ItemAtPos(pos)->Node = nullptr;
    ForEachNode(m_rootList, [](TkvDataEntity_GridTreeNode* node) { node->RowItem = nullptr; });
}

TkvDataList_GridTree* TkvGridTree::CreateDataList() {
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
    TkvDataList_GridTree* list = CreateDataList();
    list->Node = Node;
    list->Tree = this;
    list->Init(m_controller.get(), EntityClass());
    m_lists->Add(list);
    return list;
}

void TkvGridTree::Change(int Code, TkvDataEntity_GridTreeNode* Node) {
    if (OnTreeChange) OnTreeChange(Code, Node);
}

TkvDataEntity_GridTreeNode* TkvGridTree::FirstChild(TkvDataEntity_GridTreeNode* Node) {
    TkvDataList* list = Node ? Node->ExistingChildList() : m_rootList;
    return list && list->Count() > 0 ? AsNode(list->GetItem(0)) : nullptr;
}

void TkvGridTree::RemoveNode(TkvDataEntity_GridTreeNode* Node) {
    if (Node && Node->Tree() == this) Node->GetOwner()->Remove(Node);
}

void TkvGridTree::ExpandAll() {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    ForEachNode(m_rootList, [&](TkvDataEntity_GridTreeNode* node) { nodes.push_back(node); });
    // Children before their parents, so each parent shows them once.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        (*it)->ChildList();
        (*it)->SetExpanded(true);
    }
}

void TkvGridTree::CollapseAll() {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    ForEachNode(m_rootList, [&](TkvDataEntity_GridTreeNode* node) { nodes.push_back(node); });
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        (*it)->SetExpanded(false);
}

void TkvGridTree::RefreshRows() {
    Change(gtcRowsRebuilt, nullptr);
}

// ---- controller slots ----

void TkvGridTree::InsertItem(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    m_handledList = node->GetOwner();
    node->CreateRow();
    Change(gtcInserted, node);
    if (OnNodeInserted) OnNodeInserted(this, node);
    TkvDataEntity_GridTreeNode* parent = node->Parent();
    node->SetVisible(!parent || (parent->GetVisible() && parent->Expanded()));
}

void TkvGridTree::DeleteItem(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    m_handledList = node->GetOwner();
    if (OnNodeDeleting) OnNodeDeleting(this, node);
    Change(gtcDeleting, node);
}

void TkvGridTree::SelectionChanged(TkvDataList*, TkvDataEntity* Entity) {
    Change(gtcSelection, AsNode(Entity));
}

void TkvGridTree::VisibleChanged(TkvDataEntity* Entity) {
    Change(gtcVisible, AsNode(Entity));
}

bool TkvGridTree::RowsInListOrder(TkvDataList* List) {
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
    if (m_handledList == List) {
        m_handledList = nullptr;
        return;
    }
    if (Sorting || !m_gridCell || !List) return;
    // A sort of the list: the rows follow their nodes.
    if (RowsInListOrder(List)) return;
    for (int p = 0; p < List->WindowSize(); ++p)
        if (auto* node = AsNode(List->GetItem(List->VirtualBefore() + p))) PlaceRows(node);
}

void TkvGridTree::CountChanged(TkvDataList* List) {
    if (!m_gridCell || List != m_rootList) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    if (m_rootList->Count() == 0) {
        axis.Clear();
        return;
    }
    // Every top-level item owns one row, loaded or not: items the list was
    // told of without objects get unloaded rows.
    int deeper = 0;
    for (int pos = axis.FixedCount(); pos < axis.LoadedCount(); ++pos)
        if (TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(axis.ItemAtPos(pos)); node && node->Parent())
            ++deeper;
    const int missing = m_rootList->Count() - (axis.Count() - axis.FixedCount() - deeper);
    if (missing > 0) axis.AppendVirtual(missing);
}

int TkvGridTree::EntityCompare(TkvDataEntity* Entity1, TkvDataEntity* Entity2) {
    if (SortRanks) {
        auto a = SortRanks->find(Entity1), b = SortRanks->find(Entity2);
        const int ra = a == SortRanks->end() ? 0 : a->second, rb = b == SortRanks->end() ? 0 : b->second;
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    }
    const int a = Entity1->GetIndex(), b = Entity2->GetIndex();
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TkvGridTree::InitSubList(TkvDataEntity_GridTreeNode* Node) {
    if (OnInitSubList) OnInitSubList(this, Node);
}

void TkvGridTree::ItemMoved(TkvDataEntity* Entity, int, int) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node || Sorting) return;
    Change(gtcMoved, node);
    PlaceRows(node);
}

void TkvGridTree::ItemLeaving(TkvDataEntity* Entity) {
    m_leaving = Entity;
    m_leftList = Entity->GetOwner();
    m_leftIndex = Entity->GetIndex();
}

void TkvGridTree::ItemArrived(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    m_handledList = node->GetOwner();
    TkvDataEntity_GridTreeNode* parent = node->Parent();
    // A node cannot become its own descendant: it goes back where it was.
    if (parent && node->Contains(parent)) {
        TkvDataList* back = m_leaving == Entity ? m_leftList : nullptr;
        const int index = m_leftIndex;
        m_leaving = nullptr;
        if (back && index >= 0 && index <= back->Count()) node->ChangeOwner(back, index);
        return;
    }
    m_leaving = nullptr;
    if (m_gridCell && m_gridCell->Parent == nullptr && node->Tree() != this) return;
    PlaceRows(node);
}

void TkvGridTree::VirtualLoad(TkvDataEntity* Entity) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node) return;
    if (!m_inBindLoadedRow && node->Parent()) node->CreateRow();
    Change(gtcMaterialised, node);
}

void TkvGridTree::VirtualUnLoad(TkvDataEntity* Entity, bool& CanUnload) {
    TkvDataEntity_GridTreeNode* node = AsNode(Entity);
    if (!node || node->RowItem) return;
    bool materialisedChildren = false;
    if (TkvDataList* children = node->ExistingChildList()) materialisedChildren = children->WindowSize() > 0;
    if (materialisedChildren) return;
    CanUnload = true;
    Change(gtcReleasable, node);
}

// ---- rows ----

void TkvGridTree::PlaceRows(TkvDataEntity_GridTreeNode* Node) {
    if (!Node || !m_gridCell) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    if (Node->RowItem) {
        TkvDataEntity_GridTreeNode* previous = Node->PrevPreOrder();
        int target = axis.FixedCount() - 1;
        bool known = true;
        if (previous) {
            if (previous->RowItem)
                target = previous->RowItem->Index();
            else
                known = false; // the place lies among unloaded rows
        }
        if (known) {
            const int from = Node->RowItem->Index();
            const int to = from > target ? target + 1 : target;
            if (to != from && to >= axis.FixedCount() && to < axis.Count()) axis.Move(from, to);
        }
        Node->UpdateRowVisibility();
    }
    if (TkvDataList* children = Node->ExistingChildList())
        for (int p = 0; p < children->WindowSize(); ++p)
            PlaceRows(AsNode(children->GetItem(children->VirtualBefore() + p)));
}

void TkvGridTree::BindLoadedRow(TAxisContentItem* Item) {
    if (!m_gridCell || !Item || Item->List != &m_gridCell->YAxis()) return;
    TAxisContentList& axis = *Item->List;
    const int index = Item->Index();
    TkvDataEntity_GridTreeNode* node = nullptr;
    // A loaded row is the row of a top-level node: the one at its place.
    if (axis.LastLoadAtFront) {
        TkvDataEntity_GridTreeNode* next = nullptr;
        for (int i = index + 1; i < axis.Count() && axis.IsLoaded(i) && !next; ++i)
            next = TkvGrid::NodeOfItem(axis.ItemAtPos(axis.IndexToPos(i)));
        if ((next = TopLevelOf(next))) {
            const int at = next->GetIndex() - 1;
            node = at >= 0 ? AsNode(m_rootList->GetItem(at)) : nullptr;
        }
    } else if (index > axis.FixedCount()) {
        TkvDataEntity_GridTreeNode* prev = nullptr;
        for (int i = index - 1; i >= axis.FixedCount() && axis.IsLoaded(i) && !prev; --i)
            prev = TkvGrid::NodeOfItem(axis.ItemAtPos(axis.IndexToPos(i)));
        if ((prev = TopLevelOf(prev))) {
            int at = prev->GetIndex() + 1;
            node = at < m_rootList->Count() ? AsNode(m_rootList->GetItem(at)) : nullptr;
            if (node == CreatingRowFor && at + 1 < m_rootList->Count()) node = AsNode(m_rootList->GetItem(at + 1));
        }
    }
    if (!node) {
        const int at = std::min(index - axis.FixedCount(), m_rootList->Count() - 1);
        m_inBindLoadedRow = true;
        node = at >= 0 ? AsNode(m_rootList->GetItem(at)) : nullptr;
        m_inBindLoadedRow = false;
    }
    if (!node || node == CreatingRowFor) throw Exception("No loadeditem found");
    if (node->RowItem) throw Exception("Unloaded or loaded?");
    Item->Node = node;
    node->RowItem = Item;
    if (!node->IsShown()) Item->SetHidden(true);
}

void TkvGridTree::UnloadIntervalOfRow(TAxisContentItem* Item, int& Lo, int& Hi) {
    TkvDataEntity_GridTreeNode* top = TopLevelOf(TkvGrid::NodeOfItem(Item));
    if (!top || !m_gridCell) return;
    TAxisContentList& axis = m_gridCell->YAxis();
    Lo = top->RowItem ? top->RowItem->Index() : axis.FirstLoadedIndex();
    const int lastLoaded = axis.VirtualBefore + axis.LoadedCount() - 1;
    const int next = top->GetIndex() + 1;
    TkvDataEntity_GridTreeNode* nextTop =
        next < m_rootList->Count() && m_rootList->IsMaterialised(next) ? AsNode(m_rootList->GetItem(next)) : nullptr;
    Hi = nextTop && nextTop->RowItem ? nextTop->RowItem->Index() - 1 : lastLoaded;
    Hi = std::max(Hi, Lo);
}

void TkvGridTree::ReleaseRow(TAxisContentItem* Item, bool UnloadPerform, bool& CanUnload) {
    if (!UnloadPerform || !CanUnload) return;
    TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(Item);
    if (!node) return;
    Item->Node = nullptr;
    if (node->RowItem == Item) node->RowItem = nullptr;
    if (TkvDataList* list = node->GetOwner(); list && !node->Parent()) list->Compact();
}

void TkvGridTree::KeepRowAsVirtual(TAxisContentItem* Item, bool& Keep) {
    TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(Item);
    Keep = !node || !node->Parent();
}

void TkvGridTree::DropRootNodes(TAxisContentList* Axis, int Lo, int Hi) {
    if (!Axis || !m_rootList) return;
    const int fixed = Axis->FixedCount();
    for (int i = Hi - fixed; i >= Lo - fixed; --i)
        if (i >= 0 && i < m_rootList->Count()) m_rootList->Delete(i);
}

} // namespace kv
