/*
 * Defines grid columns, each of which stores its own properties and passes changes on to the grid
 * reached through its owning collection; that grid may be null. Header text and width skip equal
 * values and mark the columns dirty. Tree button and icon changes only invalidate, while hidden
 * changes set the collection's HiddenDirty and notify the grid. Grouping changes mark the grid
 * structure dirty. The layout property is looked up by name in the grid's cell layouts only when
 * next asked for after a change. The collection reports each add, removal and move to its grid.
 */
#include "grid/TkvGrid_Column.h"

#include <algorithm>

#include "grid/TkvGrid.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

TkvGrid* TkvGrid_Column::Grid() const {
    return m_collection->Grid();
}

TkvGrid_SubGrid* TkvGrid_Column::OwnerSubGrid() const {
    return m_collection->SubGrid();
}

// The index is found by a search of the collection on each call.
int TkvGrid_Column::Index() const {
    return m_collection->IndexOf(this);
}

// The move goes through the collection, which checks both indexes and tells the grid.
void TkvGrid_Column::SetIndex(int Value) {
    m_collection->Move(Index(), Value);
}

// For example, a column at index 3 with an empty header gives "Column3".
std::string TkvGrid_Column::DisplayName() const {
    return m_headerText.empty() ? "Column" + std::to_string(Index()) : m_headerText;
}

// Properties are copied through their setters, so each one notifies the grid as a normal change
// would. The two hooks OnGetIconIndex and OnContextSensitiveSubGrid are copied directly, with no
// notification.
void TkvGrid_Column::Assign(const TkvGrid_Column& Source) {
    if (&Source == this) return;
    SetWidth(Source.m_width);
    SetKind(Source.m_kind);
    SetHeaderText(Source.m_headerText);
    SetSortEnable(Source.m_sortEnable);
    SetReadOnly(Source.m_readOnly);
    SetSubGridName(Source.m_subGridName);
    SetTreeButton(Source.m_treeButton);
    SetHasIcon(Source.m_hasIcon);
    OnGetIconIndex = Source.OnGetIconIndex;
    SetHidden(Source.m_hidden);
    SetLayoutName(Source.m_layoutName);
    SetGroupcells(Source.m_groupcells);
    SetOnGroupcellCompare(Source.m_onGroupcellCompare);
    SetNumericSort(Source.m_numericSort);
    SetCheckBoxOnDateTime(Source.m_checkBoxOnDateTime);
    OnContextSensitiveSubGrid = Source.OnContextSensitiveSubGrid;
}

void TkvGrid_Column::SetHeaderText(const std::string& Value) {
    if (Value == m_headerText) return;
    m_headerText = Value;
    if (TkvGrid* grid = Grid()) grid->MarkColumnsDirty();
}

void TkvGrid_Column::SetWidth(int Value) {
    if (Value == m_width) return;
    m_width = Value;
    if (TkvGrid* grid = Grid()) grid->MarkColumnsDirty();
}

// There is no equality check here, so every call invalidates the grid.
void TkvGrid_Column::SetTreeButton(bool Value) {
    m_treeButton = Value;
    if (TkvGrid* grid = Grid()) grid->Invalidate();
}

void TkvGrid_Column::SetHasIcon(bool Value) {
    m_hasIcon = Value;
    if (TkvGrid* grid = Grid()) grid->Invalidate();
}

// HiddenDirty is set and the grid notified even when the value is unchanged.
void TkvGrid_Column::SetHidden(bool Value) {
    m_hidden = Value;
    m_collection->HiddenDirty = true;
    if (TkvGrid* grid = Grid()) grid->ColumnHiddenChanged(this);
}

void TkvGrid_Column::SetLayoutName(const std::string& Value) {
    if (Value == m_layoutName) return;
    m_layoutName = Value;
    m_layoutNameDirty = true;
    if (TkvGrid* grid = Grid()) grid->ColumnLayoutChanged(this);
}

void TkvGrid_Column::SetGroupcells(bool Value) {
    m_groupcells = Value;
    StructureChanged();
}

void TkvGrid_Column::SetOnGroupcellCompare(const TOnGroupcellCompare& Value) {
    m_onGroupcellCompare = Value;
    StructureChanged();
}

void TkvGrid_Column::StructureChanged() {
    if (TkvGrid* grid = Grid()) grid->MarkStructureDirty();
}

// The lookup is cached until the layout name becomes dirty again. The result is null without a
// grid or when no cell layout has that name, and it points into the layout.
TLayoutProp* TkvGrid_Column::LayoutProp() {
    if (m_layoutNameDirty) {
        TkvGrid* grid = Grid();
        TkvCellLayout* layout = grid ? grid->CellLayouts().Find(m_layoutName) : nullptr;
        m_layoutProp = layout ? &layout->LayoutProp() : nullptr;
        m_layoutNameDirty = false;
    }
    return m_layoutProp;
}

// Only columns of the grid itself have an axis item. Sub-grid columns, and columns without an
// item, answer m_width. For example, user size 80 and stretch size 120 give 120.
int TkvGrid_Column::EffectiveWidth() {
    TkvGrid* grid = Grid();
    TAxisContentItem* item = grid && !OwnerSubGrid() ? grid->ItemOfColumn(this) : nullptr;
    if (!item) return m_width;
    return std::max(item->UserSize(), item->StretchSize);
}

// UserSizeSet is raised before the size is set, so the size counts as given by the user. Without
// an axis item nothing changes.
void TkvGrid_Column::SetItemWidth(int W) {
    TkvGrid* grid = Grid();
    TAxisContentItem* item = grid && !OwnerSubGrid() ? grid->ItemOfColumn(this) : nullptr;
    if (!item) return;
    item->UserSizeSet = true;
    item->SetUserSize(W);
}

// Clear runs Delete for each column, so the grid hears of every removal.
TkvGrid_Columns::~TkvGrid_Columns() {
    Clear();
}

TkvGrid_Column* TkvGrid_Columns::Add() {
    TkvGrid_Column* column = Append(std::make_unique<TkvGrid_Column>(this));
    if (m_grid) m_grid->ColumnAdded(column);
    return column;
}

void TkvGrid_Columns::Delete(int Index) {
    // Out of the collection first: what the grid does meanwhile sees it gone,
    // while the column itself still answers.
    std::unique_ptr<TkvGrid_Column> column = Take(Index);
    // The grid is told only when Take returned a column.
    if (column && m_grid) m_grid->ColumnRemoving(column.get());
}

// Deleting from the end leaves the indexes of the remaining columns unchanged.
void TkvGrid_Columns::Clear() {
    while (Count() > 0)
        Delete(Count() - 1);
}

void TkvGrid_Columns::Assign(const TkvGrid_Columns& Source) {
    AssignCollection(*this, Source);
}

void TkvGrid_Columns::Move(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || FromIndex >= Count()) throw ListIndexError(FromIndex);
    if (ToIndex < 0 || ToIndex >= Count()) throw ListIndexError(ToIndex);
    // ApplyColumns runs even when FromIndex equals ToIndex. ColumnMoved follows only a real move
    // and receives the column now at ToIndex.
    if (m_grid) m_grid->ApplyColumns();
    if (FromIndex == ToIndex) return;
    MoveItem(FromIndex, ToIndex);
    if (m_grid) m_grid->ColumnMoved(Items(ToIndex), FromIndex, ToIndex);
}

} // namespace kv
