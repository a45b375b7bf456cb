#pragma once
// Turns raw input into the messages the original delivers: mouse messages to
// the capture window or the window under the pointer, double-clicks in place
// of a second press, the wheel to the focus, keys to the focus after asking it
// whether it takes Tab and arrows before they move the focus; and
// WM_MOUSELEAVE to the window the pointer was over when it goes elsewhere
// (another window, a child, off our windows altogether).
#include <array>
#include <cstdint>

#include "platform/win/InputEvent.h"
#include "platform/win/Window.h"

namespace kv {

class InputRouter {
public:
    static InputRouter& Instance();

    // False when the event produced no message (nobody under the pointer,
    // or a key consumed by focus navigation).
    bool Route(const InputEvent& event, MSG& msg);

    HWND Capture() const { return m_capture; }
    HWND SetCapture(HWND hwnd, bool implicit);
    bool ReleaseCapture();
    void FinishImplicitCapture();

    HWND Focus() const { return m_focus; }
    HWND SetFocus(HWND hwnd);
    HWND Active() const { return m_active; }
    HWND SetActive(HWND hwnd, UINT how);
    bool SettingFocus() const { return m_settingFocus; }
    void Forget(Window& window, bool destroying);

    int16_t KeyState(int vk) const;
    void ResetButtons() {
        m_buttons = 0;
        m_lastClick = {};
    }
    void SetKeyDown(UINT vk, bool down);

    // The window the pointer was last seen over, 0 for none.
    HWND Hover() const { return m_hover; }
    // Forgets it without telling it (a fresh start of the input state).
    void ResetHover() { m_hover = 0; }

    TPoint CursorPos() const { return m_cursorPos; }
    TCursor Cursor() const { return m_cursor; }
    TCursor SetCursor(TCursor cursor);
    // The cursor id a window asks for: its own, else its class's, else its parent's; the arrow at the top.
    static TCursor ResolveCursor(const Window& window);

    UINT DoubleClickTime() const { return m_doubleClickTime; }
    void SetDoubleClickTime(UINT ms) { m_doubleClickTime = ms; }

    // The character a key types on a US layout, 0 for none; Ctrl with a letter gives its control code.
    static char32_t CharForKey(UINT vk, bool shift, bool ctrl);

    // Moves the focus to the next (or previous) tab stop of the focus window's top-level window.
    bool Navigate(Window& from, bool forward);

private:
    InputRouter() = default;

    HWND MouseTarget(TPoint screen) const;
    WPARAM MouseKeys() const;
    bool RouteButton(const InputEvent& event, MSG& msg);
    bool RouteKey(const InputEvent& event, MSG& msg);
    bool Claims(Window& window, UINT vk, LPARAM keyData);
    bool NavigateSiblings(Window& from, bool forward);
    void UpdateCursor(HWND target);
    // The pointer is now over under: the window it was over hears that it left.
    void UpdateHover(HWND under);

    HWND m_capture = 0;
    bool m_captureImplicit = false;
    bool m_releasePending = false;
    HWND m_focus = 0;
    HWND m_active = 0;
    bool m_settingFocus = false;
    std::array<uint8_t, 256> m_keys{}; // bit 7 down, bit 0 toggle
    TPoint m_cursorPos;
    TCursor m_cursor = -2;
    HWND m_cursorWindow = 0;
    HWND m_hover = 0;
    unsigned m_buttons = 0;
    UINT m_doubleClickTime = 500;

    struct LastClick {
        bool armed = false;
        HWND hwnd = 0;
        MouseButton button = MouseButton::Left;
        uint64_t time = 0;
        TPoint pt;
    } m_lastClick;
};

} // namespace kv
