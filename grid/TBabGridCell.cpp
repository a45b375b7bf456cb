/*
 * Implements a grid cell: a cell that owns two axes and a matrix of child cells, and runs
 * selection, focus, layout, painting and keyboard navigation over them. Layout measures items from
 * the origin (m_leftCol, m_topRow) until the rectangle is full, then places the items that show
 * and lets both axes unload far items. PaintCells then walks the visible lists Layout left behind
 * and merges the cells the root groups. Each grid keeps its own focus and anchor pointers, which
 * ForgetCell clears when a cell dies. Navigate turns a step into target indexes through
 * StepTarget, and it goes down into sub-grids or up to the parent as needed.
 */
#include "grid/TBabGridCell.h"

#include <algorithm>

#include "grid/TBabGridCellForViewer.h"
#include "grid/TVisibleIterator.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

TBabGridCell::TBabGridCell(TBabGridCell* Parent)
    : TBabCell(Parent), m_xAxis(std::make_unique<TAxisContentList>(this)),
      m_yAxis(std::make_unique<TAxisContentList>(this)), m_matrix(std::make_unique<TCellMatris>(this)) {}

TBabGridCell::~TBabGridCell() {
    DestroyCells();
}

void TBabGridCell::DestroyCells() {
    m_matrix->Clear();
}

// Prefers the root's data class for the kind of cell. With no root or no class it asks the parent,
// and it throws when nothing up the chain can make one.
std::unique_ptr<TBabCellData> TBabGridCell::CreateCellData(TBabCell* Cell) {
    if (TBabGridCellForViewer* root = Viewer()) {
        TBabCellDataClass cls = Cell->IsGridCell() ? root->GridCellDataClass : root->SimpleCellDataClass;
        if (cls) return cls();
    }
    if (Parent) return Parent->CreateCellData(Cell);
    throw Exception("CreateBabCellData");
}

std::unique_ptr<TBabCell> TBabGridCell::CreateCell(TAxisContentItem* ColItem, TAxisContentItem* RowItem) {
    TBabGridCellForViewer* root = Viewer();
    // A kind of 1 from OnGetCellKind makes a sub-grid. Any other value, or no callback at all,
    // makes a simple cell.
    const int kind = root && root->OnGetCellKind ? root->OnGetCellKind(this, ColItem, RowItem) : 0;
    std::unique_ptr<TBabCell> cell;
    if (kind == 1)
        cell = std::make_unique<TBabGridCell>(this);
    else
        cell = std::make_unique<TBabSimpleCell>(this);
    // The data and both items are attached before Init runs, so Init sees a cell that knows its
    // column and row.
    cell->SetData(CreateCellData(cell.get()));
    cell->ColumnItem = ColItem;
    cell->RowItem = RowItem;
    if (cell->Data()) cell->Data()->Init();
    if (cell->IsGridCell()) {
        // Focus changes deep in sub-grids reach the root.
        TSingleEventListener::CreateOwned(
            static_cast<TBabGridCell*>(cell.get())->FocusChanged,
            [this](TSingleEventListener* l) { FocusChanged.Fire(l->LastData()); });
    }
    return cell;
}

int TBabGridCell::GetHeight() {
    int sum = 0;
    // Item loads each row on demand, so the sum covers the whole axis and not only the loaded
    // window.
    for (int i = 0; i < m_yAxis->Count(); ++i)
        if (TAxisContentItem* item = m_yAxis->Item(i)) sum += item->Size;
    return std::max(MinHeight(), sum);
}

int TBabGridCell::GetWidth() {
    int sum = 0;
    for (int i = 0; i < m_xAxis->Count(); ++i)
        if (TAxisContentItem* item = m_xAxis->Item(i)) sum += item->Size;
    return std::max(MinWidth(), sum);
}

void TBabGridCell::SetSelected(bool Value) {
    const bool changed = StoreSelected(Value);
    // Deselecting also clears the cells below. Selecting covers only the loaded, non-fixed
    // rectangle. Example: with 1 fixed row, VirtualBefore 10 and 5 loaded rows, the first row is
    // 11 and lastRow is 10 + 5 - 1 = 14.
    if (!Value) {
        DeselectAll();
    } else if (changed) {
        const int lastCol = m_xAxis->VirtualBefore + m_xAxis->LoadedCount() - 1;
        const int lastRow = m_yAxis->VirtualBefore + m_yAxis->LoadedCount() - 1;
        if (lastCol >= m_xAxis->FirstLoadedIndex() && lastRow >= m_yAxis->FirstLoadedIndex())
            SelectRange(true, {m_xAxis->FirstLoadedIndex(), m_yAxis->FirstLoadedIndex(), lastCol, lastRow});
    }
}

void TBabGridCell::DeselectAll() {
    // Sub-grids are asked even when not selected themselves: their cells may be.
    std::vector<TBabCell*> cells;
    // The cells are gathered first so the matrix is not walked while selections change.
    m_matrix->ForEachCell([&](TBabCell* cell) {
        if (cell->IsGridCell() || cell->GetSelected()) cells.push_back(cell);
    });
    for (TBabCell* cell : cells)
        cell->SetSelected(false);
}

void TBabGridCell::SelectRange(bool Select, TGridRect Rect) {
    // The corners may come in any order. The range is clipped to 0..Count-1 on both axes, and
    // places the matrix has no cell for are skipped.
    const int left = std::min(Rect.Left, Rect.Right), right = std::max(Rect.Left, Rect.Right);
    const int top = std::min(Rect.Top, Rect.Bottom), bottom = std::max(Rect.Top, Rect.Bottom);
    for (int col = std::max(left, 0); col <= right && col < m_xAxis->Count(); ++col)
        for (int row = std::max(top, 0); row <= bottom && row < m_yAxis->Count(); ++row)
            if (TBabCell* cell = m_matrix->Cell(col, row)) cell->SetSelected(Select);
}

// A plain click makes the cell the anchor and the only selected cell. Ctrl toggles one cell. Shift
// selects the rectangle from the anchor to the cell, and only when both share a parent grid;
// without Ctrl the old selection is cleared first. Shift and Ctrl count only with MultiSelect.
void TBabGridCell::ClickSelect(TBabCell* Cell, TShiftState Shift) {
    const bool shift = MultiSelect && Shift.Contains(ssShift);
    const bool control = MultiSelect && Shift.Contains(ssCtrl);
    if (Cell && Cell->IsFixed()) return;
    if (!shift && !control) {
        m_anchorCell = Cell;
        SetSelected(false);
        if (Cell) Cell->SetSelected(true);
        return;
    }
    if (!Cell) return;
    if (shift) {
        if (!m_anchorCell) m_anchorCell = Cell;
        TBabGridCell* grid = m_anchorCell->Parent;
        if (!grid || grid != Cell->Parent) return;
        if (!control) grid->SetSelected(false);
        grid->SelectRange(
            true, {m_anchorCell->ColIndex(), m_anchorCell->RowIndex(), Cell->ColIndex(), Cell->RowIndex()});
        return;
    }
    m_anchorCell = Cell;
    Cell->SetSelected(!Cell->GetSelected());
}

// A dying cell calls this on every grid above it.
void TBabGridCell::ForgetCell(TBabCell* Cell) {
    if (m_focusedCell == Cell) m_focusedCell = nullptr;
    if (m_anchorCell == Cell) m_anchorCell = nullptr;
}

void TBabGridCell::SetFocusedCell(TBabCell* Cell) {
    // For a cell further down, the cell's own grid focuses it, and then each grid up to this one
    // focuses the sub-grid below it, by recursion through SetFocusedCell(grid).
    if (Cell && Cell->Parent && Cell->Parent != this) {
        TBabGridCell* grid = Cell->Parent;
        TBabGridCell* above = grid;
        while (above && above->Parent != this)
            above = above->Parent;
        if (!above) return; // not a cell of this tree below here
        grid->SetFocusedCell(Cell);
        SetFocusedCell(grid);
        return;
    }
    // Fixed cells never take focus, so asking to focus one clears the focus instead.
    TBabCell* next = Cell && !Cell->IsFixed() ? Cell : nullptr;
    if (next == m_focusedCell) return;
    TBabCell* previous = m_focusedCell;
    m_focusedCell = next;
    // The previous sub-grid drops its own focus, so only the new path down from this grid stays
    // focused.
    if (previous && previous->IsGridCell()) static_cast<TBabGridCell*>(previous)->SetFocusedCell(nullptr);
    FocusChanged.Fire(m_focusedCell);
}

TBabCell* TBabGridCell::FocusedLeaf() {
    TBabCell* cell = m_focusedCell;
    while (cell && cell->IsGridCell() && static_cast<TBabGridCell*>(cell)->FocusedCell())
        cell = static_cast<TBabGridCell*>(cell)->FocusedCell();
    return cell;
}

void TBabGridCell::SetLeftCol(int Index) {
    // The origin never moves into the fixed items, and an unchanged value fires nothing.
    Index = std::max(Index, FixedCols());
    if (Index == m_leftCol) return;
    m_leftCol = Index;
    TopLeftChanged.Fire(nullptr);
}

void TBabGridCell::SetTopRow(int Index) {
    Index = std::max(Index, FixedRows());
    if (Index == m_topRow) return;
    m_topRow = Index;
    TopLeftChanged.Fire(nullptr);
}

void TBabGridCell::OriginItemRemoved(bool Rows, int Index) {
    int& origin = Rows ? m_topRow : m_leftCol;
    // When an item before the origin is removed, the origin moves back one but never into the
    // fixed items. Example: top row 10 with row 4 removed gives top row 9.
    if (origin > Index) origin = std::max(origin - 1, Axis(Rows).FixedCount());
}

void TBabGridCell::ClampOrigin(bool Rows) {
    int& origin = Rows ? m_topRow : m_leftCol;
    const TAxisContentList& axis = Axis(Rows);
    if (origin >= axis.Count() || origin < axis.FixedCount()) origin = axis.FixedCount();
}

void TBabGridCell::HitIndex(int X, int Y, int& Col, int& Row) const {
    // Positions grow along the list in view, so the item is found by halving.
    auto find = [](const std::vector<TAxisContentItem*>& items, int offset) {
        auto it =
            std::lower_bound(items.begin(), items.end(), offset, [](const TAxisContentItem* item, int off) {
                return item->Position + item->Size < off;
            });
        // An offset past the end of every item, or in a gap before the item found, hits nothing
        // and gives -1.
        if (it == items.end() || (*it)->Position > offset) return -1;
        return (*it)->Index();
    };
    Col = find(m_xAxis->VisibleItems(), X - LayoutRect.Left);
    Row = find(m_yAxis->VisibleItems(), Y - LayoutRect.Top);
}

TBabCell* TBabGridCell::CellAt(int X, int Y, bool Deep) {
    int col, row;
    HitIndex(X, Y, col, row);
    if (col < 0 || row < 0 || col >= m_xAxis->Count() || row >= m_yAxis->Count()) return nullptr;
    TBabCell* cell = m_matrix->Cell(col, row);
    if (!cell) return nullptr;
    // A hit resolves to the last cell of a merged run, because that cell is painted over the whole
    // run.
    cell = cell->GroupLastCell();
    if (Deep && cell->IsGridCell()) {
        if (TBabCell* inner = static_cast<TBabGridCell*>(cell)->CellAt(X, Y, true))
            cell = inner->GroupLastCell();
    }
    return cell;
}

void TBabGridCell::Layout(const TRect& Rect) {
    // The order matters: measuring finishes before placing, and unloading comes last so the items
    // just placed in view are kept.
    m_xAxis->ClearVisible();
    m_yAxis->ClearVisible();
    MeasureItems(Rect);
    PlaceItems(Rect);
    m_xAxis->UnloadFar();
    m_yAxis->UnloadFar();
}

void TBabGridCell::MeasureItems(const TRect& Rect) {
    // Sizes are measured anew on each layout. A row's size is the largest of its cells over the
    // columns that show, and a column's the largest over its rows. A user size wins over the
    // content size but never goes below the cell's minimum, and for columns the stretch size
    // counts as well. Each walk stops once its sum passes the rectangle.
    TVisibleIterator cols(FixedCols(), m_leftCol, m_xAxis->Count());
    TVisibleIterator rows(FixedRows(), m_topRow, m_yAxis->Count());
    bool firstColumn = true;
    int colSum = 0;
    for (cols.Reset(); !cols.Done(); cols.Next()) {
        TAxisContentItem* colItem = m_xAxis->Item(cols.Current);
        if (!colItem) break;
        colItem->Position = 0;
        colItem->Size = 0;
        if (colItem->Hidden()) continue;
        int rowSum = 0;
        for (rows.Reset(); !rows.Done(); rows.Next()) {
            TAxisContentItem* rowItem = m_yAxis->Item(rows.Current);
            if (!rowItem) break;
            // The first column that shows starts the row sizes afresh; the
            // others only widen them.
            if (firstColumn) {
                rowItem->Position = 0;
                rowItem->Size = 0;
            }
            if (rowItem->Hidden()) continue;
            TBabCell* cell = m_matrix->Cell(cols.Current, rows.Current);
            if (cell) {
                if (cell->IsGridCell())
                    static_cast<TBabGridCell*>(cell)->Layout(Rect);
                else
                    cell->Measure();
                const int height = cell->GetHeight();
                const int minHeight = cell->MinHeight();
                rowItem->Size = std::max(
                    rowItem->Size, rowItem->UserSizeSet ? std::max(rowItem->UserSize(), minHeight) : height);
                const int width = cell->GetWidth();
                const int minWidth = cell->MinWidth();
                colItem->Size = std::max(colItem->Size,
                                         colItem->UserSizeSet
                                             ? std::max({colItem->UserSize(), colItem->StretchSize, minWidth})
                                             : width);
            }
            rowSum += rowItem->Size;
            if (rowSum > Rect.Height()) break;
        }
        firstColumn = false;
        colSum += colItem->Size;
        if (colSum > Rect.Width()) break;
    }
}

void TBabGridCell::PlaceItems(const TRect& Rect) {
    // Gives each item that shows its offset from the start of the rectangle and lists it as
    // visible; hidden items take no room. The item that crosses the edge is still listed, so it
    // shows clipped. LastVisibleCol stays 0 when all columns fit.
    LayoutRect = Rect;
    VisibleColCount = 0;
    VisibleRowCount = 0;
    AllColumnsFit = true;
    AllRowsFit = true;
    LastVisibleCol = 0;
    int sum = 0;
    TVisibleIterator cols(FixedCols(), m_leftCol, m_xAxis->Count());
    for (cols.Reset(); !cols.Done(); cols.Next()) {
        TAxisContentItem* item = m_xAxis->Item(cols.Current);
        if (!item) break;
        if (item->Hidden()) continue;
        ++VisibleColCount;
        item->Position = sum;
        m_xAxis->AddVisible(item);
        sum += item->Size;
        if (sum > Rect.Width()) {
            AllColumnsFit = false;
            LastVisibleCol = cols.Current;
            break;
        }
    }
    sum = 0;
    TVisibleIterator rows(FixedRows(), m_topRow, m_yAxis->Count());
    for (rows.Reset(); !rows.Done(); rows.Next()) {
        TAxisContentItem* item = m_yAxis->Item(rows.Current);
        if (!item) break;
        if (item->Hidden()) continue;
        ++VisibleRowCount;
        item->Position = sum;
        m_yAxis->AddVisible(item);
        sum += item->Size;
        if (sum > Rect.Height()) {
            // The row cut by the bottom edge is listed but not counted, so paging uses only whole
            // rows.
            --VisibleRowCount;
            AllRowsFit = false;
            break;
        }
    }
}

void TBabGridCell::PaintCells(const TRect& Rect, const TBabPaintCell& Paint, void* Target) {
    if (!Paint) return;
    LayoutRect = Rect;
    TBabGridCellForViewer* root = Viewer();
    // Each paint of the root raises PaintStamp, which makes every DrawnRect from earlier paints
    // read as not drawn.
    if (root && !Parent) ++root->PaintStamp;
    const std::vector<TAxisContentItem*> columns = m_xAxis->VisibleItems();
    const std::vector<TAxisContentItem*> rows = m_yAxis->VisibleItems();
    for (TAxisContentItem* col : columns) {
        TBabCell* above = nullptr;
        TBabDrawStateSet aboveState;
        for (TAxisContentItem* row : rows) {
            TRect r;
            r.Left = Rect.Left + col->Position;
            r.Right = r.Left + col->Size;
            r.Top = Rect.Top + row->Position;
            r.Bottom = r.Top + row->Size;
            if (root && root->OnScaleRect) root->OnScaleRect(r);
            TBabCell* cell = m_matrix->Cell(col->Index(), row->Index());
            if (!cell) continue;
            // Group flags are cleared for every cell walked and set again only by this paint, so
            // GroupLastCell follows the latest merges.
            cell->Grouped = false;
            cell->GroupLast = false;
            // A cell that starts outside the rectangle or has no area is marked not drawn and ends
            // any merged run.
            if (r.Left < Rect.Left || r.Top < Rect.Top || r.Left >= Rect.Right || r.Top >= Rect.Bottom ||
                r.IsEmpty()) {
                cell->SetDrawnRect({-1, -1, -1, -1});
                above = nullptr;
                continue;
            }
            r.Bottom = std::min(r.Bottom, Rect.Bottom);
            r.Right = std::min(r.Right, Rect.Right);
            TBabDrawStateSet state;
            // When the root merges this cell with the one above, the rectangle grows up to the top
            // of the run and takes over its state. The run's last cell is then painted over the
            // earlier ones.
            if (above && root && root->OnGroupCells && root->OnGroupCells(above, cell)) {
                above->GroupLast = false;
                cell->GroupLast = true;
                above->Grouped = true;
                cell->Grouped = true;
                r.Top = above->DrawnRect().Top;
                state = aboveState;
            }
            if (cell->IsFixed()) state += babFixed;
            if (cell == m_focusedCell) state += babFocused;
            if (cell->GetSelected()) state += babSelected;
            cell->SetDrawnRect(r);
            TRect frame;
            cell->GetRect(frame);
            Paint(Target, frame, cell, state);
            // A sub-grid paints its own cells inside the clipped rectangle, after its frame.
            if (cell->IsGridCell()) static_cast<TBabGridCell*>(cell)->PaintCells(r, Paint, Target);
            above = cell;
            aboveState = state;
        }
    }
}

namespace {

// From From, the next index in Direction that is not hidden, within Lo..Hi;
// From itself when there is none.
int StepOver(const TAxisContentList& axis, int From, int Direction, int Lo, int Hi) {
    // Example: From 5 with Direction 1 and row 6 hidden gives 7. If every index from 6 to Hi is
    // hidden, the result is 5.
    for (int i = From + Direction; i >= Lo && i <= Hi; i += Direction)
        if (!axis.IsHiddenIndex(i)) return i;
    return From;
}

// Target, or the nearest index that shows between it and From (towards From
// first, then beyond Target away from From); From when nothing shows.
int Showing(const TAxisContentList& axis, int Target, int From, int Lo, int Hi) {
    // Example: Target 20 hidden and From 5 give towards -1. The search checks 19 down to 6 first,
    // then 21 upward to Hi.
    if (!axis.IsHiddenIndex(Target)) return Target;
    const int towards = From >= Target ? 1 : -1;
    for (int i = Target + towards; i != From && i >= Lo && i <= Hi; i += towards)
        if (!axis.IsHiddenIndex(i)) return i;
    for (int i = Target - towards; i >= Lo && i <= Hi; i -= towards)
        if (!axis.IsHiddenIndex(i)) return i;
    return From;
}

} // namespace

void TBabGridCell::StepTarget(TNavigateStep Step, int Col, int Row, int& NewCol, int& NewRow) {
    NewCol = Col;
    NewRow = Row;
    const int lastCol = m_xAxis->Count() - 1, lastRow = m_yAxis->Count() - 1;
    // A page is the rows that show less the fixed ones, and at least 1. Example: 25 rows showing
    // with 1 fixed and Row 30 makes PageUp aim at 30 - 24 = 6. Targets are clamped to the
    // non-fixed range and then moved to a row that shows.
    const int page = std::max(1, VisibleRowCount - FixedRows());
    // On an empty axis the indexes stay unchanged.
    if (lastCol < 0 || lastRow < 0) return;
    switch (Step) {
    case nsLeft:
        NewCol = StepOver(*m_xAxis, Col, -1, FixedCols(), lastCol);
        break;
    case nsRight:
        NewCol = StepOver(*m_xAxis, Col, 1, FixedCols(), lastCol);
        break;
    case nsUp:
        NewRow = StepOver(*m_yAxis, Row, -1, FixedRows(), lastRow);
        break;
    case nsDown:
        NewRow = StepOver(*m_yAxis, Row, 1, FixedRows(), lastRow);
        break;
    case nsStay:
        break;
    case nsPageUp:
        NewRow = Showing(*m_yAxis, std::max(Row - page, FixedRows()), Row, FixedRows(), lastRow);
        break;
    case nsPageDown:
        NewRow = Showing(*m_yAxis, std::min(Row + page, lastRow), Row, FixedRows(), lastRow);
        break;
    case nsFirstRow:
        NewRow = Showing(*m_yAxis, std::min(FixedRows(), lastRow), Row, FixedRows(), lastRow);
        break;
    case nsLastRow:
        NewRow = Showing(*m_yAxis, std::max(FixedRows(), lastRow), Row, FixedRows(), lastRow);
        break;
    case nsFirstCol:
        NewCol = Showing(*m_xAxis, std::min(FixedCols(), lastCol), Col, FixedCols(), lastCol);
        break;
    case nsLastCol:
        NewCol = Showing(*m_xAxis, std::max(FixedCols(), lastCol), Col, FixedCols(), lastCol);
        break;
    }
}

TBabCell* TBabGridCell::Navigate(TBabCell* Cell, TNavigateStep Step, bool Deep) {
    if (!Cell) return nullptr;
    if (Deep && Cell->IsGridCell()) {
        auto* grid = static_cast<TBabGridCell*>(Cell);
        // Going deep, a focused sub-grid passes the step on to its focused cell. With nsStay, an
        // unfocused sub-grid first focuses its first non-fixed cell that shows.
        if (grid->FocusedCell() || Step == nsStay) {
            if (!grid->FocusedCell()) {
                TBabCell* first = grid->Matrix().Cell(grid->XAxis().IndexFromVisible(grid->FixedCols()),
                                                      grid->YAxis().IndexFromVisible(grid->FixedRows()));
                if (!first) return nullptr; // a sub-grid without rows or columns
                grid->SetFocusedCell(first);
                if (!grid->FocusedCell()) return nullptr;
            }
            return grid->Navigate(grid->FocusedCell(), Step, true);
        }
    }
    // The start is read now only: asking for the target may reset the window
    // and free it.
    const int startCol = Cell->ColIndex();
    const int startRow = Cell->RowIndex();
    int col, row;
    StepTarget(Step, startCol, startRow, col, row);
    TBabCell* target = m_matrix->Cell(col, row);
    if (!target) target = m_matrix->Cell(col, row);
    if (!target) return nullptr;
    // When the step does not move, the run or the parent takes over. A merged cell jumps to the
    // end of its run, and otherwise the parent grid steps on from its focused cell without going
    // deep.
    const bool atStart = col == startCol && row == startRow;
    if (target->Grouped && !target->GroupLast) {
        if (atStart) return target->GroupLastCell();
        // A merged cell that is not the end of its run is stepped from again, so one move passes
        // the rest of the run.
        return Navigate(target, Step, Deep);
    }
    if (atStart && Parent && Parent->FocusedCell() && Step != nsStay)
        return Parent->Navigate(Parent->FocusedCell(), Step, false);
    return target;
}

} // namespace kv
