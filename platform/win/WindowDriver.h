#pragma once
// What a display needs to hear from the window system. Without a driver the
// system runs headless: windows exist only as surfaces and input is injected.
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace kv {

class Window;

class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    // A top-level window appeared, changed bounds, visibility or title, or went away.
    virtual void TopLevelCreated(Window& window) = 0;
    virtual void TopLevelChanged(Window& window) = 0;
    virtual void TopLevelDestroyed(Window& window) = 0;
    // Shows the dirty part (surface coordinates) of a top-level window's surface.
    virtual void Present(Window& window, const TRect& area) = 0;
    // The cursor over a top-level window changed.
    virtual void CursorChanged(Window& topLevel, TCursor cursor) = 0;
    // Turns what the display reported into input events and invalidations.
    virtual void PollEvents() = 0;
    // A descriptor that becomes readable when the display has news; -1 for none.
    virtual int EventFd() const = 0;
    // Events already read from the descriptor but not yet handled.
    virtual bool HasQueuedEvents() const = 0;
    // The thread the driver runs on (it polls only there).
    virtual bool IsDriverThread() const = 0;
    // Shows a top-level window inside a window of the display that the host
    // names; false when there is no such window.
    virtual bool Embed(Window& window, uintptr_t foreignParent) = 0;
};

} // namespace kv
