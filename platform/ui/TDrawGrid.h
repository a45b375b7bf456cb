#pragma once
// TDrawGrid: a grid of cells whose content the owner draws (OnDrawCell).
// Fixed columns stay at the left, the other columns and all rows scroll by
// LeftCol and TopRow. Each cell is followed by a grid line GridLineWidth
// pixels wide, to its right and below it. Rows may be 0 pixels high, and a
// grid may have no rows at all. With goRowSizing the user drags a row's
// bottom line within the fixed columns to give the row another height.
//
// RowHeightsChanged and ColWidthsChanged follow every change of a height or
// width, whoever made it; UserSizing tells a handler that the change is a
// user's drag.
#include <vector>

#include "platform/ui/TCustomControl.h"

namespace kv {

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

using TDrawCellEvent = TMethod<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;

class TDrawGrid : public TCustomControl {
public:
    explicit TDrawGrid(TComponent* AOwner);
    ~TDrawGrid() override;

    // How far from a row's bottom line (either side) a press still grabs it.
    static constexpr int LineReach = 2;

    int ColCount() const { return static_cast<int>(m_colWidths.size()); }
    // At least 1; fewer columns than FixedCols lower FixedCols.
    void SetColCount(int value);
    int RowCount() const { return static_cast<int>(m_rowHeights.size()); }
    // At least 0; new rows are DefaultRowHeight high.
    void SetRowCount(int value);
    int FixedCols() const { return m_fixedCols; }
    // 0 .. ColCount - 1, else EInvalidArgument.
    void SetFixedCols(int value);

    int DefaultColWidth() const { return m_defaultColWidth; }
    // Every column takes the width.
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Every row takes the height.
    void SetDefaultRowHeight(int value);
    // EListError outside the columns or rows; EInvalidArgument for a negative size.
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);

    // A row put in at index (0 .. RowCount) with DefaultRowHeight, or taken
    // out; the rows after it move by one. TopRow stays on the same row where
    // that row remains.
    void InsertRow(int index);
    void DeleteRow(int index);

    // The first row shown; held within 0 .. RowCount - 1 (0 without rows).
    int TopRow() const { return m_topRow; }
    void SetTopRow(int value);
    // The first scrolling column shown.
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int value);

    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions value);
    // Kept for callers; this grid shows no scroll bars.
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value) { m_scrollBars = value; }
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor value);

    // The cell's rectangle in client coordinates; empty when it is not shown.
    TRect CellRect(int ACol, int ARow) const;
    // The cell under a client point; -1 parts where there is none.
    void MouseToCell(int x, int y, int& ACol, int& ARow) const;
    // The shown row whose bottom line is within reach of y, or -1.
    int RowLineAt(int y) const;
    // True while a user's drag applies its new size.
    bool UserSizing() const { return m_userSizing; }
    // The row being dragged (still while its new height is told), or -1.
    int SizingRow() const { return m_sizingRow; }

    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnTopLeftChanged;

protected:
    virtual void DrawCell(int ACol, int ARow, TRect Rect, TGridDrawState State);
    virtual void RowHeightsChanged() {}
    virtual void ColWidthsChanged() {}
    virtual void TopLeftChanged();

    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void WndProc(TMessage& message) override;

private:
    int FixedWidth() const;
    void CheckSize(int value) const;
    void HeightsChanged();
    void WidthsChanged();

    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    int m_fixedCols = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_topRow = 0;
    int m_leftCol = 1;
    int m_gridLineWidth = 1;
    TGridOptions m_options{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine};
    TScrollStyle m_scrollBars = ssBoth;
    TColor m_fixedColor = clBtnFace;

    int m_sizingRow = -1;
    int m_sizingTop = 0;  // the dragged row's top while dragging
    int m_sizingLine = 0; // where the dragged line is shown
    int m_grabOffset = 0; // mouse y minus the line
    bool m_userSizing = false;
    bool m_userSizingNext = false; // the next row height written is the drag's
};

} // namespace kv
