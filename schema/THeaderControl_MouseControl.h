#pragma once
// The column header of the normal view: one section per column. A press
// tells the columns which column and border it hit before the header's own
// handling; a press away from a border starts a drag of the header.
#include "platform/ui/THeaderControl.h"

namespace kv {

class TDataListColumns;

class THeaderControl_MouseControl : public THeaderControl {
public:
    explicit THeaderControl_MouseControl(TComponent* AOwner) : THeaderControl(AOwner) {}

    // Not owned; nil once the columns are gone.
    TDataListColumns* Columns = nullptr;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void SectionsChanged() override;
};

} // namespace kv
