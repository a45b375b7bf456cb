/*
 * Stacks tab sheets in one client area under a row of tabs sized from their captions. Sheets
 * register through InsertPage and RemovePage; the control keeps them in order and tracks the
 * active one, the only visible sheet. Changes made from code go through ChangeActivePage with no
 * events. A tab click passes notify, so OnChanging may veto the change and OnChange follows it.
 * AlignControls gives every sheet the area inside the tab row and the border.
 */
#include "platform/ui/TPageControl.h"

#include <algorithm>

#include "platform/ui/Frame3D.h"
#include "platform/ui/TMeasureCanvas.h"

namespace kv {

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    SetColor(clBtnFace);
}

TPageControl::~TPageControl() {
    Destroying();
    // Clears each sheet's back pointer, so no sheet refers to the control being destroyed.
    for (TTabSheet* page : m_pages)
        page->m_pageControl = nullptr;
    m_pages.clear();
    m_activePage = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    CheckListIndex(index, PageCount());
    return m_pages[static_cast<size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
    m_pages.push_back(page);
    page->m_pageControl = this;
    // The first sheet added becomes active. Later additions leave the active sheet as it is.
    if (!m_activePage) ChangeActivePage(page, false);
    Realign();
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end()) return;
    size_t index = static_cast<size_t>(it - m_pages.begin());
    m_pages.erase(it);
    page->m_pageControl = nullptr;
    if (m_activePage == page) {
        m_activePage = nullptr;
        // The neighbour takes over: the sheet that moved into the removed index, or the new last
        // sheet. For example, removing index 2 of 3 activates the new index 1.
        if (!m_pages.empty()) ChangeActivePage(m_pages[std::min(index, m_pages.size() - 1)], false);
    }
    Invalidate();
}

int TPageControl::ActivePageIndex() const {
    auto it = std::find(m_pages.begin(), m_pages.end(), m_activePage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A sheet of another control is ignored. Null hides the active sheet and leaves none active.
    if (page && page->m_pageControl != this) return;
    ChangeActivePage(page, false);
}

void TPageControl::ChangeActivePage(TTabSheet* page, bool notify) {
    if (page == m_activePage) return;
    if (notify && OnChanging) {
        bool allow = true;
        // The guards tell whether OnChanging freed the control or the target sheet. For a null
        // target, the second guard watches the control.
        TAliveGuard alive(this), pageAlive(page ? static_cast<TComponent*>(page) : this);
        OnChanging(this, allow);
        if (!allow || !alive.Alive() || !pageAlive.Alive()) return;
    }
    TTabSheet* old = m_activePage;
    m_activePage = page;
    if (page) {
        // The new sheet is shown and raised before the old one is hidden.
        page->SetVisible(true);
        page->BringToFront();
    }
    if (old) old->SetVisible(false);
    Realign();
    Invalidate();
    if (notify && OnChange) OnChange(this);
}

TRect TPageControl::TabRect(int index) {
    TMeasureCanvas canvas(Font());
    // Tabs run left to right from x=2, each as wide as its caption plus 16. Hidden tabs take no
    // space. An index out of range or of a hidden tab returns a default rect. For example,
    // captions 40 and 30 pixels wide give tabs 2..58 and 58..104.
    int x = 2;
    TRect result;
    for (int i = 0; i < PageCount(); ++i) {
        TTabSheet* page = m_pages[static_cast<size_t>(i)];
        if (!page->TabVisible()) continue;
        int width = canvas.TextWidth(page->Caption()) + 16;
        if (i == index) {
            result = {x, 0, x + width, m_tabHeight};
            break;
        }
        x += width;
    }
    return result;
}

void TPageControl::AdjustClientRect(TRect& rect) {
    TCustomControl::AdjustClientRect(rect);
    // Removes the tab row and a 2-pixel border. For example, 0,0,289,193 after the base step
    // becomes 2,22,287,191.
    rect = {rect.Left + 2, rect.Top + m_tabHeight + 2, rect.Right - 2, rect.Bottom - 2};
    // Clamped, so a control too small for the tabs gets an empty area rather than an inverted one.
    if (rect.Right < rect.Left) rect.Right = rect.Left;
    if (rect.Bottom < rect.Top) rect.Bottom = rect.Top;
}

void TPageControl::AlignControls(TControl* control, TRect& rect) {
    TRect display = rect;
    AdjustClientRect(display);
    // Every sheet, shown or hidden, gets the same display area, so a tab switch needs no new
    // layout.
    for (TTabSheet* page : m_pages)
        page->SetBounds(display.Left, display.Top, display.Width(), display.Height());
    TCustomControl::AlignControls(control, rect);
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this); // OnChanging or OnChange may free the page control
    if (button == mbLeft)
        for (int i = 0; i < PageCount(); ++i)
            if (TabRect(i).Contains({x, y})) {
                // Only here is notify true, so only tab clicks raise OnChanging and OnChange.
                ChangeActivePage(m_pages[static_cast<size_t>(i)], true);
                break;
            }
    if (alive.Alive()) TCustomControl::MouseDown(button, shift, x, y);
}

void TPageControl::Paint() {
    TControlCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    TRect all = ClientRect();
    FillColor(dc, all, Color());
    // The page frame begins under the tab row. Two Frame3D calls on frame draw its raised border.
    TRect frame{0, m_tabHeight, all.Right, all.Bottom};
    Frame3D(dc, frame, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(dc, frame, Color(), clBtnShadow, 1);
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsClear);
    for (int i = 0; i < PageCount(); ++i) {
        TTabSheet* page = m_pages[static_cast<size_t>(i)];
        TRect tab = TabRect(i);
        if (tab.IsEmpty()) continue;
        bool active = page == m_activePage;
        // The active tab grows 2 pixels to each side and 1 down over the frame's top edge, joining
        // its page. Other tabs start 2 pixels lower.
        TRect r = active ? TRect{tab.Left - 2, tab.Top, tab.Right + 2, tab.Bottom + 1}
                         : TRect{tab.Left, tab.Top + 2, tab.Right, tab.Bottom};
        // Inactive tabs are filled dark and get light text.
        FillColor(dc, r, active ? Color() : clBtnShadow);
        FillColor(dc, {r.Left, r.Top, r.Right - 1, r.Top + 1}, clBtnHighlight);
        FillColor(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, clBtnHighlight);
        FillColor(dc, {r.Right - 1, r.Top + 1, r.Right, r.Bottom}, cl3DDkShadow);
        canvas.Font().SetColor(active ? clBtnText : clHighlightText);
        TRect text = r;
        canvas.DrawText(page->Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    canvas.Brush().SetStyle(bsSolid);
}

} // namespace kv
