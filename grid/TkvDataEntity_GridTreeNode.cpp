/*
 * Implements one node of a grid tree: pre-order navigation, whether its row is shown, expanding
 * with the tree's veto events, and teardown of its row and child list. Parent and Tree are read
 * from the owning TkvDataList_GridTree's Node and Tree fields, so a node with no owner has
 * neither. The child list is made only when asked for, through the tree, and is let go in both the
 * destructor and Detach. Expanding or hiding calls UpdateRowVisibility, which recurses through the
 * loaded window of each child list.
 */
#include "grid/TkvDataEntity_GridTreeNode.h"

#include "grid/TAxisContentList.h"
#include "grid/TBabGridCell.h"
#include "grid/TBabGridCellForViewer.h"
#include "grid/TkvGridTree.h"

namespace kv {

TkvDataEntity_GridTreeNode::~TkvDataEntity_GridTreeNode() {
    ReleaseChildList();
}

// Every time the node gets an owner through this override, it also becomes editable.
void TkvDataEntity_GridTreeNode::SetOwner(TkvDataList* List) {
    TkvDataEntity::SetOwner(List);
    SetCanEdit(true);
}

TkvDataList_GridTree* TkvDataEntity_GridTreeNode::OwnerList() const {
    return dynamic_cast<TkvDataList_GridTree*>(GetOwner());
}

TkvGridTree* TkvDataEntity_GridTreeNode::Tree() const {
    TkvDataList_GridTree* list = OwnerList();
    return list ? list->Tree : nullptr;
}

TkvDataEntity_GridTreeNode* TkvDataEntity_GridTreeNode::Parent() const {
    TkvDataList_GridTree* list = OwnerList();
    return list ? list->Node : nullptr;
}

TkvDataList_GridTree* TkvDataEntity_GridTreeNode::ChildList() {
    // Made at most once, and only when the node has a tree; a node outside a tree gets null and is
    // retried on the next call.
    if (!m_childList)
        if (TkvGridTree* tree = Tree()) m_childList = tree->MakeChildList(this);
    return m_childList;
}

int TkvDataEntity_GridTreeNode::ChildCount() const {
    // Counts only a list already made, and never creates one as ChildList does.
    return m_childList ? m_childList->Count() : 0;
}

int TkvDataEntity_GridTreeNode::Level() const {
    // Counts ancestors: a top-level node is at level 0 and its children at level 1.
    int level = 0;
    for (const TkvDataEntity_GridTreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

bool TkvDataEntity_GridTreeNode::Contains(const TkvDataEntity_GridTreeNode* Other) const {
    // Walks up from Other, so Contains(this) is true.
    for (const TkvDataEntity_GridTreeNode* p = Other; p; p = p->Parent())
        if (p == this) return true;
    return false;
}

namespace {
TkvDataEntity_GridTreeNode* NodeAt(TkvDataList* List, int Index) {
    return List ? dynamic_cast<TkvDataEntity_GridTreeNode*>(List->GetItem(Index)) : nullptr;
}
} // namespace

TkvDataEntity_GridTreeNode* TkvDataEntity_GridTreeNode::NextPreOrder() {
    // The first child comes first. Otherwise the walk climbs from this node to the nearest node
    // that has a next sibling. For example, the last child of the last top-level node climbs to
    // the top level, finds no sibling there, and returns null. A node on the way with no owner
    // also ends the walk with null.
    if (ChildCount() > 0)
        if (TkvDataEntity_GridTreeNode* first = NodeAt(m_childList, 0)) return first;
    for (TkvDataEntity_GridTreeNode* node = this; node; node = node->Parent()) {
        TkvDataList* list = node->GetOwner();
        if (!list) return nullptr;
        const int index = node->GetIndex();
        if (index + 1 < list->Count()) return NodeAt(list, index + 1);
    }
    return nullptr;
}

TkvDataEntity_GridTreeNode* TkvDataEntity_GridTreeNode::PrevPreOrder() {
    TkvDataList* list = GetOwner();
    if (!list) return nullptr;
    const int index = GetIndex();
    // A first child's predecessor is its parent; for the first top-level node Parent is null,
    // which ends a backward walk.
    if (index == 0) return Parent();
    TkvDataEntity_GridTreeNode* node = NodeAt(list, index - 1);
    // Otherwise it is the deepest last descendant of the previous sibling, followed only through
    // child lists already made.
    while (node && node->ChildCount() > 0) {
        TkvDataEntity_GridTreeNode* last = NodeAt(node->m_childList, node->ChildCount() - 1);
        if (!last) break;
        node = last;
    }
    return node;
}

bool TkvDataEntity_GridTreeNode::IsShown() const {
    // Shown only while not hidden, owned, and every ancestor is expanded and itself shown.
    if (m_hidden || !GetOwner()) return false;
    const TkvDataEntity_GridTreeNode* parent = Parent();
    return !parent || (parent->m_expanded && parent->IsShown());
}

TkvDataEntity_GridTreeNode* TkvDataEntity_GridTreeNode::NextShown() {
    // NextPreOrder enters children whether or not a node is expanded, so a collapsed subtree is
    // stepped over one node at a time.
    TkvDataEntity_GridTreeNode* node = NextPreOrder();
    while (node && !node->IsShown())
        node = node->NextPreOrder();
    return node;
}

TkvDataEntity_GridTreeNode* TkvDataEntity_GridTreeNode::PrevShown() {
    TkvDataEntity_GridTreeNode* node = PrevPreOrder();
    while (node && !node->IsShown())
        node = node->PrevPreOrder();
    return node;
}

void TkvDataEntity_GridTreeNode::SetExpanded(bool Flag) {
    TkvGridTree* tree = Tree();
    // The before-events are raised only when the value changes and a tree exists; a handler vetoes
    // by clearing allow. An unchanged value still falls through and updates visibility.
    if (Flag != m_expanded && tree) {
        bool allow = true;
        if (Flag && tree->OnBeforeExpand) tree->OnBeforeExpand(tree, this, allow);
        if (!Flag && tree->OnBeforeCollapse) tree->OnBeforeCollapse(tree, this, allow);
        if (!allow) return;
    }
    // Holds a counted reference to the node until the method returns, across InitSubList and the
    // row update.
    ComPtr<TkvDataEntity_GridTreeNode> alive(this);
    m_expanded = Flag;
    // Sub-lists are initialised on the first expansion only; the flag is set before the call, so
    // collapsing and expanding again does not repeat it.
    if (Flag && !m_childrenInitialised) {
        m_childrenInitialised = true;
        if (tree) tree->InitSubList(this);
    }
    UpdateRowVisibility();
}

void TkvDataEntity_GridTreeNode::SetHidden(bool Flag) {
    m_hidden = Flag;
    UpdateRowVisibility();
}

void TkvDataEntity_GridTreeNode::SetImageIndex(int32_t Value) {
    if (Value == m_imageIndex) return;
    m_imageIndex = Value;
    // An image change is announced by firing the root viewer's SelectionChanged with a null
    // argument.
    if (TkvGridTree* tree = Tree(); tree && tree->GridCell())
        if (TBabGridCellForViewer* root = tree->GridCell()->Viewer()) root->SelectionChanged.Fire(nullptr);
}

void TkvDataEntity_GridTreeNode::SetSelectedImageIndex(int32_t Value) {
    if (Value == m_selectedImageIndex) return;
    m_selectedImageIndex = Value;
    if (TkvGridTree* tree = Tree(); tree && tree->GridCell())
        if (TBabGridCellForViewer* root = tree->GridCell()->Viewer()) root->SelectionChanged.Fire(nullptr);
}

void TkvDataEntity_GridTreeNode::CreateRow() {
    // Only a node with a tree and no row yet gets one, placed by the tree's Relocate.
    if (TkvGridTree* tree = Tree(); tree && !RowItem) tree->Relocate(this);
}

void TkvDataEntity_GridTreeNode::UpdateRowVisibility() {
    if (RowItem) {
        // The row is hidden while the node is not shown, and the node's own visibility then
        // follows the row.
        RowItem->SetHidden(!IsShown());
        SetVisible(!RowItem->Hidden());
    }
    if (!m_childList) return;
    // Only the loaded window of children, offset by VirtualBefore, is visited; children outside it
    // keep their previous state.
    for (int i = 0; i < m_childList->WindowSize(); ++i)
        if (auto* child = NodeAt(m_childList, m_childList->VirtualBefore() + i)) child->UpdateRowVisibility();
}

void TkvDataEntity_GridTreeNode::ReleaseChildList() {
    TkvDataList_GridTree* list = m_childList;
    if (!list) return;
    // The field is cleared before teardown starts. The list is then taken off the tree's lists,
    // emptied, unlinked from this node and freed.
    m_childList = nullptr;
    if (TkvGridTree* tree = list->Tree; tree && tree->Lists()) tree->Lists()->Remove(list);
    list->Clear();
    list->Node = nullptr;
    list->DetachAndFree();
}

void TkvDataEntity_GridTreeNode::Detach() {
    ComPtr<TkvDataEntity_GridTreeNode> alive(this);
    // Both links between node and row are cut before the row is deleted from its axis list.
    if (RowItem) {
        TAxisContentItem* row = RowItem;
        RowItem = nullptr;
        row->Node = nullptr;
        row->List->Delete(row->Index());
    }
    // The children go first, so that their rows leave with them.
    if (m_childList) {
        TkvDataList_GridTree* list = m_childList;
        m_childList = nullptr;
        if (TkvGridTree* tree = list->Tree; tree && tree->Lists()) tree->Lists()->Remove(list);
        list->Clear();
        list->Node = nullptr;
        list->DetachAndFree();
    }
    // The base Detach runs last, after this node's row and its children's list are gone.
    TkvDataEntity::Detach();
}

} // namespace kv
