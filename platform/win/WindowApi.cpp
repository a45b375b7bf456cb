/*
 * Window lifetime, tree order, geometry and attributes on Window objects registered with
 * WindowSystem. Creation links the window under its parent, or among the top-level windows with
 * its own surface and a driver notice. It then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE,
 * and shows the window last if asked. Destruction marks the subtree, repaints what the window
 * covered, sends WM_DESTROY from the top down and then WM_NCDESTROY from the bottom up before
 * unlinking and removing the handles. Moving, sizing, reordering and showing invalidate the
 * uncovered parent area and the window's own tree, and report top-level changes to the driver.
 */
#include "platform/win/WindowApi.h"

#include <algorithm>

#include "platform/win/InputRouter.h"
#include "platform/win/MessageApi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSurface.h"
#include "platform/win/WindowSystem.h"

namespace kv {

namespace {

// Each new window gets the next value, so creation order is the default Tab order until
// SetWindowTabOrder overrides it.
int g_tabOrder = 0;

// Far beyond any screen, and small enough that sums along a deep tree stay in 32 bits.
constexpr int32_t kMaxCoordinate = 1 << 24;

// p + sign * by, held within 32 bits: a host may pass any point.
TPoint Saturated(TPoint p, TPoint by, int sign) {
    // The sum is done in 64 bits and clamped, so INT32_MAX + 10 gives INT32_MAX instead of
    // wrapping.
    auto one = [sign](int32_t a, int32_t b) {
        int64_t v = int64_t(a) + sign * int64_t(b);
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {one(p.X, by.X), one(p.Y, by.Y)};
}

// Position is clamped to ±2^24 and size to 0..2^24. Bounds(-2^30, 5, -3, 50) gives left -16777216,
// top 5, width 0 and height 50.
TRect Bounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    return TRect::FromSize(std::clamp(x, -kMaxCoordinate, kMaxCoordinate),
                           std::clamp(y, -kMaxCoordinate, kMaxCoordinate),
                           std::clamp(width, 0, kMaxCoordinate), std::clamp(height, 0, kMaxCoordinate));
}

// For a top-level window the list is WindowSystem's top-level list; either list is bottom first.
std::vector<Window*>& Siblings(Window& w) {
    return w.parent ? w.parent->children : WindowSystem::Instance().TopLevels();
}

void Unlink(Window& w) {
    auto& list = Siblings(w);
    list.erase(std::remove(list.begin(), list.end(), &w), list.end());
}

// The parent's area the window covered must be painted by whatever is under it now.
void Uncover(Window& w) {
    // w.bounds is in the parent's client coordinates, which is what InvalidateTree takes. Nothing
    // happens for a hidden window or a parent that isn't showing.
    if (w.parent && w.IsVisible() && w.parent->IsShowing()) detail::InvalidateTree(*w.parent, w.bounds);
}

void ShowTree(Window& w) {
    if (w.IsShowing()) detail::InvalidateTree(w, w.ClientRect());
}

// WM_DESTROY reaches a parent before its children. The child handles are copied first, because the
// window procedure may change the children list.
void SendDestroy(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return;
    detail::CallProc(*w, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        SendDestroy(k);
}

// Children are finished first, so WM_NCDESTROY goes from the bottom up. Any children still listed
// afterwards are detached rather than finished. destroyed is set, and the window's queued messages
// are purged, before the handle is removed.
void Finish(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return;
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        Finish(k);
    for (Window* c : std::vector<Window*>(w->children))
        c->parent = nullptr; // a child another thread still refers to
    w->children.clear();
    detail::CallProc(*w, WM_NCDESTROY, 0, 0);
    auto& ws = WindowSystem::Instance();
    if (w->IsTopLevel() && ws.Driver()) ws.Driver()->TopLevelDestroyed(*w);
    Unlink(*w);
    w->parent = nullptr;
    w->destroyed = true;
    w->queue->PurgeWindow(hwnd);
    ws.Remove(hwnd);
}

// Only top-level windows are reported, and only when a driver is installed.
void Changed(Window& w) {
    auto& ws = WindowSystem::Instance();
    if (w.IsTopLevel() && ws.Driver()) ws.Driver()->TopLevelChanged(w);
}

} // namespace

void RegisterClass(const WNDCLASS& wc) {
    WindowSystem::Instance().RegisterClass(wc);
}

bool UnregisterClass(const std::string& className) {
    return WindowSystem::Instance().UnregisterClass(className);
}

bool IsClassRegistered(const std::string& className) {
    return WindowSystem::Instance().FindClass(className) != nullptr;
}

// wc is left untouched when the class is unknown.
bool GetClassInfo(const std::string& className, WNDCLASS& wc) {
    auto info = WindowSystem::Instance().FindClass(className);
    if (!info) return false;
    wc.style = info->style;
    wc.lpfnWndProc = info->proc;
    wc.hCursor = info->cursor;
    wc.lpszClassName = info->name;
    return true;
}

// An unknown class, a parent that cannot be used, or WS_CHILD without a parent throws. A failed
// WM_NCCREATE (0) or WM_CREATE (-1) destroys the window and answers 0. An exception from any
// message destroys the window and is rethrown.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName, DWORD style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, void* param) {
    auto& ws = WindowSystem::Instance();
    auto cls = ws.FindClass(className);
    if (!cls) throw EInvalidArgument("Unknown window class: " + className);
    std::shared_ptr<Window> parentWindow;
    uintptr_t foreignParent = 0;
    if (parent) {
        parentWindow = detail::FindOwnWindow(parent);
        // A value that is no handle of ours may name a host's window on the display.
        if (!parentWindow && ws.Driver() && ws.Driver()->IsDriverThread() && (parent >> 27) == 0)
            foreignParent = parent;
        else if (!parentWindow || parentWindow->destroying)
            throw EInvalidHandle("Invalid parent window");
    }
    // A window embedded in a host's window is a top-level window of this system, so WS_CHILD is
    // dropped.
    if (foreignParent) style &= ~WS_CHILD;
    if ((style & WS_CHILD) && !parentWindow) throw EInvalidArgument("A child window needs a parent");

    auto w = std::make_shared<Window>();
    w->windowClass = cls;
    w->proc = cls->proc;
    w->queue = MessageQueue::Current();
    // The window stays hidden through the creation messages. WS_VISIBLE is applied at the end
    // through ShowWindow, which also invalidates and activates.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->text = windowName;
    w->bounds = Bounds(x, y, width, height);
    w->tabOrder = ++g_tabOrder;
    HWND hwnd = ws.Add(w);
    w->handle = hwnd;
    if (style & WS_CHILD) {
        w->parent = parentWindow.get();
        w->parent->children.push_back(w.get());
    } else {
        w->surface = std::make_unique<WindowSurface>(TSize{w->bounds.Width(), w->bounds.Height()});
        ws.TopLevels().push_back(w.get());
        if (ws.Driver()) ws.Driver()->TopLevelCreated(*w);
        // When embedding fails, the registration is undone and no creation message is ever sent.
        if (foreignParent && !ws.Driver()->Embed(*w, foreignParent)) {
            ws.Driver()->TopLevelDestroyed(*w);
            Unlink(*w);
            w->destroyed = true;
            ws.Remove(hwnd);
            throw EInvalidHandle("Invalid parent window");
        }
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent;
    // x and y pass on as given, while cx and cy are the clamped size.
    cs.x = x;
    cs.y = y;
    cs.cx = w->bounds.Width();
    cs.cy = w->bounds.Height();
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    try {
        if (detail::CallProc(*w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
            detail::CallProc(*w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            DestroyWindow(hwnd);
            return 0;
        }
        // A window procedure may destroy the window during any creation message; each check turns
        // that into a return value of 0.
        if (w->destroyed) return 0;
        detail::CallProc(*w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->bounds.Width(), w->bounds.Height()));
        detail::CallProc(*w, WM_MOVE, 0, MAKELPARAM(w->bounds.Left, w->bounds.Top));
        if (w->destroyed) return 0;
        if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    } catch (...) {
        DestroyWindow(hwnd);
        throw;
    }
    return w->destroyed ? 0 : hwnd;
}

// Answers false while a destruction is already running, so a DestroyWindow called from WM_DESTROY
// does nothing. The whole subtree is marked first, which makes CreateWindowEx refuse it as a
// parent. Uncover runs while the window is still visible and linked.
bool DestroyWindow(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w || w->destroying) return false;
    auto mark = [](auto& self, Window& x) -> void {
        x.destroying = true;
        for (Window* c : x.children)
            self(self, *c);
    };
    mark(mark, *w);
    Uncover(*w);
    InputRouter::Instance().Forget(*w, true);
    SendDestroy(hwnd);
    Finish(hwnd);
    return true;
}

// Stays true until Finish sets destroyed.
bool IsWindow(HWND hwnd) {
    auto w = WindowSystem::Instance().Find(hwnd);
    return w && !w->destroyed;
}

HWND GetParent(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    return w && w->parent ? w->parent->handle : 0;
}

// Any flag other than GA_PARENT answers the root, which is the window itself for a top-level
// window.
HWND GetAncestor(HWND hwnd, UINT flags) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    if (flags == GA_PARENT) return w->parent ? w->parent->handle : 0;
    return w->Root()->handle;
}

// True for any depth of descendant, and false when hwnd is parent itself.
bool IsChild(HWND parent, HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w || !parent) return false;
    for (Window* p = w->parent; p; p = p->parent)
        if (p->handle == parent) return true;
    return false;
}

// Lists are bottom first, so the topmost is the last element and GW_HWNDNEXT (next lower) is the
// previous element. For [A,B,C] and w=B: FIRST gives C, LAST gives A, NEXT gives A, PREV gives C.
// GW_CHILD gives the topmost child.
HWND GetWindow(HWND hwnd, UINT command) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    if (command == GW_CHILD) return w->children.empty() ? 0 : w->children.back()->handle;
    auto& list = Siblings(*w);
    auto it = std::find(list.begin(), list.end(), w.get());
    if (it == list.end()) return 0;
    switch (command) {
    case GW_HWNDFIRST:
        return list.back()->handle;
    case GW_HWNDLAST:
        return list.front()->handle;
    case GW_HWNDNEXT:
        return it == list.begin() ? 0 : (*(it - 1))->handle;
    case GW_HWNDPREV:
        return it + 1 == list.end() ? 0 : (*(it + 1))->handle;
    default:
        return 0;
    }
}

// Topmost first.
std::vector<HWND> GetTopLevelWindows() {
    std::vector<HWND> out;
    auto& list = WindowSystem::Instance().TopLevels();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        out.push_back((*it)->handle);
    return out;
}

// SWP_NOMOVE keeps the position and SWP_NOSIZE the size, and new values are clamped by Bounds.
// With HWND_BOTTOM the window goes first in the list; with HWND_TOP or an unknown handle it goes
// last. Otherwise it goes just before insertAfter: moving A after C in [A,B,C] gives [B,A,C].
// reordered compares the old and new index, so a no-op reorder does not repaint.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  UINT flags) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    TRect old = w->bounds;
    TRect next = old;
    if (!(flags & SWP_NOMOVE)) next = Bounds(x, y, old.Width(), old.Height());
    if (!(flags & SWP_NOSIZE)) next = Bounds(next.Left, next.Top, width, height);
    bool moved = next.TopLeft() != old.TopLeft();
    bool sized = next.Width() != old.Width() || next.Height() != old.Height();
    bool reordered = false;
    if (!(flags & SWP_NOZORDER)) {
        auto& list = Siblings(*w);
        auto it = std::find(list.begin(), list.end(), w.get());
        if (it != list.end()) {
            size_t before = static_cast<size_t>(it - list.begin());
            list.erase(it);
            if (insertAfter == HWND_BOTTOM) {
                list.insert(list.begin(), w.get());
            } else {
                auto after = insertAfter == HWND_TOP ? list.end()
                                                     : std::find_if(list.begin(), list.end(), [&](Window* s) {
                                                           return s->handle == insertAfter;
                                                       });
                // Inserted just below insertAfter; an unknown window means the top.
                list.insert(after, w.get());
            }
            reordered =
                static_cast<size_t>(std::find(list.begin(), list.end(), w.get()) - list.begin()) != before;
        }
    }
    // The old area is uncovered before bounds change and the new one invalidated after. WM_MOVE
    // goes before WM_SIZE, and WM_SIZE is skipped if WM_MOVE destroyed the window.
    if (moved || sized) {
        Uncover(*w);
        w->bounds = next;
        if (w->surface) w->surface->Resize({next.Width(), next.Height()});
        ShowTree(*w);
        if (moved) detail::CallProc(*w, WM_MOVE, 0, MAKELPARAM(next.Left, next.Top));
        if (sized && !w->destroyed)
            detail::CallProc(*w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(next.Width(), next.Height()));
    } else if (reordered) {
        // A reorder repaints the parent's area only for a child; a top-level window just repaints
        // its own tree.
        if (w->parent) Uncover(*w);
        ShowTree(*w);
    }
    if (w->destroyed) return true;
    // With both flags the window is shown and then hidden.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (moved || sized || reordered) Changed(*w);
    return true;
}

// The repaint flag is ignored; SetWindowPos invalidates as it always does.
bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Answers the window's own previous WS_VISIBLE, whatever its ancestors' state. WM_SHOWWINDOW goes
// out before anything changes. Showing sets the flag before ShowTree, because ShowTree needs
// IsShowing. Hiding uncovers before clearing the flag, because Uncover skips hidden windows. A
// top-level window is activated on any show command except SW_SHOWNA and SW_SHOWNOACTIVATE, even
// if it was already visible.
bool ShowWindow(HWND hwnd, int command) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    bool was = w->IsVisible();
    bool show = command != SW_HIDE;
    if (show != was) {
        detail::CallProc(*w, WM_SHOWWINDOW, show ? 1 : 0, 0);
        if (w->destroyed) return was;
        if (show) {
            w->style |= WS_VISIBLE;
            ShowTree(*w);
        } else {
            InputRouter::Instance().Forget(*w, false);
            Uncover(*w);
            w->style &= ~WS_VISIBLE;
        }
        Changed(*w);
    }
    if (show && w->IsTopLevel() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && !w->destroyed)
        InputRouter::Instance().SetActive(hwnd, WA_ACTIVE);
    return was;
}

// False when any ancestor is hidden.
bool IsWindowVisible(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    return w && w->IsShowing();
}

// Answers whether the window was disabled. The state, and WM_ENABLE, change only when enable ==
// wasDisabled. Input state is cleared before the window becomes disabled.
bool EnableWindow(HWND hwnd, bool enable) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    bool wasDisabled = !w->IsEnabled();
    if (enable == wasDisabled) {
        if (!enable) InputRouter::Instance().Forget(*w, false);
        w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
        detail::CallProc(*w, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

// Checks only the window's own flag, not its ancestors'.
bool IsWindowEnabled(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    return w && w->IsEnabled();
}

// Screen coordinates: the summed origins plus the window's size.
bool GetWindowRect(HWND hwnd, TRect& rect) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    TPoint o = w->ScreenOrigin();
    rect = TRect::FromSize(o.X, o.Y, w->bounds.Width(), w->bounds.Height());
    return true;
}

bool GetClientRect(HWND hwnd, TRect& rect) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    rect = w->ClientRect();
    return true;
}

bool ScreenToClient(HWND hwnd, TPoint& point) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    point = Saturated(point, w->ScreenOrigin(), -1);
    return true;
}

bool ClientToScreen(HWND hwnd, TPoint& point) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    point = Saturated(point, w->ScreenOrigin(), 1);
    return true;
}

// A zero handle stands for the screen. point is written only when both steps succeed.
bool MapWindowPoints(HWND from, HWND to, TPoint& point) {
    TPoint p = point;
    if (from && !ClientToScreen(from, p)) return false;
    if (to && !ScreenToClient(to, p)) return false;
    point = p;
    return true;
}

namespace {
// Children are searched topmost first, and the point is converted into each child's client
// coordinates on the way down. The enabled state is not considered.
Window* DeepestAt(Window& w, TPoint client) {
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        Window* c = *it;
        if (c->IsVisible() && c->bounds.Contains(client)) return DeepestAt(*c, client - c->bounds.TopLeft());
    }
    return &w;
}
} // namespace

// Only visible top-level windows owned by the calling thread's queue are hit. Windows of other
// threads are passed over, and the search goes on to the windows beneath.
HWND WindowFromPoint(TPoint screen) {
    auto& list = WindowSystem::Instance().TopLevels();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Window* t = *it;
        if (t->IsVisible() && t->bounds.Contains(screen) && t->queue->IsOwnerThread())
            return DeepestAt(*t, screen - t->bounds.TopLeft())->handle;
    }
    return 0;
}

// Looks only one level down. A point in the client area that hits no child answers parent itself;
// a point outside the client area answers 0.
HWND ChildWindowFromPoint(HWND parent, TPoint client) {
    auto w = detail::FindOwnWindow(parent);
    if (!w || !w->ClientRect().Contains(client)) return 0;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if ((*it)->IsVisible() && (*it)->bounds.Contains(client)) return (*it)->handle;
    return parent;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        return 0;
    }
}

// The old value is read first. A zero window procedure is ignored but the old one is still
// answered. GWL_STYLE cannot change WS_VISIBLE, WS_DISABLED or WS_CHILD, which only ShowWindow,
// EnableWindow and creation set; it repaints nothing and notifies no one. An unknown index answers
// 0.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWL_STYLE: {
        constexpr DWORD kept = WS_VISIBLE | WS_DISABLED | WS_CHILD;
        w->style = (w->style & kept) | (static_cast<DWORD>(value) & ~kept);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

std::string GetWindowText(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    return w ? w->text : std::string();
}

// Tells the driver about a top-level window; nothing is repainted.
bool SetWindowText(HWND hwnd, const std::string& text) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    w->text = text;
    Changed(*w);
    return true;
}

std::string GetClassName(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    return w ? w->windowClass->name : std::string();
}

// The stored id is truncated to 32 bits.
int32_t GetDlgCtrlID(HWND hwnd) {
    return static_cast<int32_t>(GetWindowLongPtr(hwnd, GWLP_ID));
}

// Only stored; the cursor shown changes elsewhere, when it is next looked up.
bool SetWindowCursor(HWND hwnd, TCursor cursor) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    w->cursor = cursor;
    return true;
}

TCursor GetWindowCursor(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    return w ? w->cursor : 0;
}

bool SetWindowTabOrder(HWND hwnd, int order) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    w->tabOrder = order;
    return true;
}

} // namespace kv
