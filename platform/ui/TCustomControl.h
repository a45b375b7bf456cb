#pragma once
// TCustomControl: a windowed control that paints itself on its Canvas.
#include "platform/ui/TControlCanvas.h"
#include "platform/ui/TWinControl.h"

namespace kv {

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    // The paint DC while painting; a DC on the window otherwise.
    TControlCanvas& Canvas();

protected:
    virtual void Paint() {}
    // Binds Canvas to dc, paints, and unbinds, also when Paint fails.
    void PaintWindow(HDC dc) override;
    void WndProc(TMessage& message) override;

private:
    TControlCanvas m_canvas{this};
    bool m_painting = false;
};

} // namespace kv
