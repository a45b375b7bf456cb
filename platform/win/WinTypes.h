#pragma once
// The value types of the window system, with the original's names and sizes:
// 32-bit handles, pointer-size message parameters, the MSG record a host's
// message loop passes around, and the records of window creation.
#include <cstdint>
#include <string>

#include "platform/gdi/Geometry.h"
#include "platform/rtl/HandleTable.h"

namespace kv {

using HWND = HandleValue;
using UINT = uint32_t;
using DWORD = uint32_t;
using BOOL = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using ATOM = uint16_t;
using TCursor = int32_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// One message as GetMessage/PeekMessage hand it out.
struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0; // clock ticks in milliseconds, truncated to 32 bits
    TPoint pt;      // the cursor in screen coordinates when the message was made
};

struct WNDCLASS {
    UINT style = 0; // CS_ flags; CS_DBLCLKS is needed for double-click messages
    WNDPROC lpfnWndProc = nullptr;
    TCursor hCursor = 0; // the cursor id shown over the window class; 0: inherit
    std::string lpszClassName;
};

// What WM_NCCREATE and WM_CREATE carry in lParam (a pointer to this record).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    std::string lpszName;
    std::string lpszClass;
};

// Word packing of lParam and wParam. Coordinates are signed 16-bit values, so
// a point left of or above a window survives the round trip.
constexpr uint16_t LOWORD(uintptr_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
constexpr uint16_t HIWORD(uintptr_t v) {
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(int32_t lo, int32_t hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>((static_cast<uint32_t>(hi) & 0xFFFF) << 16) |
                               (static_cast<uint32_t>(lo) & 0xFFFF));
}
constexpr WPARAM MAKEWPARAM(int32_t lo, int32_t hi) {
    return static_cast<WPARAM>((static_cast<uint32_t>(hi) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(lo) & 0xFFFF));
}
constexpr int32_t GET_X_LPARAM(LPARAM l) {
    return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
}
constexpr int32_t GET_Y_LPARAM(LPARAM l) {
    return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)));
}
constexpr int32_t GET_WHEEL_DELTA_WPARAM(WPARAM w) {
    return static_cast<int16_t>(HIWORD(w));
}
constexpr uint32_t GET_KEYSTATE_WPARAM(WPARAM w) {
    return LOWORD(w);
}
inline TPoint PointFromLParam(LPARAM l) {
    return {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
}
inline LPARAM LParamFromPoint(TPoint p) {
    return MAKELPARAM(p.X, p.Y);
}

} // namespace kv
