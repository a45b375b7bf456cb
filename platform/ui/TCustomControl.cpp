/*
 * Routes painting through one canvas: PaintWindow binds the paint DC around Paint, Canvas takes a
 * window DC only when no paint runs, and WndProc drops such a DC on paint, size and move.
 */
#include "platform/ui/TCustomControl.h"

namespace kv {

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCustomControl::~TCustomControl() {
    Destroying();
    m_canvas.FreeHandle();
}

TControlCanvas& TCustomControl::Canvas() {
    if (!m_painting && !m_canvas.HandleAllocated()) m_canvas.Acquire();
    return m_canvas;
}

void TCustomControl::PaintWindow(HDC dc) {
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

void TCustomControl::WndProc(TMessage& message) {
    // A DC taken between paints belongs to the old picture; drop it before the window changes.
    if (message.Msg == WM_PAINT || message.Msg == WM_SIZE || message.Msg == WM_MOVE) m_canvas.FreeHandle();
    TWinControl::WndProc(message);
}

} // namespace kv
