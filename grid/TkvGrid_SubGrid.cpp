/*
 * Implements the sub-grid definition and the collection that owns the definitions. Each definition
 * keeps a pointer back to its collection, and through it reaches the grid and its own index. It
 * owns its columns and records the grid cells built from it, without owning them. Deleting a
 * definition takes it out of the collection, clears its columns, and then tells the grid (when
 * there is one) that it is being removed. Clear deletes from the last index down, and the
 * destructor runs Clear.
 */
#include "grid/TkvGrid_SubGrid.h"

#include <algorithm>

#include "grid/TkvGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

// The columns are created against the collection's grid, so Collection must be non-null and
// already tied to its grid.
TkvGrid_SubGrid::TkvGrid_SubGrid(TkvGrid_SubGrids* Collection)
    : m_collection(Collection), m_columns(std::make_unique<TkvGrid_Columns>(Collection->Grid(), this)) {}

TkvGrid_SubGrid::~TkvGrid_SubGrid() {
    // The columns take their items out of the grid cells first.
    m_columns->Clear();
}

TkvGrid* TkvGrid_SubGrid::Grid() const {
    return m_collection->Grid();
}

int TkvGrid_SubGrid::Index() const {
    return m_collection->IndexOf(this);
}

std::string TkvGrid_SubGrid::DisplayName() const {
    // The index follows the collection order: an unnamed definition at index 2 shows as SubGrid2,
    // and becomes SubGrid1 once an earlier one is deleted.
    return Name.empty() ? "SubGrid" + std::to_string(Index()) : Name;
}

void TkvGrid_SubGrid::Assign(const TkvGrid_SubGrid& Source) {
    if (&Source == this) return;
    Name = Source.Name;
    HasHeaders = Source.HasHeaders;
    HasInfoCol = Source.HasInfoCol;
    ExtendLastColumnToWidth = Source.ExtendLastColumnToWidth;
    m_columns->Assign(*Source.m_columns);
}

void TkvGrid_SubGrid::AddGridCell(TBabGridCell* Cell) {
    // A cell already listed is ignored, so each cell appears at most once.
    if (std::find(m_gridCells.begin(), m_gridCells.end(), Cell) == m_gridCells.end())
        m_gridCells.push_back(Cell);
}

void TkvGrid_SubGrid::RemoveGridCell(TBabGridCell* Cell) {
    std::erase(m_gridCells, Cell);
}

TkvGrid_SubGrids::~TkvGrid_SubGrids() {
    Clear();
}

TkvGrid_SubGrid* TkvGrid_SubGrids::Add() {
    return Append(std::make_unique<TkvGrid_SubGrid>(this));
}

void TkvGrid_SubGrids::Delete(int Index) {
    // When Take yields nothing, nothing else happens; otherwise the definition is destroyed when
    // subGrid leaves scope, after the grid has been told.
    std::unique_ptr<TkvGrid_SubGrid> subGrid = Take(Index);
    if (!subGrid) return;
    subGrid->Columns().Clear();
    if (m_grid) m_grid->SubGridRemoving(subGrid.get());
}

void TkvGrid_SubGrids::Clear() {
    while (Count() > 0)
        Delete(Count() - 1);
}

void TkvGrid_SubGrids::Assign(const TkvGrid_SubGrids& Source) {
    AssignCollection(*this, Source);
}

TkvGrid_SubGrid* TkvGrid_SubGrids::Find(const std::string& Name) const {
    return FindByName(Name, [](const TkvGrid_SubGrid& subGrid) { return subGrid.Name; });
}

} // namespace kv
