/*
 * Ties column definitions, sub-grid definitions and cell layouts to the axes and cells of the root
 * grid cell and of nested grid cells. Changes to definitions mark the columns or the structure
 * dirty; ApplyColumns rebuilds the root's axes only while ColumnsDirty is set, and is called
 * before painting, rebuilding the structure, sorting and looking up cells by index. A cell takes
 * its layout, cell kind, edit kind, icon and header text from the column its column item's Data
 * points to. Each grid cell can carry one grid tree, held in m_rootTree for the root and in the
 * tree-ref data of a nested cell. Stretch of the last column is worked out after each layout pass,
 * for the root and for each sub-grid that asks for it.
 */
#include "grid/TkvGrid.h"

#include <algorithm>

#include "grid/TBabSubGridCellDataTreeRef.h"
#include "grid/TkvGridTree.h"

namespace kv {

TkvGrid::TkvGrid(TComponent* AOwner) : TBabGridView_Custom(AOwner) {
    // The root's cell data is made as TBabSubGridCellDataTreeRef, so nested cells can hold a
    // sub-grid and a tree. Columns start dirty, so the first ApplyColumns builds the axes.
    m_columns = CreateColumns();
    m_subGrids = CreateSubGrids();
    m_cellLayouts = CreateCellLayouts();
    TBabGridCellForViewer& root = Root();
    root.GridCellDataClass = MakeCellData<TBabSubGridCellDataTreeRef>;
    root.OnGetCellKind = TOnGetCellKind(this, &TkvGrid::CellKind);
    OnGetEditKind = TOnGetEditKind(this, &TkvGrid::EditKindOf);
    OnIsTreeButtonCell = TOnCellBooleanEvent(this, &TkvGrid::IsTreeButtonColumnCell);
    MarkColumnsDirty();
}

TkvGrid::~TkvGrid() {
    // Set first, so removal callbacks fired while the definitions are freed return early. The
    // tree's rows are unbound before the tree is freed.
    m_destroying = true;
    if (m_rootTree) m_rootTree->UnbindRows();
    m_rootTree.reset();
    // The cells go next: their data still asks the definitions.
    Root().YAxis().ClearFrom(0);
    Root().XAxis().ClearFrom(0);
    FreeColumns();
}

void TkvGrid::FreeColumns() {
    // Cleared first because SortColumn points into the collection that is freed next.
    SortColumn = nullptr;
    m_columns.reset();
    m_subGrids.reset();
    m_cellLayouts.reset();
}

std::unique_ptr<TkvGrid_Columns> TkvGrid::CreateColumns() {
    return std::make_unique<TkvGrid_Columns>(this, nullptr);
}

std::unique_ptr<TkvGrid_SubGrids> TkvGrid::CreateSubGrids() {
    return std::make_unique<TkvGrid_SubGrids>(this);
}

std::unique_ptr<TkvCellLayouts> TkvGrid::CreateCellLayouts() {
    return std::make_unique<TkvCellLayouts>(this);
}

void TkvGrid::InitTreeSubDataList(TkvGridTree* Tree, TkvDataEntity_GridTreeNode* Node) {
    // Forwards the tree's request to fill a node's sub-list to OnInitTreeSubDataList when one is
    // assigned.
    if (OnInitTreeSubDataList) OnInitTreeSubDataList(this, Tree, Node);
}

std::unique_ptr<TkvGridTree> TkvGrid::CreateGridTree() {
    return std::make_unique<TkvGridTree>(TOnGridTreeNode(this, &TkvGrid::InitTreeSubDataList), this);
}

// ---- settings ----

void TkvGrid::SetHasHeaders(bool Value) {
    if (Value == m_hasHeaders) return;
    m_hasHeaders = Value;
    MarkColumnsDirty();
    ApplyColumns();
}

void TkvGrid::SetHasInfoCol(bool Value) {
    if (Value == m_hasInfoCol) return;
    m_hasInfoCol = Value;
    MarkColumnsDirty();
    ApplyColumns();
}

void TkvGrid::SetExtendLastColumnToWidth(bool Value) {
    if (Value == m_extendLastColumnToWidth) return;
    m_extendLastColumnToWidth = Value;
    // Turning stretching off sets the stretch of every loaded column item to zero, so columns go
    // back to their own widths.
    if (!Value) {
        for (int i = 0; i < Root().XAxis().LoadedCount(); ++i)
            Root().XAxis().ItemAtPos(i)->StretchSize = 0;
    }
    MarkStructureDirty();
}

// ---- building the axes ----

void TkvGrid::BuildColumns(TBabGridCell* GridCell, TkvGrid_Columns& Columns, bool HasHeaders,
                           bool HasInfoCol) {
    TAxisContentList& x = GridCell->XAxis();
    TAxisContentList& y = GridCell->YAxis();
    // The info column is a single fixed x item 20 wide; turning it off removes all fixed x items.
    // The header row works the same way on the y axis.
    if (HasInfoCol && x.FixedCount() == 0) {
        TAxisContentItem* info = x.InsertFixed(0);
        info->UserSizeSet = true;
        info->SetUserSize(20);
    } else if (!HasInfoCol && x.FixedCount() > 0) {
        while (x.FixedCount() > 0)
            x.RemoveLastFixed();
    }
    if (HasHeaders && y.FixedCount() == 0)
        y.InsertFixed(0);
    else if (!HasHeaders && y.FixedCount() > 0) {
        while (y.FixedCount() > 0)
            y.RemoveLastFixed();
    }
    // The axis is kept at fixed plus Count items, e.g. 1 fixed and 3 columns give 4. Each new item
    // gets the column at its own position, Items(x.Count() - fixed).
    const int fixed = x.FixedCount();
    while (x.Count() < fixed + Columns.Count())
        x.Add(Columns.Items(x.Count() - fixed));
    while (x.Count() > fixed + Columns.Count())
        x.Delete(x.Count() - 1);
    for (int i = 0; i < Columns.Count(); ++i) {
        TAxisContentItem* item = x.Item(i + fixed);
        if (!item) continue;
        TkvGrid_Column* column = Columns.Items(i);
        // Cells are relaid only for items whose column changed.
        if (item->Data != column) {
            item->Data = column;
            // Cells made before the item knew its column take its layout now.
            ApplyLayoutToCells(GridCell, column);
        }
        item->UserSizeSet = true;
        // The axis width is copied from the column's Width on every build.
        if (item->UserSize() != column->Width()) item->SetUserSize(column->Width());
    }
    // A nested grid cell is registered with its sub-grid, so later column changes reach it through
    // GridCellsOf.
    if (Columns.SubGrid()) Columns.SubGrid()->AddGridCell(GridCell);
    // Set so the next RebuildStructure copies the hidden flags to this cell's items.
    Columns.HiddenDirty = true;
    // Only a build of the root collection clears ColumnsDirty.
    if (&Columns == m_columns.get()) ColumnsDirty = false;
}

void TkvGrid::ApplyColumns() {
    // Skipped during destruction; the flag is cleared before building.
    if (!ColumnsDirty || m_destroying) return;
    ColumnsDirty = false;
    BuildColumns(&Root(), *m_columns, m_hasHeaders, m_hasInfoCol);
    MarkStructureDirty();
}

void TkvGrid::MarkColumnsDirty() {
    ColumnsDirty = true;
    Invalidate();
}

void TkvGrid::RefreshIfDirty() {
    if (ColumnsDirty || StructureDirty || LayoutDirty) Repaint();
}

std::vector<TBabGridCell*> TkvGrid::GridCellsOf(const TkvGrid_Columns& Columns) {
    // A sub-grid's columns map to its registered cells, the top collection to the root, and any
    // other collection to none.
    if (Columns.SubGrid()) return Columns.SubGrid()->GridCells();
    if (&Columns == m_columns.get()) return {&Root()};
    return {};
}

TkvGrid_Columns* TkvGrid::ColumnsOfGridCell(TBabGridCell* GridCell) {
    if (GridCell == &Root()) return m_columns.get();
    TBabSubGridCellDataTreeRef* data = TreeRefOf(GridCell);
    return data && data->SubGrid ? &data->SubGrid->Columns() : nullptr;
}

// ---- column changes ----

void TkvGrid::ColumnAdded(TkvGrid_Column* Column) {
    MarkColumnsDirty();
    ColumnCreated(Column);
    // The first root column is applied at once; later ones wait for the next ApplyColumns.
    if (!Column->OwnerSubGrid() && m_columns && m_columns->Count() == 1) ApplyColumns();
}

void TkvGrid::ColumnRemoving(TkvGrid_Column* Column) {
    if (m_destroying) return;
    ColumnDestroying(Column);
    // Removing the sorted column clears the sort, keeping the sort direction.
    if (SortColumn == Column) {
        SortColumn = nullptr;
        SetSortCell(nullptr, SortDescending());
    }
    const std::vector<TBabGridCell*> cells =
        Column->OwnerSubGrid() ? Column->OwnerSubGrid()->GridCells() : std::vector<TBabGridCell*>{&Root()};
    for (TBabGridCell* cell : cells) {
        TAxisContentList& x = cell->XAxis();
        // Walks backwards, so a delete does not shift positions not yet visited.
        for (int pos = x.LoadedCount() - 1; pos >= 0; --pos)
            if (x.ItemAtPos(pos)->Data == Column) x.Delete(x.PosToIndex(pos));
    }
    MarkColumnsDirty();
}

void TkvGrid::ColumnMoved(TkvGrid_Column* Column, int FromIndex, int ToIndex) {
    for (TBabGridCell* cell : GridCellsOf(*Column->Collection())) {
        TAxisContentList& x = cell->XAxis();
        const int fixed = x.FixedCount();
        // A move happens only when both indexes, offset by the fixed items, exist in that cell's
        // axis.
        if (FromIndex + fixed < x.Count() && ToIndex + fixed < x.Count())
            x.Move(FromIndex + fixed, ToIndex + fixed);
    }
    MarkStructureDirty();
}

void TkvGrid::ColumnHiddenChanged(TkvGrid_Column*) {
    MarkStructureDirty();
}

void TkvGrid::ColumnLayoutChanged(TkvGrid_Column* Column) {
    for (TBabGridCell* cell : GridCellsOf(*Column->Collection()))
        ApplyLayoutToCells(cell, Column);
    MarkStructureDirty();
}

void TkvGrid::ApplyLayoutToCells(TBabGridCell* GridCell, TkvGrid_Column* Column) {
    TAxisContentList& x = GridCell->XAxis();
    TAxisContentList& y = GridCell->YAxis();
    TLayoutProp* layout = Column->LayoutProp();
    // Only cells that already exist are touched. Nested grid cells take the column's layout as it
    // is, even null; simple cells fall back to DefaultLayout.
    for (int c = 0; c < x.LoadedCount(); ++c) {
        if (x.ItemAtPos(c)->Data != Column) continue;
        for (int r = y.FixedCount(); r < y.LoadedCount(); ++r) {
            TBabCell* cell = GridCell->Matrix().ExistingAt(c, r);
            if (!cell) continue;
            if (cell->IsGridCell())
                cell->LayoutProp = layout;
            else
                cell->LayoutProp = layout ? layout : &DefaultLayout();
        }
    }
}

void TkvGrid::SubGridRemoving(TkvGrid_SubGrid* SubGrid) {
    if (m_destroying) return;
    // Nested cells of a removed sub-grid forget it, while their axes stay as built.
    for (TBabGridCell* cell : SubGrid->GridCells())
        if (TBabSubGridCellDataTreeRef* data = TreeRefOf(cell)) data->SubGrid = nullptr;
    MarkStructureDirty();
}

void TkvGrid::CellLayoutAdded(TkvCellLayout* Layout) {
    // A new layout name can match columns that found none, so every column resolves its layout
    // again.
    CellLayoutRenamed();
    CellLayoutCreated(Layout);
}

namespace {

// Calls F for every cell that exists below Grid, sub-grids included.
template <class F> void ForEachCellBelow(TBabGridCell& Grid, F&& f) {
    // Recurses into each nested grid cell, so cells at any depth are visited.
    Grid.Matrix().ForEachCell([&](TBabCell* cell) {
        f(cell);
        if (cell->IsGridCell()) ForEachCellBelow(*static_cast<TBabGridCell*>(cell), f);
    });
}

} // namespace

void TkvGrid::CellLayoutRemoving(TkvCellLayout* Layout) {
    if (m_destroying) return;
    CellLayoutDestroying(Layout);
    TLayoutProp* gone = &Layout->LayoutProp();
    ForEachCellBelow(Root(), [&](TBabCell* cell) {
        // Cells that used the removed layout get null if they are grid cells and DefaultLayout
        // otherwise.
        if (cell->LayoutProp == gone) cell->LayoutProp = cell->IsGridCell() ? nullptr : &DefaultLayout();
    });
    CellLayoutRenamed();
}

void TkvGrid::CellLayoutRenamed() {
    // Every column resolves its layout again, and the cells follow.
    auto mark = [this](TkvGrid_Columns& columns) {
        for (int i = 0; i < columns.Count(); ++i) {
            TkvGrid_Column* column = columns.Items(i);
            // before is null for a column whose name was not resolved, so such a column is always
            // reapplied; others only when the resolved layout changed.
            TLayoutProp* before = column->LayoutNameDirty() ? nullptr : column->LayoutProp();
            column->MarkLayoutNameDirty();
            if (column->LayoutProp() != before || before == nullptr)
                for (TBabGridCell* cell : GridCellsOf(columns))
                    ApplyLayoutToCells(cell, column);
        }
    };
    if (m_columns) mark(*m_columns);
    if (m_subGrids)
        for (int i = 0; i < m_subGrids->Count(); ++i)
            mark(m_subGrids->Items(i)->Columns());
    MarkStructureDirty();
}

// ---- operations ----

TBabCell* TkvGrid::CellAtIndex(int Col, int Row) {
    // The axes are built first, so Col and Row match the current columns.
    ApplyColumns();
    return Root().Matrix().Cell(Col, Row);
}

TBabCell* TkvGrid::CellAtPoint(int X, int Y) {
    return Root().CellAt(X, Y, true);
}

void TkvGrid::SetFocused(TBabCell* Cell) {
    if (!Cell) {
        Root().SetFocusedCell(nullptr);
        return;
    }
    // A non-null cell is focused only when it has a Parent.
    if (Cell->Parent) Root().SetFocusedCell(Cell);
}

TBabCell* TkvGrid::FirstCellInTopRow() {
    TBabGridCellForViewer& root = Root();
    // The first column from LeftCol on that is not hidden gives the cell in the top row; null when
    // all are hidden.
    for (int c = root.LeftCol(); c < root.XAxis().Count(); ++c)
        if (!root.XAxis().IsHiddenIndex(c)) return root.Matrix().Cell(c, root.TopRow());
    return nullptr;
}

void TkvGrid::ScrollToCell(TBabCell* Cell) {
    // Only cells of the root grid are scrolled to.
    if (!Cell || Cell->Parent != &Root()) return;
    Root().SetLeftCol(FirstVisibleCol(Cell->ColIndex()));
    Root().SetTopRow(Cell->RowIndex());
}

int TkvGrid::RowHeight(int Row) {
    TAxisContentList& y = Root().YAxis();
    if (Row < 0 || Row >= y.Count()) return 0;
    TAxisContentItem* item = y.Item(Row);
    // Out-of-range rows give 0; otherwise the larger of the user size and the laid-out size.
    return item ? std::max(item->UserSize(), item->Size) : 0;
}

void TkvGrid::SetRowHeight(int Row, int Height) {
    TAxisContentList& y = Root().YAxis();
    if (Row < 0 || Row >= y.Count()) return;
    TAxisContentItem* item = y.Item(Row);
    if (!item) return;
    item->UserSizeSet = true;
    item->SetUserSize(Height);
    MarkStructureDirty();
}

TkvGrid_Column* TkvGrid::AddColumn() {
    return m_columns->Add();
}

void TkvGrid::SortByColumn(int ColIndex, bool Descending) {
    ApplyColumns();
    TBabGridCellForViewer& root = Root();
    // Sorting needs a header row; the header is in the last fixed row at ColIndex plus the fixed
    // columns. With an info column and one header row, ColIndex 2 gives cell (3, 0).
    if (ColIndex < 0 || ColIndex >= m_columns->Count() || root.FixedRows() == 0) return;
    TBabCell* header = root.Matrix().Cell(ColIndex + root.FixedCols(), root.FixedRows() - 1);
    if (!header) return;
    SetSortCell(header, Descending);
    ColumnSort(header, Descending);
}

TkvGrid_Column* TkvGrid::ColumnOf(TBabCell* Cell) {
    if (!Cell || !Cell->ColumnItem) return nullptr;
    return dynamic_cast<TkvGrid_Column*>(Cell->ColumnItem->Data);
}

TAxisContentItem* TkvGrid::ItemOfColumn(TkvGrid_Column* Column) {
    TAxisContentList& x = Root().XAxis();
    for (int pos = 0; pos < x.LoadedCount(); ++pos)
        if (x.ItemAtPos(pos)->Data == Column) return x.ItemAtPos(pos);
    return nullptr;
}

// ---- trees ----

TBabSubGridCellDataTreeRef* TkvGrid::TreeRefOf(TBabGridCell* GridCell) {
    return GridCell ? dynamic_cast<TBabSubGridCellDataTreeRef*>(GridCell->Data()) : nullptr;
}

std::unique_ptr<TkvGridTree>* TkvGrid::TreeSlot(TBabGridCell* GridCell) {
    // Returns the address of the owning pointer, so SetTreeEnabled can fill or empty it; null for
    // a cell without tree-ref data.
    if (GridCell == &Root()) return &m_rootTree;
    TBabSubGridCellDataTreeRef* data = TreeRefOf(GridCell);
    return data ? &data->Tree : nullptr;
}

TkvGridTree* TkvGrid::GridTreeOf(TBabGridCell* GridCell) {
    std::unique_ptr<TkvGridTree>* slot = TreeSlot(GridCell);
    return slot ? slot->get() : nullptr;
}

bool TkvGrid::TreeEnabled(TBabGridCell* GridCell) {
    return GridTreeOf(GridCell) != nullptr;
}

void TkvGrid::SetTreeEnabled(TBabGridCell* GridCell, bool Flag) {
    std::unique_ptr<TkvGridTree>* slot = TreeSlot(GridCell);
    // Nothing happens when the cell has no slot or the tree is already in the asked state.
    if (!slot || (*slot != nullptr) == Flag) return;
    if (TBabSubGridCellDataTreeRef* data = TreeRefOf(GridCell)) data->TreeEnabled = Flag;
    if (Flag) {
        TBabSubGridCellDataTreeRef* data = TreeRefOf(GridCell);
        // A nested cell's data makes its own tree and the root uses CreateGridTree; the tree is
        // initialised before it is stored.
        std::unique_ptr<TkvGridTree> tree = data ? data->CreateGridTree() : CreateGridTree();
        if (!tree) return;
        tree->Initialize(GridCell);
        *slot = std::move(tree);
    } else {
        std::unique_ptr<TkvGridTree> tree = std::move(*slot);
        // Rows are unbound from the tree before it is freed.
        tree->UnbindRows();
        tree.reset();
    }
    MarkStructureDirty();
}

TkvDataEntity_GridTreeNode* TkvGrid::NodeOfItem(TAxisContentItem* Item) {
    return Item ? dynamic_cast<TkvDataEntity_GridTreeNode*>(Item->Node) : nullptr;
}

TkvDataEntity_GridTreeNode* TkvGrid::NodeOf(TBabCell* Cell) {
    // Only a simple cell in a grid cell that has a tree has a node, found through the cell's row
    // item.
    if (!Cell || Cell->IsGridCell() || !Cell->Parent || !GridTreeOf(Cell->Parent)) return nullptr;
    return NodeOfItem(Cell->RowItem);
}

// ---- the cells ----

int TkvGrid::CellKind(TBabGridCell* Caller, TAxisContentItem* ColumnItem, TAxisContentItem* RowItem) {
    auto* column = ColumnItem ? dynamic_cast<TkvGrid_Column*>(ColumnItem->Data) : nullptr;
    // 1 marks a cell to be a nested grid: only non-fixed cells in sub-grid or sub-tree columns;
    // header rows and the info column stay simple. A null RowItem passes the row test.
    if (!column || (column->Kind() != tckSubGrid && column->Kind() != tckSubTree)) return 0;
    if (ColumnItem->Index() < Caller->FixedCols()) return 0;
    if (RowItem && RowItem->Index() < Caller->FixedRows()) return 0;
    return 1;
}

void TkvGrid::SubGridDataCreated(TBabSubGridCellData* Data) {
    TBabGridView_Custom::SubGridDataCreated(Data);
    auto* data = dynamic_cast<TBabSubGridCellDataTreeRef*>(Data);
    TBabCell* cell = Data->Cell;
    if (!data || !cell || !cell->IsGridCell()) return;
    auto* gridCell = static_cast<TBabGridCell*>(cell);
    data->GridCell = gridCell;
    TkvGrid_Column* column = ColumnOf(cell);
    if (!column) return;
    // The column's sub-grid name can be replaced per row by the handler. When no definition has
    // that name, data->SubGrid stays unset and no axes are built.
    std::string name = column->SubGridName();
    if (column->OnContextSensitiveSubGrid)
        column->OnContextSensitiveSubGrid(this, cell->RowItem, column, name);
    if (TkvGrid_SubGrid* def = m_subGrids->Find(name)) {
        data->SubGrid = def;
        BuildColumns(gridCell, def->Columns(), def->HasHeaders, def->HasInfoCol);
        // A tree is enabled only for sub-tree columns.
        SetTreeEnabled(gridCell, column->Kind() == tckSubTree);
    }
    if (column->LayoutProp() && !cell->IsFixed()) cell->LayoutProp = column->LayoutProp();
}

void TkvGrid::SimpleDataCreated(TBabSimpleCellStringData* Data) {
    TBabGridView_Custom::SimpleDataCreated(Data);
    TBabCell* cell = Data->Cell;
    if (!cell || !cell->ColumnItem || !cell->Parent) return;
    auto* column = dynamic_cast<TkvGrid_Column*>(cell->ColumnItem->Data);
    // A column item without Data is matched by position: column index minus the fixed columns,
    // looked up in the grid cell's collection, where Items gives null out of range.
    if (!column && !cell->ColumnItem->Data) {
        const int index = cell->ColIndex() - cell->Parent->FixedCols();
        if (TkvGrid_Columns* columns = index >= 0 ? ColumnsOfGridCell(cell->Parent) : nullptr)
            column = columns->Items(index);
    }
    if (!column) return;
    const bool fixed = cell->IsFixed();
    if (!fixed && column->LayoutProp()) cell->LayoutProp = column->LayoutProp();
    // Fixed cells, such as headers, keep no layout.
    if (fixed) cell->LayoutProp = nullptr;
    Data->IsBool = column->Kind() == tckBool;
}

void TkvGrid::GetCellText(TBabCell* Cell, std::string& Text, bool& IsText, bool& Ticked) {
    TBabGridView_Custom::GetCellText(Cell, Text, IsText, Ticked);
    // Header cells show the column's header text, never ticked.
    if (!Cell->IsFixed()) return;
    if (TkvGrid_Column* column = ColumnOf(Cell)) {
        Text = column->HeaderText();
        IsText = true;
        Ticked = false;
    }
}

void TkvGrid::EditKindOf(TBabGridView_Custom*, TBabSimpleCellStringData* Data, int& Kind) {
    TkvGrid_Column* column = Data ? ColumnOf(Data->Cell) : nullptr;
    if (!column) return;
    // Sub-grid and sub-tree columns leave Kind as the base set it.
    switch (column->Kind()) {
    case tckSimpleEdit:
        Kind = gekEdit;
        break;
    case tckMemo:
        Kind = gekMemo;
        break;
    case tckBool:
        Kind = gekCheckBox;
        break;
    case tckCombo:
        Kind = gekCombo;
        break;
    case tckDate:
    case tckTime:
        Kind = gekDateTime;
        break;
    case tckSubGrid:
    case tckSubTree:
        break;
    }
}

bool TkvGrid::EditsTime(TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    return column && column->Kind() == tckTime;
}

bool TkvGrid::CheckBoxOnDateTime(TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    return column && (column->Kind() == tckDate || column->Kind() == tckTime) && column->CheckBoxOnDateTime();
}

void TkvGrid::GetEditText(TObject* Editor, TBabCell* Cell, std::string& Text) {
    TBabGridView_Custom::GetEditText(Editor, Cell, Text);
    TkvGrid_Column* column = ColumnOf(Cell);
    if (column && column->Kind() == tckCombo && OnBeforeEditWithCombo)
        OnBeforeEditWithCombo(this, column, Cell);
}

bool TkvGrid::CanEditCell(TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    // Cells without a column are editable.
    return !(column && column->ReadOnly());
}

bool TkvGrid::CanModify(TBabCell* Cell) {
    if (!CanEditCell(Cell)) return false;
    return TBabGridView_Custom::CanModify(Cell);
}

bool TkvGrid::IsTreeButtonColumnCell(TBabGridView_Custom*, TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    return column && column->TreeButton();
}

bool TkvGrid::CellHasIcon(TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    // The column must show icons and the cell must resolve an index other than -1.
    return column && column->HasIcon() && CellIconIndex(Cell) != -1;
}

int TkvGrid::CellIconIndex(TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    if (!column) return -1;
    // A tree-button column shows the node's image, the selected one while the cell is selected;
    // otherwise the column's handler gives the index, -1 when it has none.
    if (column->TreeButton())
        if (TkvDataEntity_GridTreeNode* node = NodeOf(Cell))
            return Cell->GetSelected() ? node->SelectedImageIndex() : node->ImageIndex();
    return column->OnGetIconIndex ? column->OnGetIconIndex(this, column, Cell) : -1;
}

bool TkvGrid::GroupCells(TBabCell* Above, TBabCell* Cell) {
    TkvGrid_Column* column = ColumnOf(Cell);
    // Groups only two non-fixed cells of a grouping column, by its compare handler or else by
    // equal text.
    if (!column || !column->Groupcells() || !Above || Above->IsFixed() || Cell->IsFixed()) return false;
    if (column->OnGroupcellCompare()) return column->OnGroupcellCompare()(this, column, Above, Cell);
    return CellText(Above) == CellText(Cell);
}

// ---- painting, stretching and sizes ----

void TkvGrid::PaintContent() {
    ApplyColumns();
    TBabGridView_Custom::PaintContent();
}

void TkvGrid::RebuildStructure() {
    // Axes are built first; hidden flags are copied only for collections marked dirty, then the
    // base rebuild runs and the root tree refreshes its rows.
    ApplyColumns();
    auto copyHidden = [this](TkvGrid_Columns& columns) {
        if (!columns.HiddenDirty) return;
        columns.HiddenDirty = false;
        for (TBabGridCell* cell : GridCellsOf(columns)) {
            TAxisContentList& x = cell->XAxis();
            for (int i = 0; i < columns.Count(); ++i)
                if (TAxisContentItem* item =
                        i + x.FixedCount() < x.Count() ? x.Item(i + x.FixedCount()) : nullptr)
                    item->SetHidden(columns.Items(i)->Hidden());
        }
    };
    copyHidden(*m_columns);
    for (int i = 0; i < m_subGrids->Count(); ++i)
        copyHidden(m_subGrids->Items(i)->Columns());
    TBabGridView_Custom::RebuildStructure();
    if (m_rootTree) m_rootTree->RefreshRows();
}

void TkvGrid::Relayout() {
    TBabGridView_Custom::Relayout();
    // Stretching is skipped while printing. A second base layout runs only when a sub-grid's
    // stretch changed. LeftCol is recorded for DoTopLeftChanged.
    if (m_extendLastColumnToWidth && !IsPrinting()) StretchLastColumns();
    if (!IsPrinting() && StretchSubGridColumns()) TBabGridView_Custom::Relayout();
    LastExtendLeftCol = Root().LeftCol();
}

bool TkvGrid::StretchSubGridColumns() {
    bool changed = false;
    for (int d = 0; d < m_subGrids->Count(); ++d) {
        TkvGrid_SubGrid* def = m_subGrids->Items(d);
        if (!def->ExtendLastColumnToWidth) continue;
        for (TBabGridCell* cell : def->GridCells()) {
            TAxisContentList& x = cell->XAxis();
            // Skips cells with no holder column item, no non-fixed columns, or an unloaded last
            // column.
            if (!cell->ColumnItem || x.Count() <= x.FixedCount() || !x.IsLoaded(x.Count() - 1)) continue;
            TAxisContentItem* last = x.ItemAtPos(x.IndexToPos(x.Count() - 1));
            // The holder's width less the other columns of the nested grid.
            int others = 0;
            for (int pos = 0; pos < x.LoadedCount(); ++pos)
                if (TAxisContentItem* item = x.ItemAtPos(pos); item != last && !item->Hidden())
                    others += item->Size;
            int stretch = std::max(0, cell->ColumnItem->Size - others);
            // E.g. holder 300 and others 120 give 180; with a user size of 200 the stretch becomes
            // 0, since a column never stretches narrower than its own width.
            if (stretch <= last->UserSize()) stretch = 0;
            if (stretch != last->StretchSize) {
                last->StretchSize = stretch;
                changed = true;
            }
        }
    }
    return changed;
}

void TkvGrid::StretchLastColumns() {
    TBabGridCellForViewer& root = Root();
    TAxisContentList& x = root.XAxis();
    // Nothing is stretched with no columns or no non-fixed items.
    if (m_columns->Count() == 0 || x.Count() <= x.FixedCount()) return;
    TAxisContentItem* last = x.Item(x.Count() - 1);
    if (!last || last->Hidden()) return;
    TRect area;
    ClientArea(area);
    // Laid out to the right edge, never narrower than its own width.
    int stretch = 0;
    // E.g. client width 800 and a last column at 500 give 300; with user size 120 it stretches to
    // 300. A column out of view gets 0. Layout runs again only when the stretch changed.
    if (last->InView) stretch = std::max(0, area.Width() - last->Position);
    if (stretch <= last->UserSize()) stretch = 0;
    if (stretch == last->StretchSize) return;
    last->StretchSize = stretch;
    TBabGridView_Custom::Relayout();
}

bool TkvGrid::LastColumnFillsWidth() {
    if (!m_extendLastColumnToWidth || m_columns->Count() == 0) return false;
    TAxisContentList& x = Root().XAxis();
    TAxisContentItem* last = x.Count() > 0 && x.IsLoaded(x.Count() - 1) ? x.Item(x.Count() - 1) : nullptr;
    if (!last || !last->InView) return false;
    TkvGrid_Column* column = dynamic_cast<TkvGrid_Column*>(last->Data);
    TRect area;
    ClientArea(area);
    // True when the column's own width is less than the room from its start to the right edge.
    return column && column->Width() < area.Width() - last->Position;
}

int TkvGrid::ColumnWidthForMeasure(TBabGridCell* Grid, TAxisContentItem* ColumnItem) {
    const int base = TBabGridView_Custom::ColumnWidthForMeasure(Grid, ColumnItem);
    // A stretched column measures at least its stretch.
    return std::max(base, ColumnItem->StretchSize);
}

void TkvGrid::DoTopLeftChanged() {
    TBabGridView_Custom::DoTopLeftChanged();
    // Horizontal scrolling moves the last column, so the structure is redone only when LeftCol
    // changed since the last layout.
    if (m_extendLastColumnToWidth && Root().LeftCol() != LastExtendLeftCol) MarkStructureDirty();
}

void TkvGrid::DoResize() {
    TBabGridView_Custom::DoResize();
    if (m_extendLastColumnToWidth) MarkStructureDirty();
}

void TkvGrid::DoItemSizeChanged(TAxisContentItem* Item) {
    if (!Item || m_destroying) return;
    TBabGridCellForViewer& root = Root();
    // Events report indexes without the fixed items: with an info column, x item 1 is column 0.
    // Items of nested grids fire nothing.
    if (Item->List == &root.XAxis()) {
        MarkStructureDirty();
        if (OnColumnResized) OnColumnResized(this, Item->Index() - root.FixedCols());
    } else if (Item->List == &root.YAxis()) {
        MarkStructureDirty();
        if (OnRowResized) OnRowResized(this, Item->Index() - root.FixedRows());
    }
}

} // namespace kv
