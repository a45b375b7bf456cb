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
// GetDCEx flags.
constexpr DWORD DCX_WINDOW = 0x0001;
constexpr DWORD DCX_CACHE = 0x0002;
constexpr DWORD DCX_CLIPCHILDREN = 0x0008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x0010;
constexpr DWORD DCX_PARENTCLIP = 0x0020;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x0400;

// Drawing outside painting (rubber bands, splitter feedback) onto the
// visible client area, children and siblings above cut out; the next paint
// overwrites it. GetDC(0) gives a DC for measuring text that draws nothing.
HDC GetDC(HWND hwnd);
// Like GetDC, but children and siblings above are cut out only with
// DCX_CLIPCHILDREN and DCX_CLIPSIBLINGS; the clip region argument is not used.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);

} // namespace kv
