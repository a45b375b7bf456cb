/*
 * Extends the normal view's column header so that it reports presses and section changes to the
 * column list. A press passes its x position to the columns before the header's own handling, and
 * a left press outside a resize border starts a drag.
 */
#include "schema/THeaderControl_MouseControl.h"

#include "schema/TDataListColumns.h"

namespace kv {

void THeaderControl_MouseControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // x is the position along the header, so the columns learn the hit column and border before
    // the base handler runs.
    if (Columns) Columns->HeaderPressed({x, y}, x);
    TAliveGuard alive(this); // OnMouseDown may free the header
    THeaderControl::MouseDown(button, shift, x, y);
    if (!alive.Alive() || !Columns) return;
    if (!Columns->InResizeArea && button == mbLeft) BeginDrag(true);
}

void THeaderControl_MouseControl::SectionsChanged() {
    // Section changes move the column borders, so the columns recompute their geometry before the
    // base notification.
    if (Columns) Columns->GeometryChanged();
    THeaderControl::SectionsChanged();
}

} // namespace kv
