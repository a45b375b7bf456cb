/*
 * Ties each control object to a native window and runs its tree of children. One shared window
 * procedure stores the object pointer in the window's user data at creation, shifts mouse
 * coordinates past the border frame and calls the virtual WndProc. WndProc routes mouse input to
 * the drag manager, to non-windowed children or to the control itself. Children live in
 * m_controls, whose back is the front of the z-order; windowed children are also kept in
 * m_tabList, which sets the tab order and the order windows are made in. Handles are made on
 * demand, parents before children, and destroyed children first. A nesting counter can hold back
 * alignment passes, which are replayed later through csAlignmentNeeded.
 */
#include "platform/ui/TWinControl.h"

#include <algorithm>

#include "platform/ui/Frame3D.h"
#include "platform/ui/TDragManager.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPopupMenu.h"

namespace kv {

namespace {

// Key events carry the modifier keys, not the mouse buttons.
TShiftState KeyShift() {
    return KeyboardShiftState() * TShiftState{ssShift, ssCtrl, ssAlt};
}

} // namespace

// The one window procedure of every control's window: finds the control and
// hands it the message in client coordinates.
class TWindowProcedure {
public:
    // WM_NCCREATE carries the pointer given to CreateWindowEx, so storing it here lets the
    // messages sent during window creation reach the control, with m_handle already set. Messages
    // that come before it, or after the pointer is cleared, get the default handling.
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            auto* control = static_cast<TWinControl*>(cs->lpCreateParams);
            SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
            if (control) control->m_handle = hwnd;
        }
        auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (!control) return DefWindowProc(hwnd, msg, wParam, lParam);
        if (msg == WM_NCDESTROY) {
            // The window went away under the control (a host destroyed it): forget it.
            SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
            if (control->m_handle == hwnd) control->m_handle = 0;
            ClearCaptureControl(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        // Result starts at 0, and the window system gets 0 back from any handler that leaves it
        // alone.
        TMessage m{msg, wParam, lParam, 0};
        int frame = control->FrameWidth();
        // Mouse positions are made relative to the client area inside the frame: with a frame of
        // 2, a click at (5, 7) arrives as (3, 5). The wheel message is left alone because its
        // position is in screen coordinates.
        if (frame && IsMouseMessage(msg) && msg != WM_MOUSEWHEEL)
            m.LParam = LParamFromPoint(PointFromLParam(lParam) - TPoint{frame, frame});
        // Exceptions from handlers are caught here and reported instead of leaving the window
        // procedure; the message then returns whatever Result held.
        try {
            control->WndProc(m);
        } catch (const std::exception& e) {
            HandleApplicationException(e);
        }
        return m.Result;
    }
};

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    Destroying();
    if (TForm* form = GetParentForm(this); form && form != this) form->ControlDestroying(this);
    // What this control owns goes first, while its lists are intact.
    DestroyComponents();
    // Children owned elsewhere stay alive, without a parent.
    while (!m_controls.empty())
        RemoveControl(m_controls.back());
    // The window is destroyed only after the children are gone. Leaving the parent's lists comes
    // last and also removes the tab-list entry; m_handle is already 0 by then, so the parent's
    // DestroyHandle call on this control does nothing.
    DestroyHandle();
    if (Parent()) Parent()->RemoveControl(this);
}

// The window is made on first use, together with the windows of its parents and therefore of its
// siblings. An EInvalidOperation from CreateWnd passes through to the caller.
HWND TWinControl::Handle() {
    CreateHandle();
    return m_handle;
}

// Only a control with no parent control can be hosted in a foreign window. Changing the host
// destroys and remakes the window, and 0 leaves the control with no window until Handle is asked
// for again.
void TWinControl::SetParentWindow(HWND window) {
    if (window == m_parentWindow || Parent()) return;
    DestroyHandle();
    m_parentWindow = window;
    if (window) CreateHandle();
}

// The window procedure is compared first, so a window of another class, or of another framework
// copy with its own procedure, is never read as a TWinControl pointer.
TWinControl* TWinControl::FindControl(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (GetWindowLongPtr(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&TWindowProcedure::Proc))
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

TControl* TWinControl::Controls(int index) const {
    CheckListIndex(index, ControlCount());
    return m_controls[static_cast<size_t>(index)];
}

// Walks up the parent chain, so it is true for this control and for any descendant at any depth,
// and false for null.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (; control; control = control->Parent())
        if (control == this) return true;
    return false;
}

// Searches from the back of m_controls, the top of the z-order, so the frontmost hit wins.
// Controls in design state count as visible even when hidden.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const {
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        TControl* c = *it;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        bool visible = c->Visible() || (c->ComponentState().Contains(csDesigning));
        if (visible && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

// A new child goes on top of the z-order and, if windowed, to the end of the tab order. Its window
// is made at once only when this control already has one; otherwise it is made with the parent's
// window.
void TWinControl::InsertControl(TControl* control) {
    m_controls.push_back(control);
    control->m_parent = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        m_tabList.push_back(w);
        if (m_handle) {
            w->CreateHandle();
            UpdateChildWindowTabOrders();
        }
    }
    if (control->Align() != alNone) AlignControl(control);
    control->Invalidate();
}

// An unknown control is ignored. The drag manager and the form are told while the control is still
// in the lists, and Invalidate runs before the control is detached.
void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end()) return;
    if (TDragManager::Instance().Target() == control) TDragManager::Instance().ControlDestroying(control);
    // A control that leaves the form can no longer be its active control; the form would
    // otherwise keep it after it was freed elsewhere.
    if (auto* w = dynamic_cast<TWinControl*>(control))
        if (TForm* form = GetParentForm(this)) form->ControlDestroying(w);
    control->Invalidate();
    auto tab = std::find_if(m_tabList.begin(), m_tabList.end(),
                            [control](TWinControl* w) { return static_cast<TControl*>(w) == control; });
    if (tab != m_tabList.end()) {
        // The window system cannot move a window to another parent: the window goes, and is
        // made again under the next parent.
        (*tab)->DestroyHandle();
        m_tabList.erase(tab);
    }
    // Mouse capture held by the child inside this window is released, so input does not keep going
    // to a control that has left.
    if (CaptureControlOf(m_handle) == control) control->SetMouseCapture(false);
    // The list is searched again instead of reusing the iterator found above, since the
    // notifications and the window destruction in between run other code.
    m_controls.erase(std::find(m_controls.begin(), m_controls.end(), control));
    control->m_parent = nullptr;
    if (control->Align() != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

// Calls nest: two DisableAlign calls need two EnableAlign calls before a recorded realignment
// runs, and extra EnableAlign calls stop at 0.
void TWinControl::DisableAlign() {
    ++m_alignLevel;
}

void TWinControl::EnableAlign() {
    if (m_alignLevel > 0) --m_alignLevel;
    if (m_alignLevel == 0 && m_controlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

// While alignment is held back, only the need is recorded. Otherwise the pass holds alignment
// itself, so requests made while children move are only recorded. The flag is dropped before
// release, so those requests do not start a second pass. On an exception the same cleanup runs
// before the rethrow.
void TWinControl::AlignControl(TControl* control) {
    if (ComponentState().Contains(csDestroying)) return;
    if (m_alignLevel > 0) {
        m_controlState += csAlignmentNeeded;
        return;
    }
    DisableAlign();
    try {
        TRect r = ClientRect();
        AlignControls(control, r);
    } catch (...) {
        m_controlState -= csAlignmentNeeded;
        EnableAlign();
        throw;
    }
    m_controlState -= csAlignmentNeeded;
    EnableAlign();
}

void TWinControl::AdjustClientRect(TRect&) {}

// Groups are placed in the order top, bottom, left, right, client. Top and bottom bars span the
// full width, side bars get the height left between them, and client controls fill what remains.
// Within a group, controls go by position: alTop controls at Top 30 and Top 0, with heights 10 and
// 20, in a rect starting at 0 land at 0..20 and 20..30.
void TWinControl::AlignControls(TControl* control, TRect& rect) {
    AdjustClientRect(rect);
    // Whether c1 goes before c2 among the controls of one alignment.
    auto before = [](TControl* c1, TControl* c2, TAlign align) {
        switch (align) {
        case alTop:
            return c1->Top() < c2->Top();
        case alBottom:
            return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
        case alLeft:
            return c1->Left() < c2->Left();
        case alRight:
            return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
        default:
            return false;
        }
    };
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        auto shown = [](TControl* c) { return c->Visible() || c->ComponentState().Contains(csDesigning); };
        // The control being aligned enters its group's list first, so the others are sorted around
        // it by their current positions.
        if (control && control->Parent() == this && control->Align() == align && shown(control))
            list.push_back(control);
        for (TControl* c : m_controls) {
            if (c == control || c->Align() != align || !shown(c)) continue;
            size_t j = 0;
            while (j < list.size() && !before(c, list[j], align))
                ++j;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
        }
        // More fixed-size controls than room push the edges past each other and
        // past the coordinate range; the sums must not overflow on the way.
        auto shifted = [](int edge, int by) {
            return static_cast<int>(
                std::clamp<int64_t>(int64_t(edge) + by, -MaxControlCoordinate, MaxControlCoordinate));
        };
        // A handler run by one move (OnResize, OnCanResize) may free a control later in the list.
        std::vector<TAliveGuard> alive;
        alive.reserve(list.size());
        for (TControl* c : list)
            alive.emplace_back(c);
        for (size_t i = 0; i < list.size(); ++i) {
            if (!alive[i].Alive()) continue;
            TControl* c = list[i];
            if (c->Parent() != this) continue; // moved away by a handler meanwhile
            // Edges pushed past each other give a negative size, which is set as 0: Left 80 and
            // Right 50 give a width of 0 to top, bottom and client controls.
            int w = rect.Width() < 0 ? 0 : rect.Width();
            int h = rect.Height() < 0 ? 0 : rect.Height();
            switch (align) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, w, c->Height());
                rect.Top = shifted(rect.Top, c->Height());
                break;
            case alBottom:
                c->SetBounds(rect.Left, shifted(rect.Bottom, -c->Height()), w, c->Height());
                rect.Bottom = shifted(rect.Bottom, -c->Height());
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, c->Width(), h);
                rect.Left = shifted(rect.Left, c->Width());
                break;
            case alRight:
                c->SetBounds(shifted(rect.Right, -c->Width()), rect.Top, c->Width(), h);
                rect.Right = shifted(rect.Right, -c->Width());
                break;
            case alClient:
                c->SetBounds(rect.Left, rect.Top, w, h);
                break;
            default:
                break;
            }
        }
    }
}

// The check throws before any window is made; if the control has no window yet, Handle makes one.
void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    HWND h = Handle();
    if (h) kv::SetFocus(h);
}

bool TWinControl::Focused() const {
    return m_handle && GetFocus() == m_handle;
}

// Every ancestor must be visible and enabled, not just this control.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// Returns the position in the parent's tab list, or -1 when there is no parent or the control is
// not listed.
int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->m_tabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->m_tabList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Out-of-range orders are pinned: a negative order goes first and anything past the end goes
    // last, so order 10 among 3 controls puts the control third.
    size_t at = order < 0 ? 0 : std::min(static_cast<size_t>(order), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    Parent()->UpdateChildWindowTabOrders();
}

// Only children that have windows are ordered natively; the others get their place when
// CreateHandle makes their windows.
void TWinControl::UpdateChildWindowTabOrders() {
    for (size_t i = 0; i < m_tabList.size(); ++i)
        if (m_tabList[i]->m_handle) SetWindowTabOrder(m_tabList[i]->m_handle, static_cast<int>(i));
}

void TWinControl::SetTabStop(bool value) {
    if (value == m_tabStop) return;
    m_tabStop = value;
    if (m_handle) {
        LONG_PTR style = GetWindowLongPtr(m_handle, GWL_STYLE);
        style = value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        SetWindowLongPtr(m_handle, GWL_STYLE, style);
    }
}

// Appends depth first, each child followed by all of its own windowed descendants, after whatever
// the list already holds.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : m_tabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// A new style changes FrameWidth, so the child windows, which sit offset by it, are moved and the
// changed client area is realigned.
void TWinControl::SetBorderStyle(TBorderStyle style) {
    if (style == m_borderStyle) return;
    m_borderStyle = style;
    int f = FrameWidth();
    for (TWinControl* c : m_tabList)
        if (c->m_handle) MoveWindow(c->m_handle, c->Left() + f, c->Top() + f, c->Width(), c->Height(), true);
    Realign();
    Invalidate();
}

// The frame is taken off each side and sizes stop at 0: 100x50 with a frame of 2 gives 96x46.
TRect TWinControl::ClientRect() const {
    int f = FrameWidth();
    return {0, 0, std::max(0, Width() - 2 * f), std::max(0, Height() - 2 * f)};
}

// A top-level control with a window reads its screen position from the window; other controls add
// the frame to the origin worked out by TControl.
TPoint TWinControl::ClientOrigin() const {
    int f = FrameWidth();
    if (!Parent() && m_handle) {
        TRect r;
        GetWindowRect(m_handle, r);
        return {r.Left + f, r.Top + f};
    }
    TPoint p = TControl::ClientOrigin();
    return {p.X + f, p.Y + f};
}

// A control hosted in a foreign window counts as showing whenever it is visible; any other
// top-level control needs its own window to be visible.
bool TWinControl::Showing() const {
    if (!Visible()) return false;
    if (Parent()) return Parent()->Showing();
    if (m_parentWindow) return true;
    return m_handle && IsWindowVisible(m_handle);
}

// The fields change first. m_movingWindow is set around the move, so the WM_SIZE and WM_MOVE it
// causes are not read back by SyncBoundsFromWindow. The native position adds the parent's frame,
// and Resize does not run while loading.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (!AcceptBounds(left, top, width, height)) return;
    bool resized = width != Width() || height != Height();
    SetBoundsFields(left, top, width, height);
    if (m_handle) {
        int f = Parent() ? Parent()->FrameWidth() : 0;
        m_movingWindow = true;
        MoveWindow(m_handle, left + f, top + f, width, height, true);
        m_movingWindow = false;
    }
    if (resized) {
        Realign();
        Invalidate();
    }
    RequestAlign();
    if (resized && !ComponentState().Contains(csLoading)) Resize();
}

// Used when the window was moved or sized from outside. The screen position is turned into the
// parent's client coordinates less its frame, and an unchanged rect returns early without
// realigning.
void TWinControl::SyncBoundsFromWindow() {
    if (!m_handle) return;
    TRect r;
    if (!GetWindowRect(m_handle, r)) return;
    TPoint topLeft = r.TopLeft();
    if (Parent() && Parent()->m_handle) {
        kv::ScreenToClient(Parent()->m_handle, topLeft);
        int f = Parent()->FrameWidth();
        topLeft = topLeft - TPoint{f, f};
    } else if (m_parentWindow && IsWindow(m_parentWindow)) {
        kv::ScreenToClient(m_parentWindow, topLeft);
    }
    if (topLeft.X == Left() && topLeft.Y == Top() && r.Width() == Width() && r.Height() == Height()) return;
    bool resized = r.Width() != Width() || r.Height() != Height();
    SetBoundsFields(topLeft.X, topLeft.Y, r.Width(), r.Height());
    if (resized) {
        Realign();
        if (!ComponentState().Contains(csLoading)) Resize();
    }
}

void TWinControl::Invalidate() {
    if (m_handle) InvalidateRect(m_handle, nullptr);
}

// Client coordinates are shifted by the frame into window coordinates: with a frame of 2, {0, 0,
// 10, 10} invalidates {2, 2, 12, 12}.
void TWinControl::InvalidateClientRect(const TRect* rect) {
    if (!m_handle) return;
    if (!rect) {
        InvalidateRect(m_handle, nullptr);
        return;
    }
    int f = FrameWidth();
    TRect r = rect->Offset(f, f);
    InvalidateRect(m_handle, &r);
}

void TWinControl::Update() {
    if (m_handle) UpdateWindow(m_handle);
}

// Runs over a copy of the list, skips children removed meanwhile and stops at the first child that
// sets a non-zero Result.
void TWinControl::Broadcast(TMessage& message) {
    std::vector<TControl*> children = m_controls;
    for (TControl* c : children) {
        if (std::find(m_controls.begin(), m_controls.end(), c) == m_controls.end()) continue;
        c->WndProc(message);
        if (message.Result != 0) return;
    }
}

// The back of m_controls is the front: PaintControls paints it last and ControlAtPos finds it
// first. A windowed child is restacked natively as well.
void TWinControl::RestackChild(TControl* control, bool toFront) {
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end()) return;
    m_controls.erase(it);
    if (toFront)
        m_controls.push_back(control);
    else
        m_controls.insert(m_controls.begin(), control);
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->m_handle)
        SetWindowPos(w->m_handle, toFront ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    control->Invalidate();
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = Caption();
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    TWinControl* parent = Parent();
    if (parent || (m_parentWindow && IsWindow(m_parentWindow))) params.Style |= WS_CHILD;
    if (Visible()) params.Style |= WS_VISIBLE;
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (m_tabStop) params.Style |= WS_TABSTOP;
    int f = parent ? parent->FrameWidth() : 0;
    params.X = Left() + f;
    params.Y = Top() + f;
    params.Width = Width();
    params.Height = Height();
    params.WndParent = parent ? parent->m_handle : m_parentWindow;
    params.WindowClassStyle = m_controlStyle.Contains(csDoubleClicks) ? CS_DBLCLKS : 0;
}

// Double clicks are a class style, so windows without them use a separate class whose name ends in
// .NoDblClk.
void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    std::string className = params.WinClassName;
    if (!(params.WindowClassStyle & CS_DBLCLKS)) className += ".NoDblClk";
    // A server library carries its own copy of the framework beside its
    // host's: a class of that name may belong to the other copy's procedure.
    WNDCLASS existing;
    if (GetClassInfo(className, existing) && existing.lpfnWndProc != &TWindowProcedure::Proc)
        className.append(".").append(std::to_string(reinterpret_cast<uintptr_t>(&TWindowProcedure::Proc)));
    if (!IsClassRegistered(className)) {
        WNDCLASS wc;
        wc.lpszClassName = className;
        wc.lpfnWndProc = &TWindowProcedure::Proc;
        wc.style = params.WindowClassStyle;
        RegisterClass(wc);
    }
    // Passing this as the creation parameter lets the window procedure attach the control at
    // WM_NCCREATE, before CreateWindowEx returns.
    HWND h = CreateWindowEx(params.ExStyle, className, params.Caption, params.Style, params.X, params.Y,
                            params.Width, params.Height, params.WndParent, this);
    if (!h) throw EInvalidOperation("Error creating window");
    m_handle = h;
}

// A parent with no window makes its own first, and through its tab list that makes this window
// too, so the check is repeated. csCreating is set only while CreateWnd runs. The children are
// made from a copy of the list, and native tab order is then updated among the siblings and among
// the children.
void TWinControl::CreateHandle() {
    if (m_handle) return;
    if (Parent()) {
        Parent()->CreateHandle(); // makes this window too
        if (m_handle) return;
    }
    m_controlState += csCreating;
    try {
        CreateWnd();
    } catch (...) {
        m_controlState -= csCreating;
        throw;
    }
    m_controlState -= csCreating;
    if (Cursor() != crDefault) SetWindowCursor(m_handle, Cursor());
    if (Parent()) Parent()->UpdateChildWindowTabOrders();
    for (TWinControl* c : std::vector<TWinControl*>(m_tabList))
        c->CreateHandle();
    UpdateChildWindowTabOrders();
}

// The control pointer is removed before DestroyWindow, so the messages sent while the window dies
// get the default handling instead of reaching this control. The capture record for the window is
// cleared as well.
void TWinControl::DestroyWnd() {
    HWND h = m_handle;
    SetWindowLongPtr(h, GWLP_USERDATA, 0);
    m_handle = 0;
    ClearCaptureControl(h);
    DestroyWindow(h);
}

// The children's windows go first, walked over a copy of the tab list.
void TWinControl::DestroyHandle() {
    if (!m_handle) return;
    for (TWinControl* c : std::vector<TWinControl*>(m_tabList))
        c->DestroyHandle();
    DestroyWnd();
}

void TWinControl::PaintWindow(HDC) {}

// Only non-windowed children are painted, in list order, so later ones cover earlier ones. Each
// gets the origin moved to its top-left corner and the clip cut to its size. The DC state is
// restored even on an exception.
void TWinControl::PaintControls(HDC dc) {
    TRect clip;
    GetClipBox(dc, clip);
    for (TControl* c : std::vector<TControl*>(m_controls)) {
        if (dynamic_cast<TWinControl*>(c)) continue;
        if (!c->Visible() && !c->ComponentState().Contains(csDesigning)) continue;
        TRect r = c->BoundsRect();
        if (r.IsEmpty() || !r.Intersects(clip)) continue;
        int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, r.Left, r.Top);
        IntersectClipRect(dc, 0, 0, r.Width(), r.Height());
        try {
            c->PaintOnParent(dc);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    }
}

// Renders this control and all its visible descendants into any DC at (x, y). The frame is one
// pixel of shadow and highlight plus FrameWidth - 1 pixels of dark shadow and light. Then come the
// client area, the non-windowed children, and the windowed children at their own positions inside
// it.
void TWinControl::PaintTo(HDC dc, int x, int y) {
    const int saved = SaveDC(dc);
    try {
        OffsetViewportOrgEx(dc, x, y);
        IntersectClipRect(dc, 0, 0, Width(), Height());
        TRect inner{0, 0, Width(), Height()};
        if (int f = FrameWidth()) {
            Frame3D(dc, inner, clBtnShadow, clBtnHighlight, 1);
            Frame3D(dc, inner, cl3DDkShadow, cl3DLight, f - 1);
            OffsetViewportOrgEx(dc, f, f);
            IntersectClipRect(dc, 0, 0, inner.Width(), inner.Height());
        }
        if (!m_controlStyle.Contains(csOpaque))
            FillColor(dc, TRect{0, 0, inner.Width(), inner.Height()}, Color());
        PaintWindow(dc);
        PaintControls(dc);
        for (TControl* child : m_controls)
            if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed && windowed->Visible())
                windowed->PaintTo(dc, windowed->Left(), windowed->Top());
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

// Paints only this window and its non-windowed children. The update rect from BeginPaint is moved
// back by the frame to match the shifted origin. EndPaint uses the handle saved at the start, so
// it still matches BeginPaint if m_handle changes during painting.
void TWinControl::PaintHandler() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_handle, ps);
    if (!dc) return;
    HWND h = m_handle;
    int saved = SaveDC(dc);
    try {
        int f = FrameWidth();
        TRect inner = TRect{0, 0, Width(), Height()};
        if (f) {
            Frame3D(dc, inner, clBtnShadow, clBtnHighlight, 1);
            Frame3D(dc, inner, cl3DDkShadow, cl3DLight, f - 1);
            OffsetViewportOrgEx(dc, f, f);
            IntersectClipRect(dc, 0, 0, inner.Width(), inner.Height());
        }
        if (!m_controlStyle.Contains(csOpaque)) FillColor(dc, ps.rcPaint.Offset(-f, -f), Color());
        PaintWindow(dc);
        PaintControls(dc);
    } catch (...) {
        RestoreDC(dc, saved);
        EndPaint(h, ps);
        throw;
    }
    RestoreDC(dc, saved);
    EndPaint(h, ps);
}

// A child holding the capture in this window gets the message even outside its bounds; otherwise
// the topmost enabled child under the point gets it. Capture held by this control, or by anything
// that is not a direct child, leaves the message here. The point is made child-relative: a child
// at (10, 20) sees (15, 25) as (5, 5).
bool TWinControl::IsControlMouseMsg(TMessage& message) {
    TControl* target = CaptureControlOf(m_handle);
    TPoint p = PointFromLParam(message.LParam);
    if (target) {
        if (target == this || target->Parent() != this) return false;
    } else {
        target = ControlAtPos(p, false);
        if (!target) return false;
    }
    TMessage m = message;
    m.LParam = LParamFromPoint(p - TPoint{target->Left(), target->Top()});
    target->WndProc(m);
    message.Result = m.Result;
    return true;
}

// Works only for this window's client area. During a drag the cursor is left as it is; otherwise
// the cursor of the capturing or hovered child is set. All other cases go to the default handling.
void TWinControl::HandleSetCursor(TMessage& message) {
    if (static_cast<HWND>(message.WParam) == m_handle && LOWORD(message.LParam) == HTCLIENT) {
        if (TDragManager::Instance().Active()) {
            message.Result = 1;
            return;
        }
        TControl* c = CaptureControlOf(m_handle);
        if (!c) c = ControlAtPos(ScreenToClient(GetCursorPos()), false);
        if (c && c != this && c->Cursor() != crDefault) {
            kv::SetCursor(c->Cursor());
            message.Result = 1;
            return;
        }
    }
    DefaultHandler(message);
}

void TWinControl::WndProc(TMessage& message) {
    UINT msg = message.Msg;
    // Mouse input goes to the drag manager first, then to non-windowed children, and only then to
    // this control; the wheel always stays with this control.
    if (IsMouseMessage(msg)) {
        if (m_handle && TDragManager::Instance().HandleMessage(m_handle, message)) return;
        if (msg != WM_MOUSEWHEEL && IsControlMouseMsg(message)) return;
        TControl::WndProc(message);
        return;
    }
    switch (msg) {
    case WM_PAINT:
        PaintHandler();
        return;
    case WM_SETCURSOR:
        HandleSetCursor(message);
        return;
    case WM_SIZE:
    case WM_MOVE:
        if (!m_movingWindow) SyncBoundsFromWindow();
        DefaultHandler(message);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // An open popup menu and then an active drag take key presses first. A handler that sets
        // the key to 0, or frees the control, keeps the message from the default handling.
        if (TPopupMenu::HandleActiveMenuKey(static_cast<UINT>(message.WParam))) return;
        if (m_handle && TDragManager::Instance().HandleMessage(m_handle, message)) return;
        uint16_t key = static_cast<uint16_t>(message.WParam);
        TAliveGuard alive(this); // a key handler may free the control
        KeyDown(key, KeyShift());
        if (key == 0 || !alive.Alive()) return;
        DefaultHandler(message);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        uint16_t key = static_cast<uint16_t>(message.WParam);
        TAliveGuard alive(this);
        KeyUp(key, KeyShift());
        if (key == 0 || !alive.Alive()) return;
        DefaultHandler(message);
        return;
    }
    case WM_CHAR: {
        char32_t key = static_cast<char32_t>(message.WParam);
        TAliveGuard alive(this);
        KeyPress(key);
        if (key == 0 || !alive.Alive()) return;
        DefaultHandler(message);
        return;
    }
    // Default handling runs first, then the form learns of the new focus and OnEnter runs. After
    // that the top-level ancestor broadcasts CM_FOCUSCHANGED to its children.
    case WM_SETFOCUS: {
        DefaultHandler(message);
        TForm* form = GetParentForm(this);
        if (form && form != this) form->FocusMovedTo(this);
        TAliveGuard alive(this);
        DoEnter();
        if (!alive.Alive()) return; // OnEnter freed the control
        TControl* top = this;
        while (top->Parent())
            top = top->Parent();
        top->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
        return;
    }
    case WM_KILLFOCUS: {
        TAliveGuard alive(this);
        DoExit();
        if (alive.Alive()) DefaultHandler(message);
        return;
    }
    // When capture goes to another window, the capture record for this window is cleared and the
    // drag manager is told.
    case WM_CAPTURECHANGED:
        if (static_cast<HWND>(message.LParam) != m_handle) {
            ClearCaptureControl(m_handle);
            if (m_handle) TDragManager::Instance().HandleMessage(m_handle, message);
        }
        DefaultHandler(message);
        return;
    case CM_FOCUSCHANGED:
        Broadcast(message);
        message.Result = 0;
        return;
    case WM_MOUSELEAVE:
        // Controls hear of it as the framework's own message.
        Perform(CM_MOUSELEAVE);
        message.Result = 0;
        return;
    default:
        TControl::WndProc(message);
    }
}

// Without a window, Result is left as it is.
void TWinControl::DefaultHandler(TMessage& message) {
    if (m_handle) message.Result = DefWindowProc(m_handle, message.Msg, message.WParam, message.LParam);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::TextChanged() {
    if (m_handle) SetWindowText(m_handle, Caption());
    Invalidate();
}

// SW_SHOWNA shows the window without activating it.
void TWinControl::VisibleChanged() {
    if (m_handle) ShowWindow(m_handle, Visible() ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::EnabledChanged() {
    if (m_handle) EnableWindow(m_handle, Enabled());
    Invalidate();
}

} // namespace kv
