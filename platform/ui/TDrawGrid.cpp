/*
 * Implements an owner-drawn grid whose column widths and row heights live in two vectors, so their
 * sizes are ColCount and RowCount. Every geometry query (FixedWidth, CellRect, MouseToCell,
 * RowLineAt, Paint) walks those vectors from TopRow and, for scrolling columns, from LeftCol,
 * adding GridLineWidth after each cell. Setters keep FixedCols, LeftCol, TopRow and the dragged
 * row inside the current counts, then repaint and call the RowHeightsChanged or ColWidthsChanged
 * hook. A row-size drag runs MouseDown, then MouseMove, then MouseUp, which writes the height
 * through SetRowHeights with m_userSizingNext set. Calls into handlers are wrapped in TAliveGuard.
 */
#include "platform/ui/TDrawGrid.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Frame3D.h"

namespace kv {

// Five columns and five rows at the default sizes. With m_fixedCols 1 and m_leftCol 1, column 0
// starts fixed and the scrolling part begins right after it.
TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle = {csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    m_colWidths.assign(5, m_defaultColWidth);
    m_rowHeights.assign(5, m_defaultRowHeight);
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    SetColor(clWindow);
}

TDrawGrid::~TDrawGrid() {
    Destroying();
}

// Zero is allowed: a zero-high row or zero-wide column stays in the grid and shows only its grid
// lines.
void TDrawGrid::CheckSize(int value) const {
    if (value < 0) throw EInvalidArgument("A grid row or column cannot be smaller than 0 pixels");
}

// Shared tail of each height change made outside a drag, so the hook always runs after the repaint
// is queued.
void TDrawGrid::HeightsChanged() {
    Invalidate();
    RowHeightsChanged();
}

void TDrawGrid::WidthsChanged() {
    Invalidate();
    ColWidthsChanged();
}

// The grid keeps at least one column. FixedCols is lowered first so the clamp's lower bound never
// passes its upper one. For example, 5 columns with FixedCols 3 shrunk to 2 give FixedCols 1 and
// LeftCol clamped into 1..1.
void TDrawGrid::SetColCount(int value) {
    value = std::max(1, value);
    if (value == ColCount()) return;
    m_colWidths.resize(static_cast<size_t>(value), m_defaultColWidth);
    m_fixedCols = std::min(m_fixedCols, value - 1);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, value - 1);
    WidthsChanged();
}

// Rows may drop to zero. A dragged row that no longer exists ends the drag. For example, 10 rows
// with TopRow 8 set to 5 calls SetTopRow(4); set to 0, SetTopRow(-1) clamps to 0.
void TDrawGrid::SetRowCount(int value) {
    value = std::max(0, value);
    if (value == RowCount()) return;
    if (m_sizingRow >= value) m_sizingRow = -1;
    m_rowHeights.resize(static_cast<size_t>(value), m_defaultRowHeight);
    if (m_topRow > std::max(0, value - 1)) SetTopRow(value - 1);
    HeightsChanged();
}

// Unlike SetColCount, this throws instead of clamping. LeftCol is raised so it never points into
// the fixed part.
void TDrawGrid::SetFixedCols(int value) {
    if (value < 0 || value >= ColCount()) throw EInvalidArgument("Fixed column count out of range");
    m_fixedCols = value;
    m_leftCol = std::max(m_leftCol, value);
    Invalidate();
}

// Overwrites every existing column width, not only columns added later; one WidthsChanged covers
// them all.
void TDrawGrid::SetDefaultColWidth(int value) {
    CheckSize(value);
    m_defaultColWidth = value;
    std::fill(m_colWidths.begin(), m_colWidths.end(), value);
    WidthsChanged();
}

void TDrawGrid::SetDefaultRowHeight(int value) {
    CheckSize(value);
    m_defaultRowHeight = value;
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), value);
    HeightsChanged();
}

int TDrawGrid::ColWidths(int index) const {
    CheckListIndex(index, ColCount());
    return m_colWidths[static_cast<size_t>(index)];
}

void TDrawGrid::SetColWidths(int index, int value) {
    CheckListIndex(index, ColCount());
    CheckSize(value);
    int& width = m_colWidths[static_cast<size_t>(index)];
    if (width == value) return;
    width = value;
    WidthsChanged();
}

int TDrawGrid::RowHeights(int index) const {
    CheckListIndex(index, RowCount());
    return m_rowHeights[static_cast<size_t>(index)];
}

// The drag flag is read and cleared before the no-change return, so a flag set by MouseUp never
// carries over to a later write. UserSizing is true only while RowHeightsChanged runs for a drag's
// write.
void TDrawGrid::SetRowHeights(int index, int value) {
    CheckListIndex(index, RowCount());
    CheckSize(value);
    // Only the drag's own write is the user's, not the writes its handlers make.
    bool user = std::exchange(m_userSizingNext, false);
    int& height = m_rowHeights[static_cast<size_t>(index)];
    if (height == value) return;
    height = value;
    Invalidate();
    TAliveGuard alive(this); // a handler may free the grid
    // Cleared again on both the normal and the exceptional exit, but only if the grid still
    // exists.
    m_userSizing = user;
    try {
        RowHeightsChanged();
    } catch (...) {
        if (alive.Alive()) m_userSizing = false;
        throw;
    }
    if (alive.Alive()) m_userSizing = false;
}

// index may equal RowCount to append. An insert at or above TopRow moves TopRow down one so the
// same row stays first: TopRow 3 with an insert at 2 or 3 gives 4. A grid that was empty keeps
// TopRow 0.
void TDrawGrid::InsertRow(int index) {
    if (index < 0 || index > RowCount()) throw ListIndexError(index);
    m_rowHeights.insert(m_rowHeights.begin() + index, m_defaultRowHeight);
    m_sizingRow = -1;
    if (index <= m_topRow && RowCount() > 1) {
        ++m_topRow;
        TopLeftChanged();
    }
    HeightsChanged();
}

// A delete above TopRow moves TopRow up one. Deleting the top row itself leaves TopRow on the row
// that slid into its place, clamped to the last row. For example, 5 rows with TopRow 4 and row 4
// deleted give TopRow 3.
void TDrawGrid::DeleteRow(int index) {
    CheckListIndex(index, RowCount());
    m_rowHeights.erase(m_rowHeights.begin() + index);
    m_sizingRow = -1;
    int top = m_topRow;
    if (index < m_topRow) --top;
    top = std::clamp(top, 0, std::max(0, RowCount() - 1));
    if (top != m_topRow) {
        m_topRow = top;
        TopLeftChanged();
    }
    HeightsChanged();
}

// Clamps instead of throwing; with no rows the range is 0..0.
void TDrawGrid::SetTopRow(int value) {
    value = std::clamp(value, 0, std::max(0, RowCount() - 1));
    if (value == m_topRow) return;
    m_topRow = value;
    Invalidate();
    TopLeftChanged();
}

// max keeps the upper bound from dropping below FixedCols, so std::clamp always gets lo <= hi.
void TDrawGrid::SetLeftCol(int value) {
    value = std::clamp(value, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
    if (value == m_leftCol) return;
    m_leftCol = value;
    Invalidate();
    TopLeftChanged();
}

void TDrawGrid::TopLeftChanged() {
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TDrawGrid::SetGridLineWidth(int value) {
    CheckSize(value);
    m_gridLineWidth = value;
    Invalidate();
}

void TDrawGrid::SetOptions(TGridOptions value) {
    m_options = value;
    Invalidate();
}

void TDrawGrid::SetFixedColor(TColor value) {
    m_fixedColor = value;
    Invalidate();
}

// Each fixed column counts its width plus one grid line: two fixed columns of 64 with line width 1
// give 130. This is the x where scrolling columns start and the band where row sizing is grabbed.
int TDrawGrid::FixedWidth() const {
    int width = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        width += m_colWidths[static_cast<size_t>(c)] + m_gridLineWidth;
    return width;
}

// A cell that is only partly shown keeps its full size. The result is empty for rows above TopRow,
// scrolled-away columns and cells starting past the client area. For example, with default sizes,
// line width 1, TopRow 0 and LeftCol 1, cell (2,1) gives x = 65 + 65 = 130 and y = 24 + 1 = 25.
TRect TDrawGrid::CellRect(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= ColCount() || ARow < m_topRow || ARow >= RowCount()) return {};
    if (ACol >= m_fixedCols && ACol < m_leftCol) return {};
    int x = 0;
    if (ACol < m_fixedCols) {
        for (int c = 0; c < ACol; ++c)
            x += m_colWidths[static_cast<size_t>(c)] + m_gridLineWidth;
    } else {
        x = FixedWidth();
        for (int c = m_leftCol; c < ACol; ++c)
            x += m_colWidths[static_cast<size_t>(c)] + m_gridLineWidth;
    }
    int y = 0;
    for (int r = m_topRow; r < ARow; ++r)
        y += m_rowHeights[static_cast<size_t>(r)] + m_gridLineWidth;
    TRect r = TRect::FromSize(x, y, m_colWidths[static_cast<size_t>(ACol)],
                              m_rowHeights[static_cast<size_t>(ARow)]);
    if (r.Left >= ClientWidth() || r.Top >= ClientHeight()) return {};
    return r;
}

// Each cell's hit band includes the grid line after it, so a click on a line belongs to the cell
// to its left or above it. With default widths, x 64 gives column 0 and x 65 gives column 1.
// Points past the last column or row leave -1.
void TDrawGrid::MouseToCell(int x, int y, int& ACol, int& ARow) const {
    ACol = ARow = -1;
    if (x < 0 || y < 0) return;
    int left = 0;
    for (int c = 0; c < ColCount(); ++c) {
        if (c >= m_fixedCols && c < m_leftCol) continue;
        int right = left + m_colWidths[static_cast<size_t>(c)] + m_gridLineWidth;
        if (x < right) {
            ACol = c;
            break;
        }
        left = right;
    }
    int top = 0;
    for (int r = m_topRow; r < RowCount(); ++r) {
        int bottom = top + m_rowHeights[static_cast<size_t>(r)] + m_gridLineWidth;
        if (y < bottom) {
            ARow = r;
            break;
        }
        top = bottom;
    }
}

// A row's line is grabbed from LineReach above its bottom edge to LineReach past the grid line
// below it. With default heights, row 0 is grabbed for y 22..26. Later rows overwrite found, so
// where bands overlap, as around zero-high rows, the lower row wins.
int TDrawGrid::RowLineAt(int y) const {
    int found = -1;
    int top = 0;
    for (int r = m_topRow; r < RowCount(); ++r) {
        int line = top + m_rowHeights[static_cast<size_t>(r)];
        if (y >= line - LineReach && y < line + m_gridLineWidth + LineReach) found = r;
        if (line - LineReach > y) break;
        top = line + m_gridLineWidth;
    }
    return found;
}

// Default drawing is only the OnDrawCell handler; Paint has already filled the cell and clipped
// the DC to it.
void TDrawGrid::DrawCell(int ACol, int ARow, TRect Rect, TGridDrawState State) {
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, Rect, State);
}

void TDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this); // OnMouseDown may free the grid
    TCustomControl::MouseDown(button, shift, x, y);
    if (!alive.Alive() || button != mbLeft) return;
    if (CanFocus() && !Focused()) SetFocus();
    // Only a left press inside the fixed columns with goRowSizing can start a drag.
    if (!m_options.Contains(goRowSizing) || x >= FixedWidth()) return;
    m_sizingRow = RowLineAt(y);
    if (m_sizingRow < 0) return;
    TRect cell = CellRect(0, m_sizingRow);
    m_sizingTop = cell.Top;
    m_sizingLine = cell.Top + m_rowHeights[static_cast<size_t>(m_sizingRow)];
    // The offset keeps the line from jumping to the pointer: a press at y 25 on a line at 24 gives
    // 1.
    m_grabOffset = y - m_sizingLine;
    Invalidate();
}

// Without a drag this only sets the split cursor over a grabbable line. During a drag the line
// follows the pointer minus the offset and never rises above the row's top, so the height shown
// never goes negative.
void TDrawGrid::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (m_sizingRow < 0) {
        bool onLine = m_options.Contains(goRowSizing) && x < FixedWidth() && RowLineAt(y) >= 0;
        SetCursor(onLine ? crVSplit : crDefault);
        return;
    }
    int line = std::max(m_sizingTop, y - m_grabOffset);
    if (line == m_sizingLine) return;
    m_sizingLine = line;
    Invalidate();
}

void TDrawGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && m_sizingRow >= 0) {
        int row = m_sizingRow;
        // Example: row top 25, offset 1 and a release at y 60 give a height of 34; a release above
        // the top gives 0.
        int height = std::max(0, y - m_grabOffset - m_sizingTop);
        Invalidate();
        TAliveGuard alive(this); // a size handler may free the grid
        // m_sizingRow stays set during the write, so handlers can still read SizingRow; row was
        // copied because a handler may change it.
        m_userSizingNext = true;
        try {
            SetRowHeights(row, height);
        } catch (...) {
            if (alive.Alive()) {
                m_userSizingNext = false;
                m_sizingRow = -1;
            }
            throw;
        }
        if (!alive.Alive()) return;
        m_userSizingNext = false;
        m_sizingRow = -1;
    }
    // Reached only if the grid survived the height handlers.
    TCustomControl::MouseUp(button, shift, x, y);
}

// Arrow, Home and End scroll TopRow; SetTopRow's clamp turns steps past either end into no-ops.
void TDrawGrid::KeyDown(uint16_t& key, TShiftState shift) {
    TAliveGuard alive(this); // OnKeyDown may free the grid
    TCustomControl::KeyDown(key, shift);
    if (!alive.Alive()) return;
    if (key == VK_DOWN)
        SetTopRow(m_topRow + 1);
    else if (key == VK_UP)
        SetTopRow(m_topRow - 1);
    else if (key == VK_HOME)
        SetTopRow(0);
    else if (key == VK_END)
        SetTopRow(RowCount() - 1);
}

void TDrawGrid::WndProc(TMessage& message) {
    switch (message.Msg) {
    // Answered without the base WndProc so dialog navigation leaves arrow keys to KeyDown.
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTARROWS;
        return;
    // Capture lost to another window with the button still down cancels the drag without writing a
    // height.
    case WM_CAPTURECHANGED:
        if (m_sizingRow >= 0 && static_cast<HWND>(message.LParam) != m_handle &&
            m_controlState.Contains(csLButtonDown)) {
            m_sizingRow = -1; // the drag was taken away: nothing changes
            Invalidate();
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

// Clears the client area, then walks rows from TopRow and shown columns left to right until the
// client edge. For each cell the grid lines to its right and below are drawn first; fixed cells
// use the goFixed options and clBtnShadow. A non-empty cell is filled, the canvas set up and
// DrawCell called with the DC clipped to the cell. Fixed cells then get a raised frame.
void TDrawGrid::Paint() {
    TControlCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    TRect all = ClientRect();
    FillColor(dc, all, Color());
    int fixedRight = FixedWidth();
    int y = 0;
    for (int r = m_topRow; r < RowCount() && y < all.Bottom; ++r) {
        int height = m_rowHeights[static_cast<size_t>(r)];
        int x = 0;
        for (int c = 0; c < ColCount() && x < all.Right; ++c) {
            if (c >= m_fixedCols && c < m_leftCol) continue;
            bool fixed = c < m_fixedCols;
            int width = m_colWidths[static_cast<size_t>(c)];
            TRect cell = TRect::FromSize(x, y, width, height);
            bool vertLine = m_options.Contains(fixed ? goFixedVertLine : goVertLine);
            bool horzLine = m_options.Contains(fixed ? goFixedHorzLine : goHorzLine);
            TColor line = fixed ? clBtnShadow : clSilver;
            if (m_gridLineWidth > 0) {
                if (vertLine)
                    FillColor(dc,
                              {cell.Right, y, cell.Right + m_gridLineWidth, cell.Bottom + m_gridLineWidth},
                              line);
                if (horzLine)
                    FillColor(dc,
                              {x, cell.Bottom, cell.Right + m_gridLineWidth, cell.Bottom + m_gridLineWidth},
                              line);
            }
            if (!cell.IsEmpty()) {
                TColor face = fixed ? m_fixedColor : Color();
                FillColor(dc, cell, face);
                canvas.Font().Assign(Font());
                canvas.Brush().SetStyle(bsSolid);
                canvas.Brush().SetColor(face);
                TGridDrawState state;
                if (fixed) state += gdFixed;
                TAliveGuard alive(this); // OnDrawCell may free the grid
                // The DC is saved around DrawCell and restored on both exits, so a handler's clip
                // or drawing state never leaks into the next cell.
                int saved = SaveDC(dc);
                IntersectClipRect(dc, cell.Left, cell.Top, cell.Right, cell.Bottom);
                try {
                    DrawCell(c, r, cell, state);
                } catch (...) {
                    RestoreDC(dc, saved);
                    throw;
                }
                RestoreDC(dc, saved);
                // The DC is already restored, so a freed grid can be left at once.
                if (!alive.Alive()) return;
                if (fixed) {
                    TRect edge = cell;
                    Frame3D(dc, edge, clBtnHighlight, clBtnShadow, 1);
                }
            }
            x = cell.Right + m_gridLineWidth;
        }
        y += height + m_gridLineWidth;
    }
    // The drag line spans the client width or the fixed part, whichever is wider.
    if (m_sizingRow >= 0)
        FillColor(dc, {0, m_sizingLine, std::max(fixedRight, all.Right), m_sizingLine + 1}, clBtnText);
}

} // namespace kv
