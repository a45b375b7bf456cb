#pragma once
// Messages and timers. Messages to a handle that is not (or no longer) a
// window are dropped: SendMessage answers 0, PostMessage false.
#include "platform/win/Messages.h"

namespace kv {

// Calls the window procedure now; from another thread, waits until the
// window's thread has run it.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues for the window's thread. Safe from any thread.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// A message with no window for the calling thread's queue.
bool PostThreadMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);

// Blocks until a message arrives; false for WM_QUIT.
bool GetMessage(MSG& msg, HWND filter = 0, UINT min = 0, UINT max = 0);
bool PeekMessage(MSG& msg, HWND filter = 0, UINT min = 0, UINT max = 0, UINT remove = PM_REMOVE);
// Blocks until something is in the queue.
void WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR) for a key-down that types a character, to the window that got the key-down.
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The time and cursor position of the message last retrieved.
DWORD GetMessageTime();
TPoint GetMessagePos();

// Starts or restarts a timer; elapse below USER_TIMER_MINIMUM is raised to it.
// Without a window the id is chosen and returned. 0 for a bad window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
bool KillTimer(HWND hwnd, UINT_PTR id);

} // namespace kv
