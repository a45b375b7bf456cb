#pragma once
// TkvTree_ComBasic: a tree view over data entities. The lists and entities
// are the truth; the nodes are a view of them that one synchronisation pass
// brings in line before the next paint. The pass visits only what changed
// since the last one (entities queued by the list handlers and by expansion)
// and comes to the same nodes as a walk over every list would. Selection is
// kept in the entities' Selected flags, several at a time with Shift and
// Ctrl; the tree view's own selected node is the current entity.
#include <memory>
#include <vector>

#include "model/TkvDataList2lev.h"
#include "model/TkvListEvents.h"
#include "paint/TDoLater.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TCustomTreeView.h"
#include "tree/TTreeNode_kvSub.h"
#include "tree/TkvDataEntity_Tree.h"
#include "tree/TkvDataList_Tree.h"
#include "tree/TkvListController_Tree.h"

namespace kv {

class TkvBeginUpdate;
class TkvTree_ComBasic;

using TOnTreeDataEntityDelete = TMethod<void(TkvTree_ComBasic* theTree, TkvDataEntity_Tree* theObs)>;
using TOnCurrentDataEntityChange =
    TMethod<void(TkvTree_ComBasic* theTree, TkvDataEntity_Tree* theDataEntity)>;
// The class of the lists a tree creates.
using TkvTreeListClass = TkvDataList_Tree* (*)();

class TkvTree_ComBasic : public TCustomTreeView {
public:
    static constexpr const char* PlaceholderText = "Not initiated";

    explicit TkvTree_ComBasic(TComponent* AOwner);
    ~TkvTree_ComBasic() override;

    // Owner operations.
    TkvDataList_Tree* RootList() const { return m_rootList; }
    TkvDataList2lev* AllLists() const { return m_allLists; }
    // An entity of another tree, or one no longer in a list, is refused with an error.
    TkvDataEntity_Tree* AddEntity(TkvDataEntity_Tree* Parent);
    void RemoveEntity(TkvDataEntity_Tree* E);
    void ClearAll();
    TkvDataEntity_Tree* CurrentEntity();
    void SelectEntity(TkvDataEntity_Tree* E, TShiftState Shift);
    void SelectEntityLater(TkvDataEntity_Tree* E);
    TkvDataEntity_Tree* EntityAt(int X, int Y);
    // Nil for a negative row or when the rows run out.
    TkvDataEntity_Tree* EntityAtVisibleRow(int N);
    // Nil when E has no node.
    TkvDataEntity_Tree* NextVisible(TkvDataEntity_Tree* E);
    TkvDataEntity_Tree* PrevVisible(TkvDataEntity_Tree* E);
    TkvDataEntity_Tree* TopEntity();
    void SetTopEntity(TkvDataEntity_Tree* E);
    // (-1, -1, -1, -1) when there is no such rectangle.
    TRect ItemRect(TkvDataEntity_Tree* E);
    void RequestSync();
    void SyncNow();
    void BeginUpdate() { Items().BeginUpdate(); }
    void EndUpdate() { Items().EndUpdate(); }
    // Whether E is in one of this tree's lists.
    bool Owns(const TkvDataEntity_Tree* E) const;
    // The entities whose Selected flag is set, in no particular order.
    const std::vector<TkvDataEntity_Tree*>& SelectedEntities() const { return m_selectedEntities; }

    // Published properties.
    int AutoExpandLevels() const { return m_autoExpandLevels; }
    void SetAutoExpandLevels(int Value);
    int MaxLevels() const { return m_maxLevels; }
    void SetMaxLevels(int Value) { m_maxLevels = Value; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool Value) { m_multiSelect = Value; }
    bool DrawGridLines() const { return m_drawGridLines; }
    void SetDrawGridLines(bool Value);
    bool ScrollBarVert() const { return m_scrollBarVert; }
    void SetScrollBarVert(bool Value);
    bool ScrollBarHorz() const { return m_scrollBarHorz; }
    void SetScrollBarHorz(bool Value);

    // State that owners and tests read.
    bool SyncPending() const { return m_syncPending; }
    bool Syncing() const { return m_syncing; }
    bool Expanding() const { return m_expanding; }
    TDateTime LastSelectionTime() const { return m_lastSelectionTime; }
    TTreeNode* RangeAnchor() const { return m_rangeAnchor; }
    TTreeNode* EditingNode() const { return m_editingNode; }
    TkvDataEntity_Tree* LastTopEntity() const { return m_lastTopEntity; }
    TkvDataEntity_Tree* SelectLaterEntity() const { return m_selectLater; }
    bool ForeignNodes() const { return m_foreignNodes; }
    // Node changes the last pass made; 0 when it found everything in line.
    int LastPassChanges() const { return m_lastPassChanges; }
    // Passes run so far.
    int PassCount() const { return m_passCount; }
    // The next pass walks every list, as if everything had changed.
    void RequestFullSync();

    TkvTreeListClass ListClass;
    const TkvEntityClass* EntityClass;

    TNotifyEvent OnTopItemChanged;
    TOnTreeDataEntityDelete OnDataEntityDelete;
    TOnEntityCompare OnSortCompare;
    TOnCurrentDataEntityChange OnCurrentDataEntityChange;
    TOnContentChanged OnContentChanged;
    TOnSelectionChanged OnSelectionChanged;
    TOnDeleteItem OnDeleteItem;
    TOnInsertItem OnInsertItem;
    TOnInfoPush OnValueChanged;
    TOnBeforeCanEditItem OnBeforeCanEditItem;
    TOnCurrentDataEntityChange OnRightClick;

    void WndProc(TMessage& message) override;
    void SetFocus() override;

protected:
    // The controller's slots, in slot order.
    virtual void HandleDeleteItem(TkvDataEntity* E);
    virtual void HandleInsertItem(TkvDataEntity* E);
    virtual void HandleInfoPush(TkvDataEntity* E);
    virtual void HandleSelectionChanged(TkvDataList* L, TkvDataEntity* E);
    virtual void HandleContentChanged(TkvDataList* L);
    virtual int HandleEntityCompare(TkvDataEntity* E1, TkvDataEntity* E2);
    virtual void HandleBeforeCanEditItem(TkvDataEntity* E);
    virtual void HandleItemLeaving(TkvDataEntity* E);
    virtual void HandleItemArrived(TkvDataEntity* E);
    virtual void HandleVisibleChanged(TkvDataEntity* E);
    virtual void AutoExpandPass();
    virtual void ExpandEntity(TkvDataEntity_Tree* E);
    virtual void CustomDrawItemHandler(TObject* Sender, TTreeNode* Node, TCustomDrawState State,
                                       bool& DefaultDraw);
    virtual void AdvancedCustomDrawItemHandler(TObject* Sender, TTreeNode* Node, TCustomDrawState State,
                                               TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw);
    virtual TkvDataList2lev* CreateAllLists();
    virtual void InitData();
    virtual bool MayHaveChildren(TkvDataEntity_Tree* E);

    void HandleItemMoved(TkvDataEntity* E, int OldIndex, int NewIndex);
    // A constructor runs its own class's InitData only: a subclass that sets
    // ListClass or EntityClass, or overrides InitData or CreateAllLists,
    // calls this at the end of its constructor to make the lists its way.
    void ReinitData();

    void Loaded() override;
    void CreateParams(TCreateParams& params) override;
    TTreeNode* CreateNode() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool CanEdit(TTreeNode* Node) override;
    void Edit(TTreeNode* Node, std::string& S) override;
    void Collapse(TTreeNode* Node) override;
    void Expand(TTreeNode* Node) override;
    void Change(TTreeNode* Node) override;
    bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                        bool& PaintImages) override;

private:
    friend class TTreeNode_kvSub;
    friend class TkvDataEntity_Tree;

    // The pass.
    void Sync();
    void SyncNode(TTreeNode* N, TkvDataEntity_Tree* E, bool Deep);
    void DetachNodes(TkvDataEntity_Tree* E);
    void QueueNodeForDeletion(TTreeNode* N);
    void SortPass();
    bool Reachable(TkvDataEntity_Tree* E) const;
    TTreeNode* InsertNodeFor(TkvDataEntity_Tree* E, TTreeNode* ParentNode);
    // Puts E's node back among its siblings at E's index, under the node of its parent.
    void PlaceNode(TkvDataEntity_Tree* E);
    void QueueSync(TkvDataEntity_Tree* E, bool Deep = false);
    void UnqueueSync(TkvDataEntity_Tree* E);
    void QueueSort(TkvDataList_Tree* L);
    void UnqueueSort(TkvDataList_Tree* L);
    void FreeDoomedLists();
    void Changed();

    // Selection.
    void ClearAllSelections();
    // Follows E's Selected flag in SelectedEntities.
    void TrackSelection(TkvDataEntity_Tree* E);
    void Untrack(TkvDataEntity_Tree* E);
    void SelectLaterCall(TObject* Param);
    void SelectionCheckCall(TObject* Param);
    void CheckTopItem();
    TkvDataEntity_Tree* EntityOf(const TTreeNode* N) const;
    void CheckOwned(const TkvDataEntity_Tree* E, const char* Operation) const;

    // Moving a subtree between trees.
    void CollectSubtreeLists(TkvDataEntity_Tree* E, std::vector<TkvDataList_Tree*>& Lists);
    void ReleaseSubtree(TkvDataEntity_Tree* E, std::vector<TkvDataList_Tree*>& Lists);
    void AdoptSubtree(TkvDataEntity_Tree* E, const std::vector<TkvDataList_Tree*>& Lists);

    // Fields, in the order of the design.
    bool m_scrollBarHorz{true};
    bool m_scrollBarVert{true};
    TDateTime m_lastSelectionTime{0};
    int m_savedHorzScroll{-1};
    bool m_drawGridLines{false};
    TkvDataList2lev* m_allLists{nullptr}; // owned: DetachAndFree
    TTreeNode* m_editingNode{nullptr};    // these node references are cleared when their node goes
    bool m_expanding{false};
    int m_autoExpandLevels{0};
    int m_maxLevels{-1};
    bool m_multiSelect{false};
    TTreeNode* m_rangeAnchor{nullptr};
    bool m_clickHandledOnDown{false};
    TShiftState m_shiftAtDown;
    bool m_dragBegan{false};
    TkvDataEntity_Tree* m_lastTopEntity{nullptr}; // cleared when the entity leaves
    TkvDataList_Tree* m_rootList{nullptr};        // owned: DetachAndFree
    std::unique_ptr<TkvListController_Tree> m_controller;
    bool m_syncPending{false};
    bool m_syncing{false};
    TTreeNode* m_savedSelected{nullptr};
    TTreeNode* m_savedTop{nullptr};
    std::vector<TTreeNode_kvSub*> m_pendingDeletion; // slots of nodes to destroy; nil once gone
    bool m_foreignNodes{false};
    TkvDataEntity_Tree* m_selectLater{nullptr}; // cleared when the entity leaves

    // What the next pass visits.
    std::vector<TkvDataEntity_Tree*> m_syncQueue; // slots; nil once the entity left
    std::vector<TkvDataList_Tree*> m_sortQueue;   // slots; nil once the list went
    std::vector<TkvDataList_Tree*> m_doomedLists;
    std::vector<TkvDataEntity_Tree*> m_selectedEntities;
    TkvBeginUpdate* m_guard{nullptr}; // the running pass's update bracket
    bool m_fullSync{false};
    bool m_clearingAll{false};
    int m_deleteDepth{0};
    int m_passChanges{0};
    int m_lastPassChanges{0};
    int m_passCount{0};
};

} // namespace kv
