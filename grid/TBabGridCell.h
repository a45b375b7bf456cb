#pragma once
// TBabGridCell: a cell that is a grid, with a column axis, a row axis and the
// matrix of their cells. It lays its items out, hit-tests, hands each cell in
// view to a painter, and keeps the selection, the focus and the scroll origin.
#include <functional>
#include <memory>

#include "grid/TAxisContentList.h"
#include "grid/TBabCell.h"
#include "grid/TCellMatris.h"
#include "model/TEvent.h"

namespace kv {

class TCanvas;

// Paints one cell: the target, the cell's frame, the cell and its state.
using TBabPaintCell =
    std::function<void(void* Target, const TRect& Frame, TBabCell* Cell, TBabDrawStateSet State)>;

class TBabGridCell : public TBabCell {
public:
    explicit TBabGridCell(TBabGridCell* Parent);
    ~TBabGridCell() override;

    int GetHeight() override;
    int GetWidth() override;
    void SetSelected(bool Value) override;
    void Measure() override {}
    bool IsGridCell() const override { return true; }
    // Data for a cell of this grid, of the class the root names.
    virtual std::unique_ptr<TBabCellData> CreateCellData(TBabCell* Cell);

    TAxisContentList& XAxis() { return *m_xAxis; }
    TAxisContentList& YAxis() { return *m_yAxis; }
    TCellMatris& Matrix() { return *m_matrix; }
    TAxisContentList& Axis(bool Rows) { return Rows ? *m_yAxis : *m_xAxis; }

    int FixedCols() const { return m_xAxis->FixedCount(); }
    int FixedRows() const { return m_yAxis->FixedCount(); }
    void SetFixedCols(int Value) { m_xAxis->SetFixedCount(Value); }
    void SetFixedRows(int Value) { m_yAxis->SetFixedCount(Value); }

    // Makes the cell of a slot: simple or grid as the root's OnGetCellKind says.
    std::unique_ptr<TBabCell> CreateCell(TAxisContentItem* ColItem, TAxisContentItem* RowItem);

    // The column and row under a point of the last layout; -1 when none.
    void HitIndex(int X, int Y, int& Col, int& Row) const;
    TBabCell* CellAt(int X, int Y, bool Deep);
    void Layout(const TRect& Rect);
    void PaintCells(const TRect& Rect, const TBabPaintCell& Paint, void* Target);

    int TopRow() const { return m_topRow; }
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int Index);
    void SetTopRow(int Index);
    // Moves the origin down by one when it lies behind Index, for an axis that
    // dropped the item at Index; tells no one.
    void OriginItemRemoved(bool Rows, int Index);
    // Puts the origin back on the first non-fixed index when it lies beyond the axis.
    void ClampOrigin(bool Rows);

    TBabCell* FocusedCell() const { return m_focusedCell; }
    void SetFocusedCell(TBabCell* Cell);
    TBabCell* FocusedLeaf();
    TBabCell* AnchorCell() const { return m_anchorCell; }
    void SetAnchorCell(TBabCell* Cell) { m_anchorCell = Cell; }
    void SelectRange(bool Select, TGridRect Rect);
    // Deselects every cell that exists; makes none.
    void DeselectAll();
    void ClickSelect(TBabCell* Cell, TShiftState Shift);
    TBabCell* Navigate(TBabCell* Cell, TNavigateStep Step, bool Deep);

    int VisibleIndex(TAxisContentList& Axis, int Index) const { return Axis.VisibleIndex(Index); }
    int IndexFromVisible(TAxisContentList& Axis, int V) const { return Axis.IndexFromVisible(V); }

    // The cell that forgets Cell: focus and anchor pointing to it are cleared.
    void ForgetCell(TBabCell* Cell);

    bool MultiSelect = true;
    bool RowSelect = false;
    TRect LayoutRect;
    int VisibleColCount = 0;
    int VisibleRowCount = 0;
    bool AllColumnsFit = true;
    bool AllRowsFit = true;
    int LastVisibleCol = 0;
    TEvent TopLeftChanged{this};
    TEvent FocusChanged{this};

protected:
    // Destroys every cell while the hooks of the root still answer.
    void DestroyCells();

private:
    // The target of one step from (Col, Row), passing hidden items; the start
    // when no move is possible.
    void StepTarget(TNavigateStep Step, int Col, int Row, int& NewCol, int& NewRow);
    void MeasureItems(const TRect& Rect);
    void PlaceItems(const TRect& Rect);

    std::unique_ptr<TAxisContentList> m_xAxis;
    std::unique_ptr<TAxisContentList> m_yAxis;
    std::unique_ptr<TCellMatris> m_matrix;
    int m_topRow = 0;
    int m_leftCol = 0;
    TBabCell* m_focusedCell = nullptr; // in the matrix
    TBabCell* m_anchorCell = nullptr;  // in this grid or one below
};

} // namespace kv
