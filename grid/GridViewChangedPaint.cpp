// The grid view's paint of what changed. After the view only scrolled,
// moved its focus or changed its selection, a screen paint moves the rows
// that only moved inside the buffer and draws the rest: the rows that came
// into view, the rows whose cells look different, and the focused row. The
// result is the image a whole paint gives, pixel for pixel; whatever the
// view cannot vouch for (sub-grids, merged runs, tree lines, any other
// invalidation) is painted whole.
#include <algorithm>
#include <climits>

#include "grid/TBabGridView_Custom.h"
#include "platform/gdi/Gdi.h"

namespace kv {

void TBabGridView_Custom::Invalidate() {
    m_paintWhole = true;
    TkvOffscreenPaint::Invalidate();
}

void TBabGridView_Custom::Repaint() {
    m_paintWhole = true;
    TkvOffscreenPaint::Repaint();
}

void TBabGridView_Custom::InvalidateChanges() {
    TkvOffscreenPaint::Invalidate();
}

void TBabGridView_Custom::CellContentChanged(TBabCell* Cell) {
    ForgetPaintedRow(Cell);
}

void TBabGridView_Custom::ForgetPaintedRow(TBabCell* Cell) {
    if (!m_snapshot.Valid || !Cell) return;
    // A cell of a sub-grid cannot be in a snapshot: it has none then.
    for (TPaintedRow& row : m_snapshot.Rows)
        if (row.Place.Item && row.Place.Item == Cell->RowItem) row.Place.Item = nullptr;
}

bool TBabGridView_Custom::ReadLayout(std::vector<TPaintedItem>& Columns, std::vector<TPaintedRow>& Rows) {
    Columns.clear();
    Rows.clear();
    TBabCell* focused = m_root->FocusedCell();
    const int fixedRows = m_root->FixedRows();
    for (TAxisContentItem* column : m_root->XAxis().VisibleItems())
        Columns.push_back({column, column->Position, column->Size});
    std::vector<int> columnPos;
    columnPos.reserve(Columns.size());
    for (const TPaintedItem& column : Columns)
        columnPos.push_back(m_root->XAxis().IndexToPos(column.Item->Index()));
    const std::vector<TAxisContentItem*>& rows = m_root->YAxis().VisibleItems();
    Rows.reserve(rows.size());
    for (TAxisContentItem* item : rows) {
        TPaintedRow painted{{item, item->Position, item->Size}, item->Index() < fixedRows, {}};
        painted.Cells.reserve(Columns.size());
        for (int pos : columnPos) {
            // The cells in view were made by the layout and the paint.
            TBabCell* cell = m_root->Matrix().ExistingIn(item, pos);
            if (!cell) {
                painted.Place.Item = nullptr;
                continue;
            }
            if (cell->IsGridCell() || cell->Grouped) return false;
            TBabDrawStateSet state;
            if (cell->IsFixed()) state += babFixed;
            if (cell == focused) state += babFocused;
            if (cell->GetSelected()) state += babSelected;
            auto* data = dynamic_cast<TBabSimpleCellStringData*>(cell->Data());
            painted.Cells.push_back({cell, state, cell->LayoutProp, cell->Data(), data && data->IsBool});
        }
        Rows.push_back(std::move(painted));
    }
    return true;
}

void TBabGridView_Custom::TakePaintSnapshot(const TRect& Area) {
    m_snapshot.Valid = false;
    m_paintWhole = false;
    // Tree lines run through rows from nodes anywhere in view.
    if (!m_paintedButtonCells.empty()) return;
    if (!ReadLayout(m_snapshot.Columns, m_snapshot.Rows)) return;
    m_snapshot.Area = Area;
    m_snapshot.FocusRectDrawn = HasFocusForPaint() && FocusRect_Grid;
    m_snapshot.Valid = true;
}

bool TBabGridView_Custom::PaintChangesOnly() {
    if (m_paintWhole || !m_snapshot.Valid || IsPrinting() || m_destroying) return false;
    const TPaintSnapshot old = std::move(m_snapshot);
    m_snapshot = TPaintSnapshot();
    LayOutNow();
    TRect area;
    ClientArea(area);
    if (area != old.Area || (HasFocusForPaint() && FocusRect_Grid) != old.FocusRectDrawn) return false;
    // A jump shares no row with the last paint: nothing to move.
    const std::vector<TAxisContentItem*>& inView = m_root->YAxis().VisibleItems();
    const bool shared = std::any_of(inView.begin(), inView.end(), [&](TAxisContentItem* item) {
        return std::any_of(old.Rows.begin(), old.Rows.end(),
                           [&](const TPaintedRow& row) { return !row.Fixed && row.Place.Item == item; });
    });
    if (!shared) return false;
    std::vector<TPaintedItem> columns;
    std::vector<TPaintedRow> rows;
    if (!ReadLayout(columns, rows) || columns != old.Columns) return false;

    // The fixed rows stay as they were.
    const int n = static_cast<int>(rows.size());
    int fixed = 0;
    while (fixed < n && rows[fixed].Fixed)
        ++fixed;
    if (fixed == n || fixed > static_cast<int>(old.Rows.size())) return false;
    for (int r = 0; r < fixed; ++r) {
        const TPaintedRow& was = old.Rows[r];
        if (!was.Fixed || !(was.Place == rows[r].Place) || was.Cells != rows[r].Cells) return false;
    }
    if (fixed < static_cast<int>(old.Rows.size()) && old.Rows[fixed].Fixed) return false;

    // The moving rows: those in both paints must be one run, in both in the
    // same order and moved by the same distance; new rows come only at its ends.
    int dy = 0, lastNew = -1, lastOld = -1;
    const int oldCount = static_cast<int>(old.Rows.size());
    auto oldRow = [&](TAxisContentItem* item) {
        if (!item) return -1;
        if (lastOld >= 0 && lastOld + 1 < oldCount && old.Rows[lastOld + 1].Place.Item == item)
            return lastOld + 1;
        for (int o = fixed; o < oldCount; ++o)
            if (old.Rows[o].Place.Item == item) return o;
        return -1;
    };
    const int height = area.Height();
    struct TValid {
        int Top, Bottom;
    };
    std::vector<TValid> valid;
    for (int r = fixed; r < n; ++r) {
        const TPaintedRow& row = rows[r];
        const int o = oldRow(row.Place.Item);
        if (o < 0) continue;
        const TPaintedRow& was = old.Rows[o];
        if (lastNew < 0)
            dy = row.Place.Position - was.Place.Position;
        else if (r != lastNew + 1 || o != lastOld + 1)
            return false;
        lastNew = r;
        lastOld = o;
        if (row.Place.Size != was.Place.Size || row.Place.Position - was.Place.Position != dy) return false;
        // Only whole rows move; the focused row is drawn again, its dotted
        // rectangle depending on where it lies.
        const bool whole =
            was.Place.Position + was.Place.Size <= height && row.Place.Position + row.Place.Size <= height;
        bool focusedRow = false;
        for (const TPaintedCell& cell : row.Cells)
            focusedRow = focusedRow || cell.State.Contains(babFocused);
        for (const TPaintedCell& cell : was.Cells)
            focusedRow = focusedRow || cell.State.Contains(babFocused);
        if (!whole || focusedRow || row.Cells != was.Cells) continue;
        // A row's first pixel row is drawn by the row above it as well.
        const bool sameAbove = r > 0 && o > 0 && rows[r - 1].Place.Item == old.Rows[o - 1].Place.Item;
        const int top = area.Top + row.Place.Position;
        valid.push_back({top + (sameAbove ? 0 : 1), top + row.Place.Size});
    }

    // Everything of the moving part that no moved row covers is drawn anew.
    const int scrollTop = area.Top + rows[fixed].Place.Position;
    std::vector<TRect> bands;
    int y = scrollTop;
    for (const TValid& v : valid) {
        if (v.Top > y) bands.push_back({0, y, Width(), v.Top});
        y = std::max(y, v.Bottom);
    }
    if (y < Height()) bands.push_back({0, y, Width(), Height()});

    TCanvas& canvas = DrawCanvas();
    // The grid's dotted frame is drawn by inverting: drawn again, it is gone.
    if (old.FocusRectDrawn) DrawFocusRectOn(canvas, old.Area.Inflate(-1, -1));
    ScrollBuffer({0, scrollTop, Width(), Height()}, dy);
    m_paintCanvas = &canvas;
    const HDC dc = canvas.Handle();
    try {
        if (bands.empty()) {
            const TRect nothing{0, INT_MIN, 0, INT_MIN};
            PaintCellsIn(canvas, area, &nothing);
        }
        for (const TRect& band : bands) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(Color());
            canvas.FillRect(band);
            IntersectClipRect(dc, band.Left, band.Top, band.Right, band.Bottom);
            PaintCellsIn(canvas, area, &band);
            SelectClipRgn(dc, 0);
        }
    } catch (...) {
        SelectClipRgn(dc, 0);
        m_paintCanvas = nullptr;
        throw;
    }
    if (HasFocusForPaint() && FocusRect_Grid) DrawFocusRectOn(canvas, area.Inflate(-1, -1));
    m_paintCanvas = nullptr;
    // A merged run or a tree that turned up meanwhile needs the whole paint.
    TakePaintSnapshot(area);
    return m_snapshot.Valid;
}

} // namespace kv
