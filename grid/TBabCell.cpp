/*
 * Implements what every cell of the grid tree shares: its lifetime, its painted rectangle,
 * selection, measuring and merged runs. Most calls climb through Parent to the root that Viewer
 * returns. The root's callbacks and PaintStamp then shape the result, and a cell with no root
 * falls back on the values it stores itself.
 */
#include "grid/TBabCell.h"

#include <algorithm>

#include "grid/TBabGridCellForViewer.h"
#include "grid/TLayoutProp.h"

namespace kv {

namespace {
// The minimum height and width of a cell that has no LayoutProp.
constexpr int kDefaultMinSize = 20;
const TRect kNotDrawn{-1, -1, -1, -1};
} // namespace

TBabCell::TBabCell(TBabGridCell* Parent) : Parent(Parent) {}

TBabCell::~TBabCell() {
    // The root is told of the cell's end unless the root is itself being torn down.
    if (TBabGridCellForViewer* root = Viewer(); root && !root->Destroying() && root->OnCellDestroy)
        root->OnCellDestroy(this);
    m_data.reset();
    // Focus and anchor of every grid above may point here.
    for (TBabGridCell* grid = Parent; grid; grid = grid->Parent)
        grid->ForgetCell(this);
}

void TBabCell::SetData(std::unique_ptr<TBabCellData> Data) {
    m_data = std::move(Data);
    if (m_data) m_data->Cell = this;
}

TBabGridCellForViewer* TBabCell::Viewer() {
    TBabCell* top = this;
    while (top->Parent)
        top = top->Parent;
    return top->AsViewer();
}

int TBabCell::ColIndex() const {
    return ColumnItem ? ColumnItem->Index() : -1;
}

int TBabCell::RowIndex() const {
    return RowItem ? RowItem->Index() : -1;
}

TRect TBabCell::DrawnRect() {
    TBabGridCellForViewer* root = Viewer();
    // A stored rectangle counts only when it was set during the root's current paint. Each root
    // paint raises PaintStamp, so a cell that paint skipped reports kNotDrawn. With no root, the
    // stored rectangle is returned as it is.
    if (root && m_paintStamp != root->PaintStamp) return kNotDrawn;
    return m_drawnRect;
}

void TBabCell::SetDrawnRect(const TRect& Rect) {
    m_drawnRect = Rect;
    if (TBabGridCellForViewer* root = Viewer()) m_paintStamp = root->PaintStamp;
}

void TBabCell::GetRect(TRect& Rect) {
    Rect = DrawnRect();
    TBabGridCellForViewer* root = Viewer();
    if (root && root->OnGetCellRect) root->OnGetCellRect(root->View, this, Rect);
}

bool TBabCell::StoreSelected(bool Value) {
    // Returning on an unchanged flag also ends the recursion: the SelectRange below calls
    // SetSelected on this cell again.
    if (m_selected == Value) return false;
    m_selected = Value;
    // With RowSelect, the flag spreads over the row's non-fixed columns.
    if (Parent && Parent->RowSelect) {
        const int row = RowIndex();
        Parent->SelectRange(Value, {Parent->FixedCols(), row, Parent->XAxis().Count() - 1, row});
    }
    if (TBabGridCellForViewer* root = Viewer(); root && !root->Destroying())
        root->SelectionChanged.Fire(this);
    return true;
}

void TBabCell::SetSelected(bool Value) {
    StoreSelected(Value);
}

int TBabCell::MinHeight() {
    int result = kDefaultMinSize;
    if (LayoutProp) {
        result = LayoutProp->MinHeight;
        TBabGridCellForViewer* root = Viewer();
        // With wrap-and-fit, the height comes from the root's measurement, which runs only while
        // NeedsMeasure is set; otherwise the stored FittedHeight is used again.
        if (LayoutProp->WrapTextAndFit && root && root->OnMeasureFittedHeight) {
            CellHeight = LayoutProp->MinHeight;
            if (NeedsMeasure) root->OnMeasureFittedHeight(this, FittedHeight);
            result = FittedHeight;
        }
    }
    NeedsMeasure = false;
    return result;
}

int TBabCell::MinWidth() {
    return LayoutProp ? LayoutProp->MinWidth : kDefaultMinSize;
}

void TBabCell::Measure() {
    // Setting NeedsMeasure first makes MinHeight measure again. The cell never shrinks below its
    // current height or width.
    NeedsMeasure = true;
    const int height = CellHeight; // read before MinHeight, which may reset it
    CellHeight = std::max(height, MinHeight());
    CellWidth = std::max(CellWidth, MinWidth());
}

bool TBabCell::IsFixed() {
    if (!Parent) return false;
    const int col = ColIndex();
    const int row = RowIndex();
    // A cell is fixed when its column or row is fixed in its parent, or when its parent grid is
    // itself fixed in the grid above.
    if ((col >= 0 && col < Parent->FixedCols()) || (row >= 0 && row < Parent->FixedRows())) return true;
    return Parent->Parent ? Parent->IsFixed() : false;
}

TBabCell* TBabCell::GroupLastCell() {
    // Forward only, and only through loaded rows: a run is what the latest
    // paint merged, and a stale flag on the last row ends the walk.
    TBabCell* cell = this;
    while (cell->Grouped && !cell->GroupLast && cell->Parent) {
        TAxisContentList& rows = cell->Parent->YAxis();
        const int row = cell->RowIndex();
        // The next row is the one that shows after this one, so hidden rows are skipped.
        const int next = rows.IndexFromVisible(rows.VisibleIndex(row) + 1);
        if (next <= row || next >= rows.Count() || !rows.IsLoaded(next)) break;
        TBabCell* below = cell->Parent->Matrix().Cell(cell->ColIndex(), next);
        if (!below) break;
        cell = below;
    }
    return cell;
}

} // namespace kv
