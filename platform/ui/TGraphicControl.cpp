#include "platform/ui/TGraphicControl.h"

#include "platform/ui/TWinControl.h"

namespace kv {

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::~TGraphicControl() {
    Destroying();
    m_canvas.FreeHandle();
}

TControlCanvas& TGraphicControl::Canvas() {
    if (!m_canvas.Painting() && !m_canvas.HandleAllocated()) m_canvas.Acquire();
    return m_canvas;
}

void TGraphicControl::PaintOnParent(HDC dc) {
    m_canvas.PaintOn(dc, [this] { Paint(); });
}

} // namespace kv
