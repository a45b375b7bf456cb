#pragma once
// TkvGridTree: a tree of data entities laid over the rows of one grid cell.
// Each node owns at most one row; the rows stand in pre-order and collapsed
// subtrees keep their rows hidden. The tree turns what its data lists report
// into row changes, binds rows that load on demand to their nodes, and
// answers the view's questions about buttons and indentation.
#include <memory>
#include <unordered_map>
#include <vector>

#include "grid/TkvDataEntity_GridTreeNode.h"
#include "grid/TkvDataList_GridTree.h"
#include "model/TkvDataList2lev.h"
#include "model/TkvListController.h"
#include "platform/ui/Method.h"

namespace kv {

class TBabGridCell;
class TAxisContentList;
class TkvGrid;

// Codes of OnTreeChange.
enum TGridTreeChange {
    gtcInserted = 0,
    gtcDeleting = 1,
    gtcSelection = 2,
    gtcVisible = 3,
    gtcMoved = 4,
    gtcReleasable = 5,
    gtcMaterialised = 6,
    gtcRowsRebuilt = 7,
};

using TOnGridTreeChange = TMethod<void(int Code, TkvDataEntity_GridTreeNode* Node)>;
using TOnGridTreeNode = TMethod<void(TkvGridTree* Tree, TkvDataEntity_GridTreeNode* Node)>;
using TOnGridTreeAllow = TMethod<void(TkvGridTree* Tree, TkvDataEntity_GridTreeNode* Node, bool& Allow)>;

class TkvGridTree {
public:
    TkvGridTree(const TOnGridTreeNode& InitSubListHook, TkvGrid* Grid);
    virtual ~TkvGridTree();
    TkvGridTree(const TkvGridTree&) = delete;
    TkvGridTree& operator=(const TkvGridTree&) = delete;

    // Makes the lists and the controller and binds the tree to the grid cell
    // whose rows it carries. Runs once, right after construction.
    void Initialize(TBabGridCell* GridCell);
    // Unbinds every row from its node, for a tree switched off while its grid
    // cell stays.
    void UnbindRows();

    TkvDataList_GridTree* RootList() const { return m_rootList; }
    TkvDataList2lev* Lists() const { return m_lists; }
    TkvListController& Controller() { return *m_controller; }
    TBabGridCell* GridCell() const { return m_gridCell; }
    TkvGrid* Grid() const { return m_grid; }

    TOnGridTreeChange OnTreeChange;
    TOnGridTreeNode OnNodeInserted;
    TOnGridTreeNode OnNodeDeleting;
    TOnGridTreeAllow OnBeforeExpand;
    TOnGridTreeAllow OnBeforeCollapse;
    TOnGridTreeNode OnInitSubList;

    TkvDataEntity_GridTreeNode* FirstChild(TkvDataEntity_GridTreeNode* Node);
    void RemoveNode(TkvDataEntity_GridTreeNode* Node);
    // The node whose row shows as the N-th row below the fixed ones; nil
    // beyond the rows or for an unloaded row. Halves over the hidden rows.
    TkvDataEntity_GridTreeNode* NodeAtShownRow(int N);
    // The place of a row among the shown rows below the fixed ones.
    int ShownIndexOfRow(TAxisContentItem* Item);
    void ExpandAll();
    void CollapseAll();
    void RefreshRows();

    // Row operations of the grid.
    void PlaceRows(TkvDataEntity_GridTreeNode* Node);
    // Gives a node and its subtree rows at their place when that place is
    // loaded, moving the rows they have, and takes them out otherwise.
    void Relocate(TkvDataEntity_GridTreeNode* Node);
    // Binds a loaded row to its node; the rows given back to the node's
    // descendants are added to Restored.
    void BindLoadedRow(TAxisContentItem* Item, std::vector<TAxisContentItem*>* Restored = nullptr);
    void UnloadIntervalOfRow(TAxisContentItem* Item, int& Lo, int& Hi);
    void ReleaseRow(TAxisContentItem* Item, bool UnloadPerform, bool& CanUnload);
    void KeepRowAsVirtual(TAxisContentItem* Item, bool& Keep);
    void DropRootNodes(TAxisContentList* Axis, int Lo, int Hi);

    // The child list of a node, made for it.
    virtual TkvDataList_GridTree* CreateDataList();
    virtual TkvDataList2lev* CreateLists();
    virtual const TkvEntityClass* EntityClass();

    // Handlers of the controller's slots.
    virtual void DeleteItem(TkvDataEntity* Entity);
    virtual void InsertItem(TkvDataEntity* Entity);
    virtual void SelectionChanged(TkvDataList* List, TkvDataEntity* Entity);
    virtual void ContentChanged(TkvDataList* List);
    virtual void CountChanged(TkvDataList* List);
    virtual int EntityCompare(TkvDataEntity* Entity1, TkvDataEntity* Entity2);
    virtual void VisibleChanged(TkvDataEntity* Entity);
    virtual void InitSubList(TkvDataEntity_GridTreeNode* Node);
    virtual void ItemMoved(TkvDataEntity* Entity, int OldIndex, int NewIndex);
    virtual void ItemArrived(TkvDataEntity* Entity);
    virtual void ItemLeaving(TkvDataEntity* Entity);
    virtual void VirtualLoad(TkvDataEntity* Entity);
    virtual void VirtualUnLoad(TkvDataEntity* Entity, bool& CanUnload);

    // Makes a child list for Node and registers it.
    TkvDataList_GridTree* MakeChildList(TkvDataEntity_GridTreeNode* Node);
    // Sends OnTreeChange when a hook is set.
    void Change(int Code, TkvDataEntity_GridTreeNode* Node);
    // The node the creation of a row is running for; a row loaded meanwhile
    // is not bound to it.
    TkvDataEntity_GridTreeNode* CreatingRowFor = nullptr;
    // While the grid sorts: EntityCompare answers the nodes' SortRank.
    bool RankedSort = false;
    bool Sorting = false;

private:
    void PlaceSubtree(TkvDataEntity_GridTreeNode* Node);
    // Whether a list's rows stand in the order of its nodes.
    bool RowsInListOrder(TkvDataList* List);
    // Rows for the descendants of a node whose row was loaded again, behind
    // After; answers the last row of the subtree.
    TAxisContentItem* RestoreRows(TkvDataEntity_GridTreeNode* Node, TAxisContentItem* After,
                                  std::vector<TAxisContentItem*>* Restored);
    // The top-level node at a place of the rows.
    TkvDataEntity_GridTreeNode* RootNodeAt(int Index);
    // Takes the rows of a subtree out, for a node whose place lies among
    // unloaded rows.
    void DropSubtreeRows(TkvDataEntity_GridTreeNode* Node);
    // Keeps one unloaded row for every top-level node in front of and behind
    // the loaded rows.
    void RebalanceUnloaded();

    TkvGrid* m_grid;                    // not owned
    TBabGridCell* m_gridCell = nullptr; // not owned
    std::unique_ptr<TkvListController> m_controller;
    TkvDataList2lev* m_lists = nullptr;         // owned, freed with DetachAndFree
    TkvDataList_GridTree* m_rootList = nullptr; // owned, freed with DetachAndFree
    bool m_inBindLoadedRow = false;
    // The list whose ContentChanged follows an insert, delete or arrival
    // the tree has handled already.
    TkvDataList* m_handledList = nullptr;
    TkvDataEntity* m_leaving = nullptr;
    TkvDataEntity* m_releasing = nullptr; // the node the list is about to release
    TkvDataList* m_leftList = nullptr;
    int m_leftIndex = -1;
};

} // namespace kv
