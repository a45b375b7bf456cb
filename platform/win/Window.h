#pragma once
// The object behind an HWND. Only the window system reaches it; hosts and
// controls hold handles. The tree and everything but the handle and the queue
// belong to the thread that created the window.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Messages.h"

namespace kv {

class MessageQueue;
class WindowSurface;

struct WindowClassInfo {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    TCursor cursor = 0;
};

class Window {
public:
    HWND handle = 0;
    std::shared_ptr<const WindowClassInfo> windowClass;
    WNDPROC proc = nullptr;
    std::shared_ptr<MessageQueue> queue; // the creating thread's queue; never changes

    Window* parent = nullptr;      // not owned; null for a top-level window
    std::vector<Window*> children; // not owned; bottom of the z-order first
    TRect bounds;                  // in the parent's client coordinates (screen for a top-level window)
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::string text;
    TCursor cursor = 0;
    int tabOrder = 0; // sort key among siblings for Tab navigation

    // Painting state: one rectangle coalesces every invalidation until the next paint.
    TRect invalid;
    bool paintQueued = false;
    uint64_t validations = 0; // counts BeginPaint/ValidateRect, to detect a WM_PAINT nobody answered

    std::unique_ptr<WindowSurface> surface; // top-level windows only
    void* driverData = nullptr;             // the display driver's record for a top-level window

    std::atomic<bool> destroyed{false};
    bool destroying = false;

    bool IsTopLevel() const { return parent == nullptr; }
    bool IsVisible() const { return (style & WS_VISIBLE) != 0; }
    bool IsEnabled() const { return (style & WS_DISABLED) == 0; }
    TRect ClientRect() const { return {0, 0, bounds.Width(), bounds.Height()}; }

    // Visible with every ancestor.
    bool IsShowing() const;
    bool IsEnabledWithAncestors() const;
    // The top-level window of this tree.
    Window* Root();
    // The client origin in screen coordinates.
    TPoint ScreenOrigin() const;
    // The client origin in the coordinates of the top-level window's surface.
    TPoint SurfaceOrigin() const;
};

} // namespace kv
