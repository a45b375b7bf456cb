#pragma once
// TkvGrid: the column grid. It gives the generic cell tree of the grid view
// a column shape: column definitions with a header row and an info column,
// named sub-grid definitions filling the cells of sub-grid columns, named
// cell layouts, edit kinds, icons, grouping of equal cells, sorting by a
// column, a grid tree over the rows of the root or of any sub-grid, and a
// last column that fills the width of the control.
//
// Columns, sub-grids and layouts live here and in TkvGridColumns.cpp; the
// sorting in TkvGridSort.cpp; the tree questions and the virtual rows in
// TkvGridTreeRows.cpp.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/TBabGridView_Custom.h"
#include "grid/TkvCellLayout.h"
#include "grid/TkvGrid_Column.h"
#include "grid/TkvGrid_SubGrid.h"

namespace kv {

class TkvGridTree;
class TkvDataEntity_GridTreeNode;
class TBabSubGridCellDataTreeRef;

using TOnResizeEvent = TMethod<void(TkvGrid* aGrid, int index)>;
using TOnColumnSort =
    TMethod<void(TkvGrid* aGrid, TkvGrid_Column* aColumn, bool aUpNotDown, bool& GoOnInternalSort)>;
using TOnUserSort = TMethod<void(TkvGrid* aGrid, TkvGrid_Column* aSortingColumn,
                                 std::vector<TAxisContentItem*>& aList, bool& aDoDefaultSort)>;
using TOnGetUserSortCompareString = TMethod<void(TkvGrid* aGrid, TkvGrid_Column* aSortingColumn,
                                                 TBabCell* aBabcell, std::string& aCompareStr)>;
using TOnInitTreeSubDataList = TMethod<void(TkvGrid* aGrid, TkvGridTree* aGridTree,
                                            TkvDataEntity_GridTreeNode* aDataEntity_GridTreeNode)>;
using TOnCellEvent = TMethod<void(TkvGrid* aGrid, TkvGrid_Column* aColumn, TBabCell* aBabCell)>;

// The editor kinds the column kinds map to.
enum TGridEditKind { gekEdit = 0, gekMemo = 1, gekCombo = 2, gekCheckBox = 3, gekDateTime = 4 };

class TkvGrid : public TBabGridView_Custom {
public:
    explicit TkvGrid(TComponent* AOwner);
    ~TkvGrid() override;

    TkvGrid_Columns& Columns() { return *m_columns; }
    TkvGrid_SubGrids& SubGrids() { return *m_subGrids; }
    TkvCellLayouts& CellLayouts() { return *m_cellLayouts; }
    void SetColumns(const TkvGrid_Columns& Value) { m_columns->Assign(Value); }
    void SetSubGrids(const TkvGrid_SubGrids& Value) { m_subGrids->Assign(Value); }
    void SetCellLayouts(const TkvCellLayouts& Value) { m_cellLayouts->Assign(Value); }

    bool HasHeaders() const { return m_hasHeaders; }
    virtual void SetHasHeaders(bool Value);
    bool HasInfoCol() const { return m_hasInfoCol; }
    virtual void SetHasInfoCol(bool Value);
    bool ExtendLastColumnToWidth() const { return m_extendLastColumnToWidth; }
    void SetExtendLastColumnToWidth(bool Value);
    // Stored for the automation layer; the grid does not read it.
    bool UserSortEnable = false;
    bool ColumnsDirty = true;
    TkvGrid_Column* SortColumn = nullptr; // not owned; cleared when the column goes
    int LastExtendLeftCol = -1;
    TObject* OwnerControl = nullptr; // the Gantt control holding the grid; not owned

    TOnResizeEvent OnColumnResized;
    TOnResizeEvent OnRowResized;
    TOnColumnSort OnColumnSort;
    TOnUserSort OnUserSort;
    TOnGetUserSortCompareString OnGetUserSortCompareString;
    TOnInitTreeSubDataList OnInitTreeSubDataList;
    TOnCellEvent OnBeforeEditWithCombo;

    // Hooks of the automation layer, which keeps wrappers of these objects.
    virtual void ColumnDestroying(TkvGrid_Column* Column) {}
    virtual void ColumnCreated(TkvGrid_Column* Column) {}
    virtual void CellLayoutDestroying(TkvCellLayout* Layout) {}
    virtual void CellLayoutCreated(TkvCellLayout* Layout) {}
    virtual void FreeColumns();
    virtual std::unique_ptr<TkvGrid_Columns> CreateColumns();
    virtual std::unique_ptr<TkvGrid_SubGrids> CreateSubGrids();
    virtual std::unique_ptr<TkvCellLayouts> CreateCellLayouts();
    // Fires OnInitTreeSubDataList.
    virtual void InitTreeSubDataList(TkvGridTree* Tree, TkvDataEntity_GridTreeNode* Node);
    virtual std::unique_ptr<TkvGridTree> CreateGridTree();
    virtual void SortRows();
    // The key of a row for SortColumn, in upper case, dates as YYYY-MM-DD;
    // Negative tells a number below zero.
    virtual void GetSortKey(TAxisContentItem* Item, bool& Negative, std::string& Key);

    // Operations of the Gantt control and the automation layer.
    void ApplyColumns();
    void RefreshIfDirty();
    TBabCell* CellAtIndex(int Col, int Row);
    TBabCell* CellAtPoint(int X, int Y);
    TBabCell* FocusedLeaf() { return Root().FocusedLeaf(); }
    void SetFocused(TBabCell* Cell);
    TBabCell* FirstCellInTopRow();
    void ScrollToCell(TBabCell* Cell);
    int RowHeight(int Row);
    void SetRowHeight(int Row, int Height);
    TkvGrid_Column* AddColumn();
    void SortByColumn(int ColIndex, bool Descending);
    TkvGrid_Column* ColumnOf(TBabCell* Cell);
    TAxisContentItem* ItemOfColumn(TkvGrid_Column* Column);
    TkvGridTree* GridTree() { return m_rootTree.get(); }
    TkvGridTree* GridTreeOf(TBabGridCell* GridCell);
    void SetTreeEnabled(TBabGridCell* GridCell, bool Flag);
    bool TreeEnabled(TBabGridCell* GridCell);
    TkvDataEntity_GridTreeNode* NodeOf(TBabCell* Cell);
    static TkvDataEntity_GridTreeNode* NodeOfItem(TAxisContentItem* Item);
    // Builds a grid cell's axes from a collection of columns.
    void BuildColumns(TBabGridCell* GridCell, TkvGrid_Columns& Columns, bool HasHeaders, bool HasInfoCol);

    // What the columns, sub-grids and layouts tell their grid.
    void MarkColumnsDirty();
    void ColumnAdded(TkvGrid_Column* Column);
    void ColumnRemoving(TkvGrid_Column* Column);
    void ColumnMoved(TkvGrid_Column* Column, int FromIndex, int ToIndex);
    void ColumnHiddenChanged(TkvGrid_Column* Column);
    void ColumnLayoutChanged(TkvGrid_Column* Column);
    void SubGridRemoving(TkvGrid_SubGrid* SubGrid);
    void CellLayoutAdded(TkvCellLayout* Layout);
    void CellLayoutRemoving(TkvCellLayout* Layout);
    void CellLayoutRenamed();
    // The grid cells a collection of columns is built into: the root for the
    // grid's own, the cells of its definition otherwise.
    std::vector<TBabGridCell*> GridCellsOf(const TkvGrid_Columns& Columns);
    // The collection a grid cell is built from; null when none.
    TkvGrid_Columns* ColumnsOfGridCell(TBabGridCell* GridCell);
    bool Destroying() const { return m_destroying; }

    // The view's questions, answered for columns and trees.
    void RebuildStructure() override;
    void Relayout() override;
    void DoItemSizeChanged(TAxisContentItem* Item) override;
    void DoTopLeftChanged() override;
    void ButtonClick(TBabCell* Cell) override;
    bool IsButtonExpanded(TBabCell* Cell) override;
    bool IsButtonTerminal(TBabCell* Cell) override;
    TBabCell* GetParentButtonCell(TBabCell* Cell) override;
    bool ButtonHasNonHiddenChildren(TBabCell* Cell) override;
    int CellInset(TBabCell* Cell) override;
    bool CellHasIcon(TBabCell* Cell) override;
    int CellIconIndex(TBabCell* Cell) override;
    bool GroupCells(TBabCell* Above, TBabCell* Cell) override;
    void VirtualLoadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool RowNotColumn) override;
    void VirtualUnloadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool& CanUnload, bool UnloadPerform,
                           bool RowNotColumn) override;
    void KeepAsVirtual(TBabGridCell* Caller, TAxisContentItem* Item, bool& Keep, bool RowNotColumn) override;
    void GetUnloadInterval(TBabGridCell* Caller, TAxisContentItem* Item, int& Lo, int& Hi,
                           bool RowNotColumn) override;
    void VirtualRangeRemoved(TBabGridCell* Caller, bool RowNotColumn, int& Hi, int& Lo) override;
    void GetEditText(TObject* Editor, TBabCell* Cell, std::string& Text) override;
    bool CanEditCell(TBabCell* Cell) override;
    bool CanModify(TBabCell* Cell) override;
    void ColumnSort(TBabCell* Cell, bool Descending) override;
    bool CanSortByCell(TBabCell* Cell) override;
    void SubGridDataCreated(TBabSubGridCellData* Data) override;
    void SimpleDataCreated(TBabSimpleCellStringData* Data) override;
    void GetCellText(TBabCell* Cell, std::string& Text, bool& IsText, bool& Ticked) override;
    bool LastColumnFillsWidth() override;
    int ColumnWidthForMeasure(TBabGridCell* Grid, TAxisContentItem* ColumnItem) override;
    void PaintContent() override;

    // Whether the date and time editor of a cell shows a time.
    bool EditsTime(TBabCell* Cell);
    // Whether the date and time editor of a cell shows its check box.
    bool CheckBoxOnDateTime(TBabCell* Cell);

protected:
    void DoResize() override;

private:
    int CellKind(TBabGridCell* Caller, TAxisContentItem* ColumnItem, TAxisContentItem* RowItem);
    void EditKindOf(TBabGridView_Custom* View, TBabSimpleCellStringData* Data, int& Kind);
    bool IsTreeButtonColumnCell(TBabGridView_Custom* View, TBabCell* Cell);
    // The layout a column's cells take; sets the cells of the column that
    // exist in GridCell to it.
    void ApplyLayoutToCells(TBabGridCell* GridCell, TkvGrid_Column* Column);
    void StretchLastColumns();
    // Stretches the last column of every nested grid whose definition asks
    // for it to the width of its holder; true when a width changed.
    bool StretchSubGridColumns();
    void SortFlat();
    void SortTree(TkvGridTree* Tree);
    // Sorts a list of rows by their keys, or lets the host sort it.
    void SortItems(std::vector<TAxisContentItem*>& Items);
    TBabSubGridCellDataTreeRef* TreeRefOf(TBabGridCell* GridCell);
    std::unique_ptr<TkvGridTree>* TreeSlot(TBabGridCell* GridCell);

    std::unique_ptr<TkvGrid_Columns> m_columns;
    std::unique_ptr<TkvGrid_SubGrids> m_subGrids;
    std::unique_ptr<TkvCellLayouts> m_cellLayouts;
    std::unique_ptr<TkvGridTree> m_rootTree;
    bool m_hasHeaders = true;
    bool m_hasInfoCol = true;
    bool m_extendLastColumnToWidth = false;
    bool m_destroying = false;
    // Date keys by their text, for the sort that runs.
    std::unordered_map<std::string, std::string> m_dateKeys;
};

} // namespace kv
