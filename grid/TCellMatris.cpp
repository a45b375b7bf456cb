#include "grid/TCellMatris.h"

#include "grid/TBabGridCellForViewer.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

TCellMatris::~TCellMatris() {
    Clear();
}

void TCellMatris::Clear() {
    // Cells are freed one by one, last first, so that a cell's destruction
    // never finds a half-destroyed list.
    while (!m_columns.empty()) {
        TColumn& column = *m_columns.back();
        while (!column.empty())
            column.pop_back();
        m_columns.pop_back();
    }
    m_rows = 0;
}

TBabCell* TCellMatris::ExistingAt(int ColPos, int RowPos) const {
    if (ColPos < 0 || ColPos >= ColumnCount() || RowPos < 0 || RowPos >= m_rows) return nullptr;
    return (*m_columns[ColPos])[RowPos].get();
}

TBabCell* TCellMatris::Cell(int Col, int Row) {
    if (Col < 0 || Row < 0) return nullptr;
    TAxisContentList& x = m_owner->XAxis();
    TAxisContentList& y = m_owner->YAxis();
    x.EnsureLoaded(Col);
    y.EnsureLoaded(Row);
    if (!x.IsLoaded(Col) || !y.IsLoaded(Row)) return nullptr;
    const int colPos = x.IndexToPos(Col);
    const int rowPos = y.IndexToPos(Row);
    if (colPos >= ColumnCount() || rowPos >= m_rows) return nullptr;
    auto& slot = (*m_columns[colPos])[rowPos];
    if (!slot) slot = m_owner->CreateCell(x.ItemAtPos(colPos), y.ItemAtPos(rowPos));
    return slot.get();
}

void TCellMatris::Changed() {
    if (TBabGridCellForViewer* root = m_owner->Viewer(); root && !root->Destroying())
        root->StructureChanged.Fire(nullptr);
}

void TCellMatris::InsertColumnAt(int ColPos) {
    auto column = std::make_unique<TColumn>();
    TColumn* raw = column.get();
    m_columns.insert(m_columns.begin() + ColPos, std::move(column));
    raw->resize(m_rows);
    TAxisContentItem* colItem = m_owner->XAxis().ItemAtPos(ColPos);
    for (int r = 0; r < m_rows; ++r)
        (*raw)[r] = m_owner->CreateCell(colItem, m_owner->YAxis().ItemAtPos(r));
    Changed();
}

void TCellMatris::InsertRowAt(int RowPos) {
    ++m_rows;
    for (auto& column : m_columns)
        column->insert(column->begin() + RowPos, nullptr);
    // The row's cells are made when first asked for: a tree that adds
    // thousands of rows pays only for the ones shown.
    Changed();
}

void TCellMatris::DeleteColumnAt(int ColPos) {
    if (ColPos < 0 || ColPos >= ColumnCount()) return;
    Changed();
    // Out of the list first: a destroyed cell's hooks see the matrix without it.
    auto column = std::move(m_columns[ColPos]);
    m_columns.erase(m_columns.begin() + ColPos);
    while (!column->empty())
        column->pop_back();
}

void TCellMatris::DeleteRowAt(int RowPos) {
    if (RowPos < 0 || RowPos >= m_rows) return;
    Changed();
    std::vector<std::unique_ptr<TBabCell>> removed;
    removed.reserve(m_columns.size());
    for (auto& column : m_columns) {
        removed.push_back(std::move((*column)[RowPos]));
        column->erase(column->begin() + RowPos);
    }
    --m_rows;
    removed.clear();
}

void TCellMatris::InsertColumn(int Col) {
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
        if (FromPos < 0 || FromPos >= ColumnCount() || ToPos < 0 || ToPos >= ColumnCount()) return;
        auto column = std::move(m_columns[FromPos]);
        m_columns.erase(m_columns.begin() + FromPos);
        m_columns.insert(m_columns.begin() + ToPos, std::move(column));
    } else if (Axis == &m_owner->YAxis()) {
        if (FromPos < 0 || FromPos >= m_rows || ToPos < 0 || ToPos >= m_rows) return;
        for (auto& column : m_columns) {
            auto cell = std::move((*column)[FromPos]);
            column->erase(column->begin() + FromPos);
            column->insert(column->begin() + ToPos, std::move(cell));
        }
    } else {
        throw Exception("");
    }
    Changed();
}

void TCellMatris::Reorder(const TAxisContentList* Axis, int First, const std::vector<int>& From) {
    const int n = static_cast<int>(From.size());
    auto permute = [&](TColumn& slots) {
        if (First + n > static_cast<int>(slots.size())) return;
        std::vector<std::unique_ptr<TBabCell>> old(n);
        for (int i = 0; i < n; ++i)
            old[i] = std::move(slots[First + i]);
        for (int i = 0; i < n; ++i)
            slots[First + i] = std::move(old[From[i]]);
    };
    if (Axis == &m_owner->YAxis()) {
        for (auto& column : m_columns)
            permute(*column);
    } else if (Axis == &m_owner->XAxis()) {
        if (First + n > ColumnCount()) return;
        std::vector<std::unique_ptr<TColumn>> old(n);
        for (int i = 0; i < n; ++i)
            old[i] = std::move(m_columns[First + i]);
        for (int i = 0; i < n; ++i)
            m_columns[First + i] = std::move(old[From[i]]);
    }
    Changed();
}

bool TCellMatris::AnySelectedIn(const TAxisContentList* Axis, int Index) const {
    if (Axis == &m_owner->XAxis()) return AnySelectedInColumn(Index);
    if (Axis == &m_owner->YAxis()) return AnySelectedInRow(Index);
    throw Exception("");
}

bool TCellMatris::AnySelectedInColumn(int Col) const {
    const TAxisContentList& x = m_owner->XAxis();
    if (Col < 0 || Col >= x.Count() || !x.IsLoaded(Col)) return false;
    const int pos = x.IndexToPos(Col);
    if (pos >= ColumnCount()) return false;
    for (const auto& cell : *m_columns[pos])
        if (cell && cell->GetSelected()) return true;
    return false;
}

bool TCellMatris::AnySelectedInRow(int Row) const {
    const TAxisContentList& y = m_owner->YAxis();
    if (Row < 0 || Row >= y.Count() || !y.IsLoaded(Row)) return false;
    const int pos = y.IndexToPos(Row);
    if (pos >= m_rows) return false;
    for (const auto& column : m_columns)
        if (const auto& cell = (*column)[pos]; cell && cell->GetSelected()) return true;
    return false;
}

} // namespace kv
