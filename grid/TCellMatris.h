#pragma once
// TCellMatris: the cells of one grid cell. Each loaded row holds one slot
// per loaded column, in position order, so a row put in or taken out
// anywhere moves only its own slots. A slot may be empty; its cell is made
// when first asked for, and a row gets its slots with its first cell. The
// matrix owns the cells, through the rows.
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
    // The same for a loaded row item of this matrix.
    TBabCell* ExistingIn(const TAxisContentItem* RowItem, int ColPos) const;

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
    int ColumnCount() const { return m_columns; }
    int RowCount() const { return m_rows; }
    // Calls F for every cell that exists, column by column.
    template <class F> void ForEachCell(F&& f) const {
        for (int c = 0; c < m_columns; ++c)
            for (int r = 0; r < m_rows; ++r)
                if (TBabCell* cell = ExistingAt(c, r)) f(cell);
    }

private:
    using TSlots = std::vector<std::unique_ptr<TBabCell>>;
    // The slots of the row at a loaded position.
    TSlots& RowSlots(int RowPos) const;
    void InsertColumnAt(int ColPos);
    void InsertRowAt(int RowPos);
    void DeleteColumnAt(int ColPos);
    void DeleteRowAt(int RowPos);
    void Changed();

    TBabGridCell* m_owner;
    int m_columns = 0; // slots in every row
    int m_rows = 0;    // rows holding slots
};

} // namespace kv
