#include "platform/ui/TCustomTreeView.h"

#include <algorithm>
#include <climits>

#include "platform/ui/TMeasureCanvas.h"
#include "platform/ui/TScrollBar.h"
#include "platform/ui/TTreeLabelEdit.h"

namespace kv {

namespace {

// The low 16 bits of a message word; for 0x00050004 this is 4, and HighWord gives 5.
int LowWord(WPARAM w) {
    return static_cast<int>(w & 0xFFFF);
}
int HighWord(WPARAM w) {
    return static_cast<int>((w >> 16) & 0xFFFF);
}
} // namespace

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TCustomControl(AOwner) {
    m_items = std::make_unique<TTreeNodes>(this);
    m_controlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    m_vertBar = new TScrollBar(this);
    m_vertBar->SetKind(sbVertical);
    m_vertBar->SetTabStop(false);
    m_vertBar->SetVisible(false);
    m_vertBar->SetParent(this);
    // The bar's scroll goes out as WM_VSCROLL first, so a subclass's WndProc sees it, with the
    // position cut to 16 bits.
    m_vertBar->OnScroll = TScrollEvent::Closure([this](TObject*, TScrollCode code, int& pos) {
        Perform(WM_VSCROLL, static_cast<WPARAM>(code) | (static_cast<WPARAM>(pos & 0xFFFF) << 16), 0);
        // Rows beyond 65535 do not fit the message; the bar's own position is the truth.
        ScrollVert(SB_THUMBPOSITION, pos);
        // Writes the clamped top row back, so the bar cannot rest past the last scrollable row.
        pos = m_topRow;
    });
    m_horzBar = new TScrollBar(this);
    m_horzBar->SetKind(sbHorizontal);
    m_horzBar->SetTabStop(false);
    m_horzBar->SetVisible(false);
    m_horzBar->SetParent(this);
    m_horzBar->OnScroll = TScrollEvent::Closure([this](TObject*, TScrollCode code, int& pos) {
        Perform(WM_HSCROLL, static_cast<WPARAM>(code) | (static_cast<WPARAM>(pos & 0xFFFF) << 16), 0);
        ScrollHorz(SB_THUMBPOSITION, pos);
        pos = m_horzPos;
    });
}

TCustomTreeView::~TCustomTreeView() {
    // Runs before Clear, so the NodeRemoving calls for each node see the view as going away and
    // skip the notification, the tip and the editor.
    Destroying();
    if (HandleAllocated()) KillTimer(m_handle, EditTimer);
    m_editNode = nullptr;
    m_items->Clear();
}

// The nodes belong to m_items, which also frees them in Clear.
TTreeNode* TCustomTreeView::CreateNode() {
    return new TTreeNode(m_items.get());
}

void TCustomTreeView::SetOption(bool& Option, bool Value) {
    // Setting the same value again causes no repaint.
    if (Option == Value) return;
    Option = Value;
    Invalidate();
}

void TCustomTreeView::SetImages(ImageList* Value) {
    m_images = Value;
    NodeStructureChanged();
}

void TCustomTreeView::SetIndent(int Value) {
    // For example, -5 becomes 0 and 5000 becomes 1000.
    m_indent = std::clamp(Value, 0, 1000);
    Invalidate();
}

int TCustomTreeView::ItemHeight() const {
    // With 20-pixel-high images the height is 22; with 12-pixel images it stays 18.
    int h = DefaultItemHeight;
    if (m_images) h = std::max(h, m_images->Height() + 2);
    return h;
}

int TCustomTreeView::ImageWidth() const {
    // One pixel of gap after the image: 16-pixel images take 17 pixels, and no images take none.
    return m_images ? m_images->Width() + 1 : 0;
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    if (m_showRoot) params.Style |= TVS_LINESATROOT;
}

bool TCustomTreeView::HasLinesAtRoot() {
    // Builds fresh params, so an override of CreateParams that adds or clears TVS_LINESATROOT also
    // decides the columns in ColumnOf.
    TCreateParams params;
    CreateParams(params);
    return (params.Style & TVS_LINESATROOT) != 0;
}

void TCustomTreeView::FontChanged() {
    // A width of -1 makes TextWidthOf measure the label again with the new font.
    for (TTreeNode* node = m_items->GetFirstNode(); node; node = node->GetNext())
        node->m_textWidth = -1;
    TCustomControl::FontChanged();
}

// ---------------------------------------------------------------------------
// Notifications

LRESULT TCustomTreeView::Notify(TTreeViewNotify& Notify) {
    // Goes through Perform, so WndProc and any subclass override see it before CNNotify answers;
    // the answer is the message's Result.
    Notify.From = HandleAllocated() ? m_handle : 0;
    return Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&Notify));
}

void TCustomTreeView::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CN_NOTIFY:
        CNNotify(message);
        return;
    case WM_VSCROLL:
        // The scroll code is in the low word and a thumb position in the high word.
        ScrollVert(LowWord(message.WParam), HighWord(message.WParam));
        message.Result = 0;
        return;
    case WM_HSCROLL:
        ScrollHorz(LowWord(message.WParam), HighWord(message.WParam));
        message.Result = 0;
        return;
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_TIMER:
        // The timer fires once; the edit starts only if the pressed node still exists, because
        // NodeRemoving clears m_pressNode.
        if (message.WParam == EditTimer) {
            KillTimer(m_handle, EditTimer);
            if (TTreeNode* node = m_pressNode) {
                m_pressNode = nullptr;
                BeginLabelEdit(node);
            }
            return;
        }
        break;
    case CM_MOUSELEAVE:
        LeaveMouse();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The selection is drawn differently with and without the focus.
        Invalidate();
        break;
    case WM_SIZE:
        // The base handler runs first so that ClientRect already has the new size when the bars
        // are placed.
        TCustomControl::WndProc(message);
        LayoutScrollBars();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (DragMode() == dmAutomatic) {
            // The view starts an automatic drag itself, once the press has moved past the threshold.
            SetDragMode(dmManual);
            // The drag mode goes back to automatic on both normal and thrown exits, but only while
            // the view still exists.
            TAliveGuard alive(this);
            try {
                TCustomControl::WndProc(message);
            } catch (...) {
                if (alive.Alive()) SetDragMode(dmAutomatic);
                throw;
            }
            if (alive.Alive()) SetDragMode(dmAutomatic);
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

void TCustomTreeView::CNNotify(TMessage& message) {
    auto& n = *reinterpret_cast<TTreeViewNotify*>(message.LParam);
    // A Result of 0 allows the change and 1 refuses it, matching the checks done in SetSelected
    // and ExpandNode.
    message.Result = 0;
    switch (n.Code) {
    case TVN_SELCHANGING:
    case TVN_SELCHANGINGW:
        message.Result = CanChange(n.ItemNew) ? 0 : 1;
        break;
    case TVN_SELCHANGED:
    case TVN_SELCHANGEDW:
        Change(n.ItemNew);
        break;
    case TVN_ITEMEXPANDING:
        if (n.Action == TVE_EXPAND)
            message.Result = CanExpand(n.ItemNew) ? 0 : 1;
        else
            message.Result = CanCollapse(n.ItemNew) ? 0 : 1;
        break;
    case TVN_ITEMEXPANDED:
        if (n.Action == TVE_EXPAND)
            Expand(n.ItemNew);
        else
            Collapse(n.ItemNew);
        break;
    case TVN_BEGINLABELEDIT:
        message.Result = CanEdit(n.ItemNew) ? 0 : 1;
        break;
    case TVN_ENDLABELEDIT:
        // A null Text means the edit was cancelled, so neither Edit nor OnEdited runs; a Result of
        // 1 accepts the new text.
        if (n.Text) {
            Edit(n.ItemNew, *n.Text);
            message.Result = 1;
        }
        break;
    case TVN_DELETEITEM:
        Delete(n.ItemOld);
        break;
    case TVN_BEGINDRAG:
        if (DragMode() == dmAutomatic) BeginDrag(true);
        break;
    case NM_CUSTOMDRAW: {
        bool paintImages = true;
        // Every stage other than the item post-paint counts as pre-paint.
        TCustomDrawStage stage = n.DrawStage == CDDS_ITEMPOSTPAINT ? cdPostPaint : cdPrePaint;
        bool defaultDraw = CustomDrawItem(n.ItemNew, n.DrawState, stage, paintImages);
        // The result is 0 to draw as usual and 4 to skip the default drawing.
        message.Result = defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
        break;
    }
    default:
        break;
    }
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
    // With no handler attached, a change is allowed.
    bool allow = true;
    if (OnChanging) OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
    if (OnChange) OnChange(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
    if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
    // A read-only view refuses the edit without asking OnEditing.
    bool allow = !m_readOnly;
    if (allow && OnEditing) OnEditing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Edit(TTreeNode* Node, std::string& S) {
    // OnEdited may rewrite S before it becomes the label.
    if (OnEdited) OnEdited(this, Node, S);
    if (Node) Node->SetText(S);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
    if (OnDeletion) OnDeletion(this, Node);
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                     bool& PaintImages) {
    bool defaultDraw = true;
    // OnCustomDrawItem is asked only at pre-paint. The advanced event is asked only while default
    // drawing is still wanted, so a plain handler that says no keeps it out.
    if (Stage == cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, Node, State, defaultDraw);
    if (defaultDraw && OnAdvancedCustomDrawItem)
        OnAdvancedCustomDrawItem(this, Node, State, Stage, PaintImages, defaultDraw);
    return defaultDraw;
}

// ---------------------------------------------------------------------------
// Nodes coming and going

void TCustomTreeView::InvalidateView() {
    // Later calls do nothing while a paint request is still pending.
    if (m_paintRequested || ViewDestroying()) return;
    m_paintRequested = true;
    Invalidate();
}

void TCustomTreeView::NodeAdded(TTreeNode* Node) {
    m_rowsValid = false;
    // The first node added to an empty view becomes the top item.
    if (!m_topItem) m_topItem = Node;
    // While m_items has a nonzero update count, a repaint is not requested.
    if (m_items->UpdateCount() == 0) InvalidateView();
}

void TCustomTreeView::NodeRemoving(TTreeNode* Node) {
    if (!ViewDestroying()) {
        // The deletion notification goes out first, while the node is still whole for OnDeletion.
        TTreeViewNotify n;
        n.Code = TVN_DELETEITEM;
        n.ItemOld = Node;
        Notify(n);
    }
    --m_items->m_count;
    // A null slot is how NodeWatch learns that its node went away.
    for (TTreeNode*& watched : m_watched)
        if (watched == Node) watched = nullptr;
    if (m_selected == Node) m_selected = nullptr;
    if (m_pressNode == Node) m_pressNode = nullptr;
    if (m_hotNode == Node) {
        m_hotNode = nullptr;
        if (!ViewDestroying()) HideToolTip();
    }
    if (m_editNode == Node) {
        // Deleting the node cancels its edit.
        m_editNode = nullptr;
        if (m_editor && !ViewDestroying()) m_editor->SetVisible(false);
    }
    if (m_topItem == Node) {
        // The new top is the next sibling of the node or of its nearest ancestor that has one.
        // Example: removing C, the last child of B whose next sibling is D, gives D.
        TTreeNode* next = nullptr;
        for (const TTreeNode* n = Node; n && !next; n = n->m_parent)
            next = n->m_next;
        // Without any such sibling, the new top is the previous sibling or else the parent.
        // Ancestors that are being deleted themselves are skipped upward.
        if (!next) next = Node->m_prev ? Node->m_prev : Node->m_parent;
        while (next && next->m_deleting)
            next = next->m_parent;
        m_topItem = next;
    }
    m_rowsValid = false;
    if (m_items->UpdateCount() == 0) InvalidateView();
}

void TCustomTreeView::NodeStructureChanged() {
    m_rowsValid = false;
    if (m_items->UpdateCount() == 0) InvalidateView();
}

void TCustomTreeView::NodeChanged(TTreeNode*) {
    if (m_items->UpdateCount() == 0) InvalidateView();
}

// ---------------------------------------------------------------------------
// Rows

void TCustomTreeView::CountRows() {
    // Rebuilds the visible rows in preorder, going down only into expanded nodes. With A expanded
    // over A1 and A2 and then B, the rows are A, A1, A2, B. Each node is stamped with its row
    // index.
    if (m_rowsValid) return;
    m_rows.clear();
    m_rowsWithoutData = 0;
    for (TTreeNode* n = m_items->GetFirstNode(); n;) {
        n->m_row = static_cast<int32_t>(m_rows.size());
        m_rows.push_back(n);
        if (!n->m_data) ++m_rowsWithoutData;
        if (n->m_expanded && n->m_firstChild) {
            n = n->m_firstChild;
            continue;
        }
        // Climbs until an ancestor has a next sibling; past the last root, n becomes null and the
        // walk ends.
        while (n && !n->m_next)
            n = n->m_parent;
        if (n) n = n->m_next;
    }
    m_rowsValid = true;
    // The top item follows the rows: a hidden one gives way to its shown ancestor.
    TTreeNode* top = m_topItem;
    while (top && !top->IsVisible())
        top = top->m_parent;
    int row = top ? top->m_row : 0;
    // The top row is kept so that a full page stays filled: with 10 rows and 4 per page it is at
    // most 6.
    int last = std::max(0, static_cast<int>(m_rows.size()) - PageRows());
    m_topRow = std::clamp(row, 0, last);
    m_topItem = m_rows.empty() ? nullptr : m_rows[m_topRow];
}

int TCustomTreeView::VisibleRowCount() {
    CountRows();
    return static_cast<int>(m_rows.size());
}

TTreeNode* TCustomTreeView::VisibleRow(int Row) {
    CountRows();
    if (Row < 0 || Row >= static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[Row];
}

int TCustomTreeView::RowOf(const TTreeNode* Node) {
    if (!Node) return -1;
    CountRows();
    int row = Node->m_row;
    // m_row may be stale for a node that is now hidden; checking the slot rejects it.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[row] != Node) return -1;
    return row;
}

int TCustomTreeView::VisibleRowsWithoutData() {
    CountRows();
    return m_rowsWithoutData;
}

TRect TCustomTreeView::RowsRect() const {
    TRect r = ClientRect();
    // For example, a 121-pixel-wide client with the vertical bar shown leaves 105 pixels for the
    // rows.
    if (m_vertBar && m_vertBar->Visible()) r.Right = std::max(r.Left, r.Right - ScrollBarSize);
    if (m_horzBar && m_horzBar->Visible()) r.Bottom = std::max(r.Top, r.Bottom - ScrollBarSize);
    return r;
}

int TCustomTreeView::PageRows() const {
    // A 97-pixel-high area with 18-pixel items fits 5 rows; the answer is at least 1 even for a
    // tiny area.
    return std::max(1, RowsRect().Height() / ItemHeight());
}

TTreeNode* TCustomTreeView::TopItem() const {
    return m_topItem;
}

void TCustomTreeView::SetTopItem(TTreeNode* Node) {
    if (Node == m_topItem) return;
    // Every row is some row's top: asking for none keeps the top where it is.
    if (!Node && m_items->Count() > 0) return;
    // A node from another tree is ignored.
    if (Node && Node->m_owner != m_items.get()) return;
    // With stale rows the node is kept and its row is found by the next CountRows, which also
    // clamps it.
    int row = m_rowsValid && Node ? RowOf(Node) : -1;
    if (row >= 0) {
        SetTopRow(row);
        return;
    }
    m_topItem = Node;
    m_rowsValid = false; // the top row is settled with the next count
    Invalidate();
}

void TCustomTreeView::SetTopRow(int Row) {
    CountRows();
    int last = std::max(0, static_cast<int>(m_rows.size()) - PageRows());
    // Clamps before the empty check, so an empty view ends with nothing changed.
    Row = std::clamp(Row, 0, last);
    if (m_rows.empty()) return;
    m_topRow = Row;
    m_topItem = m_rows[Row];
    UpdateScrollBars();
    Invalidate();
}

void TCustomTreeView::MakeVisible(TTreeNode* Node) {
    NodeWatch watch(*this, Node);
    TAliveGuard alive(this);
    // The outermost collapsed ancestor first; the handlers of each expansion may delete anything.
    for (int round = Node->Level(); round > 0; --round) {
        TTreeNode* collapsed = nullptr;
        for (TTreeNode* q = Node->m_parent; q; q = q->m_parent)
            if (!q->m_expanded) collapsed = q;
        if (!collapsed) break;
        bool expanded = ExpandNode(collapsed, true);
        if (!alive.Alive() || !watch.Alive()) return;
        if (!expanded) break;
    }
    int row = RowOf(Node);
    if (row < 0) return;
    // Scrolls the least needed: with top row 10 and 5 rows per page, row 17 gives a top row of 13,
    // so row 17 is the last row shown.
    if (row < m_topRow)
        SetTopRow(row);
    else if (row >= m_topRow + PageRows())
        SetTopRow(row - PageRows() + 1);
}

TRect TCustomTreeView::RowRect(int Row) const {
    TRect area = RowsRect();
    int h = ItemHeight();
    // For example, with 18-pixel rows and top row 3, row 5 starts 36 pixels below the area's top.
    int top = area.Top + (Row - m_topRow) * h;
    return {area.Left, top, area.Right, top + h};
}

int TCustomTreeView::ColumnOf(const TTreeNode* Node) {
    // With lines at the root, roots take one indent column for their button.
    return Node->Level() + (HasLinesAtRoot() ? 1 : 0);
}

int TCustomTreeView::TextWidthOf(TTreeNode* Node) {
    // The width is measured once and cached until FontChanged resets it to -1.
    if (Node->m_textWidth < 0) {
        TMeasureCanvas canvas(Font());
        Node->m_textWidth = canvas.TextWidth(Node->m_text);
    }
    return Node->m_textWidth;
}

TRect TCustomTreeView::TextRectOf(TTreeNode* Node, int Row) {
    TRect row = RowRect(Row);
    // The label starts after the indent columns and the image and moves left by the horizontal
    // scroll; the 4 pixels are padding.
    int x = row.Left + ColumnOf(Node) * m_indent - m_horzPos + ImageWidth();
    return {x, row.Top, x + TextWidthOf(Node) + 4, row.Bottom};
}

THitTest TCustomTreeView::GetHitTestInfoAt(int X, int Y) {
    TRect area = RowsRect();
    if (Y < area.Top) return htAbove;
    if (Y >= area.Bottom) return htBelow;
    if (X < area.Left || X >= area.Right) return htNowhere;
    // The row is taken from Y: with 18-pixel rows, Y 40 below the area's top is the third row from
    // the top.
    int row = m_topRow + (Y - area.Top) / ItemHeight();
    CountRows();
    TTreeNode* node = VisibleRow(row);
    if (!node) return htNowhere;
    int column = ColumnOf(node);
    int x = X - area.Left + m_horzPos;
    int content = column * m_indent;
    // For indent 19 and column 2, the content starts at 38. The button is centred at 28 and hits
    // from 23 to 33, which is ButtonHalf plus one pixel of slack each side.
    if (x < content) {
        if (column > 0 && m_showButtons && node->HasChildren()) {
            int center = (column - 1) * m_indent + m_indent / 2;
            if (x >= center - ButtonHalf - 1 && x <= center + ButtonHalf + 1) return htOnButton;
        }
        return htOnIndent;
    }
    if (x < content + ImageWidth()) return htOnIcon;
    if (x < content + ImageWidth() + TextWidthOf(node) + 4) return htOnLabel;
    return htOnRight;
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
    THitTest hit = GetHitTestInfoAt(X, Y);
    bool onItem =
        hit == htOnIcon || hit == htOnLabel || (m_rowSelect && (hit == htOnIndent || hit == htOnRight));
    if (!onItem) return nullptr;
    return VisibleRow(m_topRow + (Y - RowsRect().Top) / ItemHeight());
}

void TCustomTreeView::CustomSort(const TTreeNodeCompare& Compare, bool Recurse) {
    std::vector<TTreeNode*> roots;
    for (TTreeNode* n = m_items->m_firstRoot; n; n = n->m_next)
        roots.push_back(n);
    if (roots.size() > 1) {
        // The sort is stable and its order comes only from Compare(a, b) < 0, so equal nodes keep
        // their order. The root list is then relinked, including its first and last roots.
        std::stable_sort(roots.begin(), roots.end(),
                         [&](TTreeNode* a, TTreeNode* b) { return Compare(a, b) < 0; });
        TTreeNode* previous = nullptr;
        for (TTreeNode* n : roots) {
            n->m_prev = previous;
            if (previous)
                previous->m_next = n;
            else
                m_items->m_firstRoot = n;
            previous = n;
        }
        previous->m_next = nullptr;
        m_items->m_lastRoot = previous;
    }
    if (Recurse)
        for (TTreeNode* n : roots)
            n->CustomSort(Compare, true);
    NodeStructureChanged();
}

// ---------------------------------------------------------------------------
// Selection and expansion

void TCustomTreeView::SetSelected(TTreeNode* Node) {
    if (Node == m_selected) return;
    if (Node && Node->m_owner != m_items.get()) return;
    TTreeViewNotify changing;
    changing.Code = TVN_SELCHANGING;
    changing.ItemOld = m_selected;
    changing.ItemNew = Node;
    TAliveGuard alive(this);
    NodeWatch watch(*this, Node);
    // The selection is refused when the handler says so, or when the view or the new node did not
    // survive the handlers.
    if (Notify(changing) != 0 || !alive.Alive() || (Node && !watch.Alive())) return;
    m_selected = Node;
    // MakeVisible may expand ancestors and so raise expansion events before TVN_SELCHANGED goes
    // out.
    if (Node) MakeVisible(Node);
    Invalidate();
    TTreeViewNotify changed;
    changed.Code = TVN_SELCHANGED;
    changed.ItemNew = m_selected;
    Notify(changed);
}

bool TCustomTreeView::ExpandNode(TTreeNode* Node, bool Expand) {
    // Already in the asked state counts as success; expanding a node without children fails.
    if (Expand == Node->m_expanded) return true;
    if (Expand && !Node->m_firstChild) return false;
    TTreeViewNotify expanding;
    expanding.Code = TVN_ITEMEXPANDING;
    expanding.Action = Expand ? TVE_EXPAND : TVE_COLLAPSE;
    expanding.ItemNew = Node;
    TAliveGuard alive(this);
    NodeWatch watch(*this, Node);
    if (Notify(expanding) != 0 || !alive.Alive() || !watch.Alive()) return false;
    // The handler may have taken the children away.
    if (Expand && !Node->m_firstChild) return false;
    Node->m_expanded = Expand;
    // A selection hidden inside the collapsed node moves to that node.
    if (!Expand && m_selected && m_selected->HasAsParent(Node)) SetSelected(Node);
    NodeStructureChanged();
    // The expanded notification copies the action and node of the expanding one.
    TTreeViewNotify expanded = expanding;
    expanded.Code = TVN_ITEMEXPANDED;
    Notify(expanded);
    return true;
}

void TCustomTreeView::SelectAndShow(TTreeNode* Node) {
    if (!Node) return;
    SetSelected(Node);
    // Shows the node only if the selection took it.
    if (m_selected == Node) MakeVisible(Node);
}

// ---------------------------------------------------------------------------
// Scrolling

bool TCustomTreeView::ScrollBarShowing(int Bar) const {
    TScrollBar* bar = ScrollBarControl(Bar);
    return bar && bar->Visible();
}

void TCustomTreeView::LayoutScrollBars() {
    // The flag keeps moving the bars from re-entering this method. Both bars are placed even while
    // hidden.
    if (m_layingOut || !m_vertBar || !m_horzBar) return;
    m_layingOut = true;
    TRect client = ClientRect();
    bool vert = m_vertBar->Visible(), horz = m_horzBar->Visible();
    m_vertBar->SetBounds(client.Right - ScrollBarSize, client.Top, ScrollBarSize,
                         std::max(0, client.Height() - (horz ? ScrollBarSize : 0)));
    m_horzBar->SetBounds(client.Left, client.Bottom - ScrollBarSize,
                         std::max(0, client.Width() - (vert ? ScrollBarSize : 0)), ScrollBarSize);
    m_layingOut = false;
}

void TCustomTreeView::UpdateScrollBars() {
    if (!m_vertBar || !m_horzBar || ViewDestroying()) return;
    CountRows();
    // Showing one bar narrows the room for the other; two rounds settle it.
    for (int round = 0; round < 2; ++round) {
        int rows = static_cast<int>(m_rows.size());
        int page = PageRows();
        bool needVert = rows > page && !m_vertHidden;
        int width = RowsRect().Width();
        bool needHorz = m_horzExtent > width && !m_horzHidden;
        bool changed = needVert != m_vertBar->Visible() || needHorz != m_horzBar->Visible();
        m_vertBar->SetVisible(needVert);
        m_horzBar->SetVisible(needHorz);
        if (changed) LayoutScrollBars();
    }
    int rows = static_cast<int>(m_rows.size());
    int last = std::max(0, rows - PageRows());
    m_topRow = std::clamp(m_topRow, 0, last);
    if (!m_rows.empty()) m_topItem = m_rows[m_topRow];
    m_vertBar->SetPageSize(0);
    m_vertBar->SetParams(m_topRow, 0, std::max(0, rows - 1));
    m_vertBar->SetPageSize(std::min(PageRows(), std::max(1, rows)));
    // A page step leaves one row of overlap; with 5 rows per page it moves 4.
    m_vertBar->SetLargeChange(std::max(1, PageRows() - 1));
    int width = RowsRect().Width();
    int horzLast = std::max(0, m_horzExtent - width);
    m_horzPos = std::clamp(m_horzPos, 0, horzLast);
    m_horzBar->SetPageSize(0);
    m_horzBar->SetParams(m_horzPos, 0, std::max(0, m_horzExtent - 1));
    m_horzBar->SetPageSize(std::min(std::max(1, width), std::max(1, m_horzExtent)));
    m_horzBar->SetSmallChange(m_indent > 0 ? m_indent : 1);
    m_horzBar->SetLargeChange(std::max(1, width));
}

bool TCustomTreeView::GetScrollInfo(int Bar, SCROLLINFO& Info) {
    // Only the two built-in bars are answered. All fields are filled whatever the mask asks for.
    if (Bar != SB_HORZ && Bar != SB_VERT) return false;
    if (Info.fMask & (SIF_RANGE | SIF_PAGE)) UpdateScrollBars();
    if (Bar == SB_VERT) {
        if (Info.fMask & (SIF_POS | SIF_TRACKPOS)) CountRows();
        Info.nMin = 0;
        Info.nMax = std::max(0, static_cast<int>(m_rows.size()) - 1);
        Info.nPage = static_cast<UINT>(PageRows());
        Info.nPos = Info.nTrackPos = m_topRow;
    } else {
        Info.nMin = 0;
        Info.nMax = std::max(0, m_horzExtent - 1);
        Info.nPage = static_cast<UINT>(std::max(0, RowsRect().Width()));
        Info.nPos = Info.nTrackPos = m_horzPos;
    }
    return true;
}

int TCustomTreeView::SetScrollInfo(int Bar, const SCROLLINFO& Info, bool Redraw) {
    if (Bar == SB_VERT) {
        if (Info.fMask & SIF_POS) SetTopRow(Info.nPos);
        if (Redraw) Invalidate();
        return m_topRow;
    }
    if (Bar != SB_HORZ) return 0;
    if (Info.fMask & SIF_POS) {
        // The position is clamped to the scrollable width: an extent of 300 with 105 pixels shown
        // allows 0 to 195.
        int pos = std::clamp(Info.nPos, 0, std::max(0, m_horzExtent - RowsRect().Width()));
        if (pos != m_horzPos) {
            m_horzPos = pos;
            if (m_horzBar) m_horzBar->SetPosition(pos);
            Invalidate();
        }
    }
    if (Redraw) Invalidate();
    return m_horzPos;
}

void TCustomTreeView::ShowScrollBar(int Bar, bool Show) {
    if (Bar == SB_VERT)
        m_vertHidden = !Show;
    else if (Bar == SB_HORZ)
        m_horzHidden = !Show;
    else
        return;
    // Hiding takes effect at once. Showing only clears the flag, and the bar returns when
    // UpdateScrollBars next finds it needed.
    if (!Show && ScrollBarControl(Bar)) ScrollBarControl(Bar)->SetVisible(false);
    LayoutScrollBars();
    Invalidate();
}

void TCustomTreeView::ScrollVert(int Code, int Position) {
    CountRows();
    // Page scrolling moves one row less than a page, and by at least one row.
    int page = std::max(1, PageRows() - 1);
    int row = m_topRow;
    switch (Code) {
    case SB_LINEUP:
        row -= 1;
        break;
    case SB_LINEDOWN:
        row += 1;
        break;
    case SB_PAGEUP:
        row -= page;
        break;
    case SB_PAGEDOWN:
        row += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        row = Position;
        break;
    case SB_TOP:
        row = 0;
        break;
    case SB_BOTTOM:
        // A far-off row that SetTopRow clamps to the last top row. Codes that are not listed, such
        // as SB_ENDSCROLL, change nothing.
        row = INT_MAX / 2;
        break;
    default:
        return;
    }
    SetTopRow(row);
}

void TCustomTreeView::ScrollHorz(int Code, int Position) {
    int width = RowsRect().Width();
    int pos = m_horzPos;
    switch (Code) {
    case SB_LINEUP:
        // A line step is one indent, and at least one pixel.
        pos -= std::max(1, m_indent);
        break;
    case SB_LINEDOWN:
        pos += std::max(1, m_indent);
        break;
    case SB_PAGEUP:
        pos -= width;
        break;
    case SB_PAGEDOWN:
        pos += width;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = Position;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = INT_MAX / 2;
        break;
    default:
        return;
    }
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(SB_HORZ, info, true);
}

void TCustomTreeView::SetBounds(int left, int top, int width, int height) {
    if (HandleAllocated() || Parent()) {
        // A view with a handle or a parent passes WM_WINDOWPOSCHANGING through its own WndProc
        // before moving. After the move, the bars are placed for the new size.
        TMessage changing{WM_WINDOWPOSCHANGING, 0, 0, 0};
        WndProc(changing);
    }
    TCustomControl::SetBounds(left, top, width, height);
    LayoutScrollBars();
}

} // namespace kv
