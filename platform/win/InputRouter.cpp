/*
 * Turns raw input events into window messages and keeps the input state they share: pointer
 * position, held buttons, a 256-entry key table (bit 7 down, bit 0 toggled by each press),
 * capture, focus, the active root window, the hovered window and the last click. Route picks a
 * target and fills a MSG for the caller to dispatch, or answers false when the event is consumed
 * or has no target. Notifications such as WM_SETFOCUS, WM_ACTIVATE, WM_CAPTURECHANGED and
 * WM_MOUSELEAVE are instead sent at once through CallProc. Because handlers can destroy windows,
 * handles are looked up again after such calls. Tab and arrow keys move the focus here unless the
 * focused window claims them.
 */
#include "platform/win/InputRouter.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/win/Cursors.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSystem.h"

namespace kv {

namespace {

constexpr int32_t kDoubleClickSlop = 2; // half of SM_CXDOUBLECLK

// Buttons are tracked under their virtual-key codes too, so GetKeyState sees a held button as a
// held key.
UINT ButtonVk(MouseButton b) {
    switch (b) {
    case MouseButton::Left:
        return VK_LBUTTON;
    case MouseButton::Right:
        return VK_RBUTTON;
    case MouseButton::Middle:
        return VK_MBUTTON;
    }
    return VK_LBUTTON;
}

// The MK_ bits kept in m_buttons and reported in the wParam of mouse messages.
unsigned ButtonBit(MouseButton b) {
    switch (b) {
    case MouseButton::Left:
        return MK_LBUTTON;
    case MouseButton::Right:
        return MK_RBUTTON;
    case MouseButton::Middle:
        return MK_MBUTTON;
    }
    return MK_LBUTTON;
}

// Relies on each button's down, up and double-click messages having consecutive codes.
UINT ButtonMessage(MouseButton b, int which) { // which: 0 down, 1 up, 2 double-click
    switch (b) {
    case MouseButton::Left:
        return WM_LBUTTONDOWN + which;
    case MouseButton::Right:
        return WM_RBUTTONDOWN + which;
    case MouseButton::Middle:
        return WM_MBUTTONDOWN + which;
    }
    return WM_LBUTTONDOWN;
}

TPoint ToClient(HWND hwnd, TPoint screen) {
    ScreenToClient(hwnd, screen);
    return screen;
}

// Showing and enabled windows of a tree, depth first in tab order.
void CollectTabOrder(Window& w, std::vector<Window*>& out) {
    // Sorting works on a copy, so the window's own child order stays; stable_sort keeps children
    // with equal tabOrder in that order. A hidden or disabled window is skipped with its whole
    // subtree.
    std::vector<Window*> kids = w.children;
    std::stable_sort(kids.begin(), kids.end(),
                     [](Window* a, Window* b) { return a->tabOrder < b->tabOrder; });
    for (Window* c : kids) {
        if (!c->IsVisible() || !c->IsEnabled()) continue;
        out.push_back(c);
        CollectTabOrder(*c, out);
    }
}

} // namespace

// Built on first use and never destroyed.
InputRouter& InputRouter::Instance() {
    static InputRouter* instance = new InputRouter;
    return *instance;
}

HWND InputRouter::MouseTarget(TPoint screen) const {
    // A live capture takes every mouse event; otherwise the window under the pointer counts only
    // if it and all its ancestors are enabled, and an answer of 0 drops the event.
    if (m_capture && detail::FindOwnWindow(m_capture)) return m_capture;
    HWND hit = WindowFromPoint(screen);
    if (!hit || !IsWindowEnabled(hit)) return 0;
    auto w = detail::FindOwnWindow(hit);
    return w && w->IsEnabledWithAncestors() ? hit : 0;
}

WPARAM InputRouter::MouseKeys() const {
    WPARAM keys = m_buttons;
    // Shift and Ctrl come from the key table, so they follow the key events routed before this
    // one.
    if (m_keys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (m_keys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    return keys;
}

bool InputRouter::Route(const InputEvent& event, MSG& msg) {
    // A release left pending by the previous button-up happens only now, so that button-up itself
    // still went to the capture window.
    FinishImplicitCapture();
    msg = MSG{};
    msg.time = static_cast<DWORD>(event.time);
    msg.pt = event.pt;
    switch (event.kind) {
    case InputEvent::Kind::MouseMove: {
        m_cursorPos = event.pt;
        // Whatever has the capture, the window under the pointer is the one it is over.
        UpdateHover(WindowFromPoint(event.pt));
        HWND target = MouseTarget(event.pt);
        if (!target) return false;
        // No WM_SETCURSOR is sent while a window holds the capture.
        if (!m_capture) UpdateCursor(target);
        // The WM_SETCURSOR handler may have destroyed the target.
        if (!detail::FindOwnWindow(target)) return false;
        msg.hwnd = target;
        msg.message = WM_MOUSEMOVE;
        msg.wParam = MouseKeys();
        msg.lParam = LParamFromPoint(ToClient(target, event.pt));
        return true;
    }
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::ButtonUp:
        return RouteButton(event, msg);
    case InputEvent::Kind::Wheel: {
        m_cursorPos = event.pt;
        // The wheel goes to the focused window when there is one, else to the window under the
        // pointer; unlike the other mouse messages, its lParam stays in screen coordinates.
        HWND target = m_focus && detail::FindOwnWindow(m_focus) ? m_focus : MouseTarget(event.pt);
        if (!target) return false;
        msg.hwnd = target;
        msg.message = WM_MOUSEWHEEL;
        // Low word: the button and key flags; high word: the delta, WHEEL_DELTA for one notch away
        // from the user.
        msg.wParam = MAKEWPARAM(static_cast<int32_t>(MouseKeys()), event.delta);
        msg.lParam = LParamFromPoint(event.pt);
        return true;
    }
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
        return RouteKey(event, msg);
    case InputEvent::Kind::PointerLeft:
        // No message is made; only the window left behind hears of it, through WM_MOUSELEAVE.
        UpdateHover(0);
        return false;
    }
    return false;
}

bool InputRouter::RouteButton(const InputEvent& event, MSG& msg) {
    bool down = event.kind == InputEvent::Kind::ButtonDown;
    // Button state changes before targeting, so the message's wParam already includes a pressed
    // button and no longer includes a released one.
    m_cursorPos = event.pt;
    unsigned bit = ButtonBit(event.button);
    if (down) {
        m_buttons |= bit;
        SetKeyDown(ButtonVk(event.button), true);
    } else {
        m_buttons &= ~bit;
        SetKeyDown(ButtonVk(event.button), false);
    }
    HWND target = MouseTarget(event.pt);
    if (!target) return false;
    int which = down ? 0 : 1;
    if (down) {
        // The first button pressed captures the target implicitly, so the matching release reaches
        // it even off the window.
        if (!m_capture) SetCapture(target, true);
        auto w = detail::FindOwnWindow(target);
        // A press in an inactive tree activates its root first; its WM_ACTIVATE handler can
        // destroy the target, hence the fresh lookup.
        if (w && w->Root()->handle != m_active) SetActive(w->Root()->handle, WA_CLICKACTIVE);
        w = detail::FindOwnWindow(target);
        if (!w) return false;
        const LastClick& last = m_lastClick;
        // A second press counts only on the same window and button, within the double-click time
        // and at most kDoubleClickSlop pixels off on each axis; e.g. presses at (100,100) and
        // (102,98) 300 ms apart, with 500 ms set, qualify, while (103,100) does not.
        bool second = last.armed && last.hwnd == target && last.button == event.button &&
                      event.time - last.time <= m_doubleClickTime &&
                      std::abs(int64_t(event.pt.X) - last.pt.X) <= kDoubleClickSlop &&
                      std::abs(int64_t(event.pt.Y) - last.pt.Y) <= kDoubleClickSlop;
        // Only a class with CS_DBLCLKS gets the double-click message; the record is then disarmed,
        // so a third press is a plain down again. Otherwise this press becomes the new first
        // click.
        if (second && (w->windowClass->style & CS_DBLCLKS)) {
            which = 2;
            m_lastClick.armed = false;
        } else {
            m_lastClick = {true, target, event.button, event.time, event.pt};
        }
    } else if (m_captureImplicit && m_buttons == 0) {
        m_releasePending = true; // after the button-up has been handled
    }
    msg.hwnd = target;
    msg.message = ButtonMessage(event.button, which);
    msg.wParam = MouseKeys();
    msg.lParam = LParamFromPoint(ToClient(target, event.pt));
    return true;
}

bool InputRouter::RouteKey(const InputEvent& event, MSG& msg) {
    bool down = event.kind == InputEvent::Kind::KeyDown;
    // wasDown is read before the update so that an auto-repeated key-down gets bit 30.
    UINT vk = event.vk & 0xFF;
    bool wasDown = (m_keys[vk] & 0x80) != 0;
    SetKeyDown(vk, down);
    // Keys go to the focused window, or to the active root when nothing of ours has the focus.
    HWND target = m_focus && detail::FindOwnWindow(m_focus) ? m_focus : m_active;
    auto w = detail::FindOwnWindow(target);
    if (!w) return false;
    bool alt = (m_keys[VK_MENU] & 0x80) != 0;
    bool ctrl = (m_keys[VK_CONTROL] & 0x80) != 0;
    // keyData: repeat count 1, the virtual-key code in the scan-code field, bit 30 the previous
    // state and bit 31 set on release. E.g. 'A' (0x41) gives 0x00410001 on the first down,
    // 0x40410001 on a repeat and 0xC0410001 on the release.
    LPARAM keyData = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
    if (wasDown || !down) keyData |= LPARAM(1) << 30;
    if (!down) keyData |= LPARAM(1) << 31;
    // Tab and the four arrows, without Alt or Ctrl, move the focus unless the window claims them;
    // Shift+Tab goes back, and Right and Down go forward.
    if (down && !alt && !ctrl) {
        bool tab = vk == VK_TAB;
        bool arrow = vk >= VK_LEFT && vk <= VK_DOWN;
        if ((tab || arrow) && !Claims(*w, vk, keyData)) {
            bool forward = tab ? (m_keys[VK_SHIFT] & 0x80) == 0 : (vk == VK_RIGHT || vk == VK_DOWN);
            // Claims sends messages that may destroy the window, so it is looked up again.
            w = detail::FindOwnWindow(target);
            // When the focus moved, the key is consumed and no message is made; when it could not
            // move, the key is delivered as usual.
            if (w && (tab ? Navigate(*w, forward) : NavigateSiblings(*w, forward))) return false;
            if (!detail::FindOwnWindow(target)) return false;
        }
    }
    // Alt without Ctrl, F10 or the Alt key itself give the WM_SYSKEY messages; Ctrl+Alt gives the
    // plain ones.
    bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    msg.hwnd = target;
    msg.message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    msg.wParam = vk;
    msg.lParam = keyData;
    return true;
}

bool InputRouter::Claims(Window& window, UINT vk, LPARAM keyData) {
    // A window claims the key by a nonzero CM_WANTSPECIALKEY answer or, failing that, by
    // DLGC_WANTALLKEYS or the Tab or arrow bit in its WM_GETDLGCODE answer.
    LRESULT mask = vk == VK_TAB ? DLGC_WANTTAB : DLGC_WANTARROWS;
    if (detail::CallProc(window, CM_WANTSPECIALKEY, vk, keyData) != 0) return true;
    // A window destroyed while answering counts as claiming, so navigation never starts from it.
    if (window.destroyed) return true;
    // The MSG describing the key lives on the stack and is valid only during the call.
    MSG m{window.handle, WM_KEYDOWN, vk, keyData, 0, m_cursorPos};
    LRESULT code = detail::CallProc(window, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&m));
    return (code & (mask | DLGC_WANTALLKEYS)) != 0;
}

bool InputRouter::Navigate(Window& from, bool forward) {
    // Navigation spans the whole tree under from's root, across parents, not just from's siblings.
    Window* root = from.Root();
    std::vector<Window*> order;
    CollectTabOrder(*root, order);
    if (order.empty()) return false;
    auto at = std::find(order.begin(), order.end(), &from);
    size_t n = order.size();
    // When from is not in the list (hidden, disabled or the root itself), start is set so that the
    // first step lands on the first entry going forward or on the last going back.
    size_t start = at == order.end() ? (forward ? n - 1 : 0) : static_cast<size_t>(at - order.begin());
    // Each other entry is tried once, wrapping around; e.g. with four entries and from at index 1,
    // forward tries 2, 3 and 0, then stops at 1. The first entry with WS_TABSTOP gets the focus.
    for (size_t step = 1; step <= n; ++step) {
        size_t i = forward ? (start + step) % n : (start + n - step) % n;
        Window* c = order[i];
        if (c == &from) break;
        if (c->style & WS_TABSTOP) {
            SetFocus(c->handle);
            return true;
        }
    }
    return false;
}

bool InputRouter::NavigateSiblings(Window& from, bool forward) {
    // Arrows cycle only among visible, enabled tab-stop siblings, and only from a tab-stop window
    // that has a parent.
    if (!(from.style & WS_TABSTOP) || !from.parent) return false;
    std::vector<Window*> sibs;
    for (Window* c : from.parent->children)
        if (c->IsVisible() && c->IsEnabled() && (c->style & WS_TABSTOP)) sibs.push_back(c);
    std::stable_sort(sibs.begin(), sibs.end(),
                     [](Window* a, Window* b) { return a->tabOrder < b->tabOrder; });
    auto at = std::find(sibs.begin(), sibs.end(), &from);
    // from must be among them and have another sibling to move to.
    if (at == sibs.end() || sibs.size() < 2) return false;
    size_t n = sibs.size(), i = static_cast<size_t>(at - sibs.begin());
    // Wraps at either end; e.g. forward from the last sibling goes to the first.
    SetFocus(sibs[forward ? (i + 1) % n : (i + n - 1) % n]->handle);
    return true;
}

HWND InputRouter::SetCapture(HWND hwnd, bool implicit) {
    HWND old = m_capture;
    // The new capture is stored before WM_CAPTURECHANGED goes out, so the losing window's handler
    // already sees it; a pending implicit release is cleared.
    m_capture = hwnd;
    m_captureImplicit = implicit;
    m_releasePending = false;
    if (old && old != hwnd)
        if (auto w = detail::FindOwnWindow(old))
            detail::CallProc(*w, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return old;
}

// Always answers true, even when nothing held the capture; the loser's WM_CAPTURECHANGED has
// lParam 0.
bool InputRouter::ReleaseCapture() {
    HWND old = m_capture;
    m_capture = 0;
    m_captureImplicit = false;
    m_releasePending = false;
    if (old)
        if (auto w = detail::FindOwnWindow(old)) detail::CallProc(*w, WM_CAPTURECHANGED, 0, 0);
    return true;
}

void InputRouter::FinishImplicitCapture() {
    // Releases only if the capture is still implicit and every button is up; an explicit
    // SetCapture in the meantime cleared the pending flag, so its capture stays.
    if (!m_releasePending) return;
    m_releasePending = false;
    if (m_capture && m_captureImplicit && m_buttons == 0) ReleaseCapture();
}

HWND InputRouter::SetFocus(HWND hwnd) {
    std::shared_ptr<Window> w;
    if (hwnd) {
        w = detail::FindOwnWindow(hwnd);
        // 0 clears the focus; a destroying, hidden or disabled window, or one under a disabled
        // ancestor, is refused with 0 and no messages.
        if (!w || w->destroying || !w->IsShowing() || !w->IsEnabledWithAncestors()) return 0;
    }
    HWND old = m_focus;
    // Focusing the focused window sends nothing.
    if (old == hwnd) return old;
    struct Guard {
        bool& flag;
        bool saved;
        ~Guard() { flag = saved; }
    } guard{m_settingFocus, m_settingFocus};
    m_settingFocus = true;
    // The root is activated first, so WM_ACTIVATE comes before the focus messages.
    if (w && w->Root()->handle != m_active) SetActive(w->Root()->handle, WA_ACTIVE);
    // m_focus changes before WM_KILLFOCUS, so the old window's handler already sees the new focus.
    m_focus = hwnd;
    if (auto o = detail::FindOwnWindow(old)) detail::CallProc(*o, WM_KILLFOCUS, hwnd, 0);
    // WM_SETFOCUS goes out only if the kill-focus handler neither moved the focus elsewhere nor
    // destroyed the window.
    if (m_focus == hwnd && w && !w->destroyed) detail::CallProc(*w, WM_SETFOCUS, old, 0);
    return old;
}

HWND InputRouter::SetActive(HWND hwnd, UINT how) {
    // The deactivated window hears first, with the new one in lParam; the activated one then gets
    // how (WA_ACTIVE or WA_CLICKACTIVE) with the old one in lParam.
    HWND old = m_active;
    if (old == hwnd) return old;
    m_active = hwnd;
    if (auto o = detail::FindOwnWindow(old))
        detail::CallProc(*o, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hwnd));
    if (auto w = detail::FindOwnWindow(hwnd))
        detail::CallProc(*w, WM_ACTIVATE, how, static_cast<LPARAM>(old));
    return old;
}

void InputRouter::Forget(Window& window, bool destroying) {
    // True when h is window or one of its descendants.
    auto inside = [&](HWND h) {
        auto w = WindowSystem::Instance().Find(h);
        for (Window* p = w.get(); p; p = p->parent)
            if (p == &window) return true;
        return false;
    };
    // Capture, focus and activation are let go on hiding as well as on destroying; the losers are
    // told with 0 where the successor would be.
    if (m_capture && inside(m_capture)) ReleaseCapture();
    if (m_focus && inside(m_focus)) {
        HWND old = m_focus;
        m_focus = 0;
        if (auto o = detail::FindOwnWindow(old)) detail::CallProc(*o, WM_KILLFOCUS, 0, 0);
    }
    if (m_active && inside(m_active)) {
        HWND old = m_active;
        m_active = 0;
        if (auto o = detail::FindOwnWindow(old)) detail::CallProc(*o, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    if (destroying) {
        // Dropping the last click keeps a later press from pairing with a click on a window that
        // is gone.
        if (m_lastClick.hwnd && inside(m_lastClick.hwnd)) m_lastClick = {};
        if (m_cursorWindow && inside(m_cursorWindow)) m_cursorWindow = 0;
        // A window that goes hears nothing more; a hidden one hears the leave
        // with the next move, as the pointer is no longer over it.
        if (m_hover && inside(m_hover)) m_hover = 0;
    }
}

int16_t InputRouter::KeyState(int vk) const {
    // Codes outside 0..255 read as up and untoggled.
    if (vk < 0 || vk > 255) return 0;
    uint8_t k = m_keys[static_cast<size_t>(vk)];
    // Bit 7 maps to bit 15, which makes the answer negative while the key is down; e.g. 0x81 gives
    // 0x8001.
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

void InputRouter::SetKeyDown(UINT vk, bool down) {
    auto set = [&](UINT k) {
        uint8_t& s = m_keys[k & 0xFF];
        // The toggle flips only on the transition to down, so auto-repeats leave it alone; e.g.
        // state 0x00 pressed gives 0x81, released 0x01, and pressed again 0x80.
        if (down && !(s & 0x80)) s ^= 1;
        s = down ? (s | 0x80) : (s & ~0x80);
    };
    set(vk);
    // The generic shift keys follow their left and right halves.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL);
    if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU);
}

// With Ctrl, a letter gives its control code, from 1 for 'A' to 26 for 'Z'; otherwise Shift picks
// the case.
char32_t InputRouter::CharForKey(UINT vk, bool shift, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return vk - 'A' + 1;
        return shift ? vk : vk - 'A' + 'a';
    }
    // Ctrl with any key but a letter types nothing.
    if (ctrl) return 0;
    // With Shift, a digit-row key takes the symbol at the digit's index in the string.
    if (vk >= '0' && vk <= '9') return shift ? U")!@#$%^&*("[vk - '0'] : vk;
    // Numpad digits ignore Shift.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 0x1B;
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    // Keys without a character, such as the arrows, give 0.
    default:
        return 0;
    }
}

TCursor InputRouter::SetCursor(TCursor cursor) {
    TCursor old = m_cursor;
    m_cursor = cursor;
    // The driver hears only of a real change, and only for the tree of the window that
    // UpdateCursor last handled.
    if (old != cursor) {
        auto& ws = WindowSystem::Instance();
        if (auto w = ws.Find(m_cursorWindow); w && ws.Driver())
            ws.Driver()->CursorChanged(*w->Root(), cursor);
    }
    return old;
}

// The window's own cursor wins, then its class's, then the same for each ancestor in turn; crArrow
// when every one is crDefault.
TCursor InputRouter::ResolveCursor(const Window& window) {
    for (const Window* w = &window; w; w = w->parent) {
        if (w->cursor != crDefault) return w->cursor;
        if (w->windowClass && w->windowClass->cursor != crDefault) return w->windowClass->cursor;
    }
    return crArrow;
}

void InputRouter::UpdateHover(HWND under) {
    // m_hover is replaced before WM_MOUSELEAVE goes out, so the handler already sees the new
    // hovered window.
    if (under == m_hover) return;
    const HWND left = m_hover;
    m_hover = under;
    // Sent, not posted: it arrives before the move that found the new window,
    // so a control never sees the pointer on another control first.
    if (auto w = detail::FindOwnWindow(left)) detail::CallProc(*w, WM_MOUSELEAVE, 0, 0);
}

void InputRouter::UpdateCursor(HWND target) {
    auto w = detail::FindOwnWindow(target);
    if (!w) return;
    auto& ws = WindowSystem::Instance();
    // The driver is told the current shape only when the pointer enters another root's tree or
    // comes from no known window; moves within one tree leave it alone.
    if (m_cursorWindow != target && ws.Driver()) {
        // The shape is per X window: entering another tree must reapply it.
        auto before = ws.Find(m_cursorWindow);
        m_cursorWindow = target;
        if (!before || before->Root() != w->Root()) ws.Driver()->CursorChanged(*w->Root(), m_cursor);
    }
    // Set here too for when no driver is installed.
    m_cursorWindow = target;
    // WM_SETCURSOR with HTCLIENT and WM_MOUSEMOVE lets the window set its shape through SetCursor
    // on every move made outside capture.
    detail::CallProc(*w, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, static_cast<int32_t>(WM_MOUSEMOVE)));
}

} // namespace kv
