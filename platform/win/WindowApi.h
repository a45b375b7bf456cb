#pragma once
// Windows: classes, creation and destruction, the tree, bounds, visibility,
// z-order and coordinates. A bad handle makes these answer 0 or false, as the
// original does; nothing else happens.
#include <string>

#include "platform/win/Messages.h"

namespace kv {

// Throws EInvalidArgument for a nameless class, a missing procedure or a name in use.
void RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(const std::string& className);
bool IsClassRegistered(const std::string& className);
// The registration of a class; false when there is none.
bool GetClassInfo(const std::string& className, WNDCLASS& wc);

// Bounds are in the parent's client coordinates, screen coordinates for a
// window without parent. With a display open, parent may also name a host's
// X window: the new window is then a top-level window shown inside it. Sends WM_NCCREATE, WM_CREATE (lParam:
// CREATESTRUCT*) and, for WS_VISIBLE, shows the window. Throws EInvalidArgument for an unknown class and
// EInvalidHandle for a bad parent; a window whose WM_NCCREATE answers 0 or whose WM_CREATE answers -1 is
// destroyed and 0 returned.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName, DWORD style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, void* param = nullptr);
inline HWND CreateWindow(const std::string& className, const std::string& windowName, DWORD style, int32_t x,
                         int32_t y, int32_t width, int32_t height, HWND parent, void* param = nullptr) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, param);
}
// Destroys the window and its children (WM_DESTROY parent first, WM_NCDESTROY
// children first), its timers and the messages waiting for it.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

HWND GetParent(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
bool IsChild(HWND parent, HWND hwnd);
// GW_CHILD gives the topmost child; GW_HWNDNEXT goes down the z-order.
HWND GetWindow(HWND hwnd, UINT command);
// Every window of the process without a parent, topmost first.
std::vector<HWND> GetTopLevelWindows();

bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint = true);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  UINT flags);
bool BringWindowToTop(HWND hwnd);
// Answers whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
// Visible together with every ancestor.
bool IsWindowVisible(HWND hwnd);
// Answers whether the window was disabled before.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// The window rectangle in screen coordinates; the client rectangle at (0, 0).
// Windows have no frame: the client area is the whole window.
bool GetWindowRect(HWND hwnd, TRect& rect);
bool GetClientRect(HWND hwnd, TRect& rect);
bool ScreenToClient(HWND hwnd, TPoint& point);
bool ClientToScreen(HWND hwnd, TPoint& point);
// Maps from one window's client coordinates to another's; 0 stands for the screen.
bool MapWindowPoints(HWND from, HWND to, TPoint& point);
// The deepest visible window at a screen point, 0 for none.
HWND WindowFromPoint(TPoint screen);
// The visible child (or the window itself) at a client point; 0 outside.
HWND ChildWindowFromPoint(HWND parent, TPoint client);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Answers the previous value; GWL_STYLE keeps WS_VISIBLE and WS_DISABLED to ShowWindow and EnableWindow.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
std::string GetWindowText(HWND hwnd);
bool SetWindowText(HWND hwnd, const std::string& text);
std::string GetClassName(HWND hwnd);
int32_t GetDlgCtrlID(HWND hwnd);

// The cursor shown over the window; crDefault defers to the parent, then to the class.
bool SetWindowCursor(HWND hwnd, TCursor cursor);
TCursor GetWindowCursor(HWND hwnd);
// The sort key among siblings for Tab navigation; windows start in creation order.
bool SetWindowTabOrder(HWND hwnd, int order);

} // namespace kv
