#pragma once
// Operations the parts of the window system share among themselves; hosts
// and controls use the API headers instead.
#include <memory>

#include "platform/win/Window.h"

namespace kv::detail {

// The live window behind a handle that belongs to the calling thread, or null.
std::shared_ptr<Window> FindOwnWindow(HWND hwnd);
// Calls the window procedure on the calling thread.
LRESULT CallProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// Marks part of a window's client area for the next WM_PAINT.
void Invalidate(Window& window, const TRect& client);
// Marks part of a window and of every visible descendant under it.
void InvalidateTree(Window& window, const TRect& client);
// Area (surface coordinates) changed outside painting, for the display.
void MarkSurfaceDirty(Window& window, const TRect& client);

// A DC kept open across messages (a splitter's feedback) may have drawn since
// the last presentation: its area is shown again.
void MarkOpenDCsDirty();

// A window is leaving (destroyed, hidden or disabled): focus, capture and
// activation inside its tree are dropped.
void ForgetInput(Window& window, bool destroying);
// Releases an implicit capture whose buttons are all up, once its last message has been handled.
void FinishImplicitCapture();

} // namespace kv::detail
