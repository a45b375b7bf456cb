/*
 * Extends the grid that shows the columns as rows in the flipped view so that it keeps the column
 * list informed. Presses and scroll or row-height changes are passed to TDataListColumns, and a
 * press away from a border starts a drag of the grid. Columns may be nil, so each use checks it
 * first.
 */
#include "schema/TDrawGrid_Schema.h"

#include "platform/win/InputApi.h"
#include "schema/TDataListColumns.h"

namespace kv {

void TDrawGrid_Schema::SetFocus() {
    ::kv::SetFocus(Handle());
}

void TDrawGrid_Schema::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The press position along the axis the rows run is y, so HeaderPressed gets it before the
    // grid's own handling and InResizeArea is already set when the drag test below reads it.
    if (Columns) Columns->HeaderPressed({x, y}, y);
    TAliveGuard alive(this); // OnMouseDown may free the grid
    TDrawGrid::MouseDown(button, shift, x, y);
    // The grid is not touched after base handling unless it is still alive and still has its
    // columns.
    if (!alive.Alive() || !Columns) return;
    if (!Columns->InResizeArea && button == mbLeft) BeginDrag(true);
}

void TDrawGrid_Schema::RowHeightsChanged() {
    if (Columns) Columns->GeometryChanged();
    // UserSizing separates a row height the user dragged from the grid's own layout changes; only
    // the user's drag reaches OnSizeChanged.
    if (UserSizing() && OnSizeChanged) OnSizeChanged(this);
}

void TDrawGrid_Schema::ColWidthsChanged() {
    if (UserSizing() && OnSizeChanged) OnSizeChanged(this);
}

void TDrawGrid_Schema::TopLeftChanged() {
    // Tells the columns before base handling, which raises OnTopLeftChanged, so a handler sees the
    // new geometry.
    if (Columns) Columns->GeometryChanged();
    TDrawGrid::TopLeftChanged();
}

} // namespace kv
