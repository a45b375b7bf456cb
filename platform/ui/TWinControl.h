#pragma once
// TWinControl: a control with a window of its own. It holds child controls,
// lays them out by Align, paints its windowless children, takes the focus and
// the keyboard, and maps window messages to the framework's hooks.
//
// The window is made when first needed (Handle) or when the parent's window
// exists; a control without parent becomes a top-level window, or a child of
// ParentWindow when that is set (embedding into a host's window).
#include <vector>

#include "platform/ui/TControl.h"

namespace kv {

// What a control asks of the window system when its window is made.
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = 0;
    std::string WinClassName = "KvControl";
    UINT WindowClassStyle = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, made now if there is none yet.
    HWND Handle();
    bool HandleAllocated() const { return m_handle != 0; }
    void HandleNeeded() { Handle(); }
    // Draws the control and its children into dc with its top-left at (x, y)
    // of dc's logical coordinates, as it would paint its window.
    void PaintTo(HDC dc, int x, int y);
    // A foreign window this parentless control lives in (ours or a host's X window id).
    HWND ParentWindow() const { return m_parentWindow; }
    void SetParentWindow(HWND window);
    // The control whose window is hwnd, or null.
    static TWinControl* FindControl(HWND hwnd);

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int index) const;
    bool ContainsControl(const TControl* control) const;
    // The topmost child at a client point; windowed children only with allowWinControls.
    TControl* ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = false) const;

    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return m_alignLevel > 0; }
    // Lays the children out again.
    void Realign();

    virtual void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value);
    // The windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);

    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    bool Showing() const override;
    HWND WindowHandleForInput() const override { return m_handle; }
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    void Update() override;
    // Invalidates part of the client area (null: all of it).
    void InvalidateClientRect(const TRect* rect);
    // Sends the message to every child control.
    void Broadcast(TMessage& message);

    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    friend class TControl;

    virtual void CreateParams(TCreateParams& params);
    // Makes the window from the parameters; children's windows follow in CreateHandle.
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void CreateHandle();
    void DestroyHandle();

    // Paints the window's own content on the paint DC (client coordinates).
    virtual void PaintWindow(HDC dc);
    // The windowless children's paint, after PaintWindow.
    void PaintControls(HDC dc);
    // The part of the client area the children are laid out in.
    virtual void AdjustClientRect(TRect& rect);
    virtual void AlignControls(TControl* control, TRect& rect);
    // The frame a BorderStyle draws around the client area, in pixels a side.
    virtual int FrameWidth() const { return m_borderStyle == bsSingle ? 2 : 0; }

    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char32_t& key);
    virtual void DoEnter();
    virtual void DoExit();

    void TextChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;

    HWND m_handle = 0;

private:
    friend class TWindowProcedure;

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void AlignControl(TControl* control);
    void PaintHandler();
    bool IsControlMouseMsg(TMessage& message);
    void SyncBoundsFromWindow();
    void UpdateChildWindowTabOrders();
    void RestackChild(TControl* control, bool toFront);
    void HandleSetCursor(TMessage& message);

    std::vector<TControl*> m_controls;   // not owned here: children in z-order, bottom first
    std::vector<TWinControl*> m_tabList; // not owned: windowed children in tab order
    HWND m_parentWindow = 0;
    int m_alignLevel = 0;
    bool m_tabStop = false;
    TBorderStyle m_borderStyle = bsNone;
    bool m_movingWindow = false;
    bool m_lastKeyNavigated = false;
};

} // namespace kv
