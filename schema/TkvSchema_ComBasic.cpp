/*
 * Builds the schedule control's children and lists and wires their events either to this control
 * or straight to the column list. Layout is deferred: setters of the split points, the scaler size
 * and the view direction store values and post DoLayout through TDoLater, so the work runs after
 * the current event rather than at once. Time items live in one data list per layer inside Layers,
 * and their controller routes list events into the virtual handlers here, which repaint the schema
 * area and raise the host's events. PaintSchema draws the column stripes from ColumnExtent and
 * each visible item at the rectangle ItemRect derives through the scaler. The destructor cancels
 * posted work and unhooks callbacks before the lists and children go.
 */
#include "schema/TkvSchema_ComBasic.h"

#include <algorithm>

#include "paint/GStuff.h"
#include "paint/TDoLater.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Frame3D.h"

namespace kv {

namespace {
// Keys the control takes for itself: page up/down, end, home, the arrows and the menu key.
bool IsSchemaKey(WPARAM key) {
    // The value tested is the low word of the message's WParam, masked in WndProc.
    return (key >= 33 && key <= 40) || key == 93;
}
// An item's box is at least this long along the time axis.
constexpr int kMinItemLength = 5;
} // namespace

TkvSchema_ComBasic::TkvSchema_ComBasic(TComponent* AOwner) : TCustomPanel(AOwner) {
    // This is a virtual call made during construction, so it runs this class's InitControl and
    // CreateParts, not a derived class's overrides.
    InitControl();
}

void TkvSchema_ComBasic::InitControl() {
    CreateParts();
}

void TkvSchema_ComBasic::CreateParts() {
    SetCaption(" ");
    // The time item controller turns list events into calls of the virtual handlers below, so a
    // derived class can override those handlers to change what the control does.
    TimeItemController = std::make_unique<TkvListController>();
    TimeItemController->DeleteItem = [this](TkvDataEntity* e) { DeleteItem(e); };
    TimeItemController->InsertItem = [this](TkvDataEntity* e) { InsertItem(e); };
    TimeItemController->SelectionChanged = [this](TkvDataList* l, TkvDataEntity* e) {
        SelectionChanged(l, e);
    };
    TimeItemController->ContentChanged = [this](TkvDataList* l) { ContentChanged(l); };
    TimeItemController->BeforeCanEditItem = [this](TkvDataEntity* e) { BeforeCanEditItem(e); };
    TimeItemController->InfoPush = [this](TkvDataEntity* e) { InfoPush(e); };

    Layers = CreateLayerList();
    Layers->Init();
    TextFont1 = std::make_unique<TFont>();
    TextFont2 = std::make_unique<TFont>();
    TextFont3 = std::make_unique<TFont>();
    ColumnController = std::make_unique<TkvListController>();

    Columns = CreateColumnList();
    // Init hands the list its controller and the entity class it makes its columns of.
    Columns->Init(ColumnController.get(), ColumnClass());
    Columns->Owner = this;
    Columns->NewColumnWidth = 50;
    Columns->NewColumnHeight = 18;
    Columns->ResizeBusy = false;
    // These lambdas capture the list pointer, not this, so column events go to the list directly;
    // the destructor resets the controller before the list is freed.
    TDataListColumns* columns = Columns;
    ColumnController->ContentChanged = [columns](TkvDataList* l) { columns->ContentChangedHandler(l); };
    ColumnController->SelectionChanged = [columns](TkvDataList* l, TkvDataEntity* e) {
        columns->SelectionChangedHandler(l, e);
    };
    ColumnController->DeleteItem = [columns](TkvDataEntity* e) { columns->DeleteItemHandler(e); };
    ColumnController->InsertItem = [columns](TkvDataEntity* e) { columns->InsertItemHandler(e); };
    ColumnController->InfoPush = [columns](TkvDataEntity* e) { columns->InfoPushHandler(e); };
    ColumnController->ItemMoved = [columns](TkvDataEntity* e, int o, int n) {
        columns->ItemMovedHandler(e, o, n);
    };

    // Moved starts snap to 5 minutes and lengths to 1 minute; both snaps start enabled.
    StartSnap = EncodeTime(0, 5, 0, 0);
    LengthSnap = EncodeTime(0, 1, 0, 0);
    StartSnapONOFF = LengthSnapONOFF = ShowBigONOFF = ResizeAllCol = true;
    SetBevelOuter(bvNone);

    Scaler = CreateScaler();
    Scaler->SetParent(this);
    Scaler->SetVisible(true);
    Scaler->SetName("Scaler");

    m_schemaColor = 0x008000;
    m_schemaPyjamasColor = 0x008080;

    SchemaArea = new TkvOffscreenPaint_Schema(this); // owned by this control
    SchemaArea->SetParent(this);
    SchemaArea->Owner = this;
    SchemaArea->SetVisible(true);
    SchemaArea->SetName("SchemaArea");

    Header = new THeaderControl_MouseControl(this); // owned by this control
    Header->Columns = Columns;
    Header->SetParent(this);
    Header->SetVisible(true);
    Header->SetName("Header");
    Header->SetAlign(alNone);
    Header->OnResize = TNotifyEvent(this, &TkvSchema_ComBasic::HeaderResized);
    // Section drags in the header resize columns directly through the column list.
    Header->OnSectionResize = TSectionNotifyEvent(Columns, &TDataListColumns::HeaderSectionResized);
    Columns->Header = Header;

    FlippedHeader = new TDrawGrid_Schema(this); // owned by this control
    FlippedHeader->Columns = Columns;
    FlippedHeader->SetParent(this);
    FlippedHeader->SetVisible(false);
    FlippedHeader->SetName("FlippedHeader");
    FlippedHeader->SetAlign(alNone);
    FlippedHeader->SetScrollBars(ssNone);
    // Two grid columns, the first fixed: the fixed one draws a header row per column through
    // DrawFlippedHeaderCell. RowCount starts at 0, before any column exists.
    FlippedHeader->SetColCount(2);
    FlippedHeader->SetFixedCols(1);
    FlippedHeader->SetRowCount(0);
    TGridOptions options = FlippedHeader->Options();
    options += goRowSizing;
    FlippedHeader->SetOptions(options);
    FlippedHeader->SetDefaultRowHeight(18);
    FlippedHeader->SetColor(clBtnFace);
    Columns->FlippedHeader = FlippedHeader;
    FlippedHeader->OnDrawCell = TDrawCellEvent(Columns, &TDataListColumns::DrawFlippedHeaderCell);
    FlippedHeader->OnSizeChanged = TNotifyEvent(Columns, &TDataListColumns::FlippedRowResized);
    FlippedHeader->OnTopLeftChanged = TNotifyEvent(Columns, &TDataListColumns::FlippedTopChanged);
    // The grid is placed outside the visible area until DoLayout gives it its real bounds.
    FlippedHeader->SetBounds(-11, -11, 10, 10);

    Scaler->OnChange = TNotifyEvent(this, &TkvSchema_ComBasic::ScalerChanged);
    // The bracket sets start and stop together to a 31-day span beginning now, so the scaler does
    // not handle a half-set range.
    Scaler->BeginUpdate();
    Scaler->SetStart(Now());
    Scaler->SetStop(Now() + 31);
    Scaler->EndUpdate();

    itsXYSizer = new TXYSizer(this); // owned by this control
    itsXYSizer->SetParent(this);
    itsXYSizer->SetVisible(true);
    itsXYSizer->SetName("itsXYSizer");
    itsXYSizer->BringToFront();
    // Only the size is fixed here; DoLayout moves the sizer to the split corner.
    itsXYSizer->SetBounds(itsXYSizer->Left(), itsXYSizer->Top(), TXYSizer::kSize, TXYSizer::kSize);
    itsXYSizer->OnResize = TOnResize(this, &TkvSchema_ComBasic::SizerMoved);

    // A resize of the schema area changes the pixels per date, so it takes the same path as a
    // scaler change.
    SchemaArea->OnResize = TNotifyEvent(this, &TkvSchema_ComBasic::ScalerChanged);
    SchemaArea->OnPaint = TNotifyEvent(this, &TkvSchema_ComBasic::PaintSchema);
    SchemaArea->SetTabStop(true);
    // These are the same key codes IsSchemaKey accepts, so the schema area keeps them instead of
    // letting the form use them for focus movement.
    for (int key = 33; key <= 40; ++key)
        SchemaArea->SpecialKeys.set(static_cast<size_t>(key));
    SchemaArea->SpecialKeys.set(93);

    QuadPX = 70;
    // QuadPY starts at the header's own height so the header row fits above the schema area.
    QuadPY = Header->Height();
    QuadPFlippedX = 70;
    QuadPFlippedY = 50;

    ColumnScroller = new TUpDown(this); // owned by this control
    ColumnScroller->SetOrientation(udHorizontal);
    ColumnScroller->OnChangingEx = TUDChangingEventEx(this, &TkvSchema_ComBasic::ColumnScrollerChanging);
    ColumnScroller->SetParent(this);
    ColumnScroller->BringToFront();

    DrawShortLines = false;
    // This posts ApplyScalerWidth, so QuadPX goes from 70 to 50 once the deferred call runs.
    SetScalerWidth(50);
    Moving = MoveFrameShown = CollisionDetectBetweenDataList = false;
    CollisionDetect = true;
    DrawLayerOrder.clear();
    // Layers 0 to 10 are drawn in rising order; a layer above 10 is never painted unless the host
    // extends DrawLayerOrder.
    for (int i = 0; i <= 10; ++i)
        DrawLayerOrder.push_back(i);
    Relayout();

    // Hint windows exist only outside design time, so SmallHint and BigHint may stay nil and
    // HideHints checks them.
    if (!ComponentState().Contains(csDesigning)) {
        SmallHint = new TkvSchema_ComBasicHintWindow(this); // owned by this control
        SmallHint->SetVisible(false);
        SmallHint->SetBounds(0, 0, 120, 30);
        SmallHint->SetParent(this);
        BigHint = new TkvSchema_ComBasicHintWindow(this); // owned by this control
        BigHint->SetVisible(false);
        BigHint->SetBounds(0, 0, 120, 230);
        BigHint->SetParent(this);
    }
    // The mouse work starts and stops these; they stay idle until it does.
    HintDelayTimer = new TTimer(this); // owned by this control
    HintDelayTimer->SetEnabled(false);
    HintHideTimer = new TTimer(this); // owned by this control
    HintHideTimer->SetEnabled(false);
    HintHideTimer->SetInterval(5000);
    HintHideTimer->SetOnTimer(TNotifyEvent(this, &TkvSchema_ComBasic::HideHints));

    // The scroller update is deferred like the layout, so it runs after construction has finished.
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::UpdateColumnScroller));
    SchemaArea->OnPrintResizeFont = TOnPrintResizeFont(this, &TkvSchema_ComBasic::ForwardPrintResizeFont);
    TimeItemAutoScroll = true;
    // This timer has no owner component; the unique_ptr holds it and the destructor resets it.
    ColumnScrollTimer = std::make_unique<TTimer>(nullptr);
    ColumnScrollTimer->SetEnabled(false);
    ColumnScrollTimer->SetInterval(500);
    // The destructor unhooks and frees the parts only once this flag is set.
    m_partsCreated = true;
}

// Drops pending posts aimed at this control so that none runs on a destroyed object; this covers
// each handler this file posts, and PlaceColumnScroller.
void TkvSchema_ComBasic::CancelDeferred() {
    TDoLater::Cancel(TDoLaterHandler(this, &TkvSchema_ComBasic::DoLayout));
    TDoLater::Cancel(TDoLaterHandler(this, &TkvSchema_ComBasic::UpdateColumnScroller));
    TDoLater::Cancel(TDoLaterHandler(this, &TkvSchema_ComBasic::PlaceColumnScroller));
    TDoLater::Cancel(TDoLaterHandler(this, &TkvSchema_ComBasic::ApplyScalerWidth));
    TDoLater::Cancel(TDoLaterHandler(this, &TkvSchema_ComBasic::ApplyScalerHeight));
}

TkvSchema_ComBasic::~TkvSchema_ComBasic() {
    // Destroying marks the component state first, and pending posts are cancelled before anything
    // is torn down.
    Destroying();
    CancelDeferred();
    if (!m_partsCreated) return;
    // Nothing the lists report while they go may reach a control half gone.
    *TimeItemController = TkvListController();
    *ColumnController = TkvListController();
    // Child events that fire while the children are destroyed must not call back into this
    // control, so the handlers are cleared.
    Scaler->OnChange = nullptr;
    SchemaArea->OnResize = nullptr;
    SchemaArea->OnPaint = nullptr;
    Header->OnResize = nullptr;
    Header->Columns = nullptr;
    FlippedHeader->Columns = nullptr;
    FlippedHeader->OnTopLeftChanged = nullptr;
    FlippedHeader->OnSizeChanged = nullptr;
    FlippedHeader->OnDrawCell = nullptr;
    ColumnScroller->OnChangingEx = nullptr;
    // Pointers to items are cleared before the lists that hold those items are freed.
    m_activeDataEntity = MouseDownItem = ResizeItem = PopupItem = HintItem = nullptr;
    MouseDownColumn = nullptr;
    // A host may hold the column list past this control: it forgets the children.
    Columns->Owner = nullptr;
    Columns->Header = nullptr;
    Columns->FlippedHeader = nullptr;
    // The layer lists are freed first, then their container, then the column list.
    for (int i = 0; i < Layers->Count(); ++i)
        if (TkvDataList* list = Layers->DataList(i)) list->DetachAndFree();
    Layers->DetachAndFree();
    Columns->DetachAndFree();
    // The pyjamas bitmap is a GDI object the control owns, so it is freed here with DeleteObject.
    if (m_pyjamasPattern) DeleteObject(m_pyjamasPattern);
    ColumnScrollTimer.reset();
    // The children go now, while the control they report to is whole.
    DestroyComponents();
}

// ---- Factory operations ----

TkvDataList* TkvSchema_ComBasic::CreateTimeItemList() {
    return new TkvDataList(); // freed through DetachAndFree
}

TkvDateScaler* TkvSchema_ComBasic::CreateScaler() {
    return new TkvDateScaler(this); // owned by this control
}

TDataListColumns* TkvSchema_ComBasic::CreateColumnList() {
    return new TDataListColumns(); // freed through DetachAndFree
}

TkvDataList2lev* TkvSchema_ComBasic::CreateLayerList() {
    return new TkvDataList2lev(); // freed through DetachAndFree
}

const TkvEntityClass* TkvSchema_ComBasic::ColumnClass() {
    return EntityClassOf<TkvDataEntity_SchemaColumn>();
}

// AddSchemaTime static_casts what the layer lists make, so an override must name a class derived
// from TkvDataEntity_SchemaTime.
const TkvEntityClass* TkvSchema_ComBasic::TimeItemClass() {
    return EntityClassOf<TkvDataEntity_SchemaTime>();
}

// ---- Layout ----

void TkvSchema_ComBasic::Relayout() {
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::DoLayout));
}

void TkvSchema_ComBasic::DoLayout(TObject*) {
    // Counts runs so a caller can see through LayoutCount how often the deferred layout happened.
    ++m_layoutCount;
    Updating([&] {
        int width = Width(), height = Height();
        if (!m_flipView) {
            Header->SetVisible(true);
            Scaler->SetHorizontal(false);
            FlippedHeader->SetVisible(false);
            FlippedHeader->SendToBack();
            // With a 600 x 400 control and split (70, 20), the header gets (70, 0, 530, 20), the
            // scaler (0, 20, 70, 380) and the schema area (70, 20, 530, 380).
            Header->SetBounds(QuadPX, 0, width - QuadPX, QuadPY);
            Scaler->SetBounds(0, QuadPY, QuadPX, height - QuadPY);
            SchemaArea->SetBounds(QuadPX, QuadPY, width - QuadPX, height - QuadPY);
            itsXYSizer->SetBounds(QuadPX - 3, QuadPY - 3, TXYSizer::kSize, TXYSizer::kSize);
        } else {
            Header->SetVisible(false);
            Header->SendToBack();
            Scaler->SetHorizontal(true);
            FlippedHeader->SetVisible(true);
            Scaler->SetBounds(QuadPFlippedX, 0, width - QuadPFlippedX, QuadPFlippedY);
            FlippedHeader->SetBounds(0, QuadPFlippedY, QuadPFlippedX, height - QuadPFlippedY);
            // The fixed column fills the grid's width at the split; a negative split is clamped to
            // 0.
            FlippedHeader->SetDefaultColWidth(std::max(0, QuadPFlippedX));
            SchemaArea->SetBounds(QuadPFlippedX, QuadPFlippedY, width - QuadPFlippedX,
                                  height - QuadPFlippedY);
            // The sizer sits 3 pixels up and left of the split corner, so it straddles the meeting
            // point of the scaler and the header.
            itsXYSizer->SetBounds(QuadPFlippedX - 3, QuadPFlippedY - 3, TXYSizer::kSize, TXYSizer::kSize);
        }
        itsXYSizer->BringToFront();
        UpdateColumnScroller();
    });
}

void TkvSchema_ComBasic::BeginUpdate() {
    // Only the first BeginUpdate locks the parts; nested calls only raise the count.
    if (m_updateCount++ > 0) return;
    Scaler->BeginUpdate();
    SchemaArea->BeginUpdate();
    Header->Sections().BeginUpdate();
}

void TkvSchema_ComBasic::EndUpdate() {
    // An EndUpdate with no open bracket does nothing, so the count never drops below 0.
    if (m_updateCount == 0) return;
    if (--m_updateCount > 0) return;
    // Each part is released even when releasing another one fails.
    std::exception_ptr failure;
    // Each release keeps only the first exception; later ones are dropped so the remaining parts
    // still get released.
    auto release = [&](auto&& end) {
        try {
            end();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    // The parts are released in the reverse of the order BeginUpdate locked them in.
    release([&] { Header->Sections().EndUpdate(); });
    release([&] { SchemaArea->EndUpdate(); });
    release([&] { Scaler->EndUpdate(); });
    if (failure) std::rethrow_exception(failure);
}

void TkvSchema_ComBasic::Resize() {
    // The panel handles its own resize first; the children are then laid out again through the
    // deferred path.
    TCustomPanel::Resize();
    Relayout();
}

void TkvSchema_ComBasic::HeaderResized(TObject*) {
    Relayout();
}

void TkvSchema_ComBasic::SizerMoved(TXYSizer*, const TPoint& Delta) {
    // The drag moves the split point of the view now shown: with QuadPX 70 and Delta (10, -5),
    // QuadPX becomes 80 and QuadPY drops by 5.
    if (m_flipView) {
        QuadPFlippedX += Delta.X;
        QuadPFlippedY += Delta.Y;
    } else {
        QuadPX += Delta.X;
        QuadPY += Delta.Y;
    }
    Relayout();
}

void TkvSchema_ComBasic::SetQuadP(TPoint P) {
    // This sets the normal view's split even while the flipped view is shown; it takes effect when
    // that view is shown again.
    QuadPX = P.X;
    QuadPY = P.Y;
    Relayout();
}

void TkvSchema_ComBasic::SetQuadPFlipped(TPoint P) {
    QuadPFlippedX = P.X;
    QuadPFlippedY = P.Y;
    Relayout();
}

void TkvSchema_ComBasic::SetScalerWidth(int Value) {
    // The request is applied later, so Width() and Height() are read at that time, not now.
    ScalerWidthRequest = Value;
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::ApplyScalerWidth));
}

void TkvSchema_ComBasic::SetScalerHeight(int Value) {
    ScalerHeightRequest = Value;
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::ApplyScalerHeight));
}

void TkvSchema_ComBasic::ApplyScalerWidth(TObject*) {
    if (m_flipView)
        QuadPFlippedX = Width() - ScalerWidthRequest;
    else
        QuadPX = ScalerWidthRequest;
    Relayout();
}

void TkvSchema_ComBasic::ApplyScalerHeight(TObject*) {
    if (m_flipView)
        QuadPFlippedY = ScalerHeightRequest;
    else
        QuadPY = Height() - ScalerHeightRequest;
    Relayout();
}

void TkvSchema_ComBasic::SetFlipView(bool Value) {
    if (Value == m_flipView) return;
    m_flipView = Value;
    // The column list is told before the relayout, so the sizes of the new view are used.
    Columns->GeometryChanged();
    Relayout();
    TDoLater::Post(TDoLaterHandler(this, &TkvSchema_ComBasic::UpdateColumnScroller));
}

// ---- Colours and the other properties ----

void TkvSchema_ComBasic::SetSchemaColor(TColor Value) {
    m_schemaColor = Value;
    RebuildPyjamasPattern();
}

void TkvSchema_ComBasic::SetSchemaPyjamasColor(TColor Value) {
    m_schemaPyjamasColor = Value;
    RebuildPyjamasPattern();
}

void TkvSchema_ComBasic::RebuildPyjamasPattern() {
    // The new bitmap is made before the old one is freed, and the field then owns the new one.
    HBITMAP pattern = GStuff::CreatePyjamasBitmap(m_schemaColor, m_schemaPyjamasColor);
    if (m_pyjamasPattern) DeleteObject(m_pyjamasPattern);
    m_pyjamasPattern = pattern;
}

void TkvSchema_ComBasic::SetHeaderPopupmenu(TPopupMenu* Value) {
    // Both headers share one menu, so either view offers the same popup.
    Header->SetPopupMenu(Value);
    FlippedHeader->SetPopupMenu(Value);
}

void TkvSchema_ComBasic::ForwardPrintResizeFont(TkvOffscreenPaint*, int& FontSize, bool& DefaultResize) {
    // Default resizing is the answer unless the host's event turns it off.
    DefaultResize = true;
    if (OnPrintResizeFont) OnPrintResizeFont(this, FontSize, DefaultResize);
}

void TkvSchema_ComBasic::Repaint() {
    TCustomPanel::Repaint();
    Scaler->Repaint();
    Header->Repaint();
    SchemaArea->Repaint();
}

void TkvSchema_ComBasic::WndProc(TMessage& message) {
    if (message.Msg == CM_WANTSPECIALKEY && !ComponentState().Contains(csDesigning) &&
        IsSchemaKey(message.WParam & 0xFFFF)) {
        uint16_t key = static_cast<uint16_t>(message.WParam);
        // The reply the message carries is saved and restored around KeyDown, so handling the key
        // leaves that reply unchanged.
        LRESULT answer = message.Result;
        KeyDown(key, KeyboardShiftState());
        message.Result = answer;
        return;
    }
    TCustomPanel::WndProc(message);
}

void TkvSchema_ComBasic::HideHints(TObject*) {
    // The hide timer disables itself, so it hides the hints once for each time it is started.
    HintHideTimer->SetEnabled(false);
    if (SmallHint) SmallHint->SetVisible(false);
    if (BigHint) BigHint->SetVisible(false);
}

void TkvSchema_ComBasic::ScalerChanged(TObject* Sender) {
    SchemaArea->Invalidate();
    if (OnScalerChange) OnScalerChange(Sender);
    // A scaler change moves every item, so the area is repainted and the lanes are redone.
    ScheduleLaneUpdate();
}

// ---- Items ----

TkvDataEntity_SchemaTime* TkvSchema_ComBasic::AddSchemaTime(int Layer) {
    // The range is checked before any list is made, so a bad layer allocates nothing.
    if (Layer < 0 || Layer > MaxLayer)
        throw EInvalidArgument("Layer " + std::to_string(Layer) + " is outside 0 .. " +
                               std::to_string(MaxLayer));
    // Missing layers are made on the way: asking for layer 3 while only layer 0 exists creates
    // layers 1, 2 and 3.
    while (Layers->Count() <= Layer) {
        TkvDataList* list = CreateTimeItemList();
        list->Init(TimeItemController.get(), TimeItemClass());
        Layers->Add(list);
    }
    // The cast relies on TimeItemClass, which each layer list was given by Init.
    return static_cast<TkvDataEntity_SchemaTime*>(Layers->DataList(Layer)->Add());
}

void TkvSchema_ComBasic::RemoveSchemaTime(TkvDataEntity* Item) {
    // An item with no owning list is ignored; otherwise it is removed through the list that holds
    // it.
    if (Item && Item->GetOwner()) Item->GetOwner()->Remove(Item);
}

void TkvSchema_ComBasic::SetActiveDataEntity(TkvDataEntity* Item) {
    m_activeDataEntity = Item;
    SchemaArea->Invalidate();
}

// Clears each of the five item pointers the control keeps that still names the item, so none is
// used after the item is gone.
void TkvSchema_ComBasic::ForgetItem(TkvDataEntity* Item) {
    if (m_activeDataEntity == Item) m_activeDataEntity = nullptr;
    if (MouseDownItem == Item) MouseDownItem = nullptr;
    if (PopupItem == Item) PopupItem = nullptr;
    if (HintItem == Item) HintItem = nullptr;
    if (ResizeItem == Item) {
        // A resize of an item that has gone ends here.
        ResizeItem = nullptr;
        Resizing = false;
    }
}

void TkvSchema_ComBasic::ContentChanged(TkvDataList* List) {
    SchemaArea->Invalidate();
    if (OnContentChanged_SchemaTime) OnContentChanged_SchemaTime(this, List);
}

void TkvSchema_ComBasic::SelectionChanged(TkvDataList* List, TkvDataEntity* Item) {
    SchemaArea->Invalidate();
    if (OnSelectionChanged) OnSelectionChanged(this);
    if (OnSelectionChanged_SchemaTime) OnSelectionChanged_SchemaTime(this, List, Item);
}

void TkvSchema_ComBasic::DeleteItem(TkvDataEntity* Item) {
    // The pointers are cleared before the host's event, so a handler that reads ActiveDataEntity
    // does not get the deleted item.
    ForgetItem(Item);
    SchemaArea->Invalidate();
    if (OnDeleteItem_SchemaTime) OnDeleteItem_SchemaTime(this, Item);
}

void TkvSchema_ComBasic::InsertItem(TkvDataEntity* Item) {
    SchemaArea->Invalidate();
    if (OnInsertItem_SchemaTime) OnInsertItem_SchemaTime(this, Item);
}

void TkvSchema_ComBasic::InfoPush(TkvDataEntity* Item) {
    SchemaArea->Invalidate();
    // While SuppressInfoPush is set the area is still repainted, but no host event or lane update
    // runs.
    if (SuppressInfoPush) return;
    if (OnChangeDataEntity_SchemaTime) OnChangeDataEntity_SchemaTime(this, Item);
    ScheduleLaneUpdate();
    if (OnValueChanged_SchemaTime) OnValueChanged_SchemaTime(this, Item);
}

void TkvSchema_ComBasic::BeforeCanEditItem(TkvDataEntity* Item) {
    if (OnBeforeCanEditItem_SchemaTime) OnBeforeCanEditItem_SchemaTime(this, Item);
}

bool TkvSchema_ComBasic::IsItemVisible(TkvDataEntity* Item) {
    return Item && Item->GetVisible();
}

bool TkvSchema_ComBasic::ItemRect(TkvDataEntity_SchemaTime* Item, TRect& R) {
    int start, end;
    // The column's extent along the axis the columns run comes from the column list for the
    // current view.
    ColumnExtent(Item->Col, start, end);
    // A column with no visible extent, such as one scrolled away, gives no rectangle.
    if (end <= start) return false;
    TkvDataEntity_SchemaColumn* column = Columns->Column(Item->Col);
    // The column's offset is taken off before scaling: with OffsetDate 2, an item starting on day
    // 5 at 09:00 is placed as day 3 at 09:00.
    int from = Scaler->DateToPixel(Item->Start - column->OffsetDate);
    int to = Scaler->DateToPixel(Item->Stop - column->OffsetDate);
    // A short item is stretched at its stop side: if from is 200 and to is 202, to becomes 205.
    to = std::max(to, from + kMinItemLength);
    // The flipped view exchanges the axes, so time runs along x and the column along y.
    R = m_flipView ? TRect{from, start, to, end} : TRect{start, from, end, to};
    return true;
}

bool TkvSchema_ComBasic::HitResizeEdge(TkvDataEntity_SchemaTime* Item, int X, int Y, TRect& R,
                                       bool& AtStart) {
    // R is left unspecified when false is returned because there is no item or no rectangle.
    if (!Item || !ItemRect(Item, R)) return false;
    const int band = 3;
    TPoint p{X, Y};
    // The start band is tested first, so on a 5-pixel item whose bands overlap a point in both
    // counts as the start edge.
    TRect start = m_flipView ? TRect{R.Left, R.Top, R.Left + band, R.Bottom}
                             : TRect{R.Left, R.Top, R.Right, R.Top + band};
    if (start.Contains(p)) {
        AtStart = true;
        return true;
    }
    TRect stop = m_flipView ? TRect{R.Right - band, R.Top, R.Right, R.Bottom}
                            : TRect{R.Left, R.Bottom - band, R.Right, R.Bottom};
    if (stop.Contains(p)) {
        AtStart = false;
        return true;
    }
    return false;
}

void TkvSchema_ComBasic::DrawTimeItem(TkvDataEntity*, TRect R, TCanvas& Canvas) {
    // This is the default look of an item: a black-edged white box; derived classes override it.
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetColor(clBlack);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clWhite);
    Canvas.Rectangle(R);
}

void TkvSchema_ComBasic::PaintSchema(TObject*) {
    TCanvas& canvas = SchemaArea->DrawCanvas();
    HDC dc = canvas.Handle();
    TRect all{0, 0, SchemaArea->Width(), SchemaArea->Height()};
    // The whole area is filled with the schema colour first; the odd columns and the separators
    // are painted over it.
    FillColor(dc, all, m_schemaColor);
    int n = Columns->Count();
    // The loop starts at the first shown column and stops at the first column that begins past the
    // area's far edge.
    for (int i = FirstShownColumn(); i < n; ++i) {
        int start, end;
        ColumnExtent(i, start, end);
        if (start >= (m_flipView ? all.Bottom : all.Right)) break;
        auto band = [&](int a, int b) {
            return m_flipView ? TRect{0, a, all.Right, b} : TRect{a, 0, b, all.Bottom};
        };
        // Odd column indexes get the second colour, so neighbouring columns alternate.
        if (i % 2 == 1 && end > start) FillColor(dc, band(start, end), m_schemaPyjamasColor);
        // The separator is the column's last pixel, in line with the header's border.
        if (end > 0) FillColor(dc, band(end - 1, end), clBlack);
    }
    // Layers are painted in DrawLayerOrder, so a later entry draws over an earlier one; an index
    // with no layer is skipped.
    for (int32_t layer : DrawLayerOrder) {
        if (layer < 0 || layer >= Layers->Count()) continue;
        TkvDataList* list = Layers->DataList(layer);
        for (int i = 0; list && i < list->Count(); ++i) {
            // Entries that are not time items are skipped by the dynamic_cast.
            auto* item = dynamic_cast<TkvDataEntity_SchemaTime*>(list->GetItem(i));
            TRect r;
            if (!item || !IsItemVisible(item) || !ItemRect(item, r)) continue;
            DrawTimeItem(item, r, canvas);
        }
    }
}

void TkvSchema_ComBasic::PointToDateColumn(int X, int Y, int& Col, TDateTime& Date) {
    // The axes follow the view: in the normal view y gives the date and x the column, and in the
    // flipped view the other way round.
    Date = Scaler->PixelToDate(m_flipView ? X : Y);
    Col = ColumnIndexAt(m_flipView ? Y : X);
}

} // namespace kv
