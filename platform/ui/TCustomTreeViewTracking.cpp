// TCustomTreeView and the mouse resting on an item: the hot item and the tip
// that shows a label cut off at the right edge.
#include "platform/ui/TCustomTreeView.h"

#include <algorithm>

#include "platform/ui/THintWindow.h"

namespace kv {

void TCustomTreeView::SetHotTrack(bool Value) {
    if (m_hotTrack == Value) return;
    m_hotTrack = Value;
    if (m_hotNode) InvalidateView();
}

void TCustomTreeView::SetToolTips(bool Value) {
    m_toolTips = Value;
    if (!Value) HideToolTip();
}

std::string TCustomTreeView::ToolTipShown() const {
    return m_toolTip && m_toolTip->IsHintShown() ? m_toolTip->Caption() : std::string();
}

void TCustomTreeView::TrackMouse(int X, int Y, bool ButtonDown) {
    TTreeNode* node = GetNodeAt(X, Y);
    if (node != m_hotNode) {
        HideToolTip();
        m_hotNode = node;
        if (m_hotTrack) InvalidateView();
    }
    // No tip over a press: it would cover what the user drags or selects.
    if (!node || ButtonDown) {
        HideToolTip();
        return;
    }
    if (!m_toolTips || IsEditing() || !HandleAllocated() || !ToolTipShown().empty()) return;
    int row = RowOf(node);
    if (row < 0) return;
    TRect text = TextRectOf(node, row);
    TRect area = RowsRect();
    if (text.Left >= area.Left && text.Right <= area.Right) return;
    if (!m_toolTip) m_toolTip = new THintWindow(this); // owned through the component list
    m_toolTip->Font().Assign(Font());
    TRect size = m_toolTip->CalcHintRect(4096, node->m_text);
    // Just under the row, from the label's left: the tip never covers what
    // the mouse would press.
    TPoint at = ClientToScreen({std::max(text.Left, area.Left), text.Bottom + 2});
    m_toolTip->ActivateHint({at.X, at.Y, at.X + size.Width(), at.Y + size.Height()}, node->m_text);
}

void TCustomTreeView::LeaveMouse() {
    HideToolTip();
    if (!m_hotNode) return;
    m_hotNode = nullptr;
    if (m_hotTrack) InvalidateView();
}

void TCustomTreeView::HideToolTip() {
    if (m_toolTip && m_toolTip->IsHintShown()) m_toolTip->ReleaseHandle();
}

} // namespace kv
