/*
 * Keeps an entity's label, images, font, expansion and hiding in its own fields, and passes each
 * change on to its node when it has one. Changes that need a node to be made, moved or removed are
 * queued with the tree found through the owning list's controller, for its next synchronisation
 * pass. Visibility, level and neighbours are read from the node and the chain of parent lists.
 */
#include "tree/TkvDataEntity_Tree.h"

#include "platform/rtl/SysUtils.h"
#include "tree/TkvTree_ComBasic.h"

namespace kv {

void TkvDataEntity_Tree::Detach() {
    TkvDataEntity::Detach();
    // A node already in its destructor unlinks itself, so its data is left alone here.
    if (m_node && !static_cast<TTreeNode_kvSub*>(m_node)->Destroying) m_node->SetData(nullptr);
    m_node = nullptr;
    m_subDataList = nullptr;
    m_placeholderNode = nullptr;
}

void TkvDataEntity_Tree::SetVisible(bool Value) {
    TkvDataEntity::SetVisible(Value);
    // A hidden or shown entity changes which rows exist, so the next paint runs a pass.
    if (TkvTree_ComBasic* tree = Tree()) tree->RequestSync();
}

bool TkvDataEntity_Tree::GetVisible() const {
    // Recurses up the parent entities, so a collapsed or node-less ancestor anywhere makes the
    // whole branch invisible.
    if (!m_node || !m_node->IsVisible()) return false;
    TkvDataEntity_Tree* parent = ParentEntity();
    return !parent || parent->GetVisible();
}

void TkvDataEntity_Tree::ChangeOwner(TkvDataList* NewList, int NewIndex) {
    // Walks up from the target list's parent entity; reaching this entity means the move would
    // make it its own ancestor, e.g. moving A into the child list of A's grandchild, so it is
    // ignored.
    if (auto* treeList = dynamic_cast<TkvDataList_Tree*>(NewList))
        for (TkvDataEntity_Tree* p = treeList->ParentEntity; p; p = p->ParentEntity())
            if (p == this) return;
    TkvDataEntity::ChangeOwner(NewList, NewIndex);
}

void TkvDataEntity_Tree::SetFontName(const std::string& Value) {
    m_fontName = Value;
    if (TkvTree_ComBasic* tree = Tree()) tree->Invalidate();
}

void TkvDataEntity_Tree::SetFontStyle(uint8_t Value) {
    // Only the low four bits are kept: 0x13 is stored as 0x03.
    m_fontStyle = Value & 0x0F;
    if (TkvTree_ComBasic* tree = Tree()) tree->Invalidate();
}

void TkvDataEntity_Tree::SetText(const std::string& S) {
    // Checked before the node or field is touched, so a rejected text leaves both as they were.
    if (Utf8Length(S) >= 256) throw Exception("Treenodes only allow strings smaller than 255 chars");
    if (m_node) m_node->SetText(S);
    m_text = S;
}

void TkvDataEntity_Tree::SetImageIndex(int32_t Value) {
    m_imageIndex = Value;
    if (m_node) m_node->SetImageIndex(Value);
}

void TkvDataEntity_Tree::SetSelectedIndex(int32_t Value) {
    m_selectedIndex = Value;
    if (m_node) m_node->SetSelectedIndex(Value);
}

void TkvDataEntity_Tree::SetExpanded(bool Value) {
    m_expanded = Value;
    if (m_node) {
        // The expansion's handlers may let the entity go.
        ComPtr<TkvDataEntity> keep(this);
        m_node->SetExpanded(Value);
        // Set again after the node's expansion, whose handlers may have changed the flag
        // meanwhile.
        m_expanded = Value;
        return;
    }
    TkvTree_ComBasic* tree = Tree();
    if (!tree) return;
    tree->QueueSync(this);
    tree->RequestSync();
    // An expansion outside a pass runs one at once so the node exists right away, then asks for
    // another for the paint.
    if (Value && !tree->Syncing() && !tree->Expanding()) {
        tree->SyncNow();
        tree->RequestSync();
    }
}

void TkvDataEntity_Tree::SetHideNode(bool Value) {
    m_hideNode = Value;
    if (TkvTree_ComBasic* tree = Tree()) {
        // Queued so the pass removes the node and its subtree, or makes them again.
        tree->QueueSync(this);
        tree->RequestSync();
    }
}

int TkvDataEntity_Tree::Level() const {
    int level = 0;
    // Counts ancestors, so a root is level 0 and its child level 1.
    for (TkvDataEntity_Tree* p = ParentEntity(); p; p = p->ParentEntity())
        ++level;
    return level;
}

TkvDataEntity_Tree* TkvDataEntity_Tree::ParentEntity() const {
    // Nil for a root, whose list has no parent entity, and for an owner that is not a tree list.
    auto* list = dynamic_cast<TkvDataList_Tree*>(GetOwner());
    return list ? list->ParentEntity : nullptr;
}

TkvDataEntity_Tree* TkvDataEntity_Tree::NextVisible() const {
    if (!m_node) return nullptr;
    TTreeNode* next = m_node->GetNextVisible();
    // A placeholder node carries no data, so it yields nil.
    return next ? static_cast<TkvDataEntity_Tree*>(next->Data()) : nullptr;
}

TkvDataEntity_Tree* TkvDataEntity_Tree::PrevVisible() const {
    if (!m_node) return nullptr;
    TTreeNode* prev = m_node->GetPrevVisible();
    return prev ? static_cast<TkvDataEntity_Tree*>(prev->Data()) : nullptr;
}

TkvTree_ComBasic* TkvDataEntity_Tree::Tree() const {
    TkvDataList* list = GetOwner();
    auto* controller = list ? dynamic_cast<TkvListController_Tree*>(list->Controller()) : nullptr;
    return controller ? controller->Tree : nullptr;
}

} // namespace kv
