#pragma once
// TBabGridView_Custom: the control that shows a grid cell tree. It owns the
// root cell and two scroll bars, paints the cells with their headers, grid
// lines, frames, tree buttons, check boxes, icons and sort arrows, and
// handles selection, sizing, header sorting, keyboard navigation,
// incremental search, copying and scrolling. It knows nothing of columns:
// the column grid decides through the virtual operations and events here.
//
// The behaviour is split by concern: construction and notifications here,
// painting in GridViewPaint.cpp, scrolling in GridViewScroll.cpp, the mouse
// in GridViewMouse.cpp, keys and search in GridViewKeys.cpp.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "grid/TBabGridCellForViewer.h"
#include "grid/TBabSimpleCellStringData.h"
#include "grid/TBabSubGridCellData.h"
#include "grid/TLayoutProp.h"
#include "grid/TScrollbar_kv.h"
#include "paint/TkvOffscreenPaint.h"
#include "platform/gdi/ImageList.h"
#include "platform/ui/TTimer.h"

namespace kv {

using TCellEvent = TMethod<void(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnCellBooleanEvent = TMethod<bool(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnCellGetCellEvent = TMethod<TBabCell*(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnCellInset = TMethod<int(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnUserRenderCell =
    TMethod<void(TBabGridView_Custom* theBabGridView, TCanvas& theCanvas, TBabCell* theBabCell,
                 const std::string& theString, bool theBoolean, bool theIsStringEdit,
                 TBabDrawStateSet theDrawState, const TRect& theDrawRect, bool& aDefaultDraw)>;
using TOnEditStop = TMethod<void(TBabGridView_Custom* theBabGridView, TObject* theEditComponent,
                                 TBabSimpleCellStringData* theBabSimpleCellStringData, std::string& theText)>;
using TOnAfterUserSize = TMethod<void(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell,
                                      bool theIsHorz, TAxisContentItem* theAxisContentItem)>;
using TOnVirtualLoad =
    TMethod<void(TBabGridCell* theCaller, TAxisContentItem* theAxisItem, bool theRowNotColumn)>;
using TOnVirtualUnLoad = TMethod<void(TBabGridCell* theCaller, TAxisContentItem* theAxisItem,
                                      bool theRowNotColumn, bool UnloadPerform, bool& CanUnload)>;
using TOnGridViewEvent = TMethod<void(TBabGridView_Custom* theBabGridView)>;
using TOnGetEditKind =
    TMethod<void(TBabGridView_Custom* theBabGridView, TBabSimpleCellStringData* theData, int& theKind)>;
using TOnEditorTextChanged = TMethod<void(TBabGridView_Custom* theBabGridView, const std::string& theText)>;
using TOnEditorKeyPress = TMethod<void(TBabGridView_Custom* theBabGridView, char32_t& theKey)>;

// The view that shows a cell's tree; null when there is none.
TBabGridView_Custom* ViewOf(TBabCell* Cell);

// The editor kind of a cell showing a check box.
constexpr int kEditKindCheckBox = 3;

class TBabGridView_Custom : public TkvOffscreenPaint {
public:
    explicit TBabGridView_Custom(TComponent* AOwner);
    ~TBabGridView_Custom() override;

    TBabGridCellForViewer& Root() { return *m_root; }

    // Published settings.
    bool RowSelect() const { return m_root->RowSelect; }
    void SetRowSelect(bool value) { m_root->RowSelect = value; }
    bool MultiSelect() const { return m_root->MultiSelect; }
    void SetMultiSelect(bool value) { m_root->MultiSelect = value; }
    HIMAGELIST ImageList() const { return m_imageList; }
    void SetImageList(HIMAGELIST value);
    bool AutoEditMode = false;
    bool FocusRect_Cell = true;
    bool FocusRect_Grid = true;
    bool ShowLinesTree = true;
    bool EnterStartsEdit = true;
    bool StopEditOnFocusChange = true;
    bool IncrementalSearch = true;
    TCursor DefaultCursor = crDefault;
    // The drag mode the host asked for; the control's own stays manual.
    TDragMode AutoDrag = dmManual;

    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnAxisChanged;
    TNotifyEvent OnSelectionChanged;
    TCellEvent OnCellSelectionChanged;
    TCellEvent OnBeforeRenderCell;
    TOnUserRenderCell OnUserRenderCell;
    TCellEvent OnButtonClick;
    TOnCellInset OnCellInset;
    TOnCellBooleanEvent OnIsButtonExpanded;
    TOnCellBooleanEvent OnIsButtonTerminal;
    TOnCellGetCellEvent OnGetParentButtonCell;
    TOnCellBooleanEvent OnButtonHasNonHiddenChildren;
    TNotifyEvent OnGridResize;
    TOnCellBooleanEvent OnEditorCanModify;
    TCellEvent OnRightClick;
    TOnVirtualLoad OnVirtualLoad;
    TOnVirtualUnLoad OnVirtualUnLoad;
    TOnEditStop OnEditStop;
    TOnAfterUserSize OnAfterUserSize;

    // Hooks of the column grid, the Gantt chart and the automation layer.
    TOnCellBooleanEvent OnIsTreeButtonCell;
    TOnGetEditKind OnGetEditKind;
    TOnGridViewEvent OnVertScrollBarVisibleChanged;
    TOnEditorTextChanged OnEditorTextChanged;
    TOnEditorKeyPress OnEditorKeyPress;

    // State other parts read.
    TScrollbar_kv& HorzScrollBar() { return *m_horzScrollBar; }
    TScrollbar_kv& VertScrollBar() { return *m_vertScrollBar; }
    bool VertScrollBarDetached() const { return m_vertScrollBarDetached; }
    bool StructureDirty = true;
    bool LayoutDirty = true;
    const std::vector<TBabCell*>& PaintedButtonCells() const { return m_paintedButtonCells; }
    const std::string& SearchText() const { return m_searchText; }
    TBabCell* SortCell() const { return m_sortCell; }
    bool SortDescending() const { return m_sortDescending; }
    void SetSortCell(TBabCell* Cell, bool Descending);
    TBabCell* PendingClickCell() const { return m_pendingClickCell; }
    int ResizeMode() const { return m_resizeMode; }
    TBabCell* ResizeCell() const { return m_resizeCell; }
    TRect XorLine() const { return m_xorLine; }
    TLayoutProp& DefaultLayout() { return *m_defaultLayout; }
    TTimer& AutoEditTimer() { return *m_autoEditTimer; }
    bool Editing() const { return m_editing; }
    TBabCell* EditCell() const { return m_editCell; }
    bool ToggleOnStart() const { return m_toggleOnStart; }

    // Virtual operations; the column grid decides through these.
    virtual void CellDestroyed(TBabCell* Cell);
    virtual bool LastColumnFillsWidth() { return false; }
    virtual void FocusedCellChanged(TBabCell* Cell) {}
    virtual void SetCursorShape(TCursor Cursor);
    virtual void RebuildStructure();
    virtual void Relayout();
    virtual void DoTopLeftChanged();
    virtual void DoResize();
    virtual void DoItemSizeChanged(TAxisContentItem* Item) {}
    virtual void ButtonClick(TBabCell* Cell);
    virtual bool IsButtonExpanded(TBabCell* Cell);
    virtual bool IsButtonTerminal(TBabCell* Cell);
    virtual TBabCell* GetParentButtonCell(TBabCell* Cell);
    virtual bool ButtonHasNonHiddenChildren(TBabCell* Cell);
    virtual int CellInset(TBabCell* Cell);
    virtual bool CellHasIcon(TBabCell* Cell) { return false; }
    virtual int CellIconIndex(TBabCell* Cell) { return 0; }
    virtual void DoStructureChanged();
    virtual void DoRootTopLeftChanged();
    virtual void DoFocusChanged();
    virtual void MeasureFittedHeight(TBabCell* Cell, int& Height);
    virtual bool GroupCells(TBabCell* Above, TBabCell* Cell) { return false; }
    virtual void VirtualLoadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool RowNotColumn);
    virtual void VirtualUnloadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool& CanUnload,
                                   bool UnloadPerform, bool RowNotColumn);
    virtual void KeepAsVirtual(TBabGridCell* Caller, TAxisContentItem* Item, bool& Keep, bool RowNotColumn) {}
    virtual void GetUnloadInterval(TBabGridCell* Caller, TAxisContentItem* Item, int& Lo, int& Hi,
                                   bool RowNotColumn) {}
    virtual void VirtualRangeRemoved(TBabGridCell* Caller, bool RowNotColumn, int& Hi, int& Lo) {}
    virtual void GetEditText(TObject* Editor, TBabCell* Cell, std::string& Text);
    virtual void EditDone(TObject* Editor, TBabCell* Cell, bool Cancelled, const std::string& Text);
    virtual bool CanEditCell(TBabCell* Cell) { return true; }
    virtual bool CanModify(TBabCell* Cell);
    virtual bool AcceptChar(char32_t Key) { return true; }
    virtual void ColumnSort(TBabCell* Cell, bool Descending) {}
    virtual bool CanSortByCell(TBabCell* Cell) { return false; }
    virtual void SubGridDataCreated(TBabSubGridCellData* Data) {}
    virtual void SimpleDataCreated(TBabSimpleCellStringData* Data);
    virtual void GetCellText(TBabCell* Cell, std::string& Text, bool& IsText, bool& Ticked);
    virtual void AfterPrepareCanvas(TBabCell* Cell, TCanvas& Canvas) {}
    virtual bool ScrollBarInMiddle() { return false; }
    virtual int VisibleColumnCount() { return m_root->VisibleColCount; }
    virtual int ColumnWidthForMeasure(TBabGridCell* Grid, TAxisContentItem* ColumnItem);
    // Editing (in-place editors): the view calls these where editing starts,
    // commits or is abandoned. Here they only keep the state.
    virtual void StartEdit();
    virtual void StopEdit();
    virtual void CancelEdit();
    // Starts an edit of the focused cell unless CanEditCell refuses it.
    void StartEditIfAllowed();
    // A typed character that started an edit, for the editor to take.
    virtual void PassKeyToEditor(char32_t Key) {}

    // Operations other parts use.
    void MarkStructureDirty();
    // The pending rebuild and layout, now, without painting.
    void LayOutNow();
    void ClientArea(TRect& Rect);
    bool HorzScrollBarVisible() const;
    bool VertScrollBarVisible() const;
    void UpdateScrollBars();
    void MakeVisible(TScrollbar_kv& Bar, int Index);
    void ScrollToFocused();
    TScrollbar_kv& SetVertScrollBarDetached(bool Flag);
    void ResizeItemBy(int Delta, TBabCell* Cell, bool IsColumn);
    int FirstVisibleCol(int Index);
    int EditKind(TBabCell* Cell);
    std::string CellText(TBabCell* Cell);
    // The cell to size under a point and whether its border is a column's;
    // null when the point is on no border.
    TBabCell* BorderAt(int X, int Y, bool& IsColumn);
    // Sizes a column to the widest text in view.
    void SizeColumnToContent(TBabCell* Cell);
    // The incremental search, as the deferred call runs it.
    void RunSearch(TObject* Param = nullptr);
    // Refresh and scroll the focused cell into view, as the deferred call runs it.
    void RefreshAndScrollToFocused(TObject* Param = nullptr);
    // Tree button and icon taken off the left of Rect; the content is what is left.
    void SplitContent(TBabCell* Cell, TBabDrawStateSet State, const TRect& Rect, bool Record,
                      TRect& ButtonRect, TRect& IconRect, TRect& ContentRect);
    // DrawText flags of a cell.
    uint32_t TextFlags(TBabCell* Cell);

    void PaintContent() override;
    // Any other request than the view's own scrolling, focus and selection
    // moves has the next paint draw everything.
    void Invalidate() override;
    void Repaint() override;
    // A cell whose text changed is drawn again at the next paint, also when
    // its row only moved.
    void CellContentChanged(TBabCell* Cell);
    // Forgets the row of a cell that changed or went since the last paint.
    void ForgetPaintedRow(TBabCell* Cell);
    // A framework drag near an edge scrolls one row or column that way.
    void DragAutoScroll(uint8_t Direction) override;
    void EndUpdate() override;
    void BeginUpdate() override;

protected:
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;

    // Painting steps.
    void PaintCell(TCanvas& Canvas, const TRect& Rect, TBabCell* Cell, TBabDrawStateSet State);
    void PrepareCanvas(TCanvas& Canvas, TBabCell* Cell, std::string& Text, bool& IsText, bool& Ticked);
    void DrawCheckBox(TCanvas& Canvas, const TRect& Content, bool Ticked);
    void DrawSortArrow(TCanvas& Canvas, const TRect& Content);
    void DrawGridLines(TCanvas& Canvas, TBabCell* Cell);
    void DrawFrame(TCanvas& Canvas, TBabCell* Cell);
    // The lines or frame of the grid cell holding a cell of a sub-grid.
    void DrawHolderLines(TCanvas& Canvas, TBabCell* Cell);
    void DrawTreeButtons(TCanvas& Canvas);
    void DrawFocusRectOn(TCanvas& Canvas, const TRect& Rect);
    bool HasFocusForPaint();
    TRect ScaledRect(TRect Rect);
    bool PaintChangesOnly() override;

private:
    friend class TBabSimpleCellStringData;

    // What a screen paint drew, so that the next one can tell which rows
    // only moved. A row's cells are kept with what their look depends on.
    struct TPaintedCell {
        TBabCell* Cell;
        TBabDrawStateSet State;
        TLayoutProp* Layout;
        TBabCellData* Data;
        bool IsBool;
        bool operator==(const TPaintedCell&) const = default;
    };
    struct TPaintedItem {
        TAxisContentItem* Item;
        int Position;
        int Size;
        bool operator==(const TPaintedItem&) const = default;
    };
    struct TPaintedRow {
        TPaintedItem Place; // Place.Item null once the row may have changed
        bool Fixed;
        std::vector<TPaintedCell> Cells;
    };
    // Items and cells here are only compared, never used: they may be gone.
    struct TPaintSnapshot {
        bool Valid = false;
        TRect Area;
        bool FocusRectDrawn = false;
        std::vector<TPaintedItem> Columns;
        std::vector<TPaintedRow> Rows;
    };
    // Asks for a paint of what changed only: the view's own moves.
    void InvalidateChanges();
    // The columns and rows of the current layout with their cells, or false
    // when something there keeps a paint from reusing rows (sub-grids,
    // merged runs).
    bool ReadLayout(std::vector<TPaintedItem>& Columns, std::vector<TPaintedRow>& Rows);
    // Paints the cells whose rows reach into Band (all with none), clipped
    // by the caller; the bookkeeping of every cell in view is done always.
    void PaintCellsIn(TCanvas& Canvas, const TRect& Area, const TRect* Band);
    void TakePaintSnapshot(const TRect& Area);

    TPaintSnapshot m_snapshot;
    bool m_paintWhole = true;

    void ConnectRoot();
    void SelectionChangedHandler(TBabCell* Cell);
    void ScrollBarScroll(TObject* Sender, TScrollCode Code, int& Position);
    void UpdateBar(TScrollbar_kv& Bar, bool Rows);
    void PlaceScrollBars();
    void AutoEditTimerFired(TObject* Sender);
    void DrawXorLine(const TRect& Line);
    void ApplyPendingClick(TShiftState Shift);
    bool IsTreeButtonCell(TBabCell* Cell);
    TRect ButtonBox(const TRect& ButtonRect) const;
    void FocusCellAtOrigin();

    std::unique_ptr<TBabGridCellForViewer> m_root;
    std::unique_ptr<TScrollbar_kv> m_horzScrollBar;
    std::unique_ptr<TScrollbar_kv> m_vertScrollBar;
    std::unique_ptr<TLayoutProp> m_defaultLayout;
    std::unique_ptr<TTimer> m_autoEditTimer;
    HIMAGELIST m_imageList = 0; // not owned
    bool m_vertScrollBarDetached = false;
    bool m_vertBarWasVisible = false;
    bool m_inLayout = false;
    bool m_destroying = false;
    std::vector<TBabCell*> m_paintedButtonCells;
    std::string m_searchText;
    uint64_t m_lastSearchKeyTime = 0; // milliseconds of the clock in force
    bool m_searchKeyTimeSet = false;
    TBabCell* m_sortCell = nullptr;
    bool m_sortDescending = false;
    bool m_pendingClick = false;
    TBabCell* m_pendingClickCell = nullptr;
    TShiftState m_pendingClickShift;
    int m_resizeMode = 0;
    TBabCell* m_resizeCell = nullptr;
    int m_mouseDownX = 0;
    int m_mouseDownY = 0;
    int m_lastMouseX = -1;
    int m_lastMouseY = -1;
    TRect m_xorLine{-1, -1, -1, -1};
    TPoint m_autoEditPoint;
    bool m_dragArmed = false;
    bool m_editing = false;
    TBabCell* m_editCell = nullptr;
    bool m_stopping = false;
    bool m_toggleOnStart = false;
    TLayoutProp* m_lastPaintedLayout = nullptr;
    TCanvas* m_paintCanvas = nullptr; // while PaintContent runs
};

} // namespace kv
