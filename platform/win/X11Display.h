#pragma once
// The X11 driver: top-level windows become X windows, X events become input
// and paint messages, surfaces are presented with XPutImage. A program that
// wants a real display opens one; without it the system stays headless.
#include <chrono>
#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

namespace kv {

// Opens the display (empty: $DISPLAY) on the calling thread, which becomes the
// thread whose message loop serves it. False when it cannot be opened or the
// screen is not a 24-bit true-colour one.
bool UseX11Display(const std::string& name = {});
// Destroys the X windows and returns to headless.
void CloseX11Display();
bool IsX11DisplayOpen();

// The X window showing a top-level window, 0 when there is none.
unsigned long X11WindowOf(HWND hwnd);
// Puts a top-level window inside a host's X window (at its bounds, relative
// to that window). False for a bad handle, a child window or no display.
bool EmbedInX11Window(HWND hwnd, unsigned long parentWindow);
// Presents the whole surface of a top-level window and waits until the
// server has it.
bool PresentNow(HWND hwnd);

// The display's CLIPBOARD selection, from the driver's thread. Without a
// display (or from another thread) UsesX11Clipboard is false and the others
// do nothing.
bool UsesX11Clipboard();
// Makes us the owner with this text; false when the server refused.
bool SetX11ClipboardText(const std::string& text);
// Our own text at once, otherwise the owner's as UTF-8 within the timeout;
// nothing when there is none or no answer came.
std::optional<std::string> X11ClipboardText(std::chrono::milliseconds timeout = std::chrono::seconds(1));
bool X11ClipboardHasText(std::chrono::milliseconds timeout = std::chrono::seconds(1));
// Leaves the selection without an owner.
void ClearX11Clipboard();
// Whether we own the selection: false once another program took it.
bool OwnsX11Clipboard();

} // namespace kv
