#pragma once
// A node of the tree control's data: its label, images, font, expansion and
// hiding, and the list of its children. The node that shows it is derived
// by the tree's synchronisation pass.
#include <cstdint>
#include <string>

#include "model/TkvDataEntity.h"

namespace kv {

class TTreeNode;
class TkvDataList_Tree;
class TkvTree_ComBasic;

class TkvDataEntity_Tree : public TkvDataEntity {
public:
    bool AnswersSelectionSearch() const override { return true; }
    TkvDataEntity_Tree() = default;

    void Detach() override;
    void SetVisible(bool Value) override;
    // Has a node, every ancestor node is expanded, and so is the parent entity visible.
    bool GetVisible() const override;
    // Moving into the entity's own subtree does nothing.
    void ChangeOwner(TkvDataList* NewList, int NewIndex) override;

    const std::string& FontName() const { return m_fontName; }
    void SetFontName(const std::string& Value);
    // fsBold, fsItalic, fsUnderline, fsStrikeOut.
    uint8_t FontStyle() const { return m_fontStyle; }
    void SetFontStyle(uint8_t Value);
    // Not owned; nil while the entity has no node.
    TTreeNode* Node() const { return m_node; }
    TkvDataList_Tree* SubDataList() const { return m_subDataList; }
    const std::string& Text() const { return m_text; }
    // 256 characters or more fail with "Treenodes only allow strings smaller than 255 chars".
    void SetText(const std::string& S);
    int32_t ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int32_t Value);
    int32_t SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int32_t Value);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool Value);
    TTreeNode* PlaceholderNode() const { return m_placeholderNode; }
    bool HideNode() const { return m_hideNode; }
    void SetHideNode(bool Value);

    int Level() const;
    TkvDataEntity_Tree* ParentEntity() const;
    // Nil when the entity has no node.
    TkvDataEntity_Tree* NextVisible() const;
    TkvDataEntity_Tree* PrevVisible() const;
    // Nil when detached.
    TkvTree_ComBasic* Tree() const;

protected:
    ~TkvDataEntity_Tree() override = default;

private:
    friend class TkvTree_ComBasic;
    friend class TTreeNode_kvSub;

    std::string m_fontName;
    uint8_t m_fontStyle{0};
    bool m_expanded{false};
    bool m_hideNode{false};
    // Pass bookkeeping: queued, and whether the whole subtree is to be walked.
    bool m_deepSync{false};
    TTreeNode* m_node{nullptr};
    TkvDataList_Tree* m_subDataList{nullptr};
    std::string m_text;
    int32_t m_imageIndex{0};
    int32_t m_selectedIndex{0};
    // The slot in the tree's queue of entities to synchronise; -1 when not queued.
    int32_t m_syncSlot{-1};
    // The slot in the tree's list of selected entities; -1 when not selected there.
    int32_t m_selectedSlot{-1};
    TTreeNode* m_placeholderNode{nullptr};
};

} // namespace kv
