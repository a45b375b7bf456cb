#pragma once
// TControl: what every control has, windowed or not: a parent, bounds and
// alignment, visibility, colour and font, the mouse events and the
// framework's drag and drop. Messages reach a control through WndProc, which
// maps them to the virtual hooks (MouseDown, Click, ...) that raise the
// published events.
#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/ui/TComponent.h"

namespace kv {

class TWinControl;
class TPopupMenu;
class TDragObject;
class TForm;

using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    TMethod<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    TMethod<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = TMethod<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethod<void(TObject* Sender, char32_t& Key)>;
using TStartDragEvent = TMethod<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    TMethod<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = TMethod<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TContextPopupEvent = TMethod<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TMethod<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The parent shows and lays out this control; not the owner.
    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    TRect BoundsRect() const { return TRect::FromSize(m_left, m_top, m_width, m_height); }
    void SetBoundsRect(const TRect& r);
    // Moves and sizes the control (and its window), realigns, raises OnResize on a new size.
    virtual void SetBounds(int left, int top, int width, int height);
    // Only the logical bounds change: the window stays, nothing realigns, no OnResize.
    void UpdateBoundsRect(const TRect& r);

    // The client area in the control's own coordinates.
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    // The screen position of the client area's (0, 0).
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible together with every parent up to a window that shows.
    virtual bool Showing() const;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }
    void SetFont(const TFont& font) { m_font.Assign(font); }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool value);

    const std::string& Caption() const { return m_text; }
    void SetCaption(const std::string& text);
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text) { SetCaption(text); }

    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint) { m_hint = hint; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool value);
    TPopupMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu* menu);

    TControlState ControlState() const { return m_controlState; }
    void SetControlState(TControlState state) { m_controlState = state; }
    TControlStyle ControlStyle() const { return m_controlStyle; }
    void SetControlStyle(TControlStyle style) { m_controlStyle = style; }

    // The mouse goes to this control, wherever the pointer is, until released.
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    virtual void Invalidate();
    // Invalidate and paint now.
    virtual void Repaint();
    void Refresh() { Repaint(); }
    // Paints what is invalid now.
    virtual void Update();
    void BringToFront();
    void SendToBack();

    // Runs a message through WndProc and answers its Result.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& message);
    // What happens to a message nobody handled.
    virtual void DefaultHandler(TMessage& message);

    // The framework's drag and drop. Immediate starts at once, otherwise once
    // the mouse has moved Threshold pixels (-1: the process-wide DragThreshold).
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool Dragging() const;
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    TCursor DragCursor() const { return m_dragCursor; }
    void SetDragCursor(TCursor cursor) { m_dragCursor = cursor; }

    // Hooks the framework calls from outside the class hierarchy.
    virtual bool HasParent() const { return m_parent != nullptr; }
    // The window a control paints on and takes mouse messages through: its own or its parent's.
    virtual HWND WindowHandleForInput() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnResize;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TContextPopupEvent OnContextPopup;
    TCanResizeEvent OnCanResize;

protected:
    friend class TWinControl;
    friend class TDragManager;

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Answers whether the wheel was handled; unhandled wheel goes to the parent.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    virtual void Resize();
    virtual bool CanResize(int& newWidth, int& newHeight);
    virtual void DoContextPopup(TPoint mousePos, bool& handled);

    virtual void DoStartDrag(TDragObject*& dragObject);
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void DoEndDrag(TObject* target, int x, int y);

    // Paints a windowless control on its parent's DC, its own origin and clip already set.
    virtual void PaintOnParent(HDC dc) {}

    // Hooks for property changes.
    virtual void TextChanged() { Invalidate(); }
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    // The parent's colour or font changed; follows it when ParentColor/ParentFont.
    void ParentColorChanged();
    void ParentFontChanged();

    void Notification(TComponent* component, TOperation operation) override;
    // Asks the parent to lay its children out again.
    void RequestAlign();
    // Sets the bounds fields (and nothing else).
    void SetBoundsFields(int left, int top, int width, int height);
    // Holds bounds within MaxControlCoordinate, sizes at least 0.
    static void ClampBounds(int& left, int& top, int& width, int& height);
    // The bounds a SetBounds takes: clamped, with a new size that CanResize
    // may change or refuse. False when nothing would change.
    bool AcceptBounds(int& left, int& top, int& width, int& height);
    // A windowed control passes a change its children may follow on to them.
    void NotifyChildren(UINT msg);

    TControlStyle m_controlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState m_controlState;

private:
    void HandleMouseButton(TMessage& message, TMouseButton button, bool down, bool dbl);
    void HandleMouseWheel(TMessage& message);
    void HandleContextMenu(TMessage& message);
    void FontChangedInternal();

    TWinControl* m_parent = nullptr; // not owned
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    TAlign m_align = alNone;
    bool m_visible = true;
    bool m_enabled = true;
    TColor m_color = clWindow;
    bool m_parentColor = false;
    TFont m_font;
    bool m_parentFont = true;
    bool m_assigningFont = false;
    std::string m_text;
    TCursor m_cursor = crDefault;
    std::string m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TPopupMenu* m_popupMenu = nullptr; // not owned; cleared when it is freed
    TDragMode m_dragMode = dmManual;
    TCursor m_dragCursor = crDrag;
};

// The control holding the mouse, or null. A windowless control holds it
// through its parent's window.
TControl* GetCaptureControl();
TControl* CaptureControlOf(HWND hwnd);
void ClearCaptureControl(HWND hwnd);

// The form at the top of a control's parent chain, or null when the top is no form.
TForm* GetParentForm(const TControl* control);

// The exception an event handler let escape from a window message goes here;
// the default writes its message to standard error. Answers the previous handler.
using TExceptionHandler = std::function<void(const std::exception&)>;
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler);
void HandleApplicationException(const std::exception& e);

} // namespace kv
