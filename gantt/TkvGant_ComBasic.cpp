/*
 * Builds and tears down the Gantt control. Construction creates its panels, splitter, date scaler,
 * tree, optional grid, paint area, lists and controllers, and wires their events to the control's
 * handlers. The scaler and the area are kept in step through counters. ScalerChanged invalidates
 * the area only when the scaler has painted since the area last recorded PaintCount. The area's
 * paint first flushes a pending scaler paint. SetScaleAndTree, Realign and ScalerChanged share
 * m_inSetScaleAndTree and m_scaleAndTreeNoticeOwed, so a range the host set itself is not reported
 * back through OnAlignNeed. The destructor frees rows, items and links before the child
 * components, while the control can still take their notices.
 */
#include "gantt/TkvGant_ComBasic.h"

#include <exception>

#include "gantt/TkvLinkList.h"
#include "paint/GStuff.h"
#include "paint/TDoLater.h"
#include "paint/UpdateBracket.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"

namespace kv {

namespace {
// Keys the Gantt area takes for itself: Enter, Alt, Space, page up/down, end,
// home, the arrows and the context-menu key.
constexpr int kGantAreaKeys[] = {13, 18, 32, 33, 34, 35, 36, 37, 38, 39, 40, 93};
} // namespace

TkvGant_ComBasic::TkvGant_ComBasic(TComponent* AOwner) : TkvGant_ComBasicParts(AOwner) {
    // Keeps the current position and gives a new control its default size.
    SetBounds(Left(), Top(), 350, 250);
    SetCaption("");
    InitConstruction();
}

void TkvGant_ComBasic::InitConstruction() {
    FullConstruction();
}

// The order of steps matters. The lists are created after the controllers and entity classes they
// are initialised with. The scaler's OnChange is wired only once itsGA exists, because
// ScalerChanged invalidates it. m_constructed is set just before SetUseGridNotTree and Realign.
void TkvGant_ComBasic::FullConstruction() {
    TimeItemClass = EntityClassOf<TkvDataEntity_GantTime>();
    LinkClass = EntityClassOf<TkvDataEntity_Link>();

    PanelLeft = new TPanel(this); // owned by this control
    PanelLeft->SetParent(this);
    PanelLeft->SetBounds(1, 1, 100, Height() - 2);
    PanelLeft->SetAlign(alLeft);
    PanelLeft->SetBevelOuter(bvNone);
    PanelLeft->SetCaption("");
    // Panel resizes during construction are ignored, because PanelResized waits for m_constructed.
    PanelLeft->OnResize = TNotifyEvent(this, &TkvGant_ComBasic::PanelResized);

    Splitter = new TkvSplitter(this); // owned by this control
    Splitter->SetParent(this);
    Splitter->SetBounds(97, 1, TkvSplitter::kDefaultWidth, Height() - 2);
    Splitter->SetAlign(alLeft);
    Splitter->SetCursor(crHSplit);
    Splitter->OnMoved = TNotifyEvent(this, &TkvGant_ComBasic::SplitterMoved);

    PageControl = new TPageControl(this); // owned by this control
    PageControl->SetParent(this);
    // Stays hidden until SetUseTabSheets(true) moves the chart panels onto TabSheet.
    PageControl->SetVisible(false);
    PageControl->SetAlign(alClient);
    TabSheet = new TTabSheet(this); // owned by this control
    TabSheet->SetPageControl(PageControl);
    TabSheet->SetCaption("Gant");

    PanelScaleAndGantHolder = new TPanel(this); // owned by this control
    PanelScaleAndGantHolder->SetParent(this);
    PanelScaleAndGantHolder->SetBounds(100, 1, 212, Height() - 2);
    PanelScaleAndGantHolder->SetAlign(alClient);
    PanelScaleAndGantHolder->SetBevelOuter(bvNone);
    PanelScaleAndGantHolder->SetCaption("PanelScaleAndGantHolder");

    PanelRight = new TPanel(this); // owned by this control
    PanelRight->SetParent(this);
    PanelRight->SetBounds(312, 1, 16, Height() - 2);
    PanelRight->SetAlign(alRight);
    PanelRight->SetBevelOuter(bvNone);
    PanelRight->SetCaption("");

    itsDateScaler = CreateDateScaler();
    itsDateScaler->SetParent(PanelScaleAndGantHolder);
    itsDateScaler->SetTabStop(true);
    itsDateScaler->SetBounds(0, 0, PanelScaleAndGantHolder->Width(), 45);
    itsDateScaler->SetAlign(alTop);
    itsDateScaler->SetTabOrder(2);
    // The bracket applies both ends as one change. The range runs from 15 days before today to 15
    // days after, since TDateTime counts days.
    itsDateScaler->BeginUpdate();
    itsDateScaler->SetStart(Date() - 15);
    itsDateScaler->SetStop(Date() + 15);
    itsDateScaler->EndUpdate();
    itsDateScaler->SetHorizontal(true);
    itsDateScaler->SetTimeFormat("HH:MM:SS");
    itsDateScaler->SetDateFormat("YYMMDD");
    itsDateScaler->SetShowHint(true);
    itsDateScaler->SetName("DateScaler");

    PanelAboveTree = new TPanel(this); // owned by this control
    PanelAboveTree->SetParent(PanelLeft);
    PanelAboveTree->SetBounds(0, 0, PanelLeft->Width(), 45);
    PanelAboveTree->SetAlign(alTop);
    PanelAboveTree->SetBevelOuter(bvNone);
    PanelAboveTree->SetCaption("");
    PanelAboveTree->OnResize = TNotifyEvent(this, &TkvGant_ComBasic::PanelResized);

    VertScrollBar = new TScrollBar(this); // owned by this control
    VertScrollBar->SetParent(PanelRight);
    VertScrollBar->SetKind(sbVertical);
    VertScrollBar->SetBounds(0, 24, 16, PanelRight->Height() - 24);
    VertScrollBar->SetAlign(alClient);
    VertScrollBar->SetEnabled(false);
    VertScrollBar->SetTabStop(false);
    VertScrollBar->OnScroll = TScrollEvent(this, &TkvGant_ComBasic::ScrollBarScrolled);

    itsTree = CreateTree();
    itsTree->Gantt = this;
    itsTree->SetParent(PanelLeft);
    itsTree->SetBounds(0, 41, PanelLeft->Width(), PanelLeft->Height() - 41);
    itsTree->SetBorderStyle(bsNone);
    itsTree->SetTabOrder(0);
    itsTree->SetTabStop(true);
    itsTree->SetMultiSelect(true);
    // SetUseGridNotTree(false), called near the end, shows the tree again.
    itsTree->SetVisible(false);
    itsTree->SetName("Treeview");

    itsGrid = CreateGrid();
    // CreateGrid may return nullptr; every later use of itsGrid checks for that first.
    if (itsGrid) SetUpGrid();

    PanelAboveScrollBar = new TPanel(this); // owned by this control
    PanelAboveScrollBar->SetParent(PanelRight);
    PanelAboveScrollBar->SetBounds(0, 0, 16, 45);
    PanelAboveScrollBar->SetAlign(alTop);
    PanelAboveScrollBar->SetBevelOuter(bvNone);
    PanelAboveScrollBar->SetCaption("");

    itsGA = new TkvOffscreenPaint_GA(this); // owned by this control
    itsGA->Gantt = this;
    itsGA->SetParent(PanelScaleAndGantHolder);
    TControlStyle style = itsGA->ControlStyle();
    style += csDoubleClicks;
    itsGA->SetControlStyle(style);
    itsGA->SetTabStop(true);
    itsGA->SetTabOrder(1);
    itsGA->SetBounds(0, 41, PanelScaleAndGantHolder->Width(), PanelScaleAndGantHolder->Height() - 41);
    itsGA->SetAlign(alClient);
    itsGA->SetName("GanttArea");
    // SetGantBackColor keeps this in step with m_gantBackColor.
    itsGA->SetColor(m_gantBackColor);
    itsGA->OnMouseDown = TMouseEvent(this, &TkvGant_ComBasic::GantAreaMouseDown);
    itsGA->OnMouseMove = TMouseMoveEvent(this, &TkvGant_ComBasic::GantAreaMouseMove);
    itsGA->OnMouseUp = TMouseEvent(this, &TkvGant_ComBasic::GantAreaMouseUp);
    itsGA->OnDblClick = TNotifyEvent(this, &TkvGant_ComBasic::GantAreaDblClick);
    // Painting goes through PaintGantAreaAfterScaler, so the scaler's pending paint is handled
    // before the area draws.
    itsGA->OnPaint = TNotifyEvent(this, &TkvGant_ComBasic::PaintGantAreaAfterScaler);
    itsGA->OnMouseWheel = TMouseWheelEvent(this, &TkvGant_ComBasic::GantAreaMouseWheel);
    itsGA->OnStartDrag = TStartDragEvent(this, &TkvGant_ComBasic::GantAreaStartDrag);
    itsGA->OnDragOver = TDragOverEvent(this, &TkvGant_ComBasic::GantAreaDragOver);
    itsGA->OnDragDrop = TDragDropEvent(this, &TkvGant_ComBasic::GantAreaDragDrop);
    itsGA->OnEndDrag = TEndDragEvent(this, &TkvGant_ComBasic::GantAreaEndDrag);
    for (int key : kGantAreaKeys)
        itsGA->SpecialKeys.set(static_cast<size_t>(key));

    itsDateScaler->OnChange = TNotifyEvent(this, &TkvGant_ComBasic::ScalerChanged);
    if (!ComponentState().Contains(csDesigning)) {
        // Created only outside design mode, which is why Realign checks HintWindow before using
        // it.
        HintWindow = new TGraphHintWindow(this); // owned by this control
        HintWindow->OnGetHintText = TGetHintTextEvent(this, &TkvGant_ComBasic::HintText);
    }
    SnapHandler = std::make_unique<TSnapHandler>();
    SnapHandler->StartSnapONOFF = true;
    SnapHandler->LengthSnapONOFF = true;
    SnapHandler->LengthSnapOnMoveONOFF = false;
    // Starts snap to five minutes.
    SnapHandler->StartSnap = EncodeTime(0, 5, 0, 0);
    // A new chart snaps lengths to the minute, not to the snap handler's own hour.
    SnapHandler->LengthSnap = EncodeTime(0, 1, 0, 0);
    // Built from the default colours; each colour setter rebuilds it.
    RebuildPyjamasBitmap();

    TimeItemController = std::make_unique<TkvListController>();
    WireTimeItemController();
    LinkController = std::make_unique<TkvListController>();
    // Nothing repaints; the index of where links run goes out of date.
    LinkController->ContentChanged = [this](TkvDataList*) { m_linkSpans.Invalidate(); };
    // Link selection, insertion, deletion and info pushes cause nothing in the chart.
    LinkController->SelectionChanged = [](TkvDataList*, TkvDataEntity*) {};
    LinkController->DeleteItem = [](TkvDataEntity*) {};
    LinkController->InsertItem = [](TkvDataEntity*) {};
    LinkController->InfoPush = [](TkvDataEntity*) {};
    LinkController->BeforeCanEditItem = [this](TkvDataEntity* e) { BeforeCanEditLink(e); };
    RowList = CreateRowList();
    // AllTimeItems needs Init before use; RowList and LinkList come from factories that set
    // themselves up.
    AllTimeItems = CreateThreeLevelList();
    AllTimeItems->Init();
    LinkList = CreateLinkList();

    FontTimeItemStyle1 = std::make_unique<TFont>();
    FontTimeItemStyle2 = std::make_unique<TFont>();
    FontTimeItemStyle3 = std::make_unique<TFont>();

    // Sets the final tab order once every child exists: tree, area, scaler, page control.
    itsTree->SetTabOrder(0);
    itsGA->SetTabOrder(1);
    itsDateScaler->SetTabOrder(2);
    PageControl->SetTabOrder(3);
    itsDateScaler->OnPrintResizeFont = TOnPrintResizeFont(this, &TkvGant_ComBasic::ForwardPrintResizeFont);
    itsGA->OnPrintResizeFont = TOnPrintResizeFont(this, &TkvGant_ComBasic::ForwardPrintResizeFont);
    // From here on, PanelResized runs Realign; before this point, resizes during construction did
    // nothing.
    m_constructed = true;
    SetUseGridNotTree(false);
    Realign();
    // Starts disabled; while enabled it calls VertAutoScrollTick every 50 ms.
    VertAutoScrollTimer = new TTimer(this); // owned by this control
    VertAutoScrollTimer->SetInterval(50);
    VertAutoScrollTimer->SetEnabled(false);
    VertAutoScrollTimer->SetOnTimer(TNotifyEvent(this, &TkvGant_ComBasic::VertAutoScrollTick));
}

void TkvGant_ComBasic::WireTimeItemController() {
    // Each event goes to a member handler through a lambda that captures this. The destructor
    // resets the controller, so no lambda outlives the control.
    TkvListController& c = *TimeItemController;
    c.InsertItem = [this](TkvDataEntity* e) { HandleInsertItem(e); };
    c.DeleteItem = [this](TkvDataEntity* e) { HandleDeleteItem(e); };
    c.ContentChanged = [this](TkvDataList* l) { HandleContentChanged(l); };
    c.SelectionChanged = [this](TkvDataList* l, TkvDataEntity* e) { HandleSelectionChanged(l, e); };
    c.InfoPush = [this](TkvDataEntity* e) { HandleInfoPush(e); };
    c.BeforeCanEditItem = [this](TkvDataEntity* e) { HandleBeforeCanEditItem(e); };
    c.VirtualLoad = [this](TkvDataEntity* e) { HandleVirtualLoad(e); };
    c.VirtualUnLoad = [this](TkvDataEntity* e, bool& canUnload) { HandleVirtualUnLoad(e, canUnload); };
    c.ItemLeaving = [this](TkvDataEntity* e) { ItemLeavingChart(e); };
    c.ItemArrived = [this](TkvDataEntity* e) { ItemArrivedInChart(e); };
}

TkvGant_ComBasic::~TkvGant_ComBasic() {
    // Set first, so PanelResized and PaintGantAreaAfterScaler do nothing from here on.
    m_destroying = true;
    Destroying();
    if (m_constructed) EndAction();
    // A ScrollSync still queued would otherwise run on a freed control.
    TDoLater::Cancel(TDoLaterHandler(this, &TkvGant_ComBasic::ScrollSync));
    if (itsGrid) {
        // The grid's nodes go before the rows bound to them.
        if (RowList) RowList->ForgetGridNodes();
        TkvGrid* grid = itsGrid;
        // itsGrid is cleared before the delete, so code run while the grid is freed sees no grid.
        itsGrid = nullptr;
        delete grid;
    }
    if (m_constructed) {
        // Scaler change notices and area paints stop before the lists they read are freed.
        itsDateScaler->OnChange = nullptr;
        itsGA->OnPaint = nullptr;
        // The rows go first: their items report their deletion to a control still whole.
        RowList->DetachAndFree();
        RowList = nullptr;
        AllTimeItems->DetachAndFree();
        AllTimeItems = nullptr;
        m_drawnLinks.clear();
        // Links that outlive the list then read a nil Gant.
        if (auto* links = dynamic_cast<TkvLinkList*>(LinkList)) links->Gant = nullptr;
        LinkList->DetachAndFree();
        LinkList = nullptr;
        // Both may name items freed above.
        m_currentItem = m_mouseDownItem = nullptr;
        SnapHandler.reset();
        if (m_pyjamasBitmap) DeleteObject(m_pyjamasBitmap);
        m_pyjamasBitmap = 0;
        *TimeItemController = TkvListController();
        *LinkController = TkvListController();
        // After this, the tree and the area no longer reach back into the control while they are
        // destroyed.
        itsTree->Gantt = nullptr;
        itsGA->Gantt = nullptr;
    }
    // The children go now, while the control they report to is whole.
    DestroyComponents();
}

// ---- Factories ----

TkvDateScaler* TkvGant_ComBasic::CreateDateScaler() {
    return new TkvDateScaler(this); // owned by this control
}

TGantTree* TkvGant_ComBasic::CreateTree() {
    return new TGantTree(this); // owned by this control
}

TGantRowList* TkvGant_ComBasic::CreateRowList() {
    // DetachAndFree on the list frees it, as the destructor does; nothing else deletes it.
    return new TGantRowList(this); // freed through DetachAndFree
}

TkvDataList* TkvGant_ComBasic::CreateLinkList() {
    auto* links = new TkvLinkList(this); // freed through DetachAndFree
    // Uses LinkController and LinkClass, so it must run after FullConstruction has set both.
    links->Init(LinkController.get(), LinkClass);
    return links;
}

TGantRow* TkvGant_ComBasic::CreateRow(TkvDataEntity_Tree* TreeNode, TkvDataEntity_GridTreeNode* GridNode) {
    return new TGantRow(RowList, GridNode, TreeNode); // freed through DetachAndFree
}

TkvDataList_GantRow* TkvGant_ComBasic::CreateLayerList() {
    return new TkvDataList_GantRow(); // freed through DetachAndFree
}

TkvDataList2lev* TkvGant_ComBasic::CreateTwoLevelList() {
    return new TkvDataList2lev(); // freed through DetachAndFree
}

TkvDataList3lev* TkvGant_ComBasic::CreateThreeLevelList() {
    return new TkvDataList3lev(); // freed through DetachAndFree
}

TkvGrid* TkvGant_ComBasic::CreateGrid() {
    return new TkvGrid(this); // owned by this control
}

// ---- Stored properties ----

void TkvGant_ComBasic::RebuildPyjamasBitmap() {
    // The new bitmap is made before the old one is deleted, so m_pyjamasBitmap never names a
    // deleted bitmap.
    HBITMAP bitmap = GStuff::CreatePyjamasBitmap(m_gantBackColor, m_gantPyjamasColor);
    if (m_pyjamasBitmap) DeleteObject(m_pyjamasBitmap);
    m_pyjamasBitmap = bitmap;
}

void TkvGant_ComBasic::SetGantBackColor(TColor Value) {
    m_gantBackColor = Value;
    // The area's own colour is what its buffer starts from on every paint.
    itsGA->SetColor(Value);
    RebuildPyjamasBitmap();
    itsGA->Invalidate();
}

void TkvGant_ComBasic::SetGantPyjamasColor(TColor Value) {
    m_gantPyjamasColor = Value;
    RebuildPyjamasBitmap();
    itsGA->Invalidate();
}

void TkvGant_ComBasic::SetVerticalPyjamas(bool Value) {
    m_verticalPyjamas = Value;
    itsGA->Invalidate();
}

void TkvGant_ComBasic::SetLinkShow(TLinkShow Value) {
    m_linkShow = Value;
    itsGA->Invalidate();
}

void TkvGant_ComBasic::SetUseGridNotTree(bool Value) {
    // Row rectangles depend on which view shows the rows, so they are dropped and the scroll bars
    // recomputed.
    m_useGridNotTree = Value;
    itsTree->SetVisible(!Value);
    if (itsGrid) itsGrid->SetVisible(Value);
    RowList->ForgetRects();
    UpdateScrollBars();
    itsGA->Invalidate();
}

void TkvGant_ComBasic::SetGridVerticalScrollOutOfGrid(bool Value) {
    m_gridVerticalScrollOutOfGrid = Value;
    if (itsGrid) {
        TScrollbar_kv& bar = itsGrid->SetVertScrollBarDetached(Value);
        // A detached bar moves into PanelRight, where the control's own bar sits.
        if (Value) bar.SetParent(PanelRight);
    }
    UpdateScrollBars();
}

// ---- Operations ----

void TkvGant_ComBasic::BeginUpdate() {
    itsDateScaler->BeginUpdate();
    itsGA->BeginUpdate();
    itsTree->BeginUpdate();
}

// Parts are released in the reverse order of BeginUpdate. Only the first failure is rethrown,
// after all three; later ones are dropped.
void TkvGant_ComBasic::EndUpdate() {
    // Each part is released even when releasing another one fails.
    std::exception_ptr failure;
    auto release = [&](auto&& end) {
        try {
            end();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    release([&] { itsTree->EndUpdate(); });
    release([&] { itsGA->EndUpdate(); });
    release([&] { itsDateScaler->EndUpdate(); });
    if (failure) std::rethrow_exception(failure);
}

void TkvGant_ComBasic::ClearSelections() {
    // Only the selected items change, in the order a walk of the rows meets them.
    for (TkvDataEntity_GantTime* item : SelectedInWalkOrder())
        if (m_selectedItems.count(item)) item->SetSelected(false);
}

void TkvGant_ComBasic::SetScaleAndTree(TDateTime theStart, TDateTime theStop, int theWidth) {
    // The range before the call, compared afterwards to decide whether a notice is owed.
    TDateTime oldStart = itsDateScaler->Start(), oldStop = itsDateScaler->Stop();
    m_inSetScaleAndTree = true;
    try {
        InUpdateBracket(*this, [&] {
            PanelLeft->SetWidth(theWidth);
            itsDateScaler->SetStart(theStart);
            itsDateScaler->SetStop(theStop);
        });
    } catch (...) {
        // The flag is cleared on every exit, so OnAlignNeed is held back only while this call
        // runs.
        m_inSetScaleAndTree = false;
        throw;
    }
    m_inSetScaleAndTree = false;
    // The scaler reports its new range after its next paint, when this call is
    // long over; that notice is still this call's and raises no OnAlignNeed.
    if (itsDateScaler->Start() != oldStart || itsDateScaler->Stop() != oldStop)
        m_scaleAndTreeNoticeOwed = true;
}

void TkvGant_ComBasic::MakeSureAllVisibleInTree() {
    TCustomTreeView::SCROLLINFO info;
    info.fMask = TCustomTreeView::SIF_RANGE;
    // Widens the left panel to the tree's horizontal scroll range. A failed query or an empty
    // range leaves the width alone.
    if (itsTree->GetScrollInfo(TCustomTreeView::SB_HORZ, info) && info.nMax > 0)
        PanelLeft->SetWidth(info.nMax);
}

void TkvGant_ComBasic::Realign() {
    // Both brackets are closed in reverse order, on the normal path and on the exception path.
    itsDateScaler->BeginUpdate();
    itsGA->BeginUpdate();
    try {
        if (itsTree && PanelAboveTree) {
            if (itsTree->Align() != alClient) itsTree->SetAlign(alClient);
            // Held back during SetScaleAndTree, whose caller already knows the range.
            if (!m_inSetScaleAndTree && OnAlignNeed)
                OnAlignNeed(this, itsDateScaler->Start(), itsDateScaler->Stop(), PanelLeft->Width());
            if (!ComponentState().Contains(csDesigning) && HintWindow)
                HintWindow->HintArea = {1, 1, PanelAboveTree->Width(), PanelAboveTree->Height()};
            RequestScrollSync();
        }
    } catch (...) {
        itsGA->EndUpdate();
        itsDateScaler->EndUpdate();
        throw;
    }
    itsGA->EndUpdate();
    itsDateScaler->EndUpdate();
}

// Except names the part that asked for the refresh, so it is not refreshed twice.
void TkvGant_ComBasic::RefreshOthers(TObject* Except) {
    if (Except != itsDateScaler) itsDateScaler->Refresh();
    if (Except != itsTree) itsTree->Refresh();
    if (Except != itsGA) itsGA->Repaint();
}

void TkvGant_ComBasic::Repaint() {
    TCustomPanel::Repaint();
    itsDateScaler->Refresh();
    itsTree->Refresh();
    itsGA->Refresh();
}

void TkvGant_ComBasic::SetCurrentItem(TkvDataEntity_GantTime* Item) {
    m_currentItem = Item;
    if (!OnHintInfo) return;
    // The host gets start, stop and duration; with no item, all three are zero.
    if (Item)
        OnHintInfo(Item, Item->Start, Item->Stop, Item->Stop - Item->Start);
    else
        OnHintInfo(nullptr, 0, 0, 0);
}

void TkvGant_ComBasic::HintText(TControl* Hint, TObject* Item) {
    auto* item = dynamic_cast<TkvDataEntity_GantTime*>(Item);
    if (!item) {
        Hint->SetCaption("");
        return;
    }
    std::string format = itsDateScaler->DateFormat() + " " + itsDateScaler->TimeFormat();
    // Three lines separated by "\r": start, stop and duration. All use the scaler's date format
    // followed by its time format, so the duration is formatted as a date-time value too.
    Hint->SetCaption(FormatDateTime(format, item->Start) + "\r" + FormatDateTime(format, item->Stop) + "\r" +
                     FormatDateTime(format, item->Stop - item->Start));
}

void TkvGant_ComBasic::ForwardPrintResizeFont(TkvOffscreenPaint* caller, int& FontSize, bool& DefaultResize) {
    if (OnPrintResizeFont) OnPrintResizeFont(caller, FontSize, DefaultResize);
}

// ---- The date scaler ----

void TkvGant_ComBasic::ScalerChanged(TObject*) {
    // The range is read once. OnScalerChange may move the scaler, and the comparison below catches
    // that.
    TDateTime start = itsDateScaler->Start(), stop = itsDateScaler->Stop();
    bool ownNotice = m_scaleAndTreeNoticeOwed;
    // The owed flag is consumed by this notice even when no OnAlignNeed handler is set.
    m_scaleAndTreeNoticeOwed = false;
    if (!m_inSetScaleAndTree && !ownNotice && OnAlignNeed) OnAlignNeed(this, start, stop, PanelLeft->Width());
    if (OnScalerChange) {
        OnScalerChange(this, start, stop);
        // The handler moved the start, so the scaler's stepping stops.
        if (itsDateScaler->Start() != start) itsDateScaler->StopStep();
    }
    // The area already shows what the scaler last painted unless the scaler
    // painted again since, or is due to.
    if (itsDateScaler->PaintCount() != m_scalerPaintsSeen || itsDateScaler->InvalidateCount() > 0)
        itsGA->Invalidate();
}

void TkvGant_ComBasic::PaintGantAreaAfterScaler(TObject* Sender) {
    if (!m_destroying && !itsGA->IsPrinting()) {
        // Flushes the scaler's pending paint first, so the area draws against the range it shows.
        // Recording PaintCount lets ScalerChanged skip invalidating the area for a paint already
        // seen.
        if (itsDateScaler->InvalidateCount() > 0) itsDateScaler->Update();
        m_scalerPaintsSeen = itsDateScaler->PaintCount();
    }
    PaintGantArea(Sender);
}

void TkvGant_ComBasic::PanelResized(TObject*) {
    if (m_constructed && !m_destroying) Realign();
}

// Example: with a scaler 45 high and a grid header 20 high, PanelAboveTree becomes 25. Without a
// grid it takes the whole 45.
void TkvGant_ComBasic::SetScalerHeight(int Value) {
    // The grid's header lines up with the scaler's bottom; without a grid there is none.
    int header = GridHeaderHeight();
    m_gridHeaderHeight = header;
    PanelAboveTree->SetHeight(Value - header);
    PanelAboveScrollBar->SetHeight(Value);
    itsDateScaler->SetHeight(Value);
    Realign();
}

void TkvGant_ComBasic::SetUseTabSheets(bool Value) {
    if (Value) {
        PanelScaleAndGantHolder->SetParent(TabSheet);
        PanelRight->SetParent(TabSheet);
        TabSheet->SetPageControl(PageControl);
        PageControl->SetVisible(true);
        TabSheet->SetVisible(true);
        PageControl->SetActivePage(TabSheet);
        PageControl->BringToFront();
    } else {
        PanelScaleAndGantHolder->SetParent(this);
        PanelRight->SetParent(this);
        PageControl->SetVisible(false);
    }
    // The two screen tops are compared after the reparenting, so the panel above the tree ends
    // where the area begins and tree rows line up with area rows.
    TPoint gaTop = itsGA->ClientToScreen({0, 0});
    TPoint panelTop = PanelAboveTree->ClientToScreen({0, 0});
    PanelAboveTree->SetHeight(gaTop.Y - panelTop.Y);
}

// ---- The Gantt area's input ----

void TkvGant_ComBasic::GantAreaDblClick(TObject*) {
    if (OnDblClickGantArea) OnDblClickGantArea(this, m_mouseDownItem);
}

void TkvGant_ComBasic::GantAreaMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint MousePos,
                                          bool& Handled) {
    // With no current node, the move starts from the top node. A positive delta selects the
    // previous visible node, a negative one the next.
    TkvDataEntity_Tree* current = itsTree->CurrentEntity();
    if (!current) current = itsTree->TopEntity();
    if (current) {
        TkvDataEntity_Tree* next =
            WheelDelta > 0 ? itsTree->PrevVisible(current) : itsTree->NextVisible(current);
        if (next) itsTree->SelectEntity(next, {});
    }
    // The grid scrolls itself, in either mode.
    if (itsGrid)
        itsGrid->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WheelDelta), MAKELPARAM(MousePos.X, MousePos.Y));
    // The wheel is always taken here, even when no node moved.
    Handled = true;
}

void TkvGant_ComBasic::GantAreaStartDrag(TObject* Sender, TDragObject*& DragObject) {
    if (OnGantAreaStartDrag) OnGantAreaStartDrag(Sender, DragObject);
}

void TkvGant_ComBasic::GantAreaDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                        bool& Accept) {
    // Only the host's handler can accept a drop.
    Accept = false;
    if (OnGantAreaDragOver) OnGantAreaDragOver(Sender, Source, X, Y, State, Accept);
}

void TkvGant_ComBasic::GantAreaDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
    // The drop came from elsewhere: the form the chart sits in takes the
    // focus, as a click in it would. A hidden or disabled form keeps still.
    if (TForm* form = GetParentForm(this); form && form->CanFocus()) form->SetFocus();
    if (OnGantAreaDragDrop) OnGantAreaDragDrop(Sender, Source, X, Y);
}

// Ending a drag needs nothing from the control.
void TkvGant_ComBasic::GantAreaEndDrag(TObject*, TObject*, int, int) {}

} // namespace kv
