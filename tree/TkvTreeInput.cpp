// TkvTree_ComBasic's window procedure: the notification filter, the mouse
// and keys that select entities, label editing, expansion and custom draw.
#include "platform/rtl/DateUtils.h"
#include "platform/ui/TTreeLabelEdit.h"
#include "tree/TkvTree_ComBasic.h"

namespace kv {

namespace {
// A day divided into seconds, for comparing Now() values, which count days.
constexpr double kOneSecond = 1.0 / 86400.0;

bool Handled(int code) {
    switch (code) {
    case TCustomTreeView::TVN_SELCHANGING:
    case TCustomTreeView::TVN_SELCHANGINGW:
    case TCustomTreeView::TVN_SELCHANGED:
    case TCustomTreeView::TVN_SELCHANGEDW:
    case TCustomTreeView::TVN_BEGINDRAG:
    case TCustomTreeView::TVN_GETDISPINFO:
    case TCustomTreeView::TVN_SETDISPINFO:
    case TCustomTreeView::TVN_ITEMEXPANDING:
    case TCustomTreeView::TVN_ITEMEXPANDED:
    case TCustomTreeView::TVN_DELETEITEM:
    case TCustomTreeView::TVN_BEGINLABELEDIT:
    case TCustomTreeView::TVN_ENDLABELEDIT:
    case TCustomTreeView::NM_CUSTOMDRAW:
    case TCustomTreeView::NM_RCLICK:
        return true;
    default:
        return false;
    }
}

TPoint MessagePoint(LPARAM lParam) {
    // Low and high 16 bits read as signed, so points left of or above the control are negative:
    // 0xFFFF0010 gives x 16, y -1.
    return {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}
} // namespace

TTreeNode* TkvTree_ComBasic::CreateNode() {
    // A node made outside a pass is unknown to the lists, so the next SyncNow clears every item
    // and rebuilds from the roots.
    auto* node = new TTreeNode_kvSub(&Items());
    if (!m_syncing) {
        RequestSync();
        m_foreignNodes = true;
    }
    return node;
}

void TkvTree_ComBasic::WndProc(TMessage& message) {
    bool designing = ComponentState().Contains(csDesigning);
    switch (message.Msg) {
    case WM_WINDOWPOSCHANGING:
        if (!ComponentState().Contains(csDestroying)) {
            // Hides each scroll bar its flag does not allow; skipped while the control is
            // destroyed.
            if (!m_scrollBarVert) ShowScrollBar(SB_VERT, false);
            if (!m_scrollBarHorz) ShowScrollBar(SB_HORZ, false);
        }
        break;
    case WM_PAINT:
        // Brings the nodes in line with the lists before they are drawn.
        SyncNow();
        break;
    case WM_KEYDOWN: {
        TkvDataEntity_Tree* before = CurrentEntity();
        TAliveGuard alive(this);
        TCustomTreeView::WndProc(message);
        // A handler run by the base key handling may free the tree, so nothing touches it after
        // that.
        if (!alive.Alive()) return;
        UINT key = static_cast<UINT>(message.WParam);
        // Modifier and menu keys alone never change the selection.
        if (key == VK_SHIFT || key == VK_CONTROL || key == VK_APPS) return;
        // A key that leaves the current entity where it was keeps the selection.
        TkvDataEntity_Tree* current = CurrentEntity();
        if (current == before && (!current || current->Selected())) return;
        // Selects the entity the key made current, with the held modifiers, then checks the
        // selection on a later message.
        SelectEntity(current, KeyboardShiftState());
        if (!alive.Alive()) return;
        TDoLater::Post(TDoLaterHandler(this, &TkvTree_ComBasic::SelectionCheckCall));
        return;
    }
    case WM_VSCROLL: {
        TAliveGuard alive(this);
        TCustomTreeView::WndProc(message);
        // Scrolling changes the top row, which is checked only while the tree still exists.
        if (alive.Alive()) CheckTopItem();
        return;
    }
    case WM_LBUTTONDOWN: {
        m_dragBegan = false;
        TPoint p = MessagePoint(message.LParam);
        TShiftState shift = KeysToShiftState(message.WParam);
        TkvDataEntity_Tree* e = EntityAt(p.X, p.Y);
        // An unselected entity is selected on the press; a press on a selection or on nothing
        // waits for the release, with the modifiers held now.
        if (!e || e->Selected()) {
            m_clickHandledOnDown = false;
            m_shiftAtDown = shift;
        } else {
            TAliveGuard alive(this);
            SelectEntity(e, shift);
            if (!alive.Alive()) return;
            m_clickHandledOnDown = true;
        }
        break;
    }
    case WM_LBUTTONUP: {
        TAliveGuard alive(this);
        TCustomTreeView::WndProc(message);
        // Nothing is done on release after a drag began or when the press already selected.
        if (!alive.Alive() || m_dragBegan || m_clickHandledOnDown) return;
        TPoint p = MessagePoint(message.LParam);
        // A press on a selection acts on release, so that dragging it does not end it.
        TkvDataEntity_Tree* e = EntityAt(p.X, p.Y);
        if (e && e->Selected()) SelectEntity(e, m_shiftAtDown);
        return;
    }
    case WM_RBUTTONDOWN:
        // Only when right-click selection is on; the base handling still runs afterwards.
        if (RightClickSelect()) {
            TPoint p = MessagePoint(message.LParam);
            TkvDataEntity_Tree* e = EntityAt(p.X, p.Y);
            TAliveGuard alive(this);
            // A click on an entity outside the selection selects it alone; on
            // a selected one it keeps the selection and makes it current.
            if (e && !e->Selected())
                SelectEntity(e, {});
            else if (e)
                SelectEntityLater(e);
            if (!alive.Alive()) return;
        }
        break;
    case CN_NOTIFY: {
        if (designing) break;
        auto& n = *reinterpret_cast<TTreeViewNotify*>(message.LParam);
        if (!Handled(n.Code)) {
            // Notifications outside the handled set get 0 and never reach the base handling.
            message.Result = 0;
            return;
        }
        if (n.Code == TVN_SELCHANGED || n.Code == TVN_SELCHANGEDW) {
            TAliveGuard alive(this);
            TCustomTreeView::WndProc(message);
            // The tree may be gone or being destroyed after the base handling, so the follow-up is
            // skipped.
            if (!alive.Alive() || ComponentState().Contains(csDestroying)) return;
            CheckTopItem();
            // Drops any delayed selection still posted, now that the control has changed its own.
            TDoLater::Cancel(TDoLaterHandler(this, &TkvTree_ComBasic::SelectLaterCall));
            return;
        }
        // Marks the drag so the following button release does not change the selection.
        if (n.Code == TVN_BEGINDRAG) m_dragBegan = true;
        break;
    }
    default:
        break;
    }
    TCustomTreeView::WndProc(message);
}

void TkvTree_ComBasic::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this);
    TCustomTreeView::MouseDown(button, shift, x, y);
    // The entity under the point may be nil when the click hit no row.
    if (alive.Alive() && button == mbRight && OnRightClick) OnRightClick(this, EntityAt(x, y));
}

void TkvTree_ComBasic::KeyDown(uint16_t& key, TShiftState shift) {
    TAliveGuard alive(this);
    TCustomTreeView::KeyDown(key, shift);
    if (!alive.Alive()) return;
    // The key right after F1 starts editing the selected node's label.
    if (key == VK_F1 + 1 && Selected()) Selected()->EditText();
}

void TkvTree_ComBasic::KeyPress(char32_t& key) {
    TAliveGuard alive(this);
    TCustomTreeView::KeyPress(key);
    // Only while a label is being edited and the edited node is known.
    if (!alive.Alive() || !IsEditing() || !m_editingNode) return;
    if (TkvDataEntity_Tree* e = EntityOf(m_editingNode)) {
        // The node's current text goes to the entity and is pushed on with each key pressed.
        e->SetText(m_editingNode->Text());
        e->DoInfoPush();
    }
}

bool TkvTree_ComBasic::CanEdit(TTreeNode* Node) {
    bool allow = TCustomTreeView::CanEdit(Node);
    // The click that selects an entity does not also start editing it.
    if (Now() - m_lastSelectionTime < kOneSecond) allow = false;
    if (!allow) return false;
    if (TkvDataEntity_Tree* e = EntityOf(Node)) {
        try {
            // An exception from the entity's own check is treated as a refusal.
            allow = e->GetCanEdit();
        } catch (...) {
            allow = false;
        }
        // Remembered so key presses during editing can reach the entity.
        if (allow) m_editingNode = Node;
    }
    return allow;
}

void TkvTree_ComBasic::Edit(TTreeNode* Node, std::string& S) {
    TCustomTreeView::Edit(Node, S);
    // An edit that ends after its entity went changes nothing.
    TkvDataEntity_Tree* e = EntityOf(Node);
    // The tree must still own the entity, or the edited text would go to one that left.
    if (!e || !Owns(e)) return;
    e->SetText(Node->Text());
    e->DoInfoPush();
}

void TkvTree_ComBasic::Expand(TTreeNode* Node) {
    struct Flag {
        bool& f;
        bool old;
        // Sets the flag for the whole call and restores the old value on any exit, including an
        // exception, so nested expansions and a pass during them are held off.
        explicit Flag(bool& flag) : f(flag), old(flag) { f = true; }
        ~Flag() { f = old; }
    } expanding(m_expanding);
    if (ComponentState().Contains(csDesigning)) {
        TCustomTreeView::Expand(Node);
        return;
    }
    TkvDataEntity_Tree* e = EntityOf(Node);
    if (!e) return;
    ComPtr<TkvDataEntity> keep(e);
    // An entity with children loses only its placeholder, and the pass adds the real nodes; one
    // with none loses all children, so it shows nothing below it.
    if (e->m_subDataList && e->m_subDataList->Count() > 0) {
        if (TTreeNode* placeholder = e->m_placeholderNode) {
            e->m_placeholderNode = nullptr;
            // Cleared before the delete, and with the expanding flag set the destructor asks for
            // no full pass.
            delete placeholder;
        }
    } else {
        e->m_placeholderNode = nullptr;
        Node->DeleteChildren();
        Invalidate();
    }
    TAliveGuard alive(this);
    TCustomTreeView::Expand(Node);
    // Stops when the tree went or a handler took the entity out of its list.
    if (!alive.Alive() || !e->GetOwner()) return;
    // Recorded on the entity so the next pass keeps the node expanded.
    e->m_expanded = true;
    // The branch is shown now: what came while it was hidden gets its nodes.
    QueueSync(e, true);
    RequestSync();
}

void TkvTree_ComBasic::Collapse(TTreeNode* Node) {
    if (ComponentState().Contains(csDesigning)) {
        TCustomTreeView::Collapse(Node);
        return;
    }
    TAliveGuard alive(this);
    // Watches the node as well, since the collapse handlers may delete it.
    NodeWatch watch(*this, Node);
    TCustomTreeView::Collapse(Node);
    if (!alive.Alive() || !watch.Alive()) return;
    // Copies the node's state so the next pass does not expand it again.
    if (TkvDataEntity_Tree* e = EntityOf(Node)) e->m_expanded = Node->Expanded();
}

void TkvTree_ComBasic::Change(TTreeNode* Node) {
    TAliveGuard alive(this);
    // Fired before the base handling, which runs only if the handler left the tree alive.
    if (OnCurrentDataEntityChange) OnCurrentDataEntityChange(this, EntityOf(Node));
    if (alive.Alive()) TCustomTreeView::Change(Node);
}

void TkvTree_ComBasic::CustomDrawItemHandler(TObject*, TTreeNode* Node, TCustomDrawState, bool& DefaultDraw) {
    TCanvas& canvas = Canvas();
    // Every item starts from plain style and the control's colours, so one item's settings never
    // carry to the next.
    canvas.Font().SetStyle(0);
    canvas.Brush().SetColor(Color());
    canvas.Font().SetColor(clWindowText);
    if (TkvDataEntity_Tree* e = EntityOf(Node)) {
        if (e->Selected()) {
            // A selection is shown in highlight colours only while the tree or its label editor
            // has focus, otherwise on button face.
            bool focused = Focused() || (LabelEditor() && LabelEditor()->Focused());
            if (focused) {
                canvas.Brush().SetColor(clHighlight);
                canvas.Font().SetColor(clHighlightText);
            } else {
                canvas.Brush().SetColor(clBtnFace);
            }
        }
        // An entity without a font name uses the tree's font.
        canvas.Font().SetName(e->FontName().empty() ? Font().Name() : e->FontName());
        canvas.Font().SetStyle(e->FontStyle());
    }
    DefaultDraw = true;
}

void TkvTree_ComBasic::AdvancedCustomDrawItemHandler(TObject*, TTreeNode*, TCustomDrawState, TCustomDrawStage,
                                                     bool&, bool&) {}

bool TkvTree_ComBasic::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                      bool& PaintImages) {
    bool defaultDraw = TCustomTreeView::CustomDrawItem(Node, State, Stage, PaintImages);
    if (Stage != cdPostPaint || !m_drawGridLines || !Node) return defaultDraw;
    // After the item: one line along the bottom of its row, so rows are
    // parted by one line and none runs above the first.
    TRect text = Node->DisplayRect(true);
    TRect row = Node->DisplayRect(false);
    TCanvas& canvas = Canvas();
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBtnFace);
    // Drawn at the bottom pixel row of the label, from its left edge to the row's right edge.
    canvas.MoveTo(text.Left, text.Bottom - 1);
    canvas.LineTo(row.Right, text.Bottom - 1);
    return defaultDraw;
}

} // namespace kv
