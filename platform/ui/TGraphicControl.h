#pragma once
// TGraphicControl: a control without a window. Its parent paints it (Paint,
// on the parent's paint DC moved to the control's place and clipped to it)
// and hands it the mouse messages over its bounds.
#include "platform/ui/TControl.h"
#include "platform/ui/TControlCanvas.h"

namespace kv {

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    // The paint DC while painting; a DC on the parent's window otherwise.
    TControlCanvas& Canvas();

protected:
    virtual void Paint() {}
    void PaintOnParent(HDC dc) override;

private:
    TControlCanvas m_canvas{this};
    bool m_painting = false;
};

} // namespace kv
