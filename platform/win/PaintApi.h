#pragma once
// Painting. Invalidations of a window coalesce into one rectangle and one
// WM_PAINT, which comes only when no other message waits. Nothing is ever
// erased: WM_PAINT paints every pixel of the update rectangle it needs.
#include "platform/win/Messages.h"
#include "platform/win/WindowDC.h"

namespace kv {

struct PAINTSTRUCT {
    HDC hdc = 0;
    bool fErase = false;
    TRect rcPaint; // client coordinates
};

// rect null: the whole client area. erase is accepted and ignored. GUI thread.
bool InvalidateRect(HWND hwnd, const TRect* rect, bool erase = false);
bool ValidateRect(HWND hwnd, const TRect* rect);
// The pending update rectangle; false when there is none.
bool GetUpdateRect(HWND hwnd, TRect& rect);
// Sends WM_PAINT now when the window has something to paint.
bool UpdateWindow(HWND hwnd);

// The DC draws on the top-level window's surface with the window's client
// origin, clipped to the update rectangle and to what of the window is
// visible (parent, children and siblings above cut it).
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps);
// Drawing outside painting (rubber bands): the whole visible client area;
// the next paint overwrites it.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

} // namespace kv
