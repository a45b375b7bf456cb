/*
 * Implements popup menus with one popup window per menu, created on first use, and a file-wide
 * pointer to the open menu. Popup closes any other open menu and raises OnPopup. It then opens the
 * window at a screen point with the mouse captured. The window lays out the visible items and
 * moves a hot entry with the mouse or with arrow keys routed through HandleActiveMenuKey. It
 * passes a choice to Choose. CloseMenu clears the open pointer, hides the window and raises
 * OnClose. Choose closes the menu before clicking the item, so a chosen item's OnClick follows
 * OnClose.
 */
#include "platform/ui/TPopupMenu.h"

#include <algorithm>

#include "platform/ui/Frame3D.h"
#include "platform/ui/TCustomControl.h"
#include "platform/ui/TMeasureCanvas.h"

namespace kv {

namespace {

// The open menu, or null. IsOpen, CloseMenu and HandleActiveMenuKey all go by it, which keeps one
// menu open at a time.
TPopupMenu* g_activeMenu = nullptr;

// An item row is 20 pixels high and a separator row 7. Captions start 22 pixels in, leaving room
// for the check mark.
constexpr int kItemHeight = 20;
constexpr int kLineHeight = 7;
constexpr int kTextIndent = 22;

} // namespace

// The window of an open menu: a top-level popup that holds the mouse.
class TPopupMenuWindow : public TCustomControl {
public:
    explicit TPopupMenuWindow(TPopupMenu* menu) : TCustomControl(nullptr), m_menu(menu) {
        m_controlStyle += csOpaque;
        SetVisible(false);
        SetColor(clMenu);
    }

    // Indexes throughout the window count only visible items, so a hidden item takes no row and
    // cannot be hot. The list is rebuilt on each call.
    std::vector<TMenuItem*> Entries() const {
        std::vector<TMenuItem*> out;
        for (int i = 0; i < m_menu->Items().Count(); ++i)
            if (m_menu->Items().Items(i)->Visible()) out.push_back(m_menu->Items().Items(i));
        return out;
    }

    TRect ItemRect(int index) const {
        auto entries = Entries();
        int y = 2;
        // Rows stack from y=2, inside the frame. For example, item, separator, item puts index 2
        // at 2+20+7=29 to 49.
        for (int i = 0; i < index; ++i)
            y += entries[static_cast<size_t>(i)]->IsLine() ? kLineHeight : kItemHeight;
        // index must be a valid entry; callers only pass indexes within the entry list.
        int h = entries[static_cast<size_t>(index)]->IsLine() ? kLineHeight : kItemHeight;
        return {2, y, Width() - 2, y + h};
    }

    int ItemAt(TPoint p) const {
        // A point outside the window gives -1, even though the captured mouse reports such points.
        if (!ClientRect().Contains(p)) return -1;
        auto entries = Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (ItemRect(static_cast<int>(i)).Contains(p)) return static_cast<int>(i);
        return -1;
    }

    bool Selectable(int index) const {
        auto entries = Entries();
        // Separators and disabled items can be neither hot nor chosen.
        return index >= 0 && index < static_cast<int>(entries.size()) &&
               !entries[static_cast<size_t>(index)]->IsLine() &&
               entries[static_cast<size_t>(index)]->Enabled();
    }

    void Open(int x, int y) {
        auto entries = Entries();
        // Width is at least 100 and fits the widest caption plus the indent and 24 pixels. Height
        // is the rows plus 2 pixels of frame at the top and the bottom.
        int width = 100, height = 4;
        {
            // The scoped canvas returns the screen DC before the window is shown.
            TMeasureCanvas canvas(Font());
            for (TMenuItem* item : entries) {
                width = std::max(width, canvas.TextWidth(item->Caption()) + kTextIndent + 24);
                height += item->IsLine() ? kLineHeight : kItemHeight;
            }
        }
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // A menu too wide is moved left to end at the screen's right edge. A menu too tall opens
        // upward from the point. For example, y=700 with height 150 on a 768-pixel screen opens at
        // 550. Neither position goes below 0.
        if (sw > 0 && x + width > sw) x = std::max(0, sw - width);
        if (sh > 0 && y + height > sh) y = std::max(0, y - height);
        // State from an earlier opening is reset, because the window is kept between openings.
        m_hot = -1;
        m_pressedInside = false;
        m_hovered = false;
        SetBounds(x, y, width, height);
        HWND h = Handle();
        ShowWindow(h, SW_SHOWNOACTIVATE);
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // With the capture held, every mouse message comes to this window; that is how a click
        // outside is seen.
        kv::SetCapture(h);
        Invalidate();
    }

    void Close() {
        if (!HandleAllocated()) return;
        HWND h = Handle();
        ShowWindow(h, SW_HIDE);
        // Releases the capture only if this window still holds it.
        if (GetCapture() == h) ReleaseCapture();
    }

    void SetHot(int index) {
        if (index == m_hot) return;
        m_hot = index;
        Invalidate();
    }

    void MoveHot(int step) {
        int n = static_cast<int>(Entries().size());
        for (int k = 1; k <= n; ++k) {
            // Walks k steps from the hot entry, wrapping, and takes the first selectable one. With
            // nothing hot, the walk starts just before the first entry or just after the last. For
            // example, n=4, hot 3, step 1, k=1 gives (3+1+4)%4=0. With n=0 the loop never runs,
            // and with nothing selectable the hot entry stays.
            int i = ((m_hot < 0 ? (step > 0 ? -1 : n) : m_hot) + step * k % n + n) % n;
            if (Selectable(i)) {
                SetHot(i);
                return;
            }
        }
    }

    void ChooseHot() {
        auto entries = Entries();
        // Nothing happens while no selectable entry is hot.
        if (!Selectable(m_hot)) return;
        m_menu->Choose(entries[static_cast<size_t>(m_hot)]); // may free this window
    }

protected:
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP | WS_CLIPSIBLINGS;
        params.WndParent = 0;
        params.WinClassName = "KvPopupMenu";
    }

    void WndProc(TMessage& message) override {
        // The point is read for every message, but only the mouse cases use it.
        TPoint p = PointFromLParam(message.LParam);
        switch (message.Msg) {
        case WM_MOUSEMOVE: {
            int i = ItemAt(p);
            // m_hovered records that the mouse has been over an entry since the menu opened.
            if (i >= 0) m_hovered = true;
            // Moving over a separator, a disabled item or outside the window clears the hot entry.
            SetHot(Selectable(i) ? i : -1);
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            // With the capture held, a press anywhere outside the window arrives here and closes
            // the menu without a choice.
            if (!ClientRect().Contains(p)) {
                m_menu->CloseMenu(); // may free this window
                return;
            }
            m_pressedInside = true;
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            int i = ItemAt(p);
            // A release chooses only after a press inside the window or a hover over an entry.
            if (i < 0 || !(m_pressedInside || m_hovered)) return;
            if (!Selectable(i)) return;
            SetHot(i);
            ChooseHot();
            return;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window closes the menu, but only while this menu is
            // open and its window is visible. CloseMenu clears the open pointer before Close hides
            // the window and releases the capture, so that release closes nothing a second time.
            if (static_cast<HWND>(message.LParam) != Handle() && g_activeMenu == m_menu &&
                IsWindowVisible(Handle()))
                m_menu->CloseMenu();
            return;
        default:
            TCustomControl::WndProc(message);
        }
    }

    void Paint() override {
        TCanvas& c = Canvas();
        TRect r = ClientRect();
        HDC dc = c.Handle();
        FillColor(dc, r, clMenu);
        TRect frame = r;
        Frame3D(dc, frame, clBtnShadow, clBtnShadow, 1);
        auto entries = Entries();
        c.Brush().SetStyle(bsClear);
        for (size_t i = 0; i < entries.size(); ++i) {
            TMenuItem* item = entries[i];
            TRect ir = ItemRect(static_cast<int>(i));
            if (item->IsLine()) {
                // A separator is a one-pixel line across the middle of its row, 4 pixels in from
                // each side.
                int y = (ir.Top + ir.Bottom) / 2;
                FillColor(dc, {ir.Left + 4, y, ir.Right - 4, y + 1}, clBtnShadow);
                continue;
            }
            bool hot = static_cast<int>(i) == m_hot;
            if (hot) FillColor(dc, ir, clHighlight);
            c.Font().SetColor(!item->Enabled() ? clGrayText : hot ? clHighlightText : clMenuText);
            if (item->Checked()) {
                int cy = (ir.Top + ir.Bottom) / 2;
                TColor mark = hot ? clHighlightText : clMenuText;
                // The check mark is a 6-by-6 square, centred on the row, inside the caption
                // indent.
                FillColor(dc, {ir.Left + 7, cy - 3, ir.Left + 13, cy + 3}, mark);
            }
            TRect tr{ir.Left + kTextIndent, ir.Top, ir.Right - 4, ir.Bottom};
            // DT_END_ELLIPSIS cuts a caption too long for the row and ends it with an ellipsis.
            c.DrawText(item->Caption(), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }

private:
    TPopupMenu* m_menu; // not owned: the menu owns this window
    // An index among the visible entries, or -1 for none.
    int m_hot = -1;
    // Set by a press inside the window. Together with m_hovered, it decides whether a release may
    // choose.
    bool m_pressedInside = false;
    bool m_hovered = false;
};

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), m_items(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() {
    Destroying();
    // Closes the menu first, so OnClose runs before the popup component is unwatched and the
    // window is destroyed.
    CloseMenu();
    SetPopupComponent(nullptr);
    m_window.reset();
}

void TPopupMenu::Popup(int x, int y) {
    // Closing another open menu first keeps one menu open at a time.
    if (g_activeMenu) g_activeMenu->CloseMenu();
    TAliveGuard alive(this);
    if (OnPopup) OnPopup(this);
    if (!alive.Alive()) return; // its handler freed the menu
    int visible = 0;
    for (int i = 0; i < m_items->Count(); ++i)
        if (m_items->Items(i)->Visible()) ++visible;
    // With no visible items nothing opens and the menu is not marked open, though OnPopup has
    // already run.
    if (visible == 0) return;
    // Created on the first opening and reused afterwards.
    if (!m_window) m_window = std::make_unique<TPopupMenuWindow>(this);
    g_activeMenu = this;
    m_window->Open(x, y);
}

void TPopupMenu::CloseMenu() {
    // Only the open menu closes. A second call does nothing, so OnClose runs once per opening.
    if (g_activeMenu != this) return;
    g_activeMenu = nullptr;
    if (m_window) m_window->Close();
    if (OnClose) OnClose(this);
}

bool TPopupMenu::IsOpen() const {
    return g_activeMenu == this;
}

HWND TPopupMenu::WindowHandle() const {
    return IsOpen() && m_window ? m_window->Handle() : 0;
}

void TPopupMenu::SetPopupComponent(TComponent* component) {
    if (component == m_popupComponent) return;
    // The old component is unwatched, and the new one is watched so its destruction clears the
    // pointer through Notification.
    if (m_popupComponent) m_popupComponent->RemoveFreeNotification(this);
    m_popupComponent = component;
    if (component) component->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_popupComponent) m_popupComponent = nullptr;
}

void TPopupMenu::Choose(TMenuItem* item) {
    // OnClose may free the menu, and with it the item: then nothing is chosen.
    TAliveGuard alive(item);
    CloseMenu();
    if (alive.Alive()) item->Click(); // may free this menu
}

bool TPopupMenu::HandleActiveMenuKey(UINT vk) {
    TPopupMenu* menu = g_activeMenu;
    // With no open menu, the key is left to other handling.
    if (!menu || !menu->m_window) return false;
    switch (vk) {
    case VK_ESCAPE:
        menu->CloseMenu();
        break;
    case VK_UP:
        menu->m_window->MoveHot(-1);
        break;
    case VK_DOWN:
        menu->m_window->MoveHot(1);
        break;
    case VK_RETURN:
        menu->m_window->ChooseHot();
        break;
    default:
        break;
    }
    // Any key is claimed while a menu is open, including keys the menu ignores.
    return true;
}

TPopupMenu* TPopupMenu::ActiveMenu() {
    return g_activeMenu;
}

} // namespace kv
