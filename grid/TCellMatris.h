#pragma once
// TCellMatris: the cells of one grid cell, one column list per loaded column,
// each with one slot per loaded row, both in position order. A slot may be
// empty; its cell is made when first asked for. The matrix owns its cells.
#include <deque>
#include <memory>
#include <vector>

#include "grid/GridTypes.h"

namespace kv {

class TCellMatris {
public:
    explicit TCellMatris(TBabGridCell* Owner) : m_owner(Owner) {}
    ~TCellMatris();
    TCellMatris(const TCellMatris&) = delete;
    TCellMatris& operator=(const TCellMatris&) = delete;

    // Loads both items and answers their cell, making it when missing; null
    // for an index outside either axis.
    TBabCell* Cell(int Col, int Row);
    // The cell at loaded positions if it was made; never loads or makes one.
    TBabCell* ExistingAt(int ColPos, int RowPos) const;

    void InsertColumn(int Col);
    void InsertRow(int Row);
    void DeleteColumn(int Col);
    void DeleteRow(int Row);
    void MoveColumn(int FromCol, int ToCol);
    void MoveRow(int FromRow, int ToRow);
    bool AnySelectedInColumn(int Col) const;
    bool AnySelectedInRow(int Row) const;

    // The same operations for the axis that changed, by loaded position.
    void InsertItem(const TAxisContentList* Axis, int Pos);
    void DeleteItem(const TAxisContentList* Axis, int Pos);
    void MoveItem(const TAxisContentList* Axis, int FromPos, int ToPos);
    bool AnySelectedIn(const TAxisContentList* Axis, int Index) const;
    // The slots from loaded position First on take the slots First + From[i].
    void Reorder(const TAxisContentList* Axis, int First, const std::vector<int>& From);

    // Frees every cell.
    void Clear();
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int RowCount() const { return m_rows; }
    // Calls F for every cell that exists.
    template <class F> void ForEachCell(F&& f) const {
        for (const auto& column : m_columns)
            for (const auto& cell : *column)
                if (cell) f(cell.get());
    }

private:
    using TColumn = std::deque<std::unique_ptr<TBabCell>>;
    void InsertColumnAt(int ColPos);
    void InsertRowAt(int RowPos);
    void DeleteColumnAt(int ColPos);
    void DeleteRowAt(int RowPos);
    void Changed();

    TBabGridCell* m_owner;
    std::vector<std::unique_ptr<TColumn>> m_columns;
    int m_rows = 0; // slots in every column list
};

} // namespace kv
