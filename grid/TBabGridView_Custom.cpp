/*
 * Builds the view around one root grid cell and turns the root's events and hooks into calls on
 * the view's virtual operations, which mostly pass the question to a host event and give a fixed
 * answer when none is set. Changes the tree reports set StructureDirty or LayoutDirty and ask for
 * a paint. LayOutNow later rebuilds first and then lays out, so a rebuild always brings a new
 * layout with it. CellDestroyed clears the cell pointers the view keeps. StopEdit and CancelEdit
 * do nothing here.
 */
#include "grid/TBabGridView_Custom.h"

#include <algorithm>

#include "paint/TDoLater.h"
#include "platform/win/Messages.h"

namespace kv {

// Null for a null cell, and for a cell whose tree has no root viewer.
TBabGridView_Custom* ViewOf(TBabCell* Cell) {
    TBabGridCellForViewer* root = Cell ? Cell->Viewer() : nullptr;
    return root ? root->View : nullptr;
}

TBabGridView_Custom::TBabGridView_Custom(TComponent* AOwner) : TkvOffscreenPaint(AOwner) {
    SetBorderStyle(bsSingle);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetColor(clWindow);
    m_defaultLayout = std::make_unique<TLayoutProp>();
    // The listed key codes are marked in SpecialKeys.
    for (int key : {13, 37, 38, 39, 40, 43, 113})
        SpecialKeys.set(key);
    // The root is made before ConnectRoot, which binds to its events and hooks. New simple cells
    // get string data and sub-grids get sub-grid data.
    m_root = std::make_unique<TBabGridCellForViewer>(this, MakeCellData<TBabSimpleCellStringData>,
                                                     MakeCellData<TBabSubGridCellData>);
    SetTabStop(true);
    ConnectRoot();
    for (auto* bar : {&m_horzScrollBar, &m_vertScrollBar}) {
        *bar = std::make_unique<TScrollbar_kv>(nullptr);
        (*bar)->SetVisible(false);
        (*bar)->SetTabStop(false);
        (*bar)->SetParent(this);
        (*bar)->OnScroll = TScrollEvent(this, &TBabGridView_Custom::ScrollBarScroll);
    }
    m_horzScrollBar->SetKind(sbHorizontal);
    m_vertScrollBar->SetKind(sbVertical);
    // The vertical bar takes the horizontal bar's height as its width and its width as its height,
    // so both bars have one thickness.
    m_vertScrollBar->SetBounds(0, 0, m_horzScrollBar->Height(), m_horzScrollBar->Width());
    // The auto-edit timer starts disabled; once enabled, it calls AutoEditTimerFired every 750 ms.
    m_autoEditTimer = std::make_unique<TTimer>(nullptr);
    m_autoEditTimer->SetEnabled(false);
    m_autoEditTimer->SetInterval(750);
    m_autoEditTimer->SetOnTimer(TNotifyEvent(this, &TBabGridView_Custom::AutoEditTimerFired));
    Invalidate();
}

TBabGridView_Custom::~TBabGridView_Custom() {
    // Set first, so that DoStructureChanged and DoFocusChanged ignore what the tree reports while
    // it is torn down.
    m_destroying = true;
    // Deferred calls still queued would otherwise run on a view that is gone.
    TDoLater::Cancel(TDoLaterHandler(this, &TBabGridView_Custom::RunSearch));
    TDoLater::Cancel(TDoLaterHandler(this, &TBabGridView_Custom::RefreshAndScrollToFocused));
    m_autoEditTimer.reset();
    m_root.reset();
    m_horzScrollBar.reset();
    m_vertScrollBar.reset();
}

void TBabGridView_Custom::ConnectRoot() {
    TBabGridCellForViewer& root = *m_root;
    // Each listener is made with CreateOwned on one of the root's events. ItemSizeChanged and
    // SelectionChanged pass on the event's last data as an item or a cell.
    TSingleEventListener::CreateOwned(root.StructureChanged,
                                      [this](TSingleEventListener*) { DoStructureChanged(); });
    TSingleEventListener::CreateOwned(root.TopLeftChanged,
                                      [this](TSingleEventListener*) { DoRootTopLeftChanged(); });
    TSingleEventListener::CreateOwned(root.FocusChanged, [this](TSingleEventListener*) { DoFocusChanged(); });
    TSingleEventListener::CreateOwned(root.ItemSizeChanged, [this](TSingleEventListener* l) {
        DoItemSizeChanged(static_cast<TAxisContentItem*>(l->LastData()));
    });
    TSingleEventListener::CreateOwned(root.SelectionChanged, [this](TSingleEventListener* l) {
        SelectionChangedHandler(static_cast<TBabCell*>(l->LastData()));
    });
    root.OnMeasureFittedHeight = TOnMeasureFittedHeight(this, &TBabGridView_Custom::MeasureFittedHeight);
    root.OnGetCellRect = TOnGetCellRect::Closure([this](TBabGridView_Custom*, TBabCell* cell, TRect& rect) {
        // Tree cells are indented by their level.
        if (cell->IsGridCell() || rect.Left < 0 || !IsTreeButtonCell(cell)) return;
        // Each level moves the left edge 15 pixels, but never past the right edge. For example,
        // with Left 10, Right 35 and inset 2, min(40, 35) gives 35.
        rect.Left = std::min(rect.Left + CellInset(cell) * 15, rect.Right);
    });
    root.OnScaleRect = TOnScaleRect::Closure([this](TRect& rect) { rect = ScaledRect(rect); });
    root.OnGroupCells = TOnGroupCells(this, &TBabGridView_Custom::GroupCells);
    root.OnVirtualLoadItem = TOnVirtualLoadItem(this, &TBabGridView_Custom::VirtualLoadItem);
    root.OnVirtualUnloadItem = TOnVirtualUnloadItem(this, &TBabGridView_Custom::VirtualUnloadItem);
    root.OnKeepAsVirtual = TOnKeepAsVirtual(this, &TBabGridView_Custom::KeepAsVirtual);
    root.OnGetUnloadInterval = TOnGetUnloadInterval(this, &TBabGridView_Custom::GetUnloadInterval);
    root.OnVirtualRangeRemoved = TOnVirtualRangeRemoved(this, &TBabGridView_Custom::VirtualRangeRemoved);
    root.OnCellDestroy = TOnCellDestroy(this, &TBabGridView_Custom::CellDestroyed);
}

void TBabGridView_Custom::SelectionChangedHandler(TBabCell* Cell) {
    // The paint comes first, then the per-cell event, then the general one.
    InvalidateChanges();
    if (OnCellSelectionChanged) OnCellSelectionChanged(this, Cell);
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TBabGridView_Custom::SetImageList(HIMAGELIST value) {
    m_imageList = value;
    MarkStructureDirty();
}

void TBabGridView_Custom::SetSortCell(TBabCell* Cell, bool Descending) {
    m_sortCell = Cell;
    m_sortDescending = Descending;
    Invalidate();
}

void TBabGridView_Custom::MarkStructureDirty() {
    StructureDirty = true;
    Invalidate();
}

void TBabGridView_Custom::BeginUpdate() {
    // The update nesting is mirrored: the base opens before the root here, and EndUpdate closes
    // the root before the base.
    TkvOffscreenPaint::BeginUpdate();
    if (m_root) m_root->BeginUpdate();
}

void TBabGridView_Custom::EndUpdate() {
    if (m_root) m_root->EndUpdate();
    TkvOffscreenPaint::EndUpdate();
}

void TBabGridView_Custom::CellDestroyed(TBabCell* Cell) {
    // Nothing of the view may point to a cell that is gone.
    if (m_pendingClickCell == Cell) {
        m_pendingClickCell = nullptr;
        m_pendingClick = false;
    }
    if (m_sortCell == Cell) m_sortCell = nullptr;
    if (m_resizeCell == Cell) {
        m_resizeCell = nullptr;
        m_resizeMode = 0;
    }
    if (m_editCell == Cell) m_editCell = nullptr;
    std::erase(m_paintedButtonCells, Cell);
    ForgetPaintedRow(Cell);
}

void TBabGridView_Custom::SetCursorShape(TCursor Cursor) {
    // Setting only on a change avoids reassigning the same cursor on every mouse move.
    if (this->Cursor() != Cursor) SetCursor(Cursor);
}

void TBabGridView_Custom::DoTopLeftChanged() {
    // While printing, the scroll origin change leaves the screen layout and the host alone.
    if (IsPrinting()) return;
    LayoutDirty = true;
    if (OnTopLeftChanged) OnTopLeftChanged(this);
    InvalidateChanges();
}

void TBabGridView_Custom::DoRootTopLeftChanged() {
    DoTopLeftChanged();
}

void TBabGridView_Custom::Resize() {
    TkvOffscreenPaint::Resize();
    DoResize();
}

void TBabGridView_Custom::DoResize() {
    LayoutDirty = true;
    Invalidate();
    if (OnGridResize) OnGridResize(this);
}

void TBabGridView_Custom::DoStructureChanged() {
    // Loads and unloads of the layout in progress are already part of it.
    if (m_inLayout || m_destroying) return;
    // An edit open on the old structure is closed before the structure is marked dirty.
    StopEdit();
    StructureDirty = true;
    if (OnAxisChanged) OnAxisChanged(this);
    InvalidateChanges();
}

void TBabGridView_Custom::DoFocusChanged() {
    if (m_destroying) return;
    StopEdit();
    // The refresh and scroll are posted to run later, not done inside the notification.
    TDoLater::Post(TDoLaterHandler(this, &TBabGridView_Custom::RefreshAndScrollToFocused));
    if (OnTopLeftChanged) OnTopLeftChanged(this);
    InvalidateChanges();
    // Subclasses hear of the new focus only after the edit is stopped and the paint is requested.
    FocusedCellChanged(m_root->FocusedCell());
}

void TBabGridView_Custom::RefreshAndScrollToFocused(TObject*) {
    // The scroll bars must know the current layout; the paint waits until
    // the scroll is done, so a focus change costs one paint.
    LayOutNow();
    ScrollToFocused();
    InvalidateChanges();
}

void TBabGridView_Custom::LayOutNow() {
    // A rebuild sets LayoutDirty, so the second step always runs after it.
    if (StructureDirty) {
        RebuildStructure();
        StructureDirty = false;
        LayoutDirty = true;
    }
    if (LayoutDirty) {
        Relayout();
        LayoutDirty = false;
    }
}

void TBabGridView_Custom::ButtonClick(TBabCell* Cell) {
    if (!Cell) return;
    // A grid cell passes the click down to its focused cell, recursing until it reaches a leaf; a
    // null focus ends it.
    if (Cell->IsGridCell()) {
        ButtonClick(static_cast<TBabGridCell*>(Cell)->FocusedCell());
        return;
    }
    if (OnButtonClick) OnButtonClick(this, Cell);
    Invalidate();
}

bool TBabGridView_Custom::IsButtonExpanded(TBabCell* Cell) {
    // With no host events, a button is collapsed and terminal, has no parent and has visible
    // children, and the inset is 0.
    return OnIsButtonExpanded ? OnIsButtonExpanded(this, Cell) : false;
}
bool TBabGridView_Custom::IsButtonTerminal(TBabCell* Cell) {
    return OnIsButtonTerminal ? OnIsButtonTerminal(this, Cell) : true;
}
TBabCell* TBabGridView_Custom::GetParentButtonCell(TBabCell* Cell) {
    return OnGetParentButtonCell ? OnGetParentButtonCell(this, Cell) : nullptr;
}
bool TBabGridView_Custom::ButtonHasNonHiddenChildren(TBabCell* Cell) {
    return OnButtonHasNonHiddenChildren ? OnButtonHasNonHiddenChildren(this, Cell) : true;
}
int TBabGridView_Custom::CellInset(TBabCell* Cell) {
    return OnCellInset ? OnCellInset(this, Cell) : 0;
}
bool TBabGridView_Custom::IsTreeButtonCell(TBabCell* Cell) {
    // False for grid cells and whenever no event is set, without asking the host.
    return OnIsTreeButtonCell && !Cell->IsGridCell() && OnIsTreeButtonCell(this, Cell);
}

void TBabGridView_Custom::VirtualLoadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool RowNotColumn) {
    if (OnVirtualLoad) OnVirtualLoad(Caller, Item, RowNotColumn);
}

void TBabGridView_Custom::VirtualUnloadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool& CanUnload,
                                            bool UnloadPerform, bool RowNotColumn) {
    // The event takes its arguments in a different order from the hook: RowNotColumn,
    // UnloadPerform, then CanUnload.
    if (OnVirtualUnLoad) OnVirtualUnLoad(Caller, Item, RowNotColumn, UnloadPerform, CanUnload);
}

void TBabGridView_Custom::GetEditText(TObject*, TBabCell* Cell, std::string& Text) {
    Text = CellText(Cell);
}

void TBabGridView_Custom::EditDone(TObject* Editor, TBabCell* Cell, bool Cancelled, const std::string& Text) {
    auto* data = Cell ? dynamic_cast<TBabSimpleCellStringData*>(Cell->Data()) : nullptr;
    // A cancelled edit, or a cell without string data, leaves the cell as it was.
    if (Cancelled || !data) return;
    std::string text = Text;
    // The host may rewrite the copy before it is stored.
    if (OnEditStop) OnEditStop(this, Editor, data, text);
    data->SetText(text);
    Invalidate();
}

bool TBabGridView_Custom::CanModify(TBabCell* Cell) {
    return OnEditorCanModify ? OnEditorCanModify(this, Cell) : true;
}

void TBabGridView_Custom::SimpleDataCreated(TBabSimpleCellStringData* Data) {
    // Only non-fixed cells get the shared default layout; fixed cells keep their own.
    if (Data->Cell && !Data->Cell->IsFixed()) Data->Cell->LayoutProp = m_defaultLayout.get();
}

void TBabGridView_Custom::GetCellText(TBabCell* Cell, std::string& Text, bool& IsText, bool& Ticked) {
    if (OnBeforeRenderCell) OnBeforeRenderCell(this, Cell);
    // Without string data, the cell reads as empty text that is not ticked.
    Text.clear();
    IsText = true;
    Ticked = false;
    if (auto* data = dynamic_cast<TBabSimpleCellStringData*>(Cell->Data())) {
        Text = data->Text();
        IsText = !data->IsBool;
        // A boolean cell is drawn as a box, ticked as its data says.
        Ticked = data->IsBool && data->Ticked();
    }
}

int TBabGridView_Custom::EditKind(TBabCell* Cell) {
    auto* data = Cell ? dynamic_cast<TBabSimpleCellStringData*>(Cell->Data()) : nullptr;
    // -1 means the cell cannot be edited as text or as a box.
    if (!data) return -1;
    // A boolean cell starts as a check box and any other as 0; OnGetEditKind may change either.
    int kind = data->IsBool ? kEditKindCheckBox : 0;
    if (OnGetEditKind) OnGetEditKind(this, data, kind);
    return kind;
}

std::string TBabGridView_Custom::CellText(TBabCell* Cell) {
    auto* data = Cell ? dynamic_cast<TBabSimpleCellStringData*>(Cell->Data()) : nullptr;
    return data ? data->Text() : std::string();
}

int TBabGridView_Custom::ColumnWidthForMeasure(TBabGridCell*, TAxisContentItem* ColumnItem) {
    // The width the column is laid out at: a new column has no user size yet.
    return std::max(ColumnItem->UserSizeSet ? ColumnItem->UserSize() : 0, ColumnItem->Size);
}

void TBabGridView_Custom::StartEdit() {
    m_toggleOnStart = false;
}

void TBabGridView_Custom::StartEditIfAllowed() {
    // With no focused leaf, the edit still starts. A refused cell only clears the toggle flag.
    if (TBabCell* cell = m_root->FocusedLeaf(); cell && !CanEditCell(cell)) {
        m_toggleOnStart = false;
        return;
    }
    StartEdit();
}

void TBabGridView_Custom::StopEdit() {}

void TBabGridView_Custom::CancelEdit() {}

} // namespace kv
