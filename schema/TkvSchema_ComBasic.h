#pragma once
// The schedule view: columns (people, rooms, days) side by side under a
// column header, a date scaler down the left edge, and the items placed in
// their column at the height of their time. FlipView exchanges the axes: the
// columns become rows of a grid at the left and time runs to the right.
//
// The control owns five children and lays them out itself through a
// deferred DoLayout: the scaler, the column header, the flipped header, the
// drawn schema area and a small sizer where the scaler and the header meet;
// an up-down scroller of the columns and two hint windows complete it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TkvDataList.h"
#include "model/TkvDataList2lev.h"
#include "model/TkvListController.h"
#include "paint/TXYSizer.h"
#include "paint/UpdateBracket.h"
#include "platform/ui/TCustomPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TTimer.h"
#include "platform/ui/TUpDown.h"
#include "scale/TkvDateScaler.h"
#include "schema/TDataListColumns.h"
#include "schema/TDrawGrid_Schema.h"
#include "schema/THeaderControl_MouseControl.h"
#include "schema/TkvDataEntity_SchemaColumn.h"
#include "schema/TkvDataEntity_SchemaTime.h"
#include "schema/TkvOffscreenPaint_Schema.h"
#include "schema/TkvSchema_ComBasicHintWindow.h"

namespace kv {

class TkvSchema_ComBasic;

using TSchemaListEvent = TMethod<void(TkvSchema_ComBasic* Schema, TkvDataList* thekvDataList)>;
using TSchemaSelectionEvent =
    TMethod<void(TkvSchema_ComBasic* Schema, TkvDataList* thekvDataList, TkvDataEntity* theDataEntity)>;
using TSchemaEntityEvent = TMethod<void(TkvSchema_ComBasic* Schema, TkvDataEntity* theDataEntity)>;
using THeaderFromColumn = TMethod<std::string(int Index)>;
using TOnInitColumnDataObject =
    TMethod<TObject*(TkvSchema_ComBasic* theSchema, TkvDataEntity_SchemaColumn* theDataEntity_SchemaColumn)>;
using TUserDecideColSize =
    TMethod<void(TkvSchema_ComBasic* theSchema, TkvDataEntity_SchemaColumn* theInitiatingColumn,
                 TkvDataEntity_SchemaColumn* theColumnToSet, int theCurrentSize, int& theSizeToSet)>;
using TOnPrintResizeFontSchema = TMethod<void(TObject* caller, int& FontSize, bool& DefaultResize)>;
using TDrawLayerArray = std::vector<int32_t>;
using TDrawBackAndForeEvent = TMethod<void(TkvSchema_ComBasic* theSchema, TRect aRect, TCanvas* aCanvas)>;
using TOnCollisionDetected =
    TMethod<void(TkvSchema_ComBasic* theSchema, TkvDataEntity* theDataEntity, int theNewSubColPosition)>;
using TOnPrintToHdcNewPage =
    TMethod<void(TObject* Sender, int aPageNo, int& pageHeight, int& pageWidht, bool& goahead, bool& render)>;
using TOnGetDrawingRect =
    TMethod<bool(TkvSchema_ComBasic* theSchema, TkvDataEntity* theDataEntity, TRect& theReturnRect)>;
using TOnIsVisible =
    TMethod<bool(TkvSchema_ComBasic* theSchema, TkvDataEntity* theDataEntity, bool& RunDefault)>;
using TOnSchemaHintInfo = TMethod<void(TkvSchema_ComBasic* theSchema, TkvDataEntity_SchemaTime* theObject,
                                       TDateTime theStart, TDateTime theLength, int X, int Y)>;
using TOnSwitchCol =
    TMethod<void(TkvSchema_ComBasic* theSchema, TkvDataEntity* theDataEntity, int theOldCol, int& theNewCol)>;
using TOnUserDrawTime =
    TMethod<void(TkvSchema_ComBasic* Schema, TkvDataEntity* Item, TCanvas* Canvas, TRect Rect)>;

class TkvSchema_ComBasic : public TCustomPanel {
public:
    explicit TkvSchema_ComBasic(TComponent* AOwner);
    ~TkvSchema_ComBasic() override;

    // Layers above this fail to be created: a host's huge layer number must
    // not allocate lists until memory runs out.
    static constexpr int MaxLayer = 1024;

    // ---- Children and lists (owned) ----
    TkvDateScaler* Scaler = nullptr;
    TXYSizer* itsXYSizer = nullptr;
    THeaderControl_MouseControl* Header = nullptr;
    TDrawGrid_Schema* FlippedHeader = nullptr;
    TkvOffscreenPaint_Schema* SchemaArea = nullptr;
    TkvDataList2lev* Layers = nullptr;
    TUpDown* ColumnScroller = nullptr;
    TDataListColumns* Columns = nullptr;
    TkvSchema_ComBasicHintWindow* SmallHint = nullptr;
    TkvSchema_ComBasicHintWindow* BigHint = nullptr;
    TTimer* HintDelayTimer = nullptr;
    TTimer* HintHideTimer = nullptr;
    std::unique_ptr<TTimer> ColumnScrollTimer;
    std::unique_ptr<TkvListController> TimeItemController;
    std::unique_ptr<TkvListController> ColumnController;
    std::unique_ptr<TFont> TextFont1, TextFont2, TextFont3;

    // ---- Published settings ----
    bool DragEnable = false;
    bool StartDragWhenTimeMoveOutside = false;
    bool TodayLineOnOff = false;
    TColor TodayLineColor = 0;
    bool TimeItemAutoScroll = true;
    bool StartSnapONOFF = true;
    bool LengthSnapONOFF = true;
    TDateTime StartSnap = 0;
    TDateTime LengthSnap = 0;
    bool ShowBigONOFF = true;
    bool ResizeAllCol = true;
    bool CollisionDetectBetweenDataList = false;
    bool CollisionDetect = true;
    bool DrawShortLines = false;
    bool MoveInTimeWhenColSwitch = false;
    TPopupMenu* PopupSchema = nullptr; // not owned
    TDrawLayerArray DrawLayerOrder;

    // ---- Interaction state (the mouse and keyboard work uses these) ----
    bool ColumnScrollGuard = false;
    bool Moving = false, MoveFrameShown = false;
    int MouseDownX = 0, MouseDownY = 0;
    TPoint DragOffset;
    TDateTime MouseDownDateTime = 0;
    TkvDataEntity_SchemaColumn* MouseDownColumn = nullptr; // not owned
    TkvDataEntity* MouseDownItem = nullptr;                // not owned
    bool SelectOnMouseUp = false, Resizing = false;
    TkvDataEntity* ResizeItem = nullptr; // not owned
    bool ResizeAtStart = false;
    TRect ResizeFrame, ResizeFrameStart;
    int HintX = 0, HintY = 0;
    TkvDataEntity* HintItem = nullptr;  // not owned
    TkvDataEntity* PopupItem = nullptr; // not owned
    bool SuppressInfoPush = false;
    bool ColumnScrollForward = false;
    std::vector<TRect> MoveFrames;
    bool AutoScrolled = false;
    bool MouseCancelled = false;

    // ---- Split points ----
    int QuadPX = 70, QuadPY = 0;
    int QuadPFlippedX = 70, QuadPFlippedY = 50;
    int ScalerWidthRequest = 50, ScalerHeightRequest = 0;

    // ---- Events ----
    TMouseEvent OnSchemaMouseUp, OnSchemaMouseDown;
    // Raised by the item layout, drawing, mouse work and printing built on this control.
    TDrawBackAndForeEvent OnDrawBackground, OnDrawForeground;
    TOnCollisionDetected OnCollisionDetected;
    TOnPrintToHdcNewPage OnPrintToHdcNewPage;
    TOnGetDrawingRect OnGetDrawingRect;
    TOnIsVisible OnIsVisible;
    TOnSchemaHintInfo OnSchemaHintInfo;
    TOnSwitchCol OnSwitchCol;
    // Draws items of the user style; installed by the automation layer, not published.
    TOnUserDrawTime OnUserDrawTime;
    TMouseMoveEvent OnSchemaMouseMove;
    TOnPrintResizeFontSchema OnPrintResizeFont;
    TNotifyEvent OnTopLeftColumnChange;
    TNotifyEvent OnScalerChange;
    TNotifyEvent OnSelectionChanged;
    THeaderFromColumn OnHeaderFromColumn;
    TOnInitColumnDataObject OnInitColumnDataObject;
    TUserDecideColSize OnUserDecideColSize;
    TSchemaEntityEvent OnChangeDataEntity_SchemaTime;
    TSchemaListEvent OnContentChanged_SchemaTime;
    TSchemaSelectionEvent OnSelectionChanged_SchemaTime;
    TSchemaEntityEvent OnDeleteItem_SchemaTime, OnInsertItem_SchemaTime, OnValueChanged_SchemaTime,
        OnBeforeCanEditItem_SchemaTime;
    TSchemaListEvent OnContentChanged_Column;
    TSchemaSelectionEvent OnSelectionChanged_Column;
    TSchemaEntityEvent OnDeleteItem_Column, OnInsertItem_Column, OnValueChanged_Column,
        OnBeforeCanEditItem_Column;

    // ---- Own properties ----
    bool FlipView() const { return m_flipView; }
    void SetFlipView(bool Value);
    TColor SchemaColor() const { return m_schemaColor; }
    void SetSchemaColor(TColor Value);
    TColor SchemaPyjamasColor() const { return m_schemaPyjamasColor; }
    void SetSchemaPyjamasColor(TColor Value);
    // 2 x 2 checker of the two colours; 0 until one of them is written.
    HBITMAP PyjamasPattern() const { return m_pyjamasPattern; }
    int ScalerWidth() const { return m_flipView ? Width() - QuadPFlippedX : QuadPX; }
    void SetScalerWidth(int Value);
    int ScalerHeight() const { return m_flipView ? QuadPFlippedY : Height() - QuadPY; }
    void SetScalerHeight(int Value);
    TPopupMenu* HeaderPopupmenu() const { return Header->PopupMenu(); }
    void SetHeaderPopupmenu(TPopupMenu* Value);
    void SetTextFont1(const TFont& Value) { TextFont1->Assign(Value); }
    void SetTextFont2(const TFont& Value) { TextFont2->Assign(Value); }
    void SetTextFont3(const TFont& Value) { TextFont3->Assign(Value); }
    TStartDragEvent OnHeaderStartDrag() const { return Header->OnStartDrag; }
    void SetOnHeaderStartDrag(TStartDragEvent Value) {
        Header->OnStartDrag = FlippedHeader->OnStartDrag = Value;
    }
    TEndDragEvent OnHeaderEndDrag() const { return Header->OnEndDrag; }
    void SetOnHeaderEndDrag(TEndDragEvent Value) { Header->OnEndDrag = FlippedHeader->OnEndDrag = Value; }
    TDragOverEvent OnHeaderDragOver() const { return Header->OnDragOver; }
    void SetOnHeaderDragOver(TDragOverEvent Value) { Header->OnDragOver = FlippedHeader->OnDragOver = Value; }
    TDragDropEvent OnHeaderDragDrop() const { return Header->OnDragDrop; }
    void SetOnHeaderDragDrop(TDragDropEvent Value) { Header->OnDragDrop = FlippedHeader->OnDragDrop = Value; }

    // ---- Properties that live in the scaler ----
    bool RescaleWithCtrl() const { return Scaler->RescaleWithCtrl(); }
    void SetRescaleWithCtrl(bool Value) { Scaler->SetRescaleWithCtrl(Value); }
    TLookAndFeel LookAndFeel() const { return Scaler->LookAndFeel(); }
    void SetLookAndFeel(TLookAndFeel Value) { Scaler->SetLookAndFeel(Value); }
    TScrollButtons ScrollButtons() const { return Scaler->ScrollButtons(); }
    void SetScrollButtons(TScrollButtons Value) { Scaler->SetScrollButtons(Value); }
    bool VerticalText() const { return Scaler->VerticalText(); }
    void SetVerticalText(bool Value) { Scaler->SetVerticalText(Value); }
    TDateTime MinStart() const { return Scaler->MinStart(); }
    void SetMinStart(TDateTime Value) { Scaler->SetMinStart(Value); }
    TDateTime MaxStop() const { return Scaler->MaxStop(); }
    void SetMaxStop(TDateTime Value) { Scaler->SetMaxStop(Value); }
    TkvHiddenHours HiddenHours() const { return Scaler->HiddenHours(); }
    void SetHiddenHours(TkvHiddenHours Value) { Scaler->SetHiddenHours(Value); }
    TkvHiddenDays HiddenDays() const { return Scaler->HiddenDays(); }
    void SetHiddenDays(TkvHiddenDays Value) { Scaler->SetHiddenDays(Value); }
    const std::string& ScalerDateFormat() const { return Scaler->DateFormat(); }
    void SetScalerDateFormat(const std::string& Value) { Scaler->SetDateFormat(Value); }
    const std::string& ScalerTimeFormat() const { return Scaler->TimeFormat(); }
    void SetScalerTimeFormat(const std::string& Value) { Scaler->SetTimeFormat(Value); }
    TDateTime ScalerStart() const { return Scaler->Start(); }
    void SetScalerStart(TDateTime Value) { Scaler->SetStart(Value); }
    TDateTime ScalerStop() const { return Scaler->Stop(); }
    void SetScalerStop(TDateTime Value) { Scaler->SetStop(Value); }
    TFont& ScalerTextFont1() { return Scaler->TextFont1(); }
    void SetScalerTextFont1(const TFont& Value) { Scaler->SetTextFont1(Value); }
    TFont& ScalerTextFont2() { return Scaler->TextFont2(); }
    void SetScalerTextFont2(const TFont& Value) { Scaler->SetTextFont2(Value); }
    TFont& ScalerTextFont3() { return Scaler->TextFont3(); }
    void SetScalerTextFont3(const TFont& Value) { Scaler->SetTextFont3(Value); }
    TIndicatorStyle ScalerIndicatorStyle() const { return Scaler->IndicatorStyle(); }
    void SetScalerIndicatorStyle(TIndicatorStyle Value) { Scaler->SetIndicatorStyle(Value); }
    bool ScalerWeekNumbers() const { return Scaler->WeekNumbers(); }
    void SetScalerWeekNumbers(bool Value) { Scaler->SetWeekNumbers(Value); }

    // ---- Operations ----
    // Columns.Add, then the scroller is brought up to date.
    TkvDataEntity_SchemaColumn* AddColumn();
    // EInvalidArgument for nil or a column of another list; nothing changes then.
    void RemoveColumn(TkvDataEntity_SchemaColumn* Column);
    // An item in layer Layer (0 .. MaxLayer), the missing layers made on the
    // way; EInvalidArgument outside that range.
    TkvDataEntity_SchemaTime* AddSchemaTime(int Layer);
    void RemoveSchemaTime(TkvDataEntity* Item);
    TkvDataEntity* ActiveDataEntity() const { return m_activeDataEntity; }
    void SetActiveDataEntity(TkvDataEntity* Item);
    // The column and date at a point of the schema area; Col is -1 without columns.
    void PointToDateColumn(int X, int Y, int& Col, TDateTime& Date);
    void Relayout();
    void SetQuadP(TPoint P);
    void SetQuadPFlipped(TPoint P);

    // The control's update bracket: nests; the outermost one holds the
    // scaler, the schema area (no repaints) and the header sections, and its
    // end releases them all, also when one of them fails.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }
    template <class F> void Updating(F&& Change) { InUpdateBracket(*this, std::forward<F>(Change)); }

    // ---- Columns ----
    void HeaderText(int Index, std::string& Text) { Text = Columns->HeaderText(Index); }
    int ColumnIndexAt(int Pos) { return Columns->ColumnIndexAt(m_flipView, Pos); }
    TkvDataEntity_SchemaColumn* ColumnAt(TPoint P);
    void ColumnExtent(int Col, int& Start, int& End) { Columns->ColumnExtent(m_flipView, Col, Start, End); }
    int ColumnEnd(bool Flipped, int Col) { return Columns->ColumnEnd(Flipped, Col); }
    int TotalColumnSize() { return Columns->TotalColumnSize(m_flipView); }
    int FirstShownColumn() const { return Columns->FirstShownColumn(); }
    // EListError outside 0 .. Count - 1; nothing changes then.
    void SetTopLeftCol(int Index);
    void ScrollToColumn(int Index);
    void UpdateColumnScroller(TObject* Param = nullptr);
    void PlaceColumnScroller(TObject* Param = nullptr);
    void ColumnScrollerChanging(TObject* Sender, bool& AllowChange, int NewValue, TUpDownDirection Direction);

    // ---- Deferred work ----
    void DoLayout(TObject* Param = nullptr);
    void ApplyScalerWidth(TObject* Param = nullptr);
    void ApplyScalerHeight(TObject* Param = nullptr);
    // How often DoLayout ran.
    int LayoutCount() const { return m_layoutCount; }

    // ---- Items ----
    // The item's rectangle in the schema area; false when it is in no column shown.
    bool ItemRect(TkvDataEntity_SchemaTime* Item, TRect& R);
    // Invalidates the area; the lanes come with the item layout.
    void ScheduleLaneUpdate() { SchemaArea->Invalidate(); }

    // ---- Virtual operations ----
    virtual void ScalerChanged(TObject* Sender);
    virtual void HeaderResized(TObject* Sender);
    // Whether (X, Y) lies in the 3-pixel band inside the item's start or stop
    // edge; R is the item's rectangle, AtStart which band.
    virtual bool HitResizeEdge(TkvDataEntity_SchemaTime* Item, int X, int Y, TRect& R, bool& AtStart);
    virtual void ContentChanged(TkvDataList* List);
    virtual void SelectionChanged(TkvDataList* List, TkvDataEntity* Item);
    virtual void DeleteItem(TkvDataEntity* Item);
    virtual void InsertItem(TkvDataEntity* Item);
    virtual void InfoPush(TkvDataEntity* Item);
    virtual void BeforeCanEditItem(TkvDataEntity* Item);
    virtual bool IsItemVisible(TkvDataEntity* Item);
    virtual void DrawTimeItem(TkvDataEntity* Item, TRect R, TCanvas& Canvas);
    virtual TkvDataList* CreateTimeItemList();
    virtual TkvDateScaler* CreateScaler();
    virtual TDataListColumns* CreateColumnList();
    virtual TkvDataList2lev* CreateLayerList();
    virtual const TkvEntityClass* ColumnClass();
    virtual const TkvEntityClass* TimeItemClass();
    virtual void InitControl();
    virtual void CreateParts();

    void Repaint() override;

protected:
    void Resize() override;
    void WndProc(TMessage& message) override;

    void SizerMoved(TXYSizer* Sender, const TPoint& Delta);
    void PaintSchema(TObject* Sender);
    void HideHints(TObject* Sender);
    void ForwardPrintResizeFont(TkvOffscreenPaint* caller, int& FontSize, bool& DefaultResize);

private:
    void RebuildPyjamasPattern();
    void ForgetItem(TkvDataEntity* Item);
    void CancelDeferred();

    bool m_flipView = false;
    TColor m_schemaColor = 0x008000;
    TColor m_schemaPyjamasColor = 0x008080;
    HBITMAP m_pyjamasPattern = 0;                // owned
    TkvDataEntity* m_activeDataEntity = nullptr; // not owned
    int m_updateCount = 0;
    int m_layoutCount = 0;
    bool m_partsCreated = false;
};

} // namespace kv
