/*
 * Keeps each window's pending repaint as one rectangle and hands out drawing contexts that draw on
 * the top-level window's surface. Invalidate and InvalidateTree grow that rectangle and queue one
 * paint per window until BeginPaint or ValidateRect clears it. Every DC from MakeDC goes into a
 * per-thread map together with its window handle and the bounding box of its clip in surface
 * coordinates. When CloseDC runs, through EndPaint or ReleaseDC, it marks that box dirty on the
 * surface. MarkOpenDCsDirty does the same for DCs that are still open.
 */
#include "platform/win/PaintApi.h"

#include <map>

#include "platform/gdi/Gdi.h"
#include "platform/win/MessageApi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VisibleRegion.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSurface.h"

namespace kv {

namespace detail {

// Clips to the client area and unions into the one invalid rectangle, so (0,0,10,10) and
// (50,50,60,60) become (0,0,60,60). The paint is queued only on the first invalidation since the
// last clear. An empty intersection changes nothing.
void Invalidate(Window& window, const TRect& client) {
    TRect r = client.Intersect(window.ClientRect());
    if (r.IsEmpty()) return;
    window.invalid = window.invalid.Union(r);
    if (!window.paintQueued) {
        window.paintQueued = true;
        window.queue->QueuePaint(window.handle);
    }
}

// client is in this window's client coordinates. A child's bounds are in the same coordinates, so
// the overlap is shifted by the child's top-left. A child at (20,30) and client (0,0,100,100) give
// the child (0,0,80,70). Hidden children and everything under them are skipped.
void InvalidateTree(Window& window, const TRect& client) {
    Invalidate(window, client);
    for (Window* c : window.children) {
        if (!c->IsVisible()) continue;
        TRect part = client.Intersect(c->bounds);
        if (!part.IsEmpty()) InvalidateTree(*c, part.Offset(-c->bounds.Left, -c->bounds.Top));
    }
}

// Moves client coordinates to surface coordinates. Does nothing when the root has no surface.
void MarkSurfaceDirty(Window& window, const TRect& client) {
    Window* root = window.Root();
    if (!root->surface) return;
    TPoint o = window.SurfaceOrigin();
    root->surface->MarkDirty(client.Offset(o.X, o.Y));
}

} // namespace detail

namespace {

// Which window each DC handed out by GetDC/BeginPaint draws on, and where.
struct OpenDC {
    // The window the DC was made for; 0 for a GetDC(0) measuring DC.
    HWND hwnd;
    // The bounding box of the DC's clip in surface coordinates; this area is marked dirty when the
    // DC closes.
    TRect surfaceArea;
};
// Per-thread, so CloseDC and ReleaseDC find only DCs opened on the calling thread.
std::map<HDC, OpenDC>& OpenDCs() {
    thread_local std::map<HDC, OpenDC> open;
    return open;
}

// Returns 0 when the root has no surface. The clip is the visible region cut to clientClip, taken
// into surface coordinates. The DC's origin is the window's surface origin, so callers draw in
// client coordinates.
HDC MakeDC(Window& w, const TRect& clientClip, bool clipChildren = true, bool clipSiblings = true) {
    Window* root = w.Root();
    if (!root->surface) return 0;
    std::vector<TRect> clip = VisibleRegion::Of(w, clipChildren, clipSiblings);
    TPoint o = w.SurfaceOrigin();
    VisibleRegion::Intersect(clip, clientClip.Offset(o.X, o.Y));
    HDC dc = CreateWindowSurfaceDC(root->surface->Surface(), o, clip);
    TRect box;
    for (const TRect& r : clip)
        box = box.Union(r);
    OpenDCs()[dc] = {w.handle, box};
    return dc;
}

// Unknown DCs are ignored. The entry is erased before the DC is deleted. The area is marked dirty
// only if the window still exists and its root still has a surface.
void CloseDC(HDC dc) {
    auto& open = OpenDCs();
    auto it = open.find(dc);
    if (it == open.end()) return;
    OpenDC info = it->second;
    open.erase(it);
    DeleteWindowSurfaceDC(dc);
    if (auto w = detail::FindOwnWindow(info.hwnd)) {
        if (Window* root = w->Root(); root->surface) root->surface->MarkDirty(info.surfaceArea);
    }
}

} // namespace

namespace detail {
// Marks each open DC's area dirty without closing the DC.
void MarkOpenDCsDirty() {
    for (auto& [dc, info] : OpenDCs())
        if (auto w = FindOwnWindow(info.hwnd))
            if (Window* root = w->Root(); root->surface) root->surface->MarkDirty(info.surfaceArea);
}
} // namespace detail

// The erase flag is ignored. Answers false for a handle that isn't found.
bool InvalidateRect(HWND hwnd, const TRect* rect, bool) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    detail::Invalidate(*w, rect ? *rect : w->ClientRect());
    return true;
}

// A part that does not cover the whole pending area clears nothing. With invalid (0,0,100,100),
// the rect (0,0,50,100) leaves all of it pending. The validation counter rises either way.
bool ValidateRect(HWND hwnd, const TRect* rect) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    ++w->validations;
    // One rectangle cannot hold a hole: validating part leaves the whole pending
    // unless the part covers it.
    if (!rect || (rect->Intersect(w->invalid) == w->invalid)) {
        w->invalid = {};
        w->paintQueued = false;
    }
    return true;
}

// rect is written even when nothing is pending, in which case it is empty.
bool GetUpdateRect(HWND hwnd, TRect& rect) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    rect = w->invalid;
    return !rect.IsEmpty();
}

// Paints synchronously only when a paint is queued and the window and all its ancestors are
// visible. Otherwise it does nothing but still answers true.
bool UpdateWindow(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    if (w->paintQueued && w->IsShowing()) {
        MSG msg{hwnd, WM_PAINT, 0, 0, 0, {}};
        DispatchMessage(msg);
    }
    return true;
}

// ps is reset first, so a failure leaves hdc 0. The pending state is cleared before the DC is
// made, so an invalidation during painting queues a fresh paint. With no surface the state is
// still cleared and 0 comes back.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps) {
    ps = PAINTSTRUCT{};
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    ps.rcPaint = w->invalid.Intersect(w->ClientRect());
    ++w->validations;
    w->invalid = {};
    w->paintQueued = false;
    ps.hdc = MakeDC(*w, ps.rcPaint);
    return ps.hdc;
}

// hwnd is not used. Closing the DC marks what was drawn as dirty on the surface.
bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps) {
    if (ps.hdc) CloseDC(ps.hdc);
    return true;
}

HDC GetDC(HWND hwnd) {
    return GetDCEx(hwnd, 0, DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS);
}

// GetDCEx(0) records its DC under window 0 so that ReleaseDC(0, dc) can find it. Any other DC is
// clipped to the whole client area and to the visible region, as the flags select.
HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
    if (!hwnd) {
        HDC dc = CreateNullDC();
        OpenDCs()[dc] = {0, {}};
        return dc;
    }
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    return MakeDC(*w, w->ClientRect(), (flags & DCX_CLIPCHILDREN) != 0, (flags & DCX_CLIPSIBLINGS) != 0);
}

// Answers 0, and leaves the DC open, for a null DC, a DC unknown on this thread, or one made for
// another window.
int ReleaseDC(HWND hwnd, HDC dc) {
    auto it = OpenDCs().find(dc);
    if (!dc || it == OpenDCs().end() || it->second.hwnd != hwnd) return 0;
    CloseDC(dc);
    return 1;
}

} // namespace kv
