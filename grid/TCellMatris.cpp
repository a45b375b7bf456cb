/*
 * Keeps the cells of one grid cell in slot vectors held by the row items of the owner's Y axis.
 * Public calls take axis indexes and map them to loaded positions, and the ...At calls work on
 * those positions. Cell creates a cell the first time it is asked for; ExistingAt, ExistingIn and
 * the selection queries never create one. Every structural change fires StructureChanged on the
 * root viewer through Changed.
 */
#include "grid/TCellMatris.h"

#include <algorithm>

#include "grid/TBabGridCellForViewer.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

TCellMatris::~TCellMatris() {
    // Destroying the matrix frees every cell before the matrix itself goes.
    Clear();
}

TCellMatris::TSlots& TCellMatris::RowSlots(int RowPos) const {
    // The slots live in the owner's row items, not in the matrix, so a const method can still
    // return them for writing.
    return m_owner->YAxis().ItemAtPos(RowPos)->m_cells;
}

void TCellMatris::Clear() {
    // Cells are freed one by one, the last column first and in it the last
    // row first, so that a cell's destruction never finds a half-destroyed row.
    TAxisContentList& y = m_owner->YAxis();
    for (int c = m_columns - 1; c >= 0; --c) {
        // Only rows that are both counted and loaded are visited.
        for (int r = std::min(m_rows, y.LoadedCount()) - 1; r >= 0; --r) {
            TSlots& slots = y.ItemAtPos(r)->m_cells;
            if (c < static_cast<int>(slots.size())) {
                std::unique_ptr<TBabCell> cell = std::move(slots[c]);
                slots.erase(slots.begin() + c);
            }
        }
        // The column count shrinks as each column is freed.
        m_columns = c;
    }
    // This clears anything the loop above left, such as slots past the column count.
    for (int r = 0; r < y.LoadedCount(); ++r)
        y.ItemAtPos(r)->m_cells.clear();
    m_columns = 0;
    m_rows = 0;
}

TBabCell* TCellMatris::ExistingAt(int ColPos, int RowPos) const {
    // Positions outside the counted columns or rows give null.
    if (ColPos < 0 || ColPos >= m_columns || RowPos < 0 || RowPos >= m_rows) return nullptr;
    const TSlots& slots = RowSlots(RowPos);
    // A row whose slots were never made has an empty vector, which gives null here.
    return ColPos < static_cast<int>(slots.size()) ? slots[ColPos].get() : nullptr;
}

TBabCell* TCellMatris::ExistingIn(const TAxisContentItem* RowItem, int ColPos) const {
    const TSlots& slots = RowItem->m_cells;
    return ColPos >= 0 && ColPos < static_cast<int>(slots.size()) ? slots[ColPos].get() : nullptr;
}

TBabCell* TCellMatris::Cell(int Col, int Row) {
    if (Col < 0 || Row < 0) return nullptr;
    TAxisContentList& x = m_owner->XAxis();
    TAxisContentList& y = m_owner->YAxis();
    // Both items are loaded first, because only loaded items have positions.
    x.EnsureLoaded(Col);
    y.EnsureLoaded(Row);
    if (!x.IsLoaded(Col) || !y.IsLoaded(Row)) return nullptr;
    const int colPos = x.IndexToPos(Col);
    const int rowPos = y.IndexToPos(Row);
    if (colPos >= m_columns || rowPos >= m_rows) return nullptr;
    TAxisContentItem* rowItem = y.ItemAtPos(rowPos);
    TSlots& slots = rowItem->m_cells;
    // A row gets all its slots at once, sized to the current column count, when its first cell is
    // asked for.
    if (slots.empty()) slots.resize(m_columns);
    if (colPos >= static_cast<int>(slots.size())) return nullptr;
    auto& slot = slots[colPos];
    // An empty slot is filled by the owner from the column and row items.
    if (!slot) slot = m_owner->CreateCell(x.ItemAtPos(colPos), rowItem);
    return slot.get();
}

void TCellMatris::Changed() {
    // Nothing fires while the root viewer is being destroyed.
    if (TBabGridCellForViewer* root = m_owner->Viewer(); root && !root->Destroying())
        root->StructureChanged.Fire(nullptr);
}

void TCellMatris::InsertColumnAt(int ColPos) {
    // The count goes up first, so a row with no slots is sized straight to the new width.
    ++m_columns;
    for (int r = 0; r < m_rows; ++r) {
        TSlots& slots = RowSlots(r);
        if (slots.empty())
            slots.resize(m_columns);
        else
            slots.insert(slots.begin() + std::min(ColPos, static_cast<int>(slots.size())), nullptr);
    }
    TAxisContentItem* colItem = m_owner->XAxis().ItemAtPos(ColPos);
    // The new column's cell is then created in every counted row.
    for (int r = 0; r < m_rows; ++r) {
        TAxisContentItem* rowItem = m_owner->YAxis().ItemAtPos(r);
        rowItem->m_cells[ColPos] = m_owner->CreateCell(colItem, rowItem);
    }
    Changed();
}

void TCellMatris::InsertRowAt(int RowPos) {
    // The row's cells, and its slots, are made when first asked for: a tree
    // that adds thousands of rows pays only for the ones shown.
    ++m_rows;
    Changed();
}

void TCellMatris::DeleteColumnAt(int ColPos) {
    if (ColPos < 0 || ColPos >= m_columns) return;
    // Changed fires before any cell goes.
    Changed();
    // Out of the rows first: a destroyed cell's hooks see the matrix without it.
    std::vector<std::unique_ptr<TBabCell>> removed;
    removed.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r) {
        TSlots& slots = RowSlots(r);
        if (slots.empty()) continue; // a row whose cells were never made
        // Each cell is moved out and its slot erased, so the matrix is complete without the column
        // before any cell is destroyed.
        removed.push_back(std::move(slots[ColPos]));
        slots.erase(slots.begin() + ColPos);
    }
    --m_columns;
    // The cells are destroyed last row first.
    while (!removed.empty())
        removed.pop_back();
}

void TCellMatris::DeleteRowAt(int RowPos) {
    if (RowPos < 0 || RowPos >= m_rows) return;
    Changed();
    // The row's slots are moved out, and the row's vector is then cleared so it is surely empty.
    TSlots removed = std::move(RowSlots(RowPos));
    RowSlots(RowPos).clear();
    --m_rows;
    // Column by column, as the row's slots stood.
    for (auto& cell : removed)
        cell.reset();
}

void TCellMatris::InsertColumn(int Col) {
    // An insert does not check that the index is loaded; a delete skips an index that is not
    // loaded.
    InsertColumnAt(m_owner->XAxis().IndexToPos(Col));
}
void TCellMatris::InsertRow(int Row) {
    InsertRowAt(m_owner->YAxis().IndexToPos(Row));
}
void TCellMatris::DeleteColumn(int Col) {
    if (m_owner->XAxis().IsLoaded(Col)) DeleteColumnAt(m_owner->XAxis().IndexToPos(Col));
}
void TCellMatris::DeleteRow(int Row) {
    if (m_owner->YAxis().IsLoaded(Row)) DeleteRowAt(m_owner->YAxis().IndexToPos(Row));
}

void TCellMatris::MoveColumn(int FromCol, int ToCol) {
    MoveItem(&m_owner->XAxis(), m_owner->XAxis().IndexToPos(FromCol), m_owner->XAxis().IndexToPos(ToCol));
}
void TCellMatris::MoveRow(int FromRow, int ToRow) {
    MoveItem(&m_owner->YAxis(), m_owner->YAxis().IndexToPos(FromRow), m_owner->YAxis().IndexToPos(ToRow));
}

void TCellMatris::InsertItem(const TAxisContentList* Axis, int Pos) {
    // The axis is told by its address; any other list throws.
    if (Axis == &m_owner->XAxis())
        InsertColumnAt(Pos);
    else if (Axis == &m_owner->YAxis())
        InsertRowAt(Pos);
    else
        throw Exception("");
}

void TCellMatris::DeleteItem(const TAxisContentList* Axis, int Pos) {
    if (Axis == &m_owner->XAxis())
        DeleteColumnAt(Pos);
    else if (Axis == &m_owner->YAxis())
        DeleteRowAt(Pos);
    else
        throw Exception("");
}

void TCellMatris::MoveItem(const TAxisContentList* Axis, int FromPos, int ToPos) {
    if (Axis == &m_owner->XAxis()) {
        // Either position out of range leaves the matrix unchanged and fires nothing.
        if (FromPos < 0 || FromPos >= ColumnCount() || ToPos < 0 || ToPos >= ColumnCount()) return;
        for (int r = 0; r < m_rows; ++r) {
            TSlots& slots = RowSlots(r);
            if (slots.empty()) continue;
            auto cell = std::move(slots[FromPos]);
            slots.erase(slots.begin() + FromPos);
            // Erasing then inserting at ToPos moves one slot: [A,B,C] from 0 to 2 gives [B,C] and
            // then [B,C,A].
            slots.insert(slots.begin() + ToPos, std::move(cell));
        }
    } else if (Axis != &m_owner->YAxis()) {
        throw Exception("");
    }
    // A moved row took its slots along.
    Changed();
}

void TCellMatris::Reorder(const TAxisContentList* Axis, int First, const std::vector<int>& From) {
    const int n = static_cast<int>(From.size());
    // Reordered rows took their slots along; reordered columns are reordered in every row.
    if (Axis == &m_owner->XAxis()) {
        // From holds offsets from First: with First 1 and From {1,0}, [A,B,C] becomes [A,C,B].
        if (First + n > ColumnCount()) return;
        for (int r = 0; r < m_rows; ++r) {
            TSlots& slots = RowSlots(r);
            // Rows with too few slots, which includes rows with none, are skipped.
            if (First + n > static_cast<int>(slots.size())) continue;
            std::vector<std::unique_ptr<TBabCell>> old(n);
            for (int i = 0; i < n; ++i)
                old[i] = std::move(slots[First + i]);
            for (int i = 0; i < n; ++i)
                slots[First + i] = std::move(old[From[i]]);
        }
    }
    Changed();
}

bool TCellMatris::AnySelectedIn(const TAxisContentList* Axis, int Index) const {
    // Index is an axis index; any other list throws.
    if (Axis == &m_owner->XAxis()) return AnySelectedInColumn(Index);
    if (Axis == &m_owner->YAxis()) return AnySelectedInRow(Index);
    throw Exception("");
}

bool TCellMatris::AnySelectedInColumn(int Col) const {
    const TAxisContentList& x = m_owner->XAxis();
    // An index out of range or not loaded counts as not selected.
    if (Col < 0 || Col >= x.Count() || !x.IsLoaded(Col)) return false;
    const int pos = x.IndexToPos(Col);
    if (pos >= ColumnCount()) return false;
    for (int r = 0; r < m_rows; ++r)
        if (TBabCell* cell = ExistingAt(pos, r); cell && cell->GetSelected()) return true;
    return false;
}

bool TCellMatris::AnySelectedInRow(int Row) const {
    const TAxisContentList& y = m_owner->YAxis();
    if (Row < 0 || Row >= y.Count() || !y.IsLoaded(Row)) return false;
    const int pos = y.IndexToPos(Row);
    if (pos >= m_rows) return false;
    // A row's own slots are walked directly, and empty slots are skipped.
    for (const auto& cell : RowSlots(pos))
        if (cell && cell->GetSelected()) return true;
    return false;
}

} // namespace kv
