/*
 * Keeps tree nodes in intrusive lists: each node links to its parent, first and last child and
 * neighbours, and TTreeNodes holds the first and last root. Unlink and LinkAfter rewire the links
 * for moves, inserts and deletes, and CustomSort relinks a sorted child list in place. Changes are
 * reported to the owning view: NodeChanged for text and images, ExpandNode for expansion,
 * NodeStructureChanged after moves and sorts, NodeAdded and NodeRemoving around creation and
 * deletion. Deleting a node deletes its subtree; Clear deletes the roots inside an update bracket
 * so the view recounts once.
 */
#include "platform/ui/TTreeNode.h"

#include <algorithm>
#include <vector>

#include "platform/ui/TCustomTreeView.h"

namespace kv {

TTreeNode::TTreeNode(TTreeNodes* Owner) : m_owner(Owner) {}

TTreeNode::~TTreeNode() {
    // Set first, so code reached during the deletion can see through Deleting that the node is
    // going.
    m_deleting = true;
    DeleteChildren();
    // The view is told while the node is still linked and its children already gone.
    if (m_owner) m_owner->m_owner->NodeRemoving(this);
    Unlink();
}

TCustomTreeView* TTreeNode::TreeView() const {
    return m_owner ? m_owner->Owner() : nullptr;
}

void TTreeNode::SetText(const std::string& Value) {
    if (Value == m_text) return;
    m_text = Value;
    // -1 makes the label width be measured again.
    m_textWidth = -1;
    m_owner->m_owner->NodeChanged(this);
}

void TTreeNode::SetImageIndex(int Value) {
    if (Value == m_imageIndex) return;
    m_imageIndex = Value;
    m_owner->m_owner->NodeChanged(this);
}

void TTreeNode::SetSelectedIndex(int Value) {
    if (Value == m_selectedIndex) return;
    m_selectedIndex = Value;
    m_owner->m_owner->NodeChanged(this);
}

void TTreeNode::SetExpanded(bool Value) {
    if (Value == m_expanded) return;
    // m_expanded is not set here; the change is left to the view's ExpandNode.
    m_owner->m_owner->ExpandNode(this, Value);
}

void TTreeNode::Expand(bool Recurse) {
    SetExpanded(true);
    if (!Recurse) return;
    for (TTreeNode* child = m_firstChild; child; child = child->m_next)
        child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    SetExpanded(false);
    if (!Recurse) return;
    for (TTreeNode* child = m_firstChild; child; child = child->m_next)
        child->Collapse(true);
}

TTreeNode* TTreeNode::Item(int Index) const {
    if (Index < 0 || Index >= m_count) return nullptr;
    TTreeNode* node = m_firstChild;
    // Walks the sibling list from the first child, Index steps.
    while (Index-- > 0)
        node = node->m_next;
    return node;
}

int TTreeNode::Index() const {
    int index = 0;
    for (TTreeNode* node = m_prev; node; node = node->m_prev)
        ++index;
    return index;
}

int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* node = m_parent; node; node = node->m_parent)
        ++level;
    return level;
}

int TTreeNode::AbsoluteIndex() const {
    int index = 0;
    // Counts every node before this one depth first: with root A holding A1 and A2, then root B,
    // B's walk meets A2, A1, A and gives 3.
    for (const TTreeNode* node = GetPrev(); node; node = node->GetPrev())
        ++index;
    return index;
}

bool TTreeNode::IsVisible() const {
    for (TTreeNode* node = m_parent; node; node = node->m_parent)
        if (!node->m_expanded) return false;
    return true;
}

bool TTreeNode::HasAsParent(const TTreeNode* Node) const {
    if (!Node) return false;
    for (TTreeNode* node = m_parent; node; node = node->m_parent)
        if (node == Node) return true;
    return false;
}

TTreeNode* TTreeNode::GetNext() const {
    if (m_firstChild) return m_firstChild;
    // After the end of a subtree the walk climbs to the nearest ancestor with a next sibling: from
    // A2 it returns B.
    for (const TTreeNode* node = this; node; node = node->m_parent)
        if (node->m_next) return node->m_next;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
    // The previous sibling's deepest last descendant comes just before this node; with no previous
    // sibling the parent does.
    if (!m_prev) return m_parent;
    TTreeNode* node = m_prev;
    while (node->m_lastChild)
        node = node->m_lastChild;
    return node;
}

TTreeNode* TTreeNode::LastVisibleDescendant() const {
    const TTreeNode* node = this;
    while (node->m_expanded && node->m_lastChild)
        node = node->m_lastChild;
    return const_cast<TTreeNode*>(node);
}

TTreeNode* TTreeNode::GetNextVisible() const {
    // A node under a collapsed ancestor has no visible neighbours.
    if (!IsVisible()) return nullptr;
    if (m_expanded && m_firstChild) return m_firstChild;
    // Like GetNext, but children count only when expanded; the ancestors are visible, so climbing
    // stays among visible nodes.
    for (const TTreeNode* node = this; node; node = node->m_parent)
        if (node->m_next) return node->m_next;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
    if (!IsVisible()) return nullptr;
    if (!m_prev) return m_parent;
    return m_prev->LastVisibleDescendant();
}

void TTreeNode::Unlink() {
    // References to the parent's or the root list's link slots, so one path serves both.
    TTreeNode*& first = m_parent ? m_parent->m_firstChild : m_owner->m_firstRoot;
    TTreeNode*& last = m_parent ? m_parent->m_lastChild : m_owner->m_lastRoot;
    // A node with no previous neighbour that is not first is not linked, and nothing changes.
    if (m_prev)
        m_prev->m_next = m_next;
    else if (first == this)
        first = m_next;
    else
        return; // not linked
    if (m_next)
        m_next->m_prev = m_prev;
    else
        last = m_prev;
    // A parent keeps its expanded state without children, so that children
    // made again in their place show at once.
    if (m_parent) --m_parent->m_count;
    m_prev = m_next = nullptr;
    m_parent = nullptr;
}

void TTreeNode::LinkAfter(TTreeNode* Parent, TTreeNode* Previous) {
    TTreeNode*& first = Parent ? Parent->m_firstChild : m_owner->m_firstRoot;
    TTreeNode*& last = Parent ? Parent->m_lastChild : m_owner->m_lastRoot;
    m_parent = Parent;
    m_prev = Previous;
    // Previous null puts the node first; otherwise Previous must already be a child of Parent, or
    // a root when Parent is null.
    m_next = Previous ? Previous->m_next : first;
    if (m_prev)
        m_prev->m_next = this;
    else
        first = this;
    if (m_next)
        m_next->m_prev = this;
    else
        last = this;
    if (Parent) ++Parent->m_count;
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
    // Refuses a move onto itself, into its own subtree or into another node list.
    if (Destination == this || (Destination && Destination->HasAsParent(this))) return;
    if (Destination && Destination->m_owner != m_owner) return;
    TTreeNode* parent = nullptr;
    TTreeNode* previous = nullptr;
    switch (Mode) {
    case naAdd:
        parent = Destination ? Destination->m_parent : nullptr;
        previous = parent ? parent->m_lastChild : m_owner->m_lastRoot;
        break;
    case naAddFirst:
        parent = Destination ? Destination->m_parent : nullptr;
        break;
    case naAddChild:
        parent = Destination;
        previous = parent ? parent->m_lastChild : m_owner->m_lastRoot;
        break;
    case naAddChildFirst:
        parent = Destination;
        break;
    case naInsert:
        parent = Destination ? Destination->m_parent : nullptr;
        // With no destination the node becomes the last root.
        previous = Destination ? Destination->m_prev : m_owner->m_lastRoot;
        break;
    }
    // When the slot to follow is this node, follow its previous neighbour, since Unlink removes
    // this node: moving Z of X, Y, Z with naAdd yields Y, and the order stays.
    if (previous == this) previous = m_prev;
    Unlink();
    LinkAfter(parent, previous);
    m_owner->m_owner->NodeStructureChanged();
}

void TTreeNode::DeleteChildren() {
    // Each delete unlinks its child in the destructor, so m_lastChild steps back until none
    // remain.
    while (m_lastChild)
        delete m_lastChild;
}

void TTreeNode::Delete() {
    delete this;
}

void TTreeNode::CustomSort(const TTreeNodeCompare& Compare, bool Recurse) {
    if (m_count > 1) {
        std::vector<TTreeNode*> children;
        children.reserve(m_count);
        for (TTreeNode* child = m_firstChild; child; child = child->m_next)
            children.push_back(child);
        // Nodes comparing equal (0) keep their old order.
        std::stable_sort(children.begin(), children.end(),
                         [&](TTreeNode* a, TTreeNode* b) { return Compare(a, b) < 0; });
        TTreeNode* previous = nullptr;
        for (TTreeNode* child : children) {
            child->m_prev = previous;
            if (previous)
                previous->m_next = child;
            else
                m_firstChild = child;
            previous = child;
        }
        // previous is not null here, since there were at least two children.
        previous->m_next = nullptr;
        m_lastChild = previous;
        m_owner->m_owner->NodeStructureChanged();
    }
    if (Recurse)
        for (TTreeNode* child = m_firstChild; child; child = child->m_next)
            child->CustomSort(Compare, true);
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    TCustomTreeView* view = TreeView();
    // A negative row means the node is not shown, giving an empty rect.
    int row = view->RowOf(this);
    if (row < 0) return {};
    if (!TextOnly) return view->RowRect(row);
    return view->TextRectOf(const_cast<TTreeNode*>(this), row);
}

bool TTreeNode::EditText() {
    TCustomTreeView* view = TreeView();
    view->BeginLabelEdit(this);
    // BeginLabelEdit may refuse; success is read back from the view.
    return view->EditingItem() == this;
}

void TTreeNode::EndEdit(bool Cancel) {
    TCustomTreeView* view = TreeView();
    if (view->EditingItem() == this) view->FinishLabelEdit(Cancel);
}

bool TTreeNode::Selected() const {
    return TreeView()->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView* view = TreeView();
    if (Value)
        view->SetSelected(this);
    else if (view->Selected() == this)
        view->SetSelected(nullptr);
}

// ---------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
    Clear();
}

TTreeNode* TTreeNodes::Item(int Index) const {
    if (Index < 0) return nullptr;
    TTreeNode* node = m_firstRoot;
    // Walks depth first from the first root; running off the end gives null.
    while (node && Index-- > 0)
        node = node->GetNext();
    return node;
}

TTreeNode* TTreeNodes::NewNode(TTreeNode* Parent, TTreeNode* Previous, const std::string& S, void* Data) {
    // Text and data are set directly, so no NodeChanged precedes NodeAdded.
    TTreeNode* node = m_owner->CreateNode();
    node->m_text = S;
    node->m_data = Data;
    node->LinkAfter(Parent, Previous);
    ++m_count;
    m_owner->NodeAdded(node);
    return node;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Data) {
    return NewNode(Parent, Parent ? Parent->m_lastChild : m_lastRoot, S, Data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& S) {
    // A null Previous makes the node the first child.
    return NewNode(Parent, nullptr, S, nullptr);
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
    return AddChild(Sibling ? Sibling->m_parent : nullptr, S);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const std::string& S, void* Data) {
    if (!Sibling) return AddChildObject(nullptr, S, Data);
    // Linking after Sibling's previous neighbour puts the new node just before Sibling.
    return NewNode(Sibling->m_parent, Sibling->m_prev, S, Data);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    // A node of another list is ignored.
    if (Node && Node->m_owner == this) delete Node;
}

void TTreeNodes::Clear() {
    BeginUpdate();
    while (m_lastRoot)
        delete m_lastRoot;
    EndUpdate();
}

void TTreeNodes::BeginUpdate() {
    // m_updatesBegun counts only calls made at depth 0.
    if (m_updateCount++ == 0) ++m_updatesBegun;
}

void TTreeNodes::EndUpdate() {
    // An unmatched EndUpdate is ignored, so the depth never goes below zero.
    if (m_updateCount == 0) return;
    if (--m_updateCount == 0) m_owner->NodeStructureChanged();
}

} // namespace kv
