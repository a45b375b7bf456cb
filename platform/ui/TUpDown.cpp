/*
 * Runs a two-arrow stepping control on top of TCustomControl. A left press finds the arrow under
 * the mouse through UpRect and DownRect. It makes one Step at once and starts a repeat timer. Each
 * WM_TIMER re-arms the timer at the shorter delay and steps again, until MouseUp, a capture change
 * or the destructor calls StopRepeat. Step is the only path that raises OnChangingEx and OnClick;
 * the Min, Max and Position setters change values silently. m_pressed is shared by the mouse
 * handlers, the timer and Paint, which draws the held arrow sunken.
 */
#include "platform/ui/TUpDown.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/ui/Frame3D.h"

namespace kv {

namespace {
constexpr UINT_PTR kRepeatTimer = 1;
} // namespace

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
    // Capturing the mouse keeps MouseUp coming when the button is released outside the control.
    // csOpaque stops the base painting code from filling the background, since Paint fills the
    // whole client area itself.
    m_controlStyle = {csCaptureMouse, csOpaque};
    SetBounds(0, 0, 16, 24);
    SetColor(clBtnFace);
}

TUpDown::~TUpDown() {
    Destroying();
    StopRepeat();
}

// Raising Min past Max drags Max along, then Position is clamped again. A range of 0..100 at 50
// becomes 150..150 with Position 150 after SetMin(150), and no event fires.
void TUpDown::SetMin(int value) {
    m_min = value;
    m_max = std::max(m_max, value);
    SetPosition(m_position);
}

void TUpDown::SetMax(int value) {
    m_max = value;
    m_min = std::min(m_min, value);
    SetPosition(m_position);
}

void TUpDown::SetPosition(int value) {
    value = std::clamp(value, m_min, m_max);
    if (value == m_position) return;
    m_position = value;
    Invalidate();
}

void TUpDown::SetOrientation(TUDOrientation value) {
    if (value == m_orientation) return;
    m_orientation = value;
    Invalidate();
}

// The client area is halved at Width/2 or Height/2, so the up half gets any odd pixel: a
// horizontal client area 15 wide gives down 0..7 and up 7..15.
TRect TUpDown::UpRect() const {
    TRect r = ClientRect();
    if (m_orientation == udHorizontal)
        r.Left = r.Width() / 2;
    else
        r.Bottom = r.Height() / 2;
    return r;
}

TRect TUpDown::DownRect() const {
    TRect r = ClientRect();
    if (m_orientation == udHorizontal)
        r.Right = r.Width() / 2;
    else
        r.Top = r.Height() / 2;
    return r;
}

void TUpDown::Step(TUpDownDirection direction) {
    if (direction == updNone) return;
    // Summing in 64 bits keeps a large or negative Increment from overflowing before the clamp:
    // Position INT_MAX - 1 plus 5 clamps to Max instead of wrapping.
    int64_t step = direction == updUp ? m_increment : -int64_t(m_increment);
    int next = static_cast<int>(std::clamp<int64_t>(int64_t(m_position) + step, m_min, m_max));
    if (next == m_position) return;
    bool allow = true;
    TAliveGuard alive(this); // a handler may free the control
    if (OnChangingEx) OnChangingEx(this, allow, next, direction);
    if (!alive.Alive() || !allow) return;
    SetPosition(next);
    if (OnClick) OnClick(this, direction == updUp ? btNext : btPrev);
}

void TUpDown::StopRepeat() {
    if (m_timerRunning && HandleAllocated()) KillTimer(m_handle, kRepeatTimer);
    m_timerRunning = false;
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this); // OnMouseDown may free the control
    TCustomControl::MouseDown(button, shift, x, y);
    if (!alive.Alive() || button != mbLeft || !Enabled()) return;
    TPoint p{x, y};
    m_pressed = UpRect().Contains(p) ? updUp : DownRect().Contains(p) ? updDown : updNone;
    if (m_pressed == updNone) return;
    Invalidate();
    Step(m_pressed);
    // Step runs OnChangingEx and OnClick, which may free the control, so liveness is checked again
    // before the timer starts with the first, longer delay.
    if (!alive.Alive()) return;
    if (m_pressed != updNone && HandleAllocated()) {
        SetTimer(m_handle, kRepeatTimer, kFirstRepeatDelay);
        m_timerRunning = true;
    }
}

void TUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && m_pressed != updNone) {
        m_pressed = updNone;
        StopRepeat();
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TUpDown::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_TIMER:
        // Re-arming with the same id replaces the interval, so after the first kFirstRepeatDelay
        // wait the steps come every kRepeatDelay. Timer messages are not passed on to the base
        // class.
        if (message.WParam == kRepeatTimer && m_pressed != updNone) {
            SetTimer(m_handle, kRepeatTimer, kRepeatDelay);
            Step(m_pressed);
        }
        return;
    case WM_CAPTURECHANGED:
        if (m_pressed != updNone && static_cast<HWND>(message.LParam) != m_handle &&
            m_controlState.Contains(csLButtonDown)) {
            m_pressed = updNone;
            StopRepeat();
            Invalidate();
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

void TUpDown::Paint() {
    HDC dc = Canvas().Handle();
    FillColor(dc, ClientRect(), clBtnFace);
    TColor mark = Enabled() ? clBtnText : clGrayText;
    auto arrow = [&](TRect r, TUpDownDirection direction) {
        if (r.IsEmpty()) return;
        bool pressed = m_pressed == direction;
        Frame3D(dc, r, pressed ? clBtnShadow : clBtnHighlight, clBtnShadow, 1);
        if (r.IsEmpty()) return;
        // The triangle is a third of the smaller side, at least 2: an area 11 high gives 3 lines
        // of 1, 3 and 5 pixels, counted from the tip.
        int size = std::max(2, std::min(r.Width(), r.Height()) / 3);
        int cx = (r.Left + r.Right) / 2 + (pressed ? 1 : 0);
        int cy = (r.Top + r.Bottom) / 2 + (pressed ? 1 : 0);
        bool up = direction == updUp;
        // A triangle of filled rows (or columns), one pixel narrower each step.
        for (int i = 0; i < size; ++i) {
            if (m_orientation == udVertical) {
                int row = up ? cy - size / 2 + i : cy + size / 2 - i;
                FillColor(dc, {cx - i, row, cx + i + 1, row + 1}, mark);
            } else {
                int column = up ? cx + size / 2 - i : cx - size / 2 + i;
                FillColor(dc, {column, cy - i, column + 1, cy + i + 1}, mark);
            }
        }
    };
    arrow(UpRect(), updUp);
    arrow(DownRect(), updDown);
}

} // namespace kv
