/*
 * Exposes the InputRouter singleton's state as Win32-style free functions. The getters pass each
 * handle through FindOwnWindow, so a capture, focus or active handle whose window is no longer
 * known reads as 0. The setters forward to the router, which sends WM_CAPTURECHANGED,
 * WM_KILLFOCUS, WM_SETFOCUS and WM_ACTIVATE itself.
 */
#include "platform/win/InputApi.h"

#include "platform/win/InputRouter.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSystem.h"

namespace kv {

namespace detail {
// Drops the router's references to window and its descendants; capture, focus and activation go in
// any case, while the hover, the cursor window and the last click go only when destroying.
void ForgetInput(Window& window, bool destroying) {
    InputRouter::Instance().Forget(window, destroying);
}
} // namespace detail

HWND SetCapture(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    // An explicit capture: unlike the implicit one a button press takes, it outlasts the release
    // of the buttons.
    return InputRouter::Instance().SetCapture(hwnd, false);
}

bool ReleaseCapture() {
    return InputRouter::Instance().ReleaseCapture();
}

HWND GetCapture() {
    HWND h = InputRouter::Instance().Capture();
    return detail::FindOwnWindow(h) ? h : 0;
}

HWND SetFocus(HWND hwnd) {
    return InputRouter::Instance().SetFocus(hwnd);
}

HWND GetFocus() {
    HWND h = InputRouter::Instance().Focus();
    return detail::FindOwnWindow(h) ? h : 0;
}

HWND SetActiveWindow(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w || !w->IsShowing()) return 0;
    // Activation goes to the root of the window's tree, not to the window itself, and the answer
    // is the previously active window.
    return InputRouter::Instance().SetActive(w->Root()->handle, WA_ACTIVE);
}

HWND GetActiveWindow() {
    HWND h = InputRouter::Instance().Active();
    return detail::FindOwnWindow(h) ? h : 0;
}

int16_t GetKeyState(int vk) {
    return InputRouter::Instance().KeyState(vk);
}

int16_t GetAsyncKeyState(int vk) {
    // Only whether the key is down now; the press-since-last-call bit is not kept.
    return static_cast<int16_t>(InputRouter::Instance().KeyState(vk) & 0x8000);
}

TPoint GetCursorPos() {
    return InputRouter::Instance().CursorPos();
}

TCursor SetCursor(TCursor cursor) {
    return InputRouter::Instance().SetCursor(cursor);
}

TCursor GetCursor() {
    return InputRouter::Instance().Cursor();
}

UINT GetDoubleClickTime() {
    return InputRouter::Instance().DoubleClickTime();
}

bool SetDoubleClickTime(UINT ms) {
    // A 0 is taken as 500 ms.
    InputRouter::Instance().SetDoubleClickTime(ms == 0 ? 500 : ms);
    return true;
}

int32_t GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return WindowSystem::Instance().ScreenSize().cx;
    case SM_CYSCREEN:
        return WindowSystem::Instance().ScreenSize().cy;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        // A 4-pixel square, matching the router's slop of 2 pixels to each side of the first
        // click.
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    default:
        // Metrics not listed read as 0.
        return 0;
    }
}

} // namespace kv
