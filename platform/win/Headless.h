#pragma once
// The test driver: injects input as a user would give it, runs the queue
// until idle, moves a virtual clock with the timers firing in order, and
// reads what the windows show. Everything runs on the calling (GUI) thread.
#include <cstdint>
#include <string>

#include "platform/win/InputEvent.h"
#include "platform/win/WinTypes.h"

namespace kv {

class Headless {
public:
    // Screen coordinates.
    static void MouseMove(TPoint screen);
    static void MouseDown(TPoint screen, MouseButton button = MouseButton::Left);
    static void MouseUp(TPoint screen, MouseButton button = MouseButton::Left);
    static void Click(TPoint screen, MouseButton button = MouseButton::Left);
    static void DoubleClick(TPoint screen, MouseButton button = MouseButton::Left);
    // delta: WHEEL_DELTA per notch, positive away from the user.
    static void Wheel(TPoint screen, int32_t delta);
    // The pointer leaves the display's windows (off the top-level window).
    static void MouseOut();
    // A point in a window's client coordinates, on the screen.
    static TPoint ScreenPoint(HWND hwnd, TPoint client);

    // The character a key types follows the injected Shift and Ctrl.
    static void KeyDown(UINT vk);
    static void KeyUp(UINT vk);
    static void Press(UINT vk);
    // UTF-8 text, key by key; characters without a key come as VK_PACKET.
    static void TypeText(const std::string& text);

    // Gets, translates and dispatches until nothing waits; answers how many
    // messages ran. Throws when the queue is still busy after limit messages.
    static size_t Pump(size_t limit = 1000000);
    // Moves the installed VirtualClock by ms, stopping at every timer that
    // falls due on the way so that timers fire in order, and pumps after each
    // step. Throws when the clock in force is not a VirtualClock.
    static void AdvanceTime(uint64_t ms);

    // Writes what a window shows on its top-level surface as a PNG; false on failure.
    static bool CaptureToPNG(HWND hwnd, const std::string& path);
    // A pixel of a window (client coordinates) as 0x00RRGGBB.
    static uint32_t PixelAt(HWND hwnd, TPoint client);

    // Forgets injected keys and buttons still down, for a test's fresh start.
    static void ResetInput();

private:
    static void Push(InputEvent event);
};

} // namespace kv
