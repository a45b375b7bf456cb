#pragma once
// Input state: capture, focus, activation, keys and the cursor.
#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"

namespace kv {

// Mouse messages go to the capture window wherever the pointer is. A button
// press captures implicitly until the last button is released; SetCapture
// holds until ReleaseCapture. The window losing capture gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Sends WM_KILLFOCUS (wParam: the new focus) and WM_SETFOCUS (wParam: the old).
// A hidden or disabled window cannot take the focus: the answer is 0 and nothing changes.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

// Bit 15 set (negative) while the key is down, bit 0 toggled by every press.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);

TPoint GetCursorPos();
// The cursor shown now; answers the previous one.
TCursor SetCursor(TCursor cursor);
TCursor GetCursor();

UINT GetDoubleClickTime();
bool SetDoubleClickTime(UINT ms);
int32_t GetSystemMetrics(int index);

} // namespace kv
