/*
 * Implements the base control: bounds clamped to MaxControlCoordinate and offered to OnCanResize,
 * visibility, and colour and font that may follow the parent. It also handles mouse capture and
 * turns raw mouse messages into Click, DblClick, MouseDown, MouseUp, wheel and context-menu
 * events. WndProc dispatches each message, and Perform runs one synchronously through it.
 * Invalidation and input go through the parent TWinControl's window. Handlers may free the
 * control, so the dispatch code checks a TAliveGuard before touching it again. One capture control
 * for the process lives in g_captureControl.
 */
#include "platform/ui/TControl.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/TDragManager.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TMouse.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TWinControl.h"

namespace kv {

namespace {

// The control that holds the mouse: a windowless one borrows its parent's window.
TControl* g_captureControl = nullptr;

void WriteToStandardError(const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
}

TExceptionHandler& ExceptionHandler() {
    static TExceptionHandler handler = WriteToStandardError;
    return handler;
}

} // namespace

TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s += ssShift;
    if (keys & MK_CONTROL) s += ssCtrl;
    if (keys & MK_LBUTTON) s += ssLeft;
    if (keys & MK_RBUTTON) s += ssRight;
    if (keys & MK_MBUTTON) s += ssMiddle;
    // Mouse key flags carry no Alt bit, so Alt is read from the keyboard; GetKeyState is negative
    // while a key is down.
    if (GetKeyState(VK_MENU) < 0) s += ssAlt;
    return s;
}

TShiftState KeyboardShiftState() {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s += ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s += ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s += ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s += ssMiddle;
    return s;
}

TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler) {
    TExceptionHandler old = ExceptionHandler();
    // An empty handler puts the stderr writer back, so HandleApplicationException always has
    // something to call; the previous handler is returned so the caller can restore it.
    ExceptionHandler() = handler ? std::move(handler) : TExceptionHandler(WriteToStandardError);
    return old;
}

void HandleApplicationException(const std::exception& e) {
    ExceptionHandler()(e);
}

TForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    while (control->Parent())
        control = control->Parent();
    // Walks to the topmost parent, and gives null when that one is not a TForm.
    return dynamic_cast<TForm*>(const_cast<TControl*>(control));
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // The font reports every change here; the destructor clears this callback because it captures
    // this.
    m_font.OnChange = [this] { FontChangedInternal(); };
}

TControl::~TControl() {
    Destroying();
    // Drag, capture and the popup menu's notification link are released before the control leaves
    // its parent.
    TDragManager::Instance().ControlDestroying(this);
    if (g_captureControl == this) SetMouseCapture(false);
    if (m_popupMenu) m_popupMenu->RemoveFreeNotification(this);
    m_popupMenu = nullptr;
    m_font.OnChange = nullptr;
    if (m_parent) m_parent->RemoveControl(this);
    m_parent = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == m_parent) return;
    if (parent == this) throw EInvalidOperation("A control cannot be its own parent");
    // Walks up from the new parent, because making one of this control's descendants its parent
    // would form a loop.
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this) throw EInvalidOperation("A control cannot be a parent of its own parent");
    if (m_parent) m_parent->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        // A control that follows its parent's colour or font picks them up on joining.
        ParentColorChanged();
        ParentFontChanged();
    }
}

void TControl::ClampBounds(int& left, int& top, int& width, int& height) {
    left = std::clamp(left, -MaxControlCoordinate, MaxControlCoordinate);
    top = std::clamp(top, -MaxControlCoordinate, MaxControlCoordinate);
    width = std::clamp(width, 0, MaxControlCoordinate);
    height = std::clamp(height, 0, MaxControlCoordinate);
}

void TControl::SetBoundsFields(int left, int top, int width, int height) {
    ClampBounds(left, top, width, height);
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

bool TControl::CanResize(int& newWidth, int& newHeight) {
    bool resize = true;
    if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
    return resize;
}

bool TControl::AcceptBounds(int& left, int& top, int& width, int& height) {
    // Clamped first so OnCanResize sees valid sizes. A refused size falls back to the current one,
    // and the values are clamped again because the handler may set any number. Example: width -5
    // and height 2^25 become 0 and 16777216. Returns whether anything would change.
    ClampBounds(left, top, width, height);
    if ((width != m_width || height != m_height) && !CanResize(width, height)) {
        width = m_width;
        height = m_height;
    }
    ClampBounds(left, top, width, height);
    return left != m_left || top != m_top || width != m_width || height != m_height;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (!AcceptBounds(left, top, width, height)) return;
    bool resized = width != m_width || height != m_height;
    // Invalidating before and after the move repaints both the old and the new area of the parent.
    Invalidate();
    SetBoundsFields(left, top, width, height);
    Invalidate();
    RequestAlign();
    // Resize (OnResize) is held back while loading, though the bounds still change.
    if (resized && !ComponentState().Contains(csLoading)) Resize();
}

namespace {
// Right - Left of any rectangle a caller may pass, without overflow.
int Extent(int from, int to) {
    // Subtracts in 64 bits: Left -2147483648 and Right 2147483647 give 4294967295, clamped to
    // 16777216; a reversed rectangle gives 0.
    return static_cast<int>(std::clamp<int64_t>(int64_t(to) - from, 0, MaxControlCoordinate));
}
} // namespace

void TControl::SetBoundsRect(const TRect& r) {
    SetBounds(r.Left, r.Top, Extent(r.Left, r.Right), Extent(r.Top, r.Bottom));
}

void TControl::UpdateBoundsRect(const TRect& r) {
    // Stores the bounds without CanResize, invalidation, alignment or Resize.
    SetBoundsFields(r.Left, r.Top, Extent(r.Left, r.Right), Extent(r.Top, r.Bottom));
}

TRect TControl::ClientRect() const {
    return {0, 0, m_width, m_height};
}

void TControl::SetClientWidth(int v) {
    // Keeps the gap between outer and client width: width 100, client 96 and v 200 give
    // SetWidth(204).
    SetWidth(m_width - ClientWidth() + v);
}

void TControl::SetClientHeight(int v) {
    SetHeight(m_height - ClientHeight() + v);
}

TPoint TControl::ClientOrigin() const {
    // Without a parent, the control's own left and top are its origin; otherwise its offset is
    // added to the parent's origin, recursively up the chain.
    if (!m_parent) return {m_left, m_top};
    TPoint p = m_parent->ClientOrigin();
    return {p.X + m_left, p.Y + m_top};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    return p + ClientOrigin();
}

TPoint TControl::ScreenToClient(TPoint p) const {
    return p - ClientOrigin();
}

void TControl::SetAlign(TAlign align) {
    if (align == m_align) return;
    TAlign old = m_align;
    m_align = align;
    if (old != alNone || align != alNone) RequestAlign();
}

void TControl::RequestAlign() {
    if (m_parent) m_parent->AlignControl(this);
}

void TControl::SetVisible(bool visible) {
    if (visible == m_visible) return;
    // Invalidate does nothing for a hidden control, so hiding invalidates before the flag changes
    // and showing invalidates after.
    if (!visible) Invalidate();
    m_visible = visible;
    VisibleChanged();
    if (visible) Invalidate();
    RequestAlign();
}

bool TControl::Showing() const {
    // Here a control without a parent is not showing.
    return m_visible && m_parent && m_parent->Showing();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    EnabledChanged();
}

void TControl::SetColor(TColor color) {
    // The same colour still goes through while ParentColor is set, because an explicit colour
    // turns ParentColor off.
    if (color == m_color && !m_parentColor) return;
    m_color = color;
    m_parentColor = false;
    ColorChanged();
    NotifyChildren(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentColor(bool value) {
    if (value == m_parentColor) return;
    m_parentColor = value;
    if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    // Nothing to do when not following, without a parent, or when the colour already matches;
    // otherwise the children hear of it by broadcast.
    if (!m_parentColor || !m_parent || m_color == m_parent->Color()) return;
    m_color = m_parent->Color();
    ColorChanged();
    NotifyChildren(CM_PARENTCOLORCHANGED);
}

void TControl::NotifyChildren(UINT msg) {
    // Only a TWinControl has children to tell.
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        TMessage m{msg, 0, 0, 0};
        w->Broadcast(m);
    }
}

void TControl::SetParentFont(bool value) {
    if (value == m_parentFont) return;
    m_parentFont = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!m_parentFont || !m_parent) return;
    // While set, FontChangedInternal (the font's OnChange) keeps ParentFont; the catch resets the
    // flag if Assign throws.
    m_assigningFont = true;
    try {
        m_font.Assign(m_parent->Font());
    } catch (...) {
        m_assigningFont = false;
        throw;
    }
    m_assigningFont = false;
    // Assign may find nothing to change; the children follow in any case.
    FontChangedInternal();
    // The direct FontChangedInternal call above ran with the flag off and cleared ParentFont, so
    // it is set back here.
    m_parentFont = true;
}

void TControl::FontChangedInternal() {
    // Any font change made outside ParentFontChanged turns ParentFont off.
    if (!m_assigningFont) m_parentFont = false;
    FontChanged();
    NotifyChildren(CM_PARENTFONTCHANGED);
}

void TControl::SetCaption(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    TextChanged();
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == m_cursor) return;
    m_cursor = cursor;
    // Without a window the cursor is only stored.
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowCursor(w->m_handle, cursor);
}

void TControl::SetShowHint(bool value) {
    m_showHint = value;
    // An explicit ShowHint stops following the parent.
    m_parentShowHint = false;
}

void TControl::SetParentShowHint(bool value) {
    m_parentShowHint = value;
    if (value && m_parent) m_showHint = m_parent->ShowHint();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (menu == m_popupMenu) return;
    // The free-notification link moves with the menu, so Notification can clear m_popupMenu when
    // the menu is freed.
    if (m_popupMenu) m_popupMenu->RemoveFreeNotification(this);
    m_popupMenu = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_popupMenu) m_popupMenu = nullptr;
}

HWND TControl::WindowHandleForInput() const {
    // Input goes through the parent's window, and the handle is 0 without a parent.
    return m_parent ? m_parent->m_handle : 0;
}

bool TControl::MouseCapture() const {
    HWND h = WindowHandleForInput();
    // Both must hold: the shared record names this control, and the system capture is on its
    // window, since another window can take capture without touching the record.
    return g_captureControl == this && h && GetCapture() == h;
}

void TControl::SetMouseCapture(bool value) {
    if (value) {
        HWND h = WindowHandleForInput();
        // Without a window nothing is recorded.
        if (!h) return;
        g_captureControl = this;
        kv::SetCapture(h);
    } else if (g_captureControl == this) {
        g_captureControl = nullptr;
        HWND h = WindowHandleForInput();
        // The system capture is released only if that window still holds it.
        if (h && GetCapture() == h) ReleaseCapture();
    }
}

TControl* GetCaptureControl() {
    return g_captureControl;
}

TControl* CaptureControlOf(HWND hwnd) {
    // Returns the control whose capture goes through hwnd, or null.
    if (g_captureControl && g_captureControl->WindowHandleForInput() == hwnd) return g_captureControl;
    return nullptr;
}

void ClearCaptureControl(HWND hwnd) {
    // Forgets the capture control that works through hwnd, without calling ReleaseCapture.
    if (g_captureControl && g_captureControl->WindowHandleForInput() == hwnd) g_captureControl = nullptr;
}

void TControl::Invalidate() {
    if (m_parent && m_visible) {
        // The parent repaints this control's bounds, given in the parent's client coordinates;
        // hidden or parentless controls invalidate nothing.
        TRect r = BoundsRect();
        m_parent->InvalidateClientRect(&r);
    }
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Update() {
    if (m_parent) m_parent->Update();
}

void TControl::BringToFront() {
    if (m_parent) m_parent->RestackChild(this, true);
}

void TControl::SendToBack() {
    if (m_parent) m_parent->RestackChild(this, false);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    // Runs synchronously through WndProc and returns the handler's Result.
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) {
    // Each button message becomes a button, a down flag and a double-click flag for
    // HandleMouseButton.
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        return HandleMouseButton(message, mbLeft, true, false);
    case WM_LBUTTONDBLCLK:
        return HandleMouseButton(message, mbLeft, true, true);
    case WM_LBUTTONUP:
        return HandleMouseButton(message, mbLeft, false, false);
    case WM_RBUTTONDOWN:
        return HandleMouseButton(message, mbRight, true, false);
    case WM_RBUTTONDBLCLK:
        return HandleMouseButton(message, mbRight, true, true);
    case WM_RBUTTONUP:
        return HandleMouseButton(message, mbRight, false, false);
    case WM_MBUTTONDOWN:
        return HandleMouseButton(message, mbMiddle, true, false);
    case WM_MBUTTONDBLCLK:
        return HandleMouseButton(message, mbMiddle, true, true);
    case WM_MBUTTONUP:
        return HandleMouseButton(message, mbMiddle, false, false);
    case WM_MOUSEMOVE: {
        TPoint p = PointFromLParam(message.LParam);
        MouseMove(KeysToShiftState(message.WParam), p.X, p.Y);
        return;
    }
    case WM_MOUSEWHEEL:
        return HandleMouseWheel(message);
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        return;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        return;
    default:
        DefaultHandler(message);
    }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::HandleMouseButton(TMessage& message, TMouseButton button, bool down, bool dbl) {
    TPoint p = PointFromLParam(message.LParam);
    TShiftState shift = KeysToShiftState(message.WParam);
    if (down) {
        // Without csDoubleClicks, a double click is handled as a plain press.
        if (dbl && !m_controlStyle.Contains(csDoubleClicks)) dbl = false;
        if (button == mbLeft) {
            // Automatic dragging takes the left press, so no press state, capture or MouseDown
            // follows.
            if (m_dragMode == dmAutomatic && !ComponentState().Contains(csDesigning)) {
                BeginDrag(Mouse().DragImmediate(), Mouse().DragThreshold());
                return;
            }
            m_controlState += csLButtonDown;
            if (m_controlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
            // Only a single press arms Click, so the second press of a double click does not lead
            // to a second Click on release.
            if (!dbl && m_controlStyle.Contains(csClickEvents)) m_controlState += csClicked;
        }
        if (dbl) {
            if (m_controlStyle.Contains(csClickEvents)) {
                TAliveGuard alive(this);
                // DblClick runs before MouseDown, and MouseDown is skipped if the handler freed
                // the control.
                DblClick();
                if (!alive.Alive()) return; // its handler freed the control
            }
            // ssDouble is set even when no DblClick was raised.
            shift += ssDouble;
        }
        MouseDown(button, shift, p.X, p.Y);
        return;
    }
    // Each event's handler may free the control; the events after it are not raised.
    TAliveGuard alive(this);
    if (button == mbLeft) {
        // The state goes first: a control told that it lost the mouse can tell this release
        // from a capture taken away mid-press.
        m_controlState -= csLButtonDown;
        if (m_controlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
        if (m_controlState.Contains(csClicked)) {
            m_controlState -= csClicked;
            // Click fires only when the release is inside the control: pressing, dragging off and
            // releasing gives no Click.
            if (ClientRect().Contains(p)) Click();
            if (!alive.Alive()) return;
        }
    }
    MouseUp(button, shift, p.X, p.Y);
    // A right-button release ends with the context menu, after MouseUp, unless MouseUp freed the
    // control.
    if (button == mbRight && alive.Alive()) HandleContextMenu(message);
}

void TControl::HandleContextMenu(TMessage& message) {
    TPoint p = PointFromLParam(message.LParam);
    bool handled = false;
    TAliveGuard alive(this);
    DoContextPopup(p, handled);
    if (handled || !alive.Alive()) return;
    // The nearest popup menu up the parent chain.
    for (TControl* c = this; c; c = c->m_parent)
        if (c->m_popupMenu) {
            // The point is converted from this control's client coordinates, and the popup
            // component is this control even when the menu belongs to a parent.
            TPoint s = ClientToScreen(p);
            c->m_popupMenu->SetPopupComponent(this);
            c->m_popupMenu->Popup(s.X, s.Y);
            return;
        }
}

void TControl::HandleMouseWheel(TMessage& message) {
    // The key flags are the low word of wParam and the signed delta is its high word; lParam holds
    // a screen point.
    TShiftState shift = KeysToShiftState(GET_KEYSTATE_WPARAM(message.WParam));
    int delta = GET_WHEEL_DELTA_WPARAM(message.WParam);
    TPoint screen = PointFromLParam(message.LParam);
    TAliveGuard alive(this);
    if (DoMouseWheel(shift, delta, screen)) {
        // Result 1 marks the wheel message as handled.
        message.Result = 1;
        return;
    }
    if (alive.Alive()) DefaultHandler(message);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    TAliveGuard alive(this);
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    if (!alive.Alive()) return false; // its handler freed the control
    // When no handler took it, the down or up event follows by the sign of the delta; a zero delta
    // raises neither.
    if (wheelDelta < 0) return DoMouseWheelDown(shift, mousePos);
    if (wheelDelta > 0) return DoMouseWheelUp(shift, mousePos);
    return false;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
    if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::BeginDrag(bool immediate, int threshold) {
    if (ComponentState().Contains(csDesigning)) return;
    // A negative threshold takes the mouse's default.
    if (threshold < 0) threshold = Mouse().DragThreshold();
    TDragManager::Instance().Begin(this, immediate, threshold);
}

void TControl::EndDrag(bool drop) {
    // Only a drag started by this control is ended.
    if (TDragManager::Instance().Source() == this) TDragManager::Instance().End(drop);
}

bool TControl::Dragging() const {
    return TDragManager::Instance().Active() && TDragManager::Instance().Source() == this;
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
    if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    // Without an OnDragOver handler nothing is accepted; with one, acceptance starts as true and
    // the handler decides.
    accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

} // namespace kv
