/*
 * Parent-chain walks over the window tree: visibility and enabled state including ancestors, the
 * root, and the client origin in screen or surface coordinates.
 */
#include "platform/win/Window.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/WindowSurface.h"

namespace kv {

bool Window::IsShowing() const {
    for (const Window* w = this; w; w = w->parent)
        if (!w->IsVisible()) return false;
    return true;
}

bool Window::IsEnabledWithAncestors() const {
    for (const Window* w = this; w; w = w->parent)
        if (!w->IsEnabled()) return false;
    return true;
}

Window* Window::Root() {
    Window* w = this;
    while (w->parent)
        w = w->parent;
    return w;
}

// Includes the top-level window's bounds, which are in screen coordinates.
TPoint Window::ScreenOrigin() const {
    TPoint p;
    for (const Window* w = this; w; w = w->parent)
        p = p + w->bounds.TopLeft();
    return p;
}

// Stops before the top-level window. A child at (10,20) in a top-level window at (300,200) has
// surface origin (10,20) and screen origin (310,220).
TPoint Window::SurfaceOrigin() const {
    TPoint p;
    for (const Window* w = this; w->parent; w = w->parent)
        p = p + w->bounds.TopLeft();
    return p;
}

} // namespace kv
