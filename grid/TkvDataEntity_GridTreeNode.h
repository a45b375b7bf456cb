#pragma once
// TkvDataEntity_GridTreeNode: a node of a grid tree. It owns at most one row
// of its grid cell, hidden while the node is not shown, and the list of its
// children, made when first asked for.
#include <cstdint>

#include "model/TkvDataEntity.h"

namespace kv {

class TAxisContentItem;
class TGantRow;
class TObject;
class TkvGridTree;
class TkvDataList_GridTree;

class TkvDataEntity_GridTreeNode : public TkvDataEntity {
public:
    bool AnswersSelectionSearch() const override { return true; }
    TkvDataEntity_GridTreeNode() = default;
    void SetOwner(TkvDataList* List) override;
    // Takes the node's row out of the axis and lets its children go before
    // the list reports the deletion.
    void Detach() override;

    TkvGridTree* Tree() const;
    TkvDataList_GridTree* OwnerList() const;
    TkvDataEntity_GridTreeNode* Parent() const;
    // The children, made on first use; nil for a node outside a tree.
    TkvDataList_GridTree* ChildList();
    TkvDataList_GridTree* ExistingChildList() const { return m_childList; }
    int ChildCount() const;
    int Level() const;

    TkvDataEntity_GridTreeNode* NextPreOrder();
    TkvDataEntity_GridTreeNode* PrevPreOrder();
    TkvDataEntity_GridTreeNode* NextShown();
    TkvDataEntity_GridTreeNode* PrevShown();
    bool IsShown() const;
    // Whether Other is this node or lies below it.
    bool Contains(const TkvDataEntity_GridTreeNode* Other) const;

    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool Flag);
    bool ChildrenInitialised() const { return m_childrenInitialised; }
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool Flag);
    int32_t ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int32_t Value);
    int32_t SelectedImageIndex() const { return m_selectedImageIndex; }
    void SetSelectedImageIndex(int32_t Value);

    // Makes the node's row at its place in pre-order.
    void CreateRow();
    // Hides or shows the rows of the node and its descendants.
    void UpdateRowVisibility();

    TGantRow* GantRow = nullptr;         // the Gantt row bound to the node; not owned
    TAxisContentItem* RowItem = nullptr; // the node's row; nil while unloaded or not made
    // The node's place among its siblings while the grid sorts them.
    int SortRank = 0;

protected:
    ~TkvDataEntity_GridTreeNode() override;

private:
    friend class TkvGridTree;
    // Lets the child list go and forgets it.
    void ReleaseChildList();

    TkvDataList_GridTree* m_childList = nullptr; // owned, freed with DetachAndFree
    int32_t m_imageIndex = -1;
    int32_t m_selectedImageIndex = -1;
    bool m_expanded = false;
    bool m_childrenInitialised = false;
    bool m_hidden = false;
};

} // namespace kv
