#pragma once
// TkvGrid_SubGrid: a named definition of nested grids, with its own columns;
// every grid cell of a sub-grid column naming it is built from it. And
// TkvGrid_SubGrids, the grid's collection of them.
#include <memory>
#include <string>
#include <vector>

#include "grid/TkvGrid_Column.h"

namespace kv {

class TkvGrid_SubGrids;

class TkvGrid_SubGrid {
public:
    explicit TkvGrid_SubGrid(TkvGrid_SubGrids* Collection);
    ~TkvGrid_SubGrid();
    TkvGrid_SubGrid(const TkvGrid_SubGrid&) = delete;
    TkvGrid_SubGrid& operator=(const TkvGrid_SubGrid&) = delete;

    TkvGrid* Grid() const;
    int Index() const;
    // "SubGrid" and the index when the definition has no name.
    std::string DisplayName() const;
    // Copies the name, the settings and the columns of Source.
    void Assign(const TkvGrid_SubGrid& Source);

    std::string Name;
    TkvGrid_Columns& Columns() { return *m_columns; }
    bool HasHeaders = true;
    bool HasInfoCol = true;
    bool ExtendLastColumnToWidth = false;

    // The grid cells currently built from the definition; not owned.
    const std::vector<TBabGridCell*>& GridCells() const { return m_gridCells; }
    void AddGridCell(TBabGridCell* Cell);
    void RemoveGridCell(TBabGridCell* Cell);

private:
    TkvGrid_SubGrids* m_collection; // the owner
    std::unique_ptr<TkvGrid_Columns> m_columns;
    std::vector<TBabGridCell*> m_gridCells;
};

class TkvGrid_SubGrids : public TkvCollection<TkvGrid_SubGrid> {
public:
    explicit TkvGrid_SubGrids(TkvGrid* Grid) : m_grid(Grid) {}
    ~TkvGrid_SubGrids();
    TkvGrid_SubGrids(const TkvGrid_SubGrids&) = delete;
    TkvGrid_SubGrids& operator=(const TkvGrid_SubGrids&) = delete;

    TkvGrid* Grid() const { return m_grid; }
    TkvGrid_SubGrid* Add();
    void Delete(int Index);
    void Clear();
    void Assign(const TkvGrid_SubGrids& Source);
    // The definition of that name, ignoring letter case, the last one when
    // several match; null when none does.
    TkvGrid_SubGrid* Find(const std::string& Name) const;

private:
    TkvGrid* m_grid; // not owned
};

} // namespace kv
