// The schedule view's column operations: adding and removing columns,
// scrolling them and the column scroller.
#include <algorithm>

#include "paint/TDoLater.h"
#include "schema/TkvSchema_ComBasic.h"

namespace kv {

// Keeps the schedule's column list and its up-down column scroller in step. Adding or removing a
// column posts UpdateColumnScroller through TDoLater instead of running it at once. That handler
// sets the scroller's orientation, range and visibility, then posts PlaceColumnScroller to size
// it, place it and match its position to the first shown column. Scrolling clamps in
// ScrollToColumn, then SetTopLeftCol shifts the column sizes, moves the scroller, fires
// OnTopLeftColumnChange and invalidates the schema area. ColumnScrollGuard stops the scroller's
// change event from re-entering a scroll already running.
TkvDataEntity_SchemaColumn* TkvSchema_ComBasic::AddColumn() {
    auto* column = static_cast<TkvDataEntity_SchemaColumn*>(Columns->Add());
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::UpdateColumnScroller));
    return column;
}

// Both checks run before Columns changes, so a null or foreign column leaves the list and the
// scroller untouched.
void TkvSchema_ComBasic::RemoveColumn(TkvDataEntity_SchemaColumn* Column) {
    if (!Column) throw EInvalidArgument("No column to remove");
    if (Column->GetOwner() != Columns)
        throw EInvalidArgument("The column is not one of this control's columns");
    Columns->Remove(Column);
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::UpdateColumnScroller));
}

TkvDataEntity_SchemaColumn* TkvSchema_ComBasic::ColumnAt(TPoint P) {
    // In the flipped view columns run down the screen, so the vertical coordinate picks the
    // column; a negative index from ColumnIndexAt gives nullptr.
    int index = ColumnIndexAt(m_flipView ? P.Y : P.X);
    return index < 0 ? nullptr : Columns->Column(index);
}

void TkvSchema_ComBasic::SetTopLeftCol(int Index) {
    // An index outside the columns would hide them all behind a top row the grid lacks.
    CheckListIndex(Index, Columns->Count());
    Columns->ShowSizesFrom(Index);
    ColumnScroller->SetPosition(Index);
    Columns->ResizeCell = Index;
    if (OnTopLeftColumnChange) OnTopLeftColumnChange(this);
    SchemaArea->Invalidate();
}

void TkvSchema_ComBasic::ScrollToColumn(int Index) {
    int count = Columns->Count();
    // Clamps into 0 .. count-1: with 5 columns, 9 becomes 4 and -3 becomes 0. With no columns the
    // clamp gives 0, which is not below a count of 0, so nothing scrolls and SetTopLeftCol's index
    // check is never reached.
    Index = std::max(0, std::min(Index, count - 1));
    if (Index < count) SetTopLeftCol(Index);
}

void TkvSchema_ComBasic::UpdateColumnScroller(TObject*) {
    ColumnScroller->SetOrientation(m_flipView ? udVertical : udHorizontal);
    // Room is the length left along the column axis after the scaler; the scroller shows only when
    // the columns' total size exceeds it.
    int room = m_flipView ? Height() - ScalerHeight() : Width() - ScalerWidth();
    bool visible = room < TotalColumnSize();
    // Without columns the range is 0 .. 0.
    ColumnScroller->SetMin(0);
    ColumnScroller->SetMax(std::max(0, Columns->Count() - 1));
    // A scrolled view always keeps its scroller, so the user can scroll back.
    if (ColumnScroller->Position() > 0) visible = true;
    ColumnScroller->SetVisible(visible);
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::PlaceColumnScroller));
}

void TkvSchema_ComBasic::PlaceColumnScroller(TObject*) {
    if (m_flipView) {
        // The flipped layout puts a vertical 16x24 scroller at the right edge with a negative
        // increment; the normal layout uses a horizontal 24x16 one with increment 1.
        ColumnScroller->SetIncrement(-1);
        ColumnScroller->SetBounds(Width() - 16, QuadPFlippedY, 16, 24);
    } else {
        ColumnScroller->SetIncrement(1);
        ColumnScroller->SetBounds(Width() - 24, QuadPY, 24, 16);
    }
    ColumnScroller->SetPosition(FirstShownColumn());
    ColumnScroller->BringToFront();
}

void TkvSchema_ComBasic::ColumnScrollerChanging(TObject*, bool&, int NewValue, TUpDownDirection) {
    // A nested change event during ScrollToColumn returns at once. The catch clears the guard
    // before rethrowing, so one failed scroll does not block later ones.
    if (ColumnScrollGuard) return;
    ColumnScrollGuard = true;
    try {
        ScrollToColumn(NewValue);
    } catch (...) {
        ColumnScrollGuard = false;
        throw;
    }
    ColumnScrollGuard = false;
}

} // namespace kv
