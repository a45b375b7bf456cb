#pragma once
// TkvGant_ComBasic: the Gantt chart. From left to right a tree listing the
// rows (or a grid with a tree column), a splitter, the date scaler above the
// Gantt area, and a vertical scroll bar. The control owns the chart's data:
// the rows, every row's layers of time items (also reachable as one
// three-level list), the link list and the list controllers through which
// every change of them reaches it.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "gantt/TDrawRect.h"
#include "gantt/TGantLaneScheduler.h"
#include "gantt/TGantRow.h"
#include "gantt/TGantRowList.h"
#include "gantt/TLinkSpanIndex.h"
#include "gantt/TkvDataEntity_GantTime.h"
#include "gantt/TkvDataEntity_Link.h"
#include "gantt/TkvDataList_GantRow.h"
#include "gantt/TkvGant_ComBasicParts.h"
#include "grid/TkvGrid.h"
#include "model/TkvDataList3lev.h"
#include "model/TkvListController.h"
#include "paint/TGraphHintWindow.h"
#include "paint/TSnapHandler.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/TTimer.h"

namespace kv {

class TkvGant_ComBasic;

enum TLinkShow { lsOneEndVisible, lsBothEndsVisible, lsAlways };
enum TTimeItemAutoScroll { ttiaHorzAndVert, ttiaHorz, ttiaVert, ttiaNone };
enum TGantMouseMoveMode { mmNone, mmMove, mmCopy, mmGrowLeft, mmGrowRight, mmDependency };
enum TGantStickyMode { smNone, smDependency };
// Which edge of an item a press grabs.
enum TEdgeHit { ehNone, ehLeft, ehRight };

using TGantListEvent = TMethod<void(TkvGant_ComBasic* theGant, TkvDataList* theDataList)>;
using TGantSelectionEvent =
    TMethod<void(TkvGant_ComBasic* theGant, TkvDataList* theDataList, TkvDataEntity* theDataEntity)>;
using TGantEntityEvent = TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity* theDataEntity)>;
using TGantVirtualUnLoadEvent =
    TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity* theDataEntity, bool& CanUnload)>;
using TOnHintInfo =
    TMethod<void(TkvDataEntity* theObject, TDateTime theStart, TDateTime theStop, TDateTime theLength)>;
using TOnKeyNavigateDataList = TMethod<int(TkvGant_ComBasic* theGant, TGantRow* theGantRow)>;
using TOnScalerChange = TMethod<void(TkvGant_ComBasic* theGant, TDateTime theStart, TDateTime theStop)>;
using TOnAlignNeed = TMethod<void(TObject* caller, TDateTime theStart, TDateTime theStop, int theWidth)>;
using TOnRealignScrollbar =
    TMethod<void(TkvGant_ComBasic* theGant, int Position, int Min, int Max, int PageSize, bool Enabled)>;
using TGantDrawEvent = TMethod<void(TkvGant_ComBasic* theGant, TRect aRect, TCanvas* theCanvas)>;
using TOnUserDrawTime =
    TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity* theDataEntity, TCanvas* theCanvas, TRect theRect)>;
using TOnUserDrawLinks = TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity_Link* theDataEntity_Link,
                                      TCanvas* theCanvas, TPoint theStart, TPoint theStop)>;
using TOnDependencyAction = TMethod<void(TkvDataEntity* theFirst, TkvDataEntity* theSecond)>;
using TOnCollisionDetected =
    TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity* theDataEntity, int theNewSubColPosition)>;
using TGantRowHook = TMethod<void(TGantRowList* theRowList, TGantRow* theRow)>;
using TGantTimeInfoPushHook = TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity_GantTime* theItem)>;
// The row change and the copy of a dragged item: the new times and rows it
// would have; what happens to the item is the application's.
using TGantTimeChangeRowHook =
    TMethod<void(TkvGant_ComBasic* theGant, TkvDataEntity_GantTime* theItem, TDateTime theNewStart,
                 TDateTime theNewStop, TGantRow* theNewRow, TGantRow* theOldRow)>;
// Asked before each printed page: the page's size in device pixels (-1 for
// no limit), whether to go on, and whether the page is drawn or only laid out.
using TOnPrintToHdcNewPage = TMethod<void(TkvGant_ComBasic* theGant, int aPageNo, int& pageHeight,
                                          int& pageWidht, bool& goahead, bool& render)>;
using TCreateGantRowHook = TMethod<TGantRow*(TGantRowList* theRowList, TkvDataEntity_Tree* theTreeNode,
                                             TkvDataEntity_GridTreeNode* theGridNode)>;

class TkvGant_ComBasic : public TkvGant_ComBasicParts {
public:
    explicit TkvGant_ComBasic(TComponent* AOwner);
    ~TkvGant_ComBasic() override;

    // ---- Data (owned) ----
    TGantRowList* RowList = nullptr;         // DetachAndFree
    TkvDataList3lev* AllTimeItems = nullptr; // DetachAndFree
    TkvDataList* LinkList = nullptr;         // DetachAndFree
    std::unique_ptr<TkvListController> TimeItemController;
    std::unique_ptr<TkvListController> LinkController;
    const TkvEntityClass* TimeItemClass = nullptr;
    const TkvEntityClass* LinkClass = nullptr;
    TGraphHintWindow* HintWindow = nullptr; // owned through the component list; nil at design time
    std::unique_ptr<TSnapHandler> SnapHandler;
    TTimer* VertAutoScrollTimer = nullptr; // owned through the component list

    // ---- Stored properties ----
    bool UseGridNotTree() const { return m_useGridNotTree; }
    void SetUseGridNotTree(bool Value);
    TColor GantBackColor() const { return m_gantBackColor; }
    void SetGantBackColor(TColor Value);
    TColor GantPyjamasColor() const { return m_gantPyjamasColor; }
    void SetGantPyjamasColor(TColor Value);
    bool VerticalPyjamas() const { return m_verticalPyjamas; }
    void SetVerticalPyjamas(bool Value);
    TLinkShow LinkShow() const { return m_linkShow; }
    void SetLinkShow(TLinkShow Value);
    bool GridVerticalScrollOutOfGrid() const { return m_gridVerticalScrollOutOfGrid; }
    void SetGridVerticalScrollOutOfGrid(bool Value);
    void SetGrid_HasHeaders(bool Value);
    int ScalerHeight() const { return itsDateScaler->Height(); }
    void SetScalerHeight(int Value);
    void SetUseTabSheets(bool Value);
    // 2 x 2 checker of the back and pyjamas colours; owned.
    HBITMAP PyjamasBitmap() const { return m_pyjamasBitmap; }

    bool MoveInTimeWhenMoveRow = false;
    bool MoveOver12Then24 = false;
    bool DrawShortLines = false;
    bool DrawLongLines = true;
    bool TodayLineOnOff = false;
    TColor TodayLineColor = 0;
    TLinkStyle DefaultLinkStyle = tlsDefault;
    TColor DefaultLinkColor = 0xFF0000;
    int DefaultLinkPenWidth = 0;
    TCursor DefaultLinkCursor = -21;
    TCursor CursorGantArea = -2;
    bool StartDragWhenTimeMoveOutside = false;
    TTimeItemAutoScroll TimeItemAutoScroll = ttiaHorzAndVert;
    bool FavourMoveOverResizeOnSmallTimeItems = false;
    int HdcToUseOnNewPage = 0;
    std::unique_ptr<TFont> FontTimeItemStyle1, FontTimeItemStyle2, FontTimeItemStyle3;
    // The height of the last tree row measured; the stripes use it where no row is.
    int LastRowHeight = 18;
    // The vertical offset of the page being printed; 0 on screen. In tree
    // mode the top of the page's first row in the tree (screen pixels), in
    // grid mode how far the grid's print origin lies above the area's
    // (device pixels).
    int PrintPageOffsetY = 0;
    // A print of this control runs; a second one started from its page
    // handler would overwrite the state the first one restores.
    bool PrintRunning = false;

    // ---- Events ----
    TGantListEvent OnContentChanged_GantTime;
    TGantSelectionEvent OnSelectionChanged_GantTime;
    TGantEntityEvent OnDeleteItem_GantTime, OnInsertItem_GantTime, OnValueChanged_GantTime,
        OnBeforeCanEditItem_GantTime, OnVirtualLoad_GantTime;
    TGantVirtualUnLoadEvent OnVirtualUnLoad_GantTime;
    TGantEntityEvent OnClickGantArea, OnRightClickGantArea, OnDblClickGantArea;
    TMouseEvent OnGantAreaMouseDown, OnGantAreaMouseUp;
    TMouseMoveEvent OnGantAreaMouseMove;
    TStartDragEvent OnGantAreaStartDrag;
    TDragDropEvent OnGantAreaDragDrop;
    TDragOverEvent OnGantAreaDragOver;
    TOnDependencyAction OnDependencyAction;
    TOnUserDrawLinks OnUserDrawLinks;
    TOnHintInfo OnHintInfo;
    TOnKeyNavigateDataList OnKeyNavigateDataList;
    TOnScalerChange OnScalerChange;
    TOnAlignNeed OnAlignNeed;
    TOnRealignScrollbar OnRealignScrollbar;
    TNotifyEvent OnGridTopLeftChanged;
    TGantDrawEvent OnUserDrawBackground, OnUserDrawForeground;
    TOnUserDrawTime OnUserDrawTime;
    TOnCollisionDetected OnCollisionDetected;
    TOnPrintResizeFont OnPrintResizeFont;
    TOnPrintToHdcNewPage OnPrintToHdcNewPage;

    // Events that live in the tree.
    TOnContentChanged& OnContentChanged_Tree() { return itsTree->OnContentChanged; }
    TOnSelectionChanged& OnSelectionChanged_Tree() { return itsTree->OnSelectionChanged; }
    TOnDeleteItem& OnDeleteItem_Tree() { return itsTree->OnDeleteItem; }
    TOnInsertItem& OnInsertItem_Tree() { return itsTree->OnInsertItem; }
    TOnInfoPush& OnValueChanged_Tree() { return itsTree->OnValueChanged; }
    TOnBeforeCanEditItem& OnBeforeCanEditItem_Tree() { return itsTree->OnBeforeCanEditItem; }
    TStartDragEvent& OnTreeStartDrag() { return itsTree->OnStartDrag; }
    TEndDragEvent& OnTreeEndDrag() { return itsTree->OnEndDrag; }
    TDragDropEvent& OnTreeDragDrop() { return itsTree->OnDragDrop; }
    TDragOverEvent& OnTreeDragOver() { return itsTree->OnDragOver; }
    TMouseMoveEvent& OnTreeMouseMove() { return itsTree->OnMouseMove; }
    TMouseEvent& OnTreeMouseDown() { return itsTree->OnMouseDown; }

    // ---- Hooks ----
    TGantRowHook OnAfterAddGantRow, OnBeforeFreeGantRow;
    TGantTimeInfoPushHook OnGantTimeInfoPush;
    TCreateGantRowHook OnCreateGantRow;
    TGantTimeChangeRowHook OnGantTimeChangeRow, OnGantTimeCopy;

    // ---- Operations ----
    void BeginUpdate();
    void EndUpdate();
    void ClearSelections();
    void SetScaleAndTree(TDateTime theStart, TDateTime theStop, int theWidth);
    void MakeSureAllVisibleInTree();
    void Realign();
    void RefreshOthers(TObject* Except);
    void Repaint() override;
    TkvDataEntity_GantTime* CurrentItem() const { return m_currentItem; }
    void SetCurrentItem(TkvDataEntity_GantTime* Item);
    // The item under the last mouse press; nil when none.
    TkvDataEntity_GantTime* MouseDownItem() const { return m_mouseDownItem; }

    // ---- Time items and rows ----
    // Nil when the node has no row; a layer below 0 or above the row's limit is an error.
    TkvDataEntity_GantTime* AddTimeItem(TGantRow* Row, int Layer);
    TkvDataEntity_GantTime* AddGantTime(TkvDataEntity_Tree* Node, int Layer);
    void RemoveTimeItem(TkvDataEntity_GantTime* Item);
    TkvDataEntity_GantTime* ItemAt(int X, int Y);
    // (-1, -1, -1, -1) when the item has no rectangle.
    TRect ItemRect(TkvDataEntity_GantTime* Item);
    TGantRow* TreeNodeToGantRow(TkvDataEntity_Tree* Node) { return RowList->FindRowFromTreeNode(Node); }
    // The grid tree's node events: codes 0 and 6 add the node's row, 1 and 5
    // remove it; every code repaints.
    void GridTreeChange(int Code, TkvDataEntity_GridTreeNode* Node);
    // Whether rows of this kind are the ones shown.
    bool RowIsActive(const TGantRow* Row) const;
    // The band of a grid node's row in the Gantt area, as the grid's last
    // layout placed it; false when the row is not in view.
    bool GridRowRect(const TkvDataEntity_GridTreeNode* Node, TRect& R);
    // The grid's header height while the grid shows with headers, else 0.
    int GridHeaderHeight();

    // ---- Paint ----
    void PaintGantArea(TObject* Sender);
    virtual void DrawBackground();
    virtual void DrawTimeItem(TkvDataEntity_GantTime* Item, const TRect& R);
    // The shape of a tsUser item; the default raises OnUserDrawTime.
    virtual void UserDrawTimeItem(TkvDataEntity_GantTime* Item, const TRect& Rect);
    // The links, drawn over the items and under the foreground hook.
    virtual void DrawLinks(TCanvas& Canvas);
    // The texts' font: item font 2 or 3 for those indexes, else 1, scaled for printing.
    void SelectTimeItemFont(TkvTimeItemTextCollection* Collection, TCanvas* Canvas, int32_t FontIndex);
    bool IsDestroying() const { return m_destroying; }

    // ---- Lanes ----
    // Some row waits for a lane worker.
    bool LanesWaiting = false;
    // Starts waiting rows, oldest first, as many as may get a worker.
    void ResumeWaitingLanes();
    // The rows queued for their lanes and the rows waiting for a worker.
    TGantLaneScheduler& LaneScheduler();

    // ---- Tree scroll synchronisation ----
    void RequestScrollSync();
    void ScrollSync(TObject* Param = nullptr);
    void UpdateScrollBars();
    bool InsideSetScaleAndTree() const { return m_inSetScaleAndTree; }

    // ---- Factories, in slot order ----
    virtual TkvDateScaler* CreateDateScaler();
    virtual TGantTree* CreateTree();
    virtual TGantRowList* CreateRowList();
    virtual TkvDataList* CreateLinkList();
    virtual TGantRow* CreateRow(TkvDataEntity_Tree* TreeNode, TkvDataEntity_GridTreeNode* GridNode);
    virtual TkvDataList_GantRow* CreateLayerList();
    virtual TkvDataList2lev* CreateTwoLevelList();
    virtual TkvDataList3lev* CreateThreeLevelList();
    virtual void InitConstruction();
    virtual TkvGrid* CreateGrid();
    virtual void FullConstruction();

    // ---- The Gantt area's drag and drop ----
    virtual void GantAreaStartDrag(TObject* Sender, TDragObject*& DragObject);
    virtual void GantAreaDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                  bool& Accept);
    virtual void GantAreaDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    virtual void GantAreaEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    virtual void BeforeCanEditLink(TkvDataEntity* Link) {}

    // ---- Time-item controller handlers ----
    virtual void HandleInsertItem(TkvDataEntity* Item);
    virtual void HandleDeleteItem(TkvDataEntity* Item);
    virtual void HandleContentChanged(TkvDataList* List);
    virtual void HandleSelectionChanged(TkvDataList* List, TkvDataEntity* Item);
    virtual void HandleInfoPush(TkvDataEntity* Item);
    virtual void HandleBeforeCanEditItem(TkvDataEntity* Item);
    virtual void HandleVirtualLoad(TkvDataEntity* Item);
    virtual void HandleVirtualUnLoad(TkvDataEntity* Item, bool& CanUnload);

    // ---- Links ----
    // A new link of the link list, with no ends and the default style, colour and width.
    TkvDataEntity_Link* AddLink();
    TkvDataList* GetLinks() const { return LinkList; }
    // Deletes every link of the list that starts or ends at Item, the last
    // first, found through the item's own index of its links.
    void DeleteLinksOf(TkvDataEntity* Item);
    // The link whose line, as the last paint drew it, passes within 3 pixels
    // of (X, Y), the last drawn first; nil when none.
    TkvDataEntity_Link* LinkAt(int X, int Y);
    // While set, every paint looks at the whole link list: the reference a
    // test holds the indexed paint against.
    static inline bool TestHookWalkAllLinks = false;

    // The hint window's text for an item: start, stop and length, one a line.
    void HintText(TControl* Hint, TObject* Item);

    // ---- The Gantt area's mouse and keyboard ----
    TGantMouseMoveMode MouseMode() const { return m_mouseMode; }
    // From a press on the Gantt area to its release.
    bool MouseIsDown() const { return m_mouseIsDown; }
    TGantStickyMode StickyMode() const { return m_stickyMode; }
    void SetStickyMode(TGantStickyMode Value) { m_stickyMode = Value; }
    // The scaler's date under the last press.
    TDateTime PressDate() const { return m_pressDate; }
    // The last mouse position over the Gantt area.
    TPoint LastMousePoint() const { return m_lastMousePoint; }
    // Ends the action in progress; from an OnGantAreaMouseDown handler it
    // keeps the press from starting one.
    void MouseMoveModeCancel();
    // The item under (X, Y), or the one ending up to 5 pixels left of it,
    // which NearRightEdge then records.
    TkvDataEntity_GantTime* HitItem(int X, int Y);
    bool NearRightEdge() const { return m_nearRightEdge; }
    virtual TEdgeHit EdgeHit(TkvDataEntity_GantTime* Item, int X, int Y);
    // The outlines on screen are gone: the paint has drawn over them.
    void ForgetDrawnOutline();
    bool OutlineDrawn() const { return m_outlineDrawn; }
    const std::vector<TDrawRect>& DragOutlines() const { return m_dragOutlines; }
    // The keyboard navigation of the Gantt area, after its own key handling.
    void GantAreaKeyDown(uint16_t& Key, TShiftState Shift);
    // A row leaves the chart.
    void ForgetRow(TGantRow* Row);
    // The items of a layer that navigation visits, in time.
    static TkvDataEntity_GantTime* NextInTime(TkvDataList* List, TkvDataEntity_GantTime* R);
    static TkvDataEntity_GantTime* PreviousInTime(TkvDataList* List, TkvDataEntity_GantTime* R);
    TkvDataEntity_GantTime* Nearest(TkvDataList* List, TkvDataEntity_GantTime* R);
    TkvDataEntity_GantTime* AdjacentRow(int Layer, TkvDataEntity_GantTime* R, bool Up);

protected:
    void GantAreaDblClick(TObject* Sender);
    void GantAreaMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos,
                            bool& Handled);
    void GantAreaMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GantAreaMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void GantAreaMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ScalerChanged(TObject* Sender);
    // The Gantt area's paint, after the scaler's when that one is due: the
    // area draws at the scaler's marks, and the scaler's change notice then
    // finds the area current instead of asking for a second paint.
    void PaintGantAreaAfterScaler(TObject* Sender);
    void PanelResized(TObject* Sender);
    void SplitterMoved(TObject* Sender) {}
    void ScrollBarScrolled(TObject* Sender, TScrollCode Code, int& Position);
    void GridTopLeftChanged(TObject* Sender);
    void GridAxisChanged(TObject* Sender);
    void GridVertScrollBarVisibleChanged(TBabGridView_Custom* Sender);
    void ForwardPrintResizeFont(TkvOffscreenPaint* caller, int& FontSize, bool& DefaultResize);

private:
    void RebuildPyjamasBitmap();
    // The background's parts, in screen or print pixels.
    void DrawStripes(TCanvas& Canvas);
    void DrawHorizontalStripes(TCanvas& Canvas);
    void DrawVerticalStripes(TCanvas& Canvas);
    void FillStripe(TCanvas& Canvas, const TRect& R, bool Checkered);
    void DrawTodayLine(TCanvas& Canvas);
    void DrawGridLines(TCanvas& Canvas);
    // A mark of the scaler at its place in the Gantt area's pixels now.
    double TickFactor() const;
    void SetUpGrid();
    // From the grid's client coordinates to the Gantt area's, vertically.
    int GridToGantAreaOffset();
    // The rows of the grid's nodes in view, top to bottom.
    void ShownGridRows(std::vector<TGantRow*>& Shown);
    void WireTimeItemController();

    bool m_useGridNotTree = false;
    TColor m_gantBackColor = 0xC0C0C0;
    TColor m_gantPyjamasColor = 0x808080;
    bool m_verticalPyjamas = false;
    TLinkShow m_linkShow = lsOneEndVisible;
    bool m_gridVerticalScrollOutOfGrid = false;
    HBITMAP m_pyjamasBitmap = 0;
    TkvDataEntity_GantTime* m_currentItem = nullptr;   // not owned; cleared when it goes
    TkvDataEntity_GantTime* m_mouseDownItem = nullptr; // not owned; cleared when it goes
    bool m_inSetScaleAndTree = false;
    // A change notice the scaler owes for a range SetScaleAndTree set.
    bool m_scaleAndTreeNoticeOwed = false;
    TDateTime m_scalerStartAtLastPaint = 0;
    // The scaler's paint count when the Gantt area last painted after it.
    int m_scalerPaintsSeen = -1;
    int m_gridHeaderHeight = 0;
    bool m_destroying = false;
    std::unique_ptr<TGantLaneScheduler> m_laneScheduler; // made on first use
    bool m_constructed = false;
    // The tree's scroll state at the last synchronisation.
    int m_syncMin = 0, m_syncMax = 0, m_syncPos = 0;
    bool m_scrollBarDriving = false;

    // ---- The Gantt area's mouse and keyboard ----
    // A rubber band as drawn on the window: a rectangle, or a link line from
    // the top-left to the bottom-right corner.
    struct TDrawnOutline {
        TRect Rect;
        bool Link = false;
        TLinkStyle Style = tlsDefault;
    };
    // An item pointer that ForgetItem clears while the watch lives.
    struct TItemWatch {
        TItemWatch(TkvGant_ComBasic& Gant, TkvDataEntity_GantTime* Watched);
        ~TItemWatch();
        TItemWatch(const TItemWatch&) = delete;
        TItemWatch& operator=(const TItemWatch&) = delete;
        TkvDataEntity_GantTime* Item;

    private:
        TkvGant_ComBasic& m_gant;
    };
    void ApplyClick(TkvDataEntity_GantTime* Item, TShiftState Shift);
    // CanEdit, asked with the item kept alive; false once it has left the chart.
    bool CanEditNow(TkvDataEntity_GantTime* Item);
    void SnapshotSelection();
    void DrawOutlines();
    void DrawResizeOutline();
    void DrawDependencyLine();
    void DrawOnScreen(const std::function<void(TCanvas&)>& Draw);
    static void DrawShape(TCanvas& Canvas, const TDrawnOutline& Shape);
    void ShowOutlines(std::vector<TDrawnOutline> Shapes);
    void EraseOutlines();
    void ReportOutlineDates(const TRect& R);
    void HorzAutoScrollCheck(int X);
    void VertAutoScrollCheck(int Y);
    void VertAutoScrollTick(TObject* Sender);
    void StopStepping();
    void EndAction();
    void SnapMoved(TDateTime& S, TDateTime& E, TDateTime OldStart, TDateTime OldStop);
    bool ApplyMove(int X, bool TimeMoved, int DY, bool Copy);
    void ApplyResize(int X);
    // The item is in one of this chart's rows.
    bool InChart(TkvDataEntity_GantTime* Item) const;
    void KeyboardClick(TkvDataEntity_GantTime* Target, TShiftState Shift, bool Toggle);
    // The row of the tree's current node, or of the grid's focused cell.
    TGantRow* NavigationStartRow();
    void BringIntoView(TkvDataEntity_GantTime* Item);
    // Drops every reference to an item that leaves the chart.
    void ForgetItem(TkvDataEntity* Item);
    void ItemLeavingChart(TkvDataEntity* Item);
    void ItemArrivedInChart(TkvDataEntity* Item);
    void ForgetItemThatLeft();
    // The selected items of the chart in the order a walk of AllTimeItems meets them.
    std::vector<TkvDataEntity_GantTime*> SelectedInWalkOrder();
    void NoteSelection(TkvDataEntity* Item);

    TGantMouseMoveMode m_mouseMode = mmNone;
    TGantStickyMode m_stickyMode = smNone;
    bool m_mouseIsDown = false;
    bool m_cancelRequested = false;
    TPoint m_pressPoint{0, 0};
    TPoint m_delta{0, 0};
    bool m_outlineDrawn = false;
    TRect m_pressRect{-1, -1, -1, -1};
    TRect m_outlineRect{-1, -1, -1, -1};
    TkvDataEntity_GantTime* m_actionItem = nullptr; // not owned; cleared when it goes
    bool m_deferredSelect = false;
    bool m_nearRightEdge = false;
    TDateTime m_pressDate = 0;
    TPoint m_lastMousePoint{0, 0};
    std::vector<TDrawRect> m_dragOutlines; // their items are cleared when they go
    bool m_autoScrollDown = false;
    TGantRow* m_sourceRow = nullptr;        // not owned; cleared when it goes
    TkvDataEntity* m_leavingItem = nullptr; // between ItemLeaving and the list's change notice
    TDateTime m_pressScalerStart = 0;
    // The date of the grabbed edge at the press.
    TDateTime m_pressEdgeDate = 0;
    std::vector<TDrawnOutline> m_drawnOutlines;
    // The scaler steps because of this control's drag.
    bool m_stepping = false;
    std::vector<TItemWatch*> m_watches;
    // Every selected item of the chart, so that clearing the selection and
    // the drag snapshot visit only those, whatever the size of the chart.
    std::unordered_set<TkvDataEntity_GantTime*> m_selectedItems;

    // ---- Links ----
    struct TDrawnLink {
        ComPtr<TkvDataEntity_Link> Link;
        std::vector<TPoint> Points;
    };
    // The links of the list that the paint must look at, in list order.
    void LinksToDraw(std::vector<ComPtr<TkvDataEntity_Link>>& Links);
    void DrawLink(TkvDataEntity_Link* Link, TCanvas& Canvas);
    int LinkIndex(TkvDataEntity_Link* Link);
    // Steps 3 of the link paint: an end in a grid row out of view.
    void PlaceOffscreenGridEnd(TkvDataEntity_GantTime* Item, TRect& R);
    // The links the last screen paint drew, in drawing order.
    std::vector<TDrawnLink> m_drawnLinks;
    // Grid mode, lsAlways: the links that may cross the area with both ends
    // out of view. Built on the first paint that needs it after a change.
    TLinkSpanIndex m_linkSpans;
    void UpdateLinkSpans();
    // The places in the tree's order of the first and the last grid row in
    // view; false when the index cannot tell.
    bool ShownGridSpan(int32_t& First, int32_t& Last);
    // The first grid row the grid shows below its fixed rows; nil for none.
    TkvDataEntity_GridTreeNode* FirstShownGridNode();
    // An item that carries links moved between rows or charts.
    void LinkEndMoved(TkvDataEntity* Item);
};

} // namespace kv
