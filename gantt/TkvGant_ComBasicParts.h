/*
 * Declares the Gantt control's sub-control pointers and the published properties that pass
 * straight through to them. Each getter reads from one sub-control and each setter writes there,
 * though some setters also copy the value to the grid, to its first column or to the surrounding
 * panels. Most accessors dereference their sub-control without a null check, so the tree, scaler,
 * panels and page control must exist before any property is read or written. Only itsGrid is
 * tested before use in the tree setters, because the grid may be absent. GridShown decides whether
 * a mixed tree-and-grid property follows the grid or the tree.
 */
#pragma once
// The Gantt control's sub-controls and the published properties that only
// forward to one of them: reading gives the sub-control's value, writing sets
// it there. The control's behaviour lives in TkvGant_ComBasic.
#include <memory>
#include <string>

#include "gantt/TGantTree.h"
#include "gantt/TkvOffscreenPaint_GA.h"
#include "grid/TkvGrid.h"
#include "paint/TkvSplitter.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScrollBar.h"
#include "platform/ui/TTabSheet.h"
#include "scale/TkvDateScaler.h"

namespace kv {

// A panel that holds the sub-controls and forwards properties to them; the behaviour is added by
// TkvGant_ComBasic.
class TkvGant_ComBasicParts : public TCustomPanel {
public:
    explicit TkvGant_ComBasicParts(TComponent* AOwner) : TCustomPanel(AOwner) {}

    // ---- Sub-controls (owned through the component list; nil until made) ----
    TPanel* PanelLeft = nullptr;
    TkvSplitter* Splitter = nullptr;
    TPageControl* PageControl = nullptr;
    TTabSheet* TabSheet = nullptr;
    TPanel* PanelScaleAndGantHolder = nullptr;
    TPanel* PanelRight = nullptr;
    TkvDateScaler* itsDateScaler = nullptr;
    TPanel* PanelAboveTree = nullptr;
    TScrollBar* VertScrollBar = nullptr;
    TGantTree* itsTree = nullptr;
    // The grid with a tree column, shown in grid mode.
    TkvGrid* itsGrid = nullptr;
    TPanel* PanelAboveScrollBar = nullptr;
    TkvOffscreenPaint_GA* itsGA = nullptr;

    // These return the raw pointers, which stay owned through the component list.
    TGantTree* TreeView() const { return itsTree; }
    TkvGrid* Grid() const { return itsGrid; }
    TkvOffscreenPaint_GA* GA() const { return itsGA; }
    TkvDateScaler* DateScaler() const { return itsDateScaler; }

    // ---- The tree ----
    TCursor DragCursorTree() const { return itsTree->DragCursor(); }
    // The drag cursor also goes to the grid when one exists, so both sides show the same cursor.
    void SetDragCursorTree(TCursor Value) {
        itsTree->SetDragCursor(Value);
        if (itsGrid) itsGrid->SetDragCursor(Value);
    }
    TDragMode DragModeTree() const { return itsTree->DragMode(); }
    void SetDragModeTree(TDragMode Value) {
        itsTree->SetDragMode(Value);
        // The grid takes the drag mode through its AutoDrag field rather than a setter.
        if (itsGrid) itsGrid->AutoDrag = Value;
    }
    const TFont& FontTree() const { return itsTree->Font(); }
    void SetFontTree(const TFont& Value) { itsTree->SetFont(Value); }
    bool HideSelectionTree() const { return itsTree->HideSelection(); }
    void SetHideSelectionTree(bool Value) { itsTree->SetHideSelection(Value); }
    bool HotTrackTree() const { return itsTree->HotTrack(); }
    void SetHotTrackTree(bool Value) { itsTree->SetHotTrack(Value); }
    bool ToolTipsTree() const { return itsTree->ToolTips(); }
    void SetToolTipsTree(bool Value) { itsTree->SetToolTips(Value); }
    int IndentTree() const { return itsTree->Indent(); }
    void SetIndentTree(int Value) { itsTree->SetIndent(Value); }
    int AutoExpandLevelsTree() const { return itsTree->AutoExpandLevels(); }
    void SetAutoExpandLevelsTree(int Value) { itsTree->SetAutoExpandLevels(Value); }
    int MaxLevelsTree() const { return itsTree->MaxLevels(); }
    void SetMaxLevelsTree(int Value) { itsTree->SetMaxLevels(Value); }
    bool RightClickSelectTree() const { return itsTree->RightClickSelect(); }
    void SetRightClickSelectTree(bool Value) { itsTree->SetRightClickSelect(Value); }
    bool GridLinesTree() const { return itsTree->DrawGridLines(); }
    void SetGridLinesTree(bool Value) { itsTree->SetDrawGridLines(Value); }
    bool AutoExpandTree() const { return itsTree->AutoExpand(); }
    void SetAutoExpandTree(bool Value) { itsTree->SetAutoExpand(Value); }

    // ---- The tree, and the grid when there is one ----
    TColor ColorTree() const { return itsTree->Color(); }
    // PanelLeft takes the colour too so the area around the tree matches it. The grid's default
    // layout colour is also set, and the grid is invalidated to repaint.
    void SetColorTree(TColor Value) {
        itsTree->SetColor(Value);
        PanelLeft->SetColor(Value);
        if (itsGrid) {
            itsGrid->SetColor(Value);
            itsGrid->DefaultLayout().BackColor = Value;
            itsGrid->Invalidate();
        }
    }
    TBorderStyle BorderStyleTree() const { return itsTree->BorderStyle(); }
    void SetBorderStyleTree(TBorderStyle Value) {
        itsTree->SetBorderStyle(Value);
        if (itsGrid) itsGrid->SetBorderStyle(Value);
    }
    bool MultiSelectTree() const { return itsTree->MultiSelect(); }
    void SetMultiSelectTree(bool Value) {
        itsTree->SetMultiSelect(Value);
        if (itsGrid) itsGrid->SetMultiSelect(Value);
    }
    // Reads from whichever side is shown, while the setter writes to both, so switching modes
    // keeps the cursor.
    TCursor CursorTree() const { return GridShown() ? itsGrid->Cursor() : itsTree->Cursor(); }
    void SetCursorTree(TCursor Value) {
        itsTree->SetCursor(Value);
        if (itsGrid) itsGrid->SetCursor(Value);
    }
    bool RowSelectTree() const { return GridShown() ? itsGrid->RowSelect() : itsTree->RowSelect(); }
    // Only the side now shown is changed, so after a mode switch the other side keeps its earlier
    // row selection.
    void SetRowSelectTree(bool Value) {
        if (GridShown())
            itsGrid->SetRowSelect(Value);
        else
            itsTree->SetRowSelect(Value);
    }
    // In grid mode the buttons belong to the first column. With no columns the getter gives false
    // and the setter changes nothing.
    bool ShowButtonsTree() const {
        if (!GridShown()) return itsTree->ShowButtons();
        return itsGrid->Columns().Count() > 0 && itsGrid->Columns().Items(0)->TreeButton();
    }
    void SetShowButtonsTree(bool Value) {
        if (!GridShown())
            itsTree->SetShowButtons(Value);
        else if (itsGrid->Columns().Count() > 0)
            itsGrid->Columns().Items(0)->SetTreeButton(Value);
    }
    bool ShowLinesTree() const { return itsTree->ShowLines(); }
    void SetShowLinesTree(bool Value) {
        itsTree->SetShowLines(Value);
        if (itsGrid) {
            // ShowLinesTree is a plain field on the grid, so the grid is invalidated to draw the
            // change.
            itsGrid->ShowLinesTree = Value;
            itsGrid->Invalidate();
        }
    }

    // ---- The grid ----
    TkvCellLayouts& Grid_CellLayouts() const { return itsGrid->CellLayouts(); }
    void SetGrid_CellLayouts(const TkvCellLayouts& Value) { itsGrid->SetCellLayouts(Value); }
    TkvGrid_Columns& Grid_Columns() const { return itsGrid->Columns(); }
    void SetGrid_Columns(const TkvGrid_Columns& Value) { itsGrid->SetColumns(Value); }
    TkvGrid_SubGrids& Grid_SubGrids() const { return itsGrid->SubGrids(); }
    void SetGrid_SubGrids(const TkvGrid_SubGrids& Value) { itsGrid->SetSubGrids(Value); }
    bool Grid_HasHeaders() const { return itsGrid->HasHeaders(); }
    bool Grid_HasInfoCol() const { return itsGrid->HasInfoCol(); }
    void SetGrid_HasInfoCol(bool Value) { itsGrid->SetHasInfoCol(Value); }
    bool Grid_RowSelect() const { return itsGrid->RowSelect(); }
    void SetGrid_RowSelect(bool Value) { itsGrid->SetRowSelect(Value); }
    bool Grid_ExtendLastColumnToWidth() const { return itsGrid->ExtendLastColumnToWidth(); }
    void SetGrid_ExtendLastColumnToWidth(bool Value) { itsGrid->SetExtendLastColumnToWidth(Value); }
    bool Grid_UserSortEnable() const { return itsGrid->UserSortEnable; }
    void SetGrid_UserSortEnable(bool Value) { itsGrid->UserSortEnable = Value; }
    bool Grid_MultiSelect() const { return itsGrid->MultiSelect(); }
    void SetGrid_MultiSelect(bool Value) { itsGrid->SetMultiSelect(Value); }
    // True only when both focus rectangles are on, while the setter sets both to one value.
    bool GridFocusRects() const { return itsGrid->FocusRect_Cell && itsGrid->FocusRect_Grid; }
    void SetGridFocusRects(bool Value) {
        itsGrid->FocusRect_Cell = Value;
        itsGrid->FocusRect_Grid = Value;
        itsGrid->Invalidate();
    }
    bool GridStopEditOnFocusChange() const { return itsGrid->StopEditOnFocusChange; }
    void SetGridStopEditOnFocusChange(bool Value) { itsGrid->StopEditOnFocusChange = Value; }
    // The images of the tree and of the grid; 0 for none. A handle that
    // names no image list is refused and changes nothing.
    HIMAGELIST ImageList() const { return itsGrid->ImageList(); }
    // Looks the handle up before touching either control, so a refused handle leaves the grid, the
    // tree and m_treeImages unchanged.
    void SetImageList(HIMAGELIST Value) {
        std::shared_ptr<kv::ImageList> images;
        if (Value) {
            images = ImageListTable().Find(Value);
            // Any non-zero handle that the table does not know is refused with EInvalidHandle.
            if (!images) throw EInvalidHandle("Invalid handle");
        }
        // A zero handle clears both sides: images stays empty, so the tree gets a null list and
        // the held reference is released.
        itsGrid->SetImageList(Value);
        // The tree draws from the list itself; holding it keeps the tree
        // drawing should the host destroy the handle first.
        itsTree->SetImages(images.get());
        m_treeImages = std::move(images);
    }

    // ---- The date scaler ----
    const std::string& DateFormat() const { return itsDateScaler->DateFormat(); }
    void SetDateFormat(const std::string& Value) { itsDateScaler->SetDateFormat(Value); }
    const std::string& TimeFormat() const { return itsDateScaler->TimeFormat(); }
    void SetTimeFormat(const std::string& Value) { itsDateScaler->SetTimeFormat(Value); }
    bool IndicatorOn() const { return itsDateScaler->IndicatorOn(); }
    void SetIndicatorOn(bool Value) { itsDateScaler->SetIndicatorOn(Value); }
    int PixelsForModeSwitch() const { return itsDateScaler->PixelsForModeSwitch(); }
    void SetPixelsForModeSwitch(int Value) { itsDateScaler->SetPixelsForModeSwitch(Value); }
    double Scale() { return itsDateScaler->Scale(); }
    void SetScale(double Value) { itsDateScaler->SetScale(Value); }
    TDateTime Start() const { return itsDateScaler->Start(); }
    void SetStart(TDateTime Value) { itsDateScaler->SetStart(Value); }
    TDateTime Stop() const { return itsDateScaler->Stop(); }
    void SetStop(TDateTime Value) { itsDateScaler->SetStop(Value); }
    double ZoomFactor() const { return itsDateScaler->ZoomFactor(); }
    void SetZoomFactor(double Value) { itsDateScaler->SetZoomFactor(Value); }
    const TFont& FontScaler() const { return itsDateScaler->TextFont1(); }
    void SetFontScaler(const TFont& Value) { itsDateScaler->SetTextFont1(Value); }
    TCursor CursorScaler() const { return itsDateScaler->Cursor(); }
    void SetCursorScaler(TCursor Value) { itsDateScaler->SetCursor(Value); }
    int FirstDayOfWeekScaler() const { return itsDateScaler->FirstDayOfWeek(); }
    void SetFirstDayOfWeekScaler(int Value) { itsDateScaler->SetFirstDayOfWeek(Value); }
    TLookAndFeel LookAndFeel() const { return itsDateScaler->LookAndFeel(); }
    void SetLookAndFeel(TLookAndFeel Value) { itsDateScaler->SetLookAndFeel(Value); }
    TScrollButtons ScrollButtons() const { return itsDateScaler->ScrollButtons(); }
    void SetScrollButtons(TScrollButtons Value) { itsDateScaler->SetScrollButtons(Value); }
    TDateTime MinStart() const { return itsDateScaler->MinStart(); }
    void SetMinStart(TDateTime Value) { itsDateScaler->SetMinStart(Value); }
    TDateTime MaxStop() const { return itsDateScaler->MaxStop(); }
    void SetMaxStop(TDateTime Value) { itsDateScaler->SetMaxStop(Value); }
    TkvHiddenHours HiddenHours() const { return itsDateScaler->HiddenHours(); }
    void SetHiddenHours(TkvHiddenHours Value) { itsDateScaler->SetHiddenHours(Value); }
    TkvHiddenDays HiddenDays() const { return itsDateScaler->HiddenDays(); }
    void SetHiddenDays(TkvHiddenDays Value) { itsDateScaler->SetHiddenDays(Value); }
    bool RescaleWithCtrl() const { return itsDateScaler->RescaleWithCtrl(); }
    void SetRescaleWithCtrl(bool Value) { itsDateScaler->SetRescaleWithCtrl(Value); }
    TColor ColorScaler() const { return itsDateScaler->Color(); }
    // The scaler's colour also fills the holder panel, the panels above the tree and the bar, and
    // the control itself, so the whole top band matches.
    void SetColorScaler(TColor Value) {
        itsDateScaler->SetColor(Value);
        PanelScaleAndGantHolder->SetColor(Value);
        PanelAboveTree->SetColor(Value);
        PanelAboveScrollBar->SetColor(Value);
        SetColor(Value);
    }

    // ---- Layout ----
    int TreeWidth() const { return PanelLeft->Width(); }
    // The tree width is PanelLeft's width.
    void SetTreeWidth(int Value) { PanelLeft->SetWidth(Value); }
    // Read only, and true only while the page control is visible.
    bool UseTabSheets() const { return PageControl->Visible(); }

protected:
    // Whether the grid is the left side now.
    bool GridShown() const { return itsGrid && itsGrid->Visible(); }

private:
    // Holds the list found by SetImageList, or nothing after a zero handle, for as long as the
    // tree draws from it.
    std::shared_ptr<kv::ImageList> m_treeImages; // the tree's images, while set
};

} // namespace kv
