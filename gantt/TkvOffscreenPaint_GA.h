#pragma once
// The Gantt area: the drawn surface beside the tree where the rows' time
// items are painted. The control wires its events; the area itself only
// knows its control.
#include "paint/TkvOffscreenPaint.h"

namespace kv {

class TkvGant_ComBasic;

class TkvOffscreenPaint_GA : public TkvOffscreenPaint {
public:
    explicit TkvOffscreenPaint_GA(TComponent* AOwner) : TkvOffscreenPaint(AOwner) {}

    // The control the area belongs to; not owned.
    TkvGant_ComBasic* Gantt = nullptr;

protected:
    // After the area's own key handling, the control's keyboard navigation.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
};

} // namespace kv
