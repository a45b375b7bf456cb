#pragma once
// The canvas of a control. While the control paints it draws on the paint
// DC; asked for outside painting, it takes a DC on the control's window
// (its parent's, at the control's place, for a windowless control), which
// the next paint overwrites. Without any window it measures and draws nothing.
#include "platform/gdi/Canvas.h"
#include "platform/win/WinTypes.h"

namespace kv {

class TControl;

class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : m_control(control) {}
    ~TControlCanvas();

    // Binds a DC the caller owns (0 unbinds); a DC the canvas took itself is released first.
    void SetHandle(HDC dc);
    // Takes a DC on the control's window unless one is bound.
    void Acquire();
    // Gives back a DC the canvas took itself.
    void FreeHandle();

private:
    TControl* m_control; // not owned: the control owns the canvas
    HDC m_ownDC = 0;
    HWND m_ownWindow = 0;
};

} // namespace kv
