/*
 * Gives a windowless control a canvas: during PaintOnParent it wraps the parent's paint DC,
 * otherwise Canvas acquires one.
 */
#include "platform/ui/TGraphicControl.h"

#include "platform/ui/TWinControl.h"

namespace kv {

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::~TGraphicControl() {
    Destroying();
    m_canvas.FreeHandle();
}

TControlCanvas& TGraphicControl::Canvas() {
    if (!m_painting && !m_canvas.HandleAllocated()) m_canvas.Acquire();
    return m_canvas;
}

// The handle is detached on both exits, so the canvas never keeps the parent's DC after painting.
void TGraphicControl::PaintOnParent(HDC dc) {
    m_canvas.SetHandle(dc);
    m_painting = true;
    try {
        m_canvas.Font().Assign(Font());
        m_canvas.Brush().SetColor(Color());
        Paint();
    } catch (...) {
        m_painting = false;
        m_canvas.SetHandle(0);
        throw;
    }
    m_painting = false;
    m_canvas.SetHandle(0);
}

} // namespace kv
