#pragma once
// The column list of the flipped view: a grid whose fixed column shows one
// row per column. OnSizeChanged reports a row height the user dragged; the
// grid's own layout changes (its column width follows the split point) are
// no user's sizing and pass unreported.
#include "platform/ui/TDrawGrid.h"

namespace kv {

class TDataListColumns;

class TDrawGrid_Schema : public TDrawGrid {
public:
    explicit TDrawGrid_Schema(TComponent* AOwner) : TDrawGrid(AOwner) {}

    // Not owned; nil once the columns are gone.
    TDataListColumns* Columns = nullptr;
    TNotifyEvent OnSizeChanged;

    // Takes the keyboard focus straight through the window system.
    void SetFocus() override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void RowHeightsChanged() override;
    void ColWidthsChanged() override;
    void TopLeftChanged() override;
};

} // namespace kv
