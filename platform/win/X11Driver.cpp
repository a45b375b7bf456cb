// With X11Selection, the only files that see Xlib: its macros (None, Bool,
// Status, True, False) stay out of every other header of the system.
#include "platform/win/X11Display.h"

#include <map>
#include <memory>
#include <thread>

#include "platform/rtl/Clock.h"
#include "platform/win/Cursors.h"
#include "platform/win/InputApi.h"
#include "platform/win/InputEvent.h"
#include "platform/win/InputRouter.h"
#include "platform/win/MessageApi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowDriver.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSurface.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/X11Selection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace kv {

namespace {

using XWindow = ::Window;

// Xlib's default error handler ends the process; a bad window id from a host
// must only fail the call that used it.
int g_lastXError = 0;
// Keeps the code of the latest X error and returns 0 so the process continues; callers clear
// g_lastXError, make the request, sync and then check it.
int RecordXError(Display*, XErrorEvent* e) {
    g_lastXError = e->error_code;
    return 0;
}

// Maps a keysym to a virtual key, 0 when there is none. Lowercase letters fold onto the uppercase
// codes, so XK_a and XK_A both give 'A'; uppercase letters and digits already share the ASCII
// values the virtual keys use.
UINT VirtualKeyOf(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>(sym);
    if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>(sym);
    // F1 to F12 and keypad 0 to 9 are consecutive on both sides, so the offset carries over: XK_F3
    // gives VK_F1 + 2.
    if (sym >= XK_F1 && sym <= XK_F12) return VK_F1 + static_cast<UINT>(sym - XK_F1);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return VK_NUMPAD0 + static_cast<UINT>(sym - XK_KP_0);
    switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_BackSpace:
        return VK_BACK;
    case XK_space:
        return VK_SPACE;
    case XK_Left:
        return VK_LEFT;
    case XK_Up:
        return VK_UP;
    case XK_Right:
        return VK_RIGHT;
    case XK_Down:
        return VK_DOWN;
    case XK_Home:
        return VK_HOME;
    case XK_End:
        return VK_END;
    case XK_Prior:
        return VK_PRIOR;
    case XK_Next:
        return VK_NEXT;
    case XK_Insert:
        return VK_INSERT;
    case XK_Delete:
        return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Menu:
        return VK_APPS;
    case XK_minus:
        return VK_OEM_MINUS;
    case XK_equal:
        return VK_OEM_PLUS;
    case XK_comma:
        return VK_OEM_COMMA;
    case XK_period:
        return VK_OEM_PERIOD;
    case XK_semicolon:
        return VK_OEM_1;
    case XK_slash:
        return VK_OEM_2;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    // Unmapped keys give 0; key handling then falls back to VK_PACKET when the key produced a
    // character.
    default:
        return 0;
    }
}

// Chooses the X font cursor; several cursors share one shape, and anything not listed gets the
// plain left pointer.
unsigned int FontCursorFor(TCursor cursor) {
    switch (cursor) {
    case crCross:
        return XC_crosshair;
    case crIBeam:
        return XC_xterm;
    case crSizeNESW:
        return XC_bottom_left_corner;
    case crSizeNS:
        return XC_sb_v_double_arrow;
    case crSizeNWSE:
        return XC_bottom_right_corner;
    case crSizeWE:
        return XC_sb_h_double_arrow;
    case crUpArrow:
        return XC_sb_up_arrow;
    case crHourGlass:
    case crSQLWait:
        return XC_watch;
    case crDrag:
    case crMultiDrag:
        return XC_dotbox;
    case crNoDrop:
    case crNo:
        return XC_circle;
    case crHSplit:
        return XC_sb_h_double_arrow;
    case crVSplit:
        return XC_sb_v_double_arrow;
    case crAppStart:
        return XC_watch;
    case crHelp:
        return XC_question_arrow;
    case crHandPoint:
        return XC_hand2;
    case crSizeAll:
        return XC_fleur;
    default:
        return XC_left_ptr;
    }
}

// The X side of one top-level window, owned by the driver and also reached through the window's
// driverData.
struct XRecord {
    XWindow xid = 0;
    // The X window it was created under: the root, or a host's window after embedding.
    XWindow parent = 0;
    TRect configured; // the bounds the server was last told, to tell our changes from the user's
    bool mapped = false;
};

class X11Driver : public WindowDriver {
public:
    // Built on the thread that will poll; the selection is handed Handle as a callback for X
    // events it receives.
    X11Driver(Display* display)
        : m_display(display), m_thread(std::this_thread::get_id()),
          m_selection(std::make_unique<X11Selection>(display, [this](XEvent& e) { Handle(e); })) {
        m_screen = DefaultScreen(display);
        // WM_DELETE_WINDOW arrives inside a WM_PROTOCOLS client message when the user closes the
        // window; both atoms are needed to recognise it.
        m_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", 0);
        m_protocols = XInternAtom(display, "WM_PROTOCOLS", 0);
        m_gc = XCreateGC(display, RootWindow(display, m_screen), 0, nullptr);
        // The window system's screen size becomes the X screen's, replacing the headless default.
        WindowSystem::Instance().SetScreenSize(
            {DisplayWidth(display, m_screen), DisplayHeight(display, m_screen)});
    }

    // Everything made on the connection is released first, and the selection is reset before
    // XCloseDisplay since it was built on the same Display.
    ~X11Driver() override {
        for (auto& [w, rec] : m_records)
            XDestroyWindow(m_display, rec->xid);
        for (auto& [id, c] : m_cursors)
            XFreeCursor(m_display, c);
        m_selection.reset();
        XFreeGC(m_display, m_gc);
        XCloseDisplay(m_display);
    }

    // Accepts only a 24-bit default TrueColor visual whose masks put red, green and blue in the
    // low three bytes, the layout of Cairo's RGB24 pixels; Present relies on this to send surface
    // memory unconverted.
    static bool Usable(Display* display) {
        int screen = DefaultScreen(display);
        XVisualInfo want{};
        want.screen = screen;
        want.depth = 24;
        want.c_class = TrueColor;
        int n = 0;
        XVisualInfo* found =
            XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &want, &n);
        bool ok = false;
        for (int i = 0; i < n; ++i)
            if (found[i].visual == DefaultVisual(display, screen) && found[i].red_mask == 0xFF0000 &&
                found[i].green_mask == 0xFF00 && found[i].blue_mask == 0xFF)
                ok = true;
        if (found) XFree(found);
        return ok && DefaultDepth(display, screen) == 24;
    }

    void TopLevelCreated(kv::Window& w) override { Create(w, RootWindow(m_display, m_screen)); }

    // Makes the X window under parent at the window's bounds, records it in both maps and in
    // driverData, then applies title and visibility through TopLevelChanged.
    void Create(kv::Window& w, XWindow parent) {
        auto rec = std::make_unique<XRecord>();
        rec->parent = parent;
        // Recording the bounds now keeps the first TopLevelChanged from sending a redundant move.
        rec->configured = w.bounds;
        XSetWindowAttributes attrs{};
        attrs.background_pixel = WhitePixel(m_display, m_screen);
        // NorthWest bit gravity keeps the existing contents anchored at the top-left when the
        // window is resized.
        attrs.bit_gravity = NorthWestGravity;
        attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | StructureNotifyMask |
                           FocusChangeMask;
        // X rejects zero-sized windows, so each side is at least 1 even for an empty window.
        rec->xid = XCreateWindow(m_display, parent, w.bounds.Left, w.bounds.Top,
                                 static_cast<unsigned>(std::max(1, w.bounds.Width())),
                                 static_cast<unsigned>(std::max(1, w.bounds.Height())), 0, 24, InputOutput,
                                 DefaultVisual(m_display, m_screen), CWBackPixel | CWBitGravity | CWEventMask,
                                 &attrs);
        // Without this protocol the close button does not arrive as the client message that
        // becomes WM_CLOSE.
        XSetWMProtocols(m_display, rec->xid, &m_deleteWindow, 1);
        XStoreName(m_display, rec->xid, w.text.c_str());
        m_byXid[rec->xid] = w.handle;
        w.driverData = rec.get();
        m_records[&w] = std::move(rec);
        TopLevelChanged(w);
    }

    void TopLevelChanged(kv::Window& w) override {
        XRecord* rec = Record(w);
        if (!rec) return;
        // Compares with what the server was last told rather than with what it reported, so only
        // changes made on this side are sent.
        if (w.bounds != rec->configured) {
            rec->configured = w.bounds;
            XMoveResizeWindow(m_display, rec->xid, w.bounds.Left, w.bounds.Top,
                              static_cast<unsigned>(std::max(1, w.bounds.Width())),
                              static_cast<unsigned>(std::max(1, w.bounds.Height())));
        }
        XStoreName(m_display, rec->xid, w.text.c_str());
        if (w.IsVisible() != rec->mapped) {
            rec->mapped = w.IsVisible();
            if (rec->mapped)
                XMapWindow(m_display, rec->xid);
            else
                XUnmapWindow(m_display, rec->xid);
        }
        XFlush(m_display);
    }

    // Unknown windows are ignored, so a second call or a window never created here does nothing.
    void TopLevelDestroyed(kv::Window& w) override {
        auto it = m_records.find(&w);
        if (it == m_records.end()) return;
        m_byXid.erase(it->second->xid);
        XDestroyWindow(m_display, it->second->xid);
        XFlush(m_display);
        w.driverData = nullptr;
        m_records.erase(it);
    }

    // Sends the given area of the surface, clipped to it, to the same position in the X window.
    void Present(kv::Window& w, const TRect& area) override {
        XRecord* rec = Record(w);
        if (!rec || !w.surface) return;
        cairo_surface_t* s = w.surface->Surface();
        cairo_surface_flush(s);
        TSize size = w.surface->Size();
        TRect r = area.Intersect({0, 0, size.cx, size.cy});
        if (r.IsEmpty()) return;
        // The image wraps the whole surface's memory in place with Cairo's stride; XPutImage then
        // copies only the clipped rectangle to the server.
        XImage* image = XCreateImage(m_display, DefaultVisual(m_display, m_screen), 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(cairo_image_surface_get_data(s)),
                                     static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy), 32,
                                     cairo_image_surface_get_stride(s));
        if (!image) return;
        image->byte_order = LSBFirst; // Cairo's pixels are native 32-bit words
        XPutImage(m_display, rec->xid, m_gc, image, r.Left, r.Top, r.Left, r.Top,
                  static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()));
        image->data = nullptr; // the surface owns the pixels
        XDestroyImage(image);
        XFlush(m_display);
    }

    void Sync() { XSync(m_display, 0); }

    void CursorChanged(kv::Window& topLevel, TCursor cursor) override {
        XRecord* rec = Record(topLevel);
        if (!rec) return;
        unsigned shape = FontCursorFor(cursor);
        auto it = m_cursors.find(shape);
        // One X font cursor is created per shape and reused; the cache is freed in the destructor.
        if (it == m_cursors.end()) it = m_cursors.emplace(shape, XCreateFontCursor(m_display, shape)).first;
        XDefineCursor(m_display, rec->xid, it->second);
        XFlush(m_display);
    }

    int EventFd() const override { return ConnectionNumber(m_display); }
    bool HasQueuedEvents() const override { return XQLength(m_display) > 0; }
    bool IsDriverThread() const override { return std::this_thread::get_id() == m_thread; }

    // Drains every pending event, including those this call reads from the socket, dispatching
    // each through Handle.
    void PollEvents() override {
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
            Handle(e);
        }
    }

    bool Embed(kv::Window& w, uintptr_t foreignParent) override {
        return EmbedIn(w, static_cast<XWindow>(foreignParent));
    }

    // Moves a top-level window under a host's X window. The host window is probed first with the
    // error code cleared; on success the X window is recreated under it and XSync makes any error
    // from that show now. If one does, the window goes back to the root and false is returned.
    bool EmbedIn(kv::Window& w, XWindow parent) {
        XWindowAttributes attrs;
        g_lastXError = 0;
        if (!XGetWindowAttributes(m_display, parent, &attrs) || g_lastXError) return false;
        TopLevelDestroyed(w);
        Create(w, parent);
        XSync(m_display, 0);
        if (!g_lastXError) return true;
        TopLevelDestroyed(w);
        TopLevelCreated(w);
        return false;
    }

    XWindow XidOf(kv::Window& w) {
        XRecord* rec = Record(w);
        return rec ? rec->xid : 0;
    }

    X11Selection& Selection() { return *m_selection; }

private:
    XRecord* Record(kv::Window& w) {
        auto it = m_records.find(&w);
        return it == m_records.end() ? nullptr : it->second.get();
    }

    // Maps an X window back to its window, but only when that window belongs to the calling
    // thread; events for any other are dropped.
    std::shared_ptr<kv::Window> Find(XWindow xid) {
        auto it = m_byXid.find(xid);
        return it == m_byXid.end() ? nullptr : detail::FindOwnWindow(it->second);
    }

    // Event positions relative to the X window, placed at the window's bounds:
    // the same space for windows on the root and windows embedded in a host's.
    static TPoint ScreenPoint(const kv::Window& w, int x, int y) {
        return {w.bounds.Left + x, w.bounds.Top + y};
    }

    // Stamps the event with the current tick and queues it on the calling thread's message queue.
    void PushInput(InputEvent event) {
        event.time = CurrentClock().TickMs();
        MessageQueue::Current()->PushInput(event);
    }

    void Handle(XEvent& e) {
        // Selection traffic is consumed by the selection and goes no further.
        if (m_selection->Handle(e)) return;
        auto w = Find(e.xany.window);
        if (!w) return;
        switch (e.type) {
        case Expose: {
            // An exposed area is both re-presented from the surface and invalidated for repainting
            // in every visible window under it.
            TRect r = TRect::FromSize(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
            if (w->surface) w->surface->MarkDirty(r);
            detail::InvalidateTree(*w, r);
            break;
        }
        case ConfigureNotify: {
            int x = 0, y = 0;
            XWindow child;
            // The event's own x and y are relative to the window's current X parent, which can
            // differ from the root it was created under, so its origin is translated to root
            // coordinates.
            XTranslateCoordinates(m_display, e.xconfigure.window, RootWindow(m_display, m_screen), 0, 0, &x,
                                  &y, &child);
            XRecord* rec = Record(*w);
            TRect seen = TRect::FromSize(x, y, e.xconfigure.width, e.xconfigure.height);
            // An embedded window's bounds are relative to the host window, so the event's
            // parent-relative position is used as is.
            if (rec->parent != RootWindow(m_display, m_screen))
                seen =
                    TRect::FromSize(e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
            if (seen != w->bounds) {
                // Recording the new bounds first means a TopLevelChanged that follows finds
                // nothing to send back.
                rec->configured = seen;
                SetWindowPos(w->handle, 0, seen.Left, seen.Top, seen.Width(), seen.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        }
        case MotionNotify: {
            InputEvent ie;
            ie.kind = InputEvent::Kind::MouseMove;
            ie.pt = ScreenPoint(*w, e.xmotion.x, e.xmotion.y);
            PushInput(ie);
            break;
        }
        case LeaveNotify:
            // Into a window embedded in ours the pointer stays with us; a
            // grab's bookkeeping crossings are not moves of the pointer.
            if (e.xcrossing.detail != NotifyInferior && e.xcrossing.mode == NotifyNormal) {
                InputEvent ie;
                ie.kind = InputEvent::Kind::PointerLeft;
                PushInput(ie);
            }
            break;
        case ButtonPress:
        case ButtonRelease: {
            InputEvent ie;
            ie.pt = ScreenPoint(*w, e.xbutton.x, e.xbutton.y);
            unsigned b = e.xbutton.button;
            // X reports the wheel as buttons 4 (up) and 5 (down), each with a press and a release;
            // only the press counts, so one notch gives one Wheel event of plus or minus
            // WHEEL_DELTA.
            if (b == 4 || b == 5) {
                if (e.type == ButtonRelease) break;
                ie.kind = InputEvent::Kind::Wheel;
                ie.delta = b == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
            } else if (b >= 1 && b <= 3) {
                ie.kind = e.type == ButtonPress ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
                ie.button = b == 1 ? MouseButton::Left : b == 2 ? MouseButton::Middle : MouseButton::Right;
            } else {
                // Button 0 and buttons above 5 produce no input.
                break;
            }
            PushInput(ie);
            break;
        }
        case KeyPress:
        case KeyRelease: {
            // XLookupString applies the modifiers; only the first byte of its text becomes the
            // character, and only on KeyPress.
            char buf[8] = {};
            KeySym sym = 0;
            int n = XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
            InputEvent ie;
            ie.kind = e.type == KeyPress ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            ie.vk = VirtualKeyOf(sym);
            ie.pt = ScreenPoint(*w, e.xkey.x, e.xkey.y);
            if (e.type == KeyPress && n > 0) ie.ch = static_cast<unsigned char>(buf[0]);
            // A key with no virtual key that still typed a character, such as '#', travels as
            // VK_PACKET; one with neither is dropped.
            if (ie.vk == 0 && ie.ch != 0) ie.vk = VK_PACKET;
            if (ie.vk == 0) break;
            PushInput(ie);
            break;
        }
        case FocusIn:
            // Gaining X focus activates the window unless keyboard focus already lies in its tree,
            // which keeps that focus where it is.
            if (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) {
                HWND focus = GetFocus();
                if (!focus || (focus != w->handle && !IsChild(w->handle, focus))) SetActiveWindow(w->handle);
            }
            break;
        case FocusOut:
            // Losing X focus to somewhere outside this window drops focus, capture and activation
            // in its tree; moves into an inferior window and grab-related changes are ignored.
            if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior) {
                HWND focus = GetFocus();
                if (focus && (focus == w->handle || IsChild(w->handle, focus)))
                    detail::ForgetInput(*w, false);
            }
            break;
        case ClientMessage:
            // The window manager's close request becomes a posted WM_CLOSE, so the window
            // procedure handles it like any close request.
            if (e.xclient.message_type == m_protocols &&
                static_cast<Atom>(e.xclient.data.l[0]) == m_deleteWindow)
                PostMessage(w->handle, WM_CLOSE);
            break;
        default:
            break;
        }
    }

    Display* m_display;
    std::thread::id m_thread;
    int m_screen = 0;
    GC m_gc;
    Atom m_deleteWindow;
    Atom m_protocols;
    std::map<kv::Window*, std::unique_ptr<XRecord>> m_records;
    std::map<XWindow, HWND> m_byXid;
    std::map<unsigned, Cursor> m_cursors;
    std::unique_ptr<X11Selection> m_selection;
};

// The installed driver when it is the X11 one; null when headless or when another driver is
// installed.
X11Driver* Driver() {
    return dynamic_cast<X11Driver*>(WindowSystem::Instance().Driver());
}

// Xlib is used from the driver's thread only.
X11Selection* SelectionHere() {
    // Null on any other thread, so the clipboard calls below answer false or nothing there.
    X11Driver* d = Driver();
    return d && d->IsDriverThread() ? &d->Selection() : nullptr;
}

} // namespace

bool UseX11Display(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) return false;
    // The handler is installed for the whole process before any request that could fail.
    XSetErrorHandler(RecordXError);
    if (!X11Driver::Usable(display)) {
        XCloseDisplay(display);
        return false;
    }
    // Installing the driver announces existing top-level windows, which get X windows at once.
    WindowSystem::Instance().SetDriver(std::make_unique<X11Driver>(display));
    return true;
}

void CloseX11Display() {
    // Only an X11 driver is removed; a different driver stays installed.
    if (Driver()) WindowSystem::Instance().SetDriver(nullptr);
}

bool IsX11DisplayOpen() {
    return Driver() != nullptr;
}

unsigned long X11WindowOf(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    X11Driver* d = Driver();
    return w && d ? d->XidOf(*w) : 0;
}

bool EmbedInX11Window(HWND hwnd, unsigned long parentWindow) {
    auto w = detail::FindOwnWindow(hwnd);
    X11Driver* d = Driver();
    // Child windows, windows of other threads and a zero parent are refused.
    if (!w || !d || !w->IsTopLevel() || !parentWindow) return false;
    return d->EmbedIn(*w, static_cast<XWindow>(parentWindow));
}

bool PresentNow(HWND hwnd) {
    auto w = detail::FindOwnWindow(hwnd);
    X11Driver* d = Driver();
    if (!w || !d || !w->IsTopLevel() || !w->surface) return false;
    // A top-level window's client rectangle starts at (0, 0), so it covers the whole surface in
    // surface coordinates.
    d->Present(*w, w->ClientRect());
    d->Sync();
    return true;
}

bool UsesX11Clipboard() {
    return SelectionHere() != nullptr;
}

bool SetX11ClipboardText(const std::string& text) {
    X11Selection* s = SelectionHere();
    return s && s->SetText(text);
}

std::optional<std::string> X11ClipboardText(std::chrono::milliseconds timeout) {
    X11Selection* s = SelectionHere();
    return s ? s->Text(timeout) : std::nullopt;
}

bool X11ClipboardHasText(std::chrono::milliseconds timeout) {
    X11Selection* s = SelectionHere();
    return s && s->HasText(timeout);
}

void ClearX11Clipboard() {
    if (X11Selection* s = SelectionHere()) s->Clear();
}

bool OwnsX11Clipboard() {
    X11Selection* s = SelectionHere();
    return s && s->Owned();
}

} // namespace kv
