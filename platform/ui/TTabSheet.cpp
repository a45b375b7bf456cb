/*
 * Joins a sheet to a page control and repaints the control's tabs when the sheet's caption or tab
 * visibility changes; a new sheet starts hidden and accepts child controls.
 */
#include "platform/ui/TTabSheet.h"

#include "platform/ui/TPageControl.h"

namespace kv {

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle += csAcceptsControls;
    SetColor(clBtnFace);
    SetVisible(false);
}

TTabSheet::~TTabSheet() {
    Destroying();
    // Leaves the page control before the control base is torn down.
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    // The old control drops the sheet before it is reparented, and the new one lists it only after
    // SetParent.
    if (pageControl == m_pageControl) return;
    if (m_pageControl) m_pageControl->RemovePage(this);
    SetParent(pageControl);
    if (pageControl) pageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    // A linear search; -1 also when the control does not list the sheet.
    if (!m_pageControl) return -1;
    for (int i = 0; i < m_pageControl->PageCount(); ++i)
        if (m_pageControl->Pages(i) == this) return i;
    return -1;
}

void TTabSheet::SetTabVisible(bool value) {
    if (value == m_tabVisible) return;
    m_tabVisible = value;
    if (m_pageControl) m_pageControl->Invalidate();
}

void TTabSheet::TextChanged() {
    TCustomControl::TextChanged();
    if (m_pageControl) m_pageControl->Invalidate();
}

} // namespace kv
