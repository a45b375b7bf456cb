// TCustomTreeView's mouse, keys and label editing.
#include "platform/ui/TCustomTreeView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/TMouse.h"
#include "platform/ui/TTreeLabelEdit.h"

namespace kv {

// ---------------------------------------------------------------------------
// Mouse and keys

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // TAliveGuard reports whether this view still exists; after SetFocus, SetSelected and Notify
    // the handler returns before touching any member if the view is gone.
    TAliveGuard alive(this);
    HideToolTip();
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        if (!alive.Alive()) return;
        // A new press cancels a label-edit timer armed by an earlier click.
        if (HandleAllocated()) KillTimer(m_handle, EditTimer);
        m_pressNode = nullptr;
        m_dragChecked = false;
        THitTest hit = GetHitTestInfoAt(x, y);
        // Row index from the offset below the rows area, divided by the item height (at least 1,
        // so never by zero); e.g. top row 3, y 40 px below Top, height 18 gives row 3 + 2 = 5.
        TTreeNode* row = VisibleRow(m_topRow + (y - RowsRect().Top) / std::max(1, ItemHeight()));
        // A hit on the expand button toggles that row's node instead of selecting it.
        if (hit == htOnButton && row) {
            ExpandNode(row, !row->m_expanded);
        } else if (TTreeNode* node = GetNodeAt(x, y)) {
            if (shift.Contains(ssDouble)) {
                // DblClick has toggled the node already.
            } else {
                // Taken before SetSelected changes m_selected; MouseUp uses it to tell a second
                // click on an already selected node, which may start a label edit.
                m_pressOnSelected = node == m_selected;
                SetSelected(node);
                if (!alive.Alive()) return;
                // Only if the selection really landed on this node does the press become a drag or
                // edit candidate.
                if (m_selected == node) {
                    m_pressNode = node;
                    m_pressPoint = {x, y};
                    if (m_autoExpand && !node->m_expanded) ExpandNode(node, true);
                }
            }
        }
    } else if (button == mbRight) {
        TTreeNode* node = GetNodeAt(x, y);
        // The right-click notification carries the node under the mouse even when it is not
        // selected, or null over empty space.
        if (m_rightClickSelect && node) SetSelected(node);
        if (!alive.Alive()) return;
        TTreeViewNotify n;
        n.Code = NM_RCLICK;
        n.ItemNew = node;
        Notify(n);
        if (!alive.Alive()) return;
    }
    // The base handler runs after the view's own state is updated.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTreeView::MouseMove(TShiftState shift, int x, int y) {
    TAliveGuard alive(this);
    TCustomControl::MouseMove(shift, x, y);
    if (!alive.Alive()) return;
    TrackMouse(x, y, shift.Contains(ssLeft) || shift.Contains(ssRight));
    // Only a left-button press on a node that has not yet become a drag is tested against the
    // threshold.
    if (!m_pressNode || m_dragChecked || !shift.Contains(ssLeft)) return;
    int threshold = Mouse().DragThreshold();
    // Movement within the threshold on both axes stays a click; e.g. threshold 4: 3 right and 4
    // down stays a click, 5 down starts the drag.
    if (std::abs(x - m_pressPoint.X) <= threshold && std::abs(y - m_pressPoint.Y) <= threshold) return;
    // Set, and m_pressNode cleared, before Notify, so the drag is announced once and the later
    // MouseUp starts no edit.
    m_dragChecked = true;
    TTreeViewNotify n;
    n.Code = TVN_BEGINDRAG;
    n.ItemNew = m_pressNode;
    // The drag point is where the button went down, not the current position.
    n.PtDrag = m_pressPoint;
    m_pressNode = nullptr;
    Notify(n);
}

void TCustomTreeView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this);
    if (button == mbLeft && m_pressNode) {
        TTreeNode* node = m_pressNode;
        // An edit needs all of these: the node was already selected at the press, no drag began,
        // the release is over the same node, and a window handle exists for the timer.
        bool edit = m_pressOnSelected && !m_dragChecked && GetNodeAt(x, y) == node && HandleAllocated();
        if (edit) {
            // A second click on the selected label edits it, unless a double click follows.
            SetTimer(m_handle, EditTimer, GetDoubleClickTime());
        } else {
            // With the timer armed m_pressNode stays set; otherwise the press is forgotten.
            m_pressNode = nullptr;
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomTreeView::DblClick() {
    // Kills the timer armed by the first click's MouseUp, so a double click toggles the node
    // instead of editing it.
    if (HandleAllocated()) KillTimer(m_handle, EditTimer);
    m_pressNode = nullptr;
    // DblClick has no coordinates, so the node is found from the cursor position in client
    // coordinates.
    TPoint p = ScreenToClient(GetCursorPos());
    TAliveGuard alive(this);
    TCustomControl::DblClick();
    if (!alive.Alive()) return;
    // MouseDown skipped selection for the ssDouble press; the toggle happens here.
    if (TTreeNode* node = GetNodeAt(p.X, p.Y)) ExpandNode(node, !node->m_expanded);
}

bool TCustomTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    TAliveGuard alive(this);
    // A wheel the base handler consumed does not scroll the view.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    if (!alive.Alive()) return true;
    CountRows();
    // WheelRows rows per notch, wheel away from the user moves the top row up; e.g. WheelRows 3,
    // delta 240, WHEEL_DELTA 120: top row minus 6.
    SetTopRow(m_topRow - wheelDelta * WheelRows / WHEEL_DELTA);
    // True even after the view is gone, so nothing else handles this wheel.
    return true;
}

void TCustomTreeView::KeyDown(uint16_t& key, TShiftState shift) {
    TAliveGuard alive(this);
    TCustomControl::KeyDown(key, shift);
    // A key zeroed by the base handler is not processed further.
    if (!alive.Alive() || key == 0) return;
    TTreeViewNotify keyNotify;
    keyNotify.Code = TVN_KEYDOWN;
    keyNotify.Action = key;
    Notify(keyNotify);
    if (!alive.Alive()) return;
    // Rows recounted so m_rows holds the visible nodes in order; with none, no key moves anything.
    CountRows();
    if (m_rows.empty()) return;
    TTreeNode* current = m_selected;
    // Without a selection row is -1: Page Up then clamps to the first row and Page Down goes to
    // row page.
    int row = current ? RowOf(current) : -1;
    // A page is one row less than fits, so one row stays in view; e.g. 10 rows fit, a page moves
    // 9.
    int page = std::max(1, PageRows() - 1);
    TTreeNode* target = nullptr;
    switch (key) {
    case VK_UP:
        target = current ? current->GetPrevVisible() : m_rows.front();
        break;
    case VK_DOWN:
        target = current ? current->GetNextVisible() : m_rows.front();
        break;
    case VK_HOME:
        target = m_rows.front();
        break;
    case VK_END:
        target = m_rows.back();
        break;
    case VK_PRIOR:
        // Clamped into m_rows; e.g. row 4, page 9 gives index 0.
        target = m_rows[std::clamp(row - page, 0, static_cast<int>(m_rows.size()) - 1)];
        break;
    case VK_NEXT:
        target = m_rows[std::clamp(row < 0 ? page : row + page, 0, static_cast<int>(m_rows.size()) - 1)];
        break;
    case VK_LEFT:
        // Left collapses an expanded node, else moves to its parent, which is null at a top-level
        // node so nothing is selected.
        if (!current) break;
        if (current->m_expanded)
            ExpandNode(current, false);
        else
            target = current->m_parent;
        break;
    case VK_RIGHT:
        if (!current) break;
        // Right expands a collapsed node with children and on an expanded node moves to its first
        // child.
        if (current->HasChildren() && !current->m_expanded)
            ExpandNode(current, true);
        else if (current->m_expanded)
            target = current->m_firstChild;
        break;
    case VK_ADD:
        if (current) ExpandNode(current, true);
        break;
    case VK_SUBTRACT:
        if (current) ExpandNode(current, false);
        break;
    // Other keys return without selecting or scrolling.
    default:
        return;
    }
    if (!alive.Alive()) return;
    // Expand and collapse leave target null, so only moving keys select and scroll.
    if (target) SelectAndShow(target);
}

// ---------------------------------------------------------------------------
// Label editing

void TCustomTreeView::BeginLabelEdit(TTreeNode* Node) {
    // Null nodes, nodes of another items collection and the node already being edited are ignored.
    if (!Node || Node->m_owner != m_items.get() || m_editNode == Node) return;
    // An edit on another node is committed, not cancelled, first.
    if (m_editNode) FinishLabelEdit(false);
    TTreeViewNotify n;
    n.Code = TVN_BEGINLABELEDIT;
    n.ItemNew = Node;
    TAliveGuard alive(this);
    NodeWatch watch(*this, Node);
    // A non-zero answer from the begin handler vetoes the edit.
    if (Notify(n) != 0 || !alive.Alive() || !watch.Alive()) return;
    if (RowOf(Node) < 0) return; // the handler hid it
    MakeVisible(Node);
    if (!alive.Alive() || !watch.Alive()) return;
    // Created once and reused; an ended edit only hides it.
    if (!m_editor) m_editor = new TTreeLabelEdit(this);
    m_editNode = Node;
    TRect r = Node->DisplayRect(true);
    // The editor spans the label plus 40 px, at least 60; e.g. a 15 px label gives 60, a 50 px
    // label 90.
    m_editor->SetBounds(r.Left, r.Top, std::max(r.Width() + 40, 60), r.Height());
    // A label longer than 4 * MaxLabelLength opens the editor empty.
    m_editor->SetEditText(Node->m_text.size() > 4 * MaxLabelLength ? std::string() : Node->m_text);
    m_editor->SetVisible(true);
    if (m_editor->CanFocus()) m_editor->SetFocus();
}

void TCustomTreeView::FinishLabelEdit(bool Cancel) {
    TTreeNode* node = m_editNode;
    if (!node) return;
    // Cleared first so a reentrant call, e.g. from the focus change below, returns at the null
    // check.
    m_editNode = nullptr;
    // Text and focus read before the editor is hidden.
    std::string text = m_editor->EditText();
    bool hadFocus = m_editor->Focused();
    m_editor->SetVisible(false);
    TAliveGuard alive(this);
    NodeWatch watch(*this, node);
    // Focus returns to the view only if the editor held it.
    if (hadFocus && CanFocus()) SetFocus();
    if (!alive.Alive() || !watch.Alive()) return;
    TTreeViewNotify n;
    n.Code = TVN_ENDLABELEDIT;
    n.ItemNew = node;
    // Cancel sends null text; otherwise a pointer to the local copy, valid only during Notify.
    n.Text = Cancel ? nullptr : &text;
    Notify(n);
}

// Ends an edit silently: no end notification and the text is dropped.
void TCustomTreeView::DropEditor() {
    m_editNode = nullptr;
    if (m_editor) m_editor->SetVisible(false);
}

} // namespace kv
