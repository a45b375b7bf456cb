/*
 * Draws and drives a scroll bar: two arrow buttons, a track and a thumb sized by the page size. A
 * mouse press is mapped to a part by its position along the bar. Arrow and track presses step once
 * at once, then repeat from a timer until release. Dragging the thumb turns the mouse offset into
 * tracking positions. Every move goes through DoScroll or Scroll, so OnScroll may adjust the
 * position before SetPosition. Each call that may run user handlers checks afterwards that the bar
 * still exists. SetParams and SetPageSize keep min at most max and the page within the range.
 */
#include "platform/ui/TScrollBar.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/ui/Frame3D.h"

namespace kv {

namespace {
// The first repeat waits 400 ms and later ones 50 ms. A thumb is never drawn shorter than 8
// pixels.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatDelay = 400;
constexpr UINT kRepeatDelay = 50;
constexpr int kMinThumb = 8;

[[noreturn]] void RangeError() {
    throw EInvalidOperation("Scroll bar property out of range");
}

// position + step, held within the int range: a step from an end of a full
// range, or a step of any size, must not overflow.
int Stepped(int position, int step, int sign) {
    // For example, INT_MAX-2 stepped by +5 gives INT_MAX instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(int64_t(position) + sign * int64_t(step), INT_MIN, INT_MAX));
}
} // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque};
    SetBounds(0, 0, 121, 16);
    SetTabStop(true);
    SetColor(clBtnFace);
}

TScrollBar::~TScrollBar() {
    Destroying();
    StopRepeat();
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    // Swaps width and height, so the default 121x16 horizontal bar becomes 16x121 when vertical.
    // The bounds are left alone while loading.
    if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetParams(int position, int min, int max) {
    // The range is counted in 64 bits, so min=INT_MIN with max=INT_MAX cannot overflow. The page
    // may not exceed the number of positions. Both checks come before any field changes.
    if (max < min || static_cast<int64_t>(m_pageSize) > static_cast<int64_t>(max) - min + 1) RangeError();
    // Position is clamped rather than rejected. OnChange runs only if the position moved.
    position = std::clamp(position, min, max);
    bool changed = position != m_position;
    if (min == m_min && max == m_max && !changed) return;
    m_min = min;
    m_max = max;
    m_position = position;
    Invalidate();
    if (changed) Change();
}

void TScrollBar::SetPageSize(int value) {
    if (value == m_pageSize) return;
    // For example, a range of 0..99 allows page sizes from 0 to 100.
    if (value < 0 || static_cast<int64_t>(value) > static_cast<int64_t>(m_max) - m_min + 1) RangeError();
    m_pageSize = value;
    Invalidate();
}

void TScrollBar::Scroll(TScrollCode code, int& position) {
    if (OnScroll) OnScroll(this, code, position);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::DoScroll(TScrollCode code, int position) {
    // Clamped before OnScroll sees it. SetPosition gets whatever OnScroll leaves.
    position = std::clamp(position, m_min, m_max);
    TAliveGuard alive(this); // OnScroll may free the bar
    Scroll(code, position);
    if (alive.Alive()) SetPosition(position);
}

int TScrollBar::ArrowSize() const {
    // Arrows are as long as the bar is thick, but shrink to half the length each on a short bar.
    // The size is never negative.
    return std::max(0, std::min(Thickness(), Length() / 2));
}

int TScrollBar::LastThumbPosition() const {
    // The highest position the thumb can show. With a page, it is the start of the last page; for
    // example, 0..99 with page 10 gives 90. It never goes below min.
    int64_t last = m_pageSize > 0 ? int64_t(m_max) - m_pageSize + 1 : m_max;
    return static_cast<int>(std::max<int64_t>(last, m_min));
}

void TScrollBar::ThumbSpan(int& start, int& length) const {
    int arrow = ArrowSize();
    int track = Length() - 2 * arrow;
    start = arrow;
    length = 0;
    // A track shorter than the minimum thumb, or a disabled bar, has no thumb. Length 0 also makes
    // PartAt report the track as no part.
    if (track < kMinThumb || !Enabled()) return;
    int64_t range = static_cast<int64_t>(m_max) - m_min + 1;
    if (m_pageSize > 0)
        length = static_cast<int>(std::max<int64_t>(kMinThumb, track * int64_t(m_pageSize) / range));
    else
        length = std::max(kMinThumb, std::min(Thickness(), track));
    length = std::min(length, track);
    int last = LastThumbPosition();
    // While dragging, the thumb follows the tracking position instead of the committed one.
    int shown = m_pressed == Part::Thumb ? m_trackPosition : m_position;
    shown = std::clamp(shown, m_min, last);
    if (last > m_min)
        start = arrow + static_cast<int>(int64_t(track - length) * (int64_t(shown) - m_min) /
                                         (int64_t(last) - m_min));
}

TRect TScrollBar::Span(int from, int to) const {
    // Turns a stretch along the bar into a rect across its full thickness, for either kind.
    return m_kind == sbHorizontal ? TRect{from, 0, to, ClientHeight()} : TRect{0, from, ClientWidth(), to};
}

TRect TScrollBar::UpArrowRect() const {
    return Span(0, ArrowSize());
}

TRect TScrollBar::DownArrowRect() const {
    return Span(Length() - ArrowSize(), Length());
}

TRect TScrollBar::ThumbRect() const {
    int start, length;
    ThumbSpan(start, length);
    return length ? Span(start, start + length) : TRect{};
}

TScrollBar::Part TScrollBar::PartAt(int along) const {
    int arrow = ArrowSize();
    // The arrows are tested first, so they win over anything overlapping them.
    if (along < arrow) return Part::UpArrow;
    if (along >= Length() - arrow) return Part::DownArrow;
    int start, length;
    ThumbSpan(start, length);
    // Without a thumb, the track between the arrows is no part.
    if (!length) return Part::None;
    if (along < start) return Part::PageUp;
    if (along >= start + length) return Part::PageDown;
    return Part::Thumb;
}

void TScrollBar::RepeatStep() {
    switch (m_pressed) {
    case Part::UpArrow:
        DoScroll(scLineUp, Stepped(m_position, m_smallChange, -1));
        break;
    case Part::DownArrow:
        DoScroll(scLineDown, Stepped(m_position, m_smallChange, 1));
        break;
    case Part::PageUp:
    case Part::PageDown: {
        // Paging stops once the thumb has reached the mouse.
        if (PartAt(m_pressAlong) != m_pressed) return;
        if (m_pressed == Part::PageUp)
            DoScroll(scPageUp, Stepped(m_position, m_largeChange, -1));
        else
            DoScroll(scPageDown, Stepped(m_position, m_largeChange, 1));
        break;
    }
    default:
        break;
    }
}

void TScrollBar::StopRepeat() {
    // The timer exists only with a handle. The flag is cleared in either case.
    if (m_timerRunning && HandleAllocated()) KillTimer(m_handle, kRepeatTimer);
    m_timerRunning = false;
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this); // OnMouseDown may free the bar
    TCustomControl::MouseDown(button, shift, x, y);
    // Right and middle presses, and presses on a disabled bar, get only the base handling.
    if (!alive.Alive() || button != mbLeft || !Enabled()) return;
    int along = Along(x, y);
    m_pressed = PartAt(along);
    m_pressAlong = along;
    if (m_pressed == Part::None) return;
    if (m_pressed == Part::Thumb) {
        int start, length;
        ThumbSpan(start, length);
        // Remembers where in the thumb it was grabbed, so the drag keeps that point under the
        // mouse.
        m_grabOffset = along - start;
        m_trackPosition = m_position;
        Invalidate();
        return;
    }
    // Steps once at once. The timer then repeats after the first delay.
    RepeatStep();
    if (!alive.Alive()) return; // OnScroll or OnChange freed the bar
    // Starts the timer only if a part is still pressed after the step.
    if (m_pressed != Part::None && HandleAllocated()) {
        SetTimer(m_handle, kRepeatTimer, kFirstRepeatDelay);
        m_timerRunning = true;
    }
    Invalidate();
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (m_pressed == Part::PageUp || m_pressed == Part::PageDown) m_pressAlong = Along(x, y);
    if (m_pressed != Part::Thumb) return;
    int arrow = ArrowSize();
    int start, length;
    ThumbSpan(start, length);
    // free is the room the thumb can move through on the track.
    int free = Length() - 2 * arrow - length;
    int last = LastThumbPosition();
    int position = m_min;
    if (free > 0 && last > m_min) {
        int64_t offset = std::clamp(Along(x, y) - m_grabOffset - arrow, 0, free);
        // Rounds the offset's share of min..last to the nearest position. For example, free 80,
        // range 0..100 and offset 41 give (4100+40)/80=51.
        position = m_min + static_cast<int>((offset * (int64_t(last) - m_min) + free / 2) / free);
    }
    // Nothing is raised unless the position differs from the last one tracked.
    if (position == m_trackPosition) return;
    m_trackPosition = position;
    int scrolled = position;
    TAliveGuard alive(this); // OnScroll may free the bar
    Scroll(scTrack, scrolled);
    if (!alive.Alive()) return;
    // The tracked position takes what OnScroll set, clamped, so the thumb shows it.
    m_trackPosition = std::clamp(scrolled, m_min, m_max);
    SetPosition(m_trackPosition);
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && m_pressed != Part::None) {
        Part part = m_pressed;
        // Cleared before the events, so the handlers see the bar released and no further repeat
        // step runs.
        m_pressed = Part::None;
        StopRepeat();
        TAliveGuard alive(this); // OnScroll or OnChange may free the bar
        // A thumb drag commits with scPosition. Every press then ends with scEndScroll at the
        // current position.
        if (part == Part::Thumb) DoScroll(scPosition, m_trackPosition);
        if (alive.Alive()) DoScroll(scEndScroll, m_position);
        if (!alive.Alive()) return;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TScrollBar::KeyDown(uint16_t& key, TShiftState shift) {
    TAliveGuard alive(this); // OnKeyDown may free the bar
    TCustomControl::KeyDown(key, shift);
    if (!alive.Alive()) return;
    // Direction keys follow the kind: left and right on a horizontal bar, up and down on a
    // vertical one. Page Up, Page Down, Home and End work on both.
    bool back = m_kind == sbHorizontal ? key == VK_LEFT : key == VK_UP;
    bool forward = m_kind == sbHorizontal ? key == VK_RIGHT : key == VK_DOWN;
    if (back)
        DoScroll(scLineUp, Stepped(m_position, m_smallChange, -1));
    else if (forward)
        DoScroll(scLineDown, Stepped(m_position, m_smallChange, 1));
    else if (key == VK_PRIOR)
        DoScroll(scPageUp, Stepped(m_position, m_largeChange, -1));
    else if (key == VK_NEXT)
        DoScroll(scPageDown, Stepped(m_position, m_largeChange, 1));
    else if (key == VK_HOME)
        DoScroll(scTop, m_min);
    else if (key == VK_END)
        DoScroll(scBottom, m_max);
}

void TScrollBar::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_TIMER:
        if (message.WParam == kRepeatTimer && m_pressed != Part::None && m_pressed != Part::Thumb) {
            // Each tick resets the timer to the short delay, so the 400 ms first wait turns into
            // 50 ms repeats.
            SetTimer(m_handle, kRepeatTimer, kRepeatDelay);
            RepeatStep();
        }
        return;
    case WM_GETDLGCODE:
        // Asks dialog key handling to pass the arrow keys here instead of moving the focus with
        // them.
        message.Result = DLGC_WANTARROWS;
        return;
    case WM_CAPTURECHANGED:
        // Losing the capture during a left press ends the press and the repeat without raising
        // scroll events.
        if (m_pressed != Part::None && static_cast<HWND>(message.LParam) != m_handle &&
            m_controlState.Contains(csLButtonDown)) {
            m_pressed = Part::None;
            StopRepeat();
            Invalidate();
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

void TScrollBar::Paint() {
    TControlCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    TRect all = ClientRect();
    FillColor(dc, all, cl3DLight);
    int start, length;
    ThumbSpan(start, length);
    // The pressed side of the track is drawn dark between its arrow and the thumb.
    if (m_pressed == Part::PageUp) FillColor(dc, Span(ArrowSize(), start), clBtnShadow);
    if (m_pressed == Part::PageDown) FillColor(dc, Span(start + length, Length() - ArrowSize()), clBtnShadow);

    TColor mark = Enabled() ? clBtnText : clGrayText;
    auto button = [&](TRect r, bool pressed) {
        // An empty rect draws nothing and comes back unchanged.
        if (r.IsEmpty()) return r;
        FillColor(dc, r, clBtnFace);
        TRect inner = r;
        Frame3D(dc, inner, pressed ? clBtnShadow : clBtnHighlight, clBtnShadow, 1);
        return inner;
    };
    auto arrow = [&](TRect r, bool up, bool pressed) {
        TRect inner = button(r, pressed);
        if (inner.IsEmpty()) return;
        // The triangle is a third of the button's smaller side deep, at least 2. A pressed button
        // shifts it one pixel down and right.
        int size = std::max(2, std::min(inner.Width(), inner.Height()) / 3);
        int cx = (inner.Left + inner.Right) / 2 + (pressed ? 1 : 0);
        int cy = (inner.Top + inner.Bottom) / 2 + (pressed ? 1 : 0);
        // A triangle of filled rows (or columns), one pixel narrower each step.
        for (int i = 0; i < size; ++i) {
            // d places row i, or column i on a horizontal bar. Rows widen away from the tip. For
            // example, with size 4 an up arrow fills rows cy-2..cy+1 with half-widths 0..3.
            int d = up ? i - size / 2 : size / 2 - i;
            if (m_kind == sbVertical)
                FillColor(dc, {cx - i, cy + d, cx + i + 1, cy + d + 1}, mark);
            else
                FillColor(dc, {cx + d, cy - i, cx + d + 1, cy + i + 1}, mark);
        }
    };
    arrow(UpArrowRect(), true, m_pressed == Part::UpArrow);
    arrow(DownArrowRect(), false, m_pressed == Part::DownArrow);
    // The thumb is a raised button with no mark. Nothing is drawn when there is no thumb.
    if (length) button(Span(start, start + length), false);
}

} // namespace kv
