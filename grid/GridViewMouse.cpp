// The grid view's mouse: selection and pending clicks, sizing columns and
// rows at their borders, header sorting, tree buttons, automatic drag and
// auto edit.
#include <algorithm>
#include <cstdlib>

#include "grid/TBabGridView_Custom.h"
#include "platform/ui/TMouse.h"
#include "platform/win/Cursors.h"

namespace kv {

namespace {

// The border under a point inside one grid: the cell left of or above it.
TBabCell* BorderIn(TBabGridCell& grid, int X, int Y, bool& IsColumn) {
    // The two probes sit 2 pixels up-left and 2 pixels down-right of the point, so a point within
    // 2 pixels of a line between cells puts them in different cells. Example: header cells (2,0)
    // and (3,0) under the two probes give IsColumn true and return cell (2,0).
    int c1, r1, c2, r2;
    grid.HitIndex(X - 2, Y - 2, c1, r1);
    grid.HitIndex(X + 2, Y + 2, c2, r2);
    if (c1 < 0 || r1 < 0) return nullptr;
    TBabCell* first = grid.Matrix().Cell(c1, r1);
    if (!first) return nullptr;
    if (first->IsGridCell()) {
        // A border inside a nested grid wins over one found in the grid holding it.
        if (TBabCell* inner = BorderIn(*static_cast<TBabGridCell*>(first), X, Y, IsColumn)) return inner;
    }
    // Only a fixed (header) row or column offers a border, so plain cells never start a sizing.
    const bool firstFixed = r1 < grid.FixedRows() || c1 < grid.FixedCols();
    if (!firstFixed) return nullptr;
    const bool secondOutside = c2 < 0 || r2 < 0;
    const bool secondFixed = !secondOutside && (r2 < grid.FixedRows() || c2 < grid.FixedCols());
    // The border counts only when the second probe is outside the grid, or is a different fixed
    // cell; a second probe in a plain cell or in the same cell gives no border.
    if (!secondOutside && !(secondFixed && (c2 != c1 || r2 != r1))) return nullptr;
    IsColumn = c1 != c2;
    return first;
}

bool InSquare(int x, int y, TPoint centre) {
    // The square is half-open, 6 by 6 pixels: for a centre at (100,50), x from 97 to 102 passes
    // and 103 fails.
    return x >= centre.X - 3 && x < centre.X + 3 && y >= centre.Y - 3 && y < centre.Y + 3;
}

} // namespace

TBabCell* TBabGridView_Custom::BorderAt(int X, int Y, bool& IsColumn) {
    // BorderIn writes IsColumn only when it finds a border, so it is cleared here for callers that
    // find none.
    IsColumn = false;
    return BorderIn(*m_root, X, Y, IsColumn);
}

void TBabGridView_Custom::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Base handlers and user events can destroy the view, so each step after one checks the guard
    // before touching members.
    TAliveGuard alive(this);
    TkvOffscreenPaint::MouseDown(Button, Shift, X, Y);
    if (!alive.Alive()) return;
    m_pendingClick = false;
    m_pendingClickCell = nullptr;
    m_lastMouseX = X;
    m_lastMouseY = Y;
    bool isColumn = false;
    TBabCell* border = BorderAt(X, Y, isColumn);
    // At design time a press only arms a border sizing; selection, sorting and editing are
    // skipped.
    if (ComponentState().Contains(csDesigning)) {
        if (border) {
            m_mouseDownX = X;
            m_mouseDownY = Y;
            m_resizeCell = border;
            m_resizeMode = isColumn ? 1 : 2;
        }
        return;
    }
    const bool left = Button == mbLeft;
    const bool dbl = Shift.Contains(ssDouble);
    const bool wasEditing = m_editing;
    // A double press or a press during editing leaves the focus where it is.
    if (!m_editing && !dbl && CanFocus() && !Focused()) SetFocus();
    if (Button == mbRight && m_editing) StopEdit();
    TBabCell* cell = m_root->CellAt(X, Y, true);
    // The handler may change the grid, so the cell under the press is looked up again afterwards.
    if (Button == mbRight && OnRightClick) {
        OnRightClick(this, cell);
        if (!alive.Alive()) return;
        cell = m_root->CellAt(X, Y, true);
    }
    const bool plainCell = cell && !cell->IsFixed();
    if (plainCell) m_root->SetFocusedCell(cell);
    bool onCheckBox = false;
    if (!m_editing) {
        if (plainCell) {
            TRect rect;
            cell->GetRect(rect);
            // A left press inside a check box cell starts an edit that toggles the box at once.
            if (left && EditKind(cell) == kEditKindCheckBox && rect.Contains({X, Y})) {
                onCheckBox = true;
                m_toggleOnStart = true;
                StartEditIfAllowed();
            }
            // A press on a cell that is already selected holds its selection change back until
            // MouseUp or DoEndDrag, so dragging a multi-cell selection does not first reduce it to
            // this cell.
            if (left && cell->GetSelected()) {
                m_pendingClick = true;
                m_pendingClickCell = cell;
                m_pendingClickShift = Shift;
            } else if (left) {
                m_root->ClickSelect(cell, Shift);
            }
        } else if (!cell && left) {
            // A press below the last row: a plain one clears the selection.
            m_root->ClickSelect(nullptr, Shift);
        }
        // A plain right press on a focused cell that is not selected makes that cell the whole
        // selection, as if clicked with no keys held.
        if (Button == mbRight && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
            TBabCell* focused = m_root->FocusedCell();
            if (focused && !focused->GetSelected()) m_root->ClickSelect(focused, {});
        }
    }
    // The press point is kept as the origin for the size delta in MouseUp and the drag threshold
    // in MouseMove. Sizing starts at 0 and is set again below only for a border.
    m_mouseDownX = X;
    m_mouseDownY = Y;
    m_resizeMode = 0;
    if (m_editing) return;
    bool onButton = false;
    if (!border) {
        TRect rect;
        if (cell) cell->GetRect(rect);
        // Sorting needs a left press in a header row at least 2 pixels inside the cell, leaving
        // the edges to sizing. Pressing the sorted cell again flips the order, and a new cell
        // starts ascending.
        if (left && cell && cell->Parent && cell->RowIndex() < cell->Parent->FixedRows() &&
            rect.Inflate(-2, -2).Contains({X, Y}) && CanSortByCell(cell)) {
            m_sortDescending = cell == m_sortCell ? !m_sortDescending : false;
            m_sortCell = cell;
            ColumnSort(cell, m_sortDescending);
            if (!alive.Alive()) return;
            Invalidate();
        } else if (TBabCell* focused = m_root->FocusedCell(); focused && IsTreeButtonCell(focused)) {
            TRect frame;
            focused->GetRect(frame);
            const TRect inner = frame.Inflate(-1, -1);
            const TRect box =
                ButtonBox({inner.Left, inner.Top, std::min(inner.Left + 15, inner.Right), inner.Bottom});
            // Besides the box itself, a press on the box's right edge column, top to bottom
            // inclusive, also counts.
            if (box.Contains({X, Y}) || (box.Right == X && Y >= box.Top && Y <= box.Bottom)) {
                onButton = true;
                ButtonClick(focused);
                if (!alive.Alive()) return;
            }
        }
    } else {
        // A double press on a column border fits the column and leaves the sizing mode at 0, so
        // MouseUp does not size it again.
        if (dbl && isColumn) {
            // The fitted width stands: a release without a move must not size again.
            SizeColumnToContent(border);
        } else {
            // Mode 1 sizes a column and mode 2 sizes a row. MouseMove draws the guide line and
            // MouseUp applies the size.
            m_resizeCell = border;
            m_resizeMode = isColumn ? 1 : 2;
        }
    }
    // Auto edit waits for a left press on a plain cell that stays put.
    if (left && AutoEditMode && plainCell && !border && !onButton && !onCheckBox && !wasEditing) {
        m_autoEditPoint = {X, Y};
        if (!m_autoEditTimer->Enabled()) m_autoEditTimer->SetEnabled(true);
    }
    // A drag can start only from a single left press on a plain cell, outside any border and not
    // during an edit.
    m_dragArmed = left && !dbl && !wasEditing && AutoDrag == dmAutomatic && plainCell && !border;
}

void TBabGridView_Custom::MouseMove(TShiftState Shift, int X, int Y) {
    TAliveGuard alive(this);
    TkvOffscreenPaint::MouseMove(Shift, X, Y);
    if (!alive.Alive()) return;
    m_lastMouseX = X;
    m_lastMouseY = Y;
    // With no sizing under way, the cursor only shows whether a border is under the pointer.
    // During an edit no border is offered.
    if (m_resizeMode == 0) {
        bool isColumn = false;
        TBabCell* border = m_editing ? nullptr : BorderAt(X, Y, isColumn);
        SetCursorShape(border ? (isColumn ? crHSplit : crVSplit) : DefaultCursor);
    } else if (m_resizeMode == 1) {
        DrawXorLine({X, 0, X, Height()});
    } else {
        DrawXorLine({0, Y, Width(), Y});
    }
    if (m_dragArmed && Shift.Contains(ssLeft)) {
        const int threshold = Mouse().DragThreshold();
        // The drag starts once the pointer has moved beyond the threshold on either axis. With a
        // threshold of 5 and a press at (10,10), (16,10) starts it and (15,10) does not. The flag
        // is cleared first so the drag begins only once.
        if (std::abs(X - m_mouseDownX) > threshold || std::abs(Y - m_mouseDownY) > threshold) {
            m_dragArmed = false;
            BeginDrag(true);
        }
    }
}

void TBabGridView_Custom::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TAliveGuard alive(this);
    TkvOffscreenPaint::MouseUp(Button, Shift, X, Y);
    if (!alive.Alive()) return;
    m_dragArmed = false;
    // The mode is cleared before the resize, so events fired from ResizeItemBy already see no
    // sizing.
    const int mode = m_resizeMode;
    m_resizeMode = 0;
    if (mode != 0) {
        // Drawing the same line again with the inverting pen restores the pixels under it.
        if (m_xorLine.Left != -1) DrawXorLine(m_xorLine); // erases it
        m_xorLine = {-1, -1, -1, -1};
        // The delta is measured from the press. A column border pressed at x 120 and released at
        // 150 widens the column by 30.
        if (mode == 1)
            ResizeItemBy(X - m_mouseDownX, m_resizeCell, true);
        else
            ResizeItemBy(Y - m_mouseDownY, m_resizeCell, false);
        if (!alive.Alive()) return;
    }
    // A held-back click on a selected cell takes effect only now, on a release that did not end in
    // a drag.
    if (m_pendingClick) ApplyPendingClick(Shift);
}

void TBabGridView_Custom::ApplyPendingClick(TShiftState Shift) {
    TBabCell* cell = m_pendingClickCell;
    // The pending state is cleared before ClickSelect runs, so a click is never applied twice.
    m_pendingClick = false;
    m_pendingClickCell = nullptr;
    if (cell) m_root->ClickSelect(cell, Shift);
}

void TBabGridView_Custom::DoEndDrag(TObject* Target, int X, int Y) {
    TAliveGuard alive(this);
    TkvOffscreenPaint::DoEndDrag(Target, X, Y);
    if (!alive.Alive() || !m_pendingClick) return;
    TRect rect = m_pendingClickCell ? m_pendingClickCell->DrawnRect() : TRect{-1, -1, -1, -1};
    const TPoint drop{X, Y};
    // The held-back click applies only when the drop falls on the cell the press started on; any
    // other drop discards it.
    if (rect.Contains(drop))
        ApplyPendingClick(m_pendingClickShift);
    else
        m_pendingClick = false, m_pendingClickCell = nullptr;
}

void TBabGridView_Custom::DrawXorLine(const TRect& Line) {
    TControlCanvas& screen = Canvas();
    screen.Acquire();
    screen.Pen().SetStyle(psDot);
    screen.Pen().SetWidth(2);
    // The inverting pen makes each line its own eraser. The old line is removed first; asking for
    // the line already shown just erases it and leaves none, as MouseUp does.
    screen.Pen().SetMode(pmNot);
    auto draw = [&](const TRect& l) {
        screen.MoveTo(l.Left, l.Top);
        screen.LineTo(l.Right, l.Bottom);
    };
    if (m_xorLine.Left != -1) draw(m_xorLine);
    if (Line == m_xorLine) {
        m_xorLine = {-1, -1, -1, -1};
    } else {
        draw(Line);
        m_xorLine = Line;
    }
    // The pen is put back to plain solid drawing so later painting on the same canvas is not
    // inverted.
    screen.Pen().SetMode(pmCopy);
    screen.Pen().SetStyle(psSolid);
    screen.Pen().SetWidth(1);
}

void TBabGridView_Custom::ResizeItemBy(int Delta, TBabCell* Cell, bool IsColumn) {
    if (!Cell) return;
    TAxisContentItem* item = IsColumn ? Cell->ColumnItem : Cell->RowItem;
    if (!item) return;
    item->UserSizeSet = true;
    // The new size is never negative: a size of 80 dragged by -100 becomes 0. The structure is
    // then marked dirty so the layout runs again.
    item->SetUserSize(std::max(0, item->Size + Delta));
    if (OnAfterUserSize) OnAfterUserSize(this, Cell, IsColumn, item);
    MarkStructureDirty();
}

void TBabGridView_Custom::SizeColumnToContent(TBabCell* Cell) {
    TBabGridCell* grid = Cell ? Cell->Parent : nullptr;
    if (!grid || !Cell->ColumnItem) return;
    TCanvas& canvas = DrawCanvas();
    const int col = Cell->ColIndex();
    int widest = 0;
    const std::vector<TAxisContentItem*> rows = grid->YAxis().VisibleItems();
    for (TAxisContentItem* row : rows) {
        TBabCell* c = grid->Matrix().Cell(col, row->Index());
        // Nested grids, cells without a layout and wrap-and-fit cells are skipped, and so are
        // check box cells.
        if (!c || c->IsGridCell() || !c->LayoutProp || c->LayoutProp->WrapTextAndFit) continue;
        if (EditKind(c) == kEditKindCheckBox) continue;
        std::string text;
        bool isText = true, ticked = false;
        PrepareCanvas(canvas, c, text, isText, ticked);
        TRect r{0, 0, 0, 0};
        // Word breaking is removed and DT_CALCRECT only measures, so each text counts as one line
        // at its full width.
        canvas.DrawText(text, r, (TextFlags(c) & ~DT_WORDBREAK) | DT_CALCRECT);
        int width = r.Width() + 2;
        // A tree cell also needs 15 pixels for each inset level plus 16 for its button. A 60-pixel
        // text at inset 2 needs 62 + 30 + 16 = 108.
        if (IsTreeButtonCell(c)) width += CellInset(c) * 15 + 16;
        if (m_imageList && CellHasIcon(c)) {
            int w = 0, h = 0;
            ImageList_GetIconSize(m_imageList, w, h);
            width += w + 1;
        }
        widest = std::max(widest, width);
    }
    TAxisContentItem* item = Cell->ColumnItem;
    // When nothing measurable gives more than 4 pixels, the column keeps its current width.
    if (widest < 5) widest = item->Size;
    item->UserSizeSet = true;
    item->SetUserSize(widest);
    if (OnAfterUserSize) OnAfterUserSize(this, Cell, true, item);
    MarkStructureDirty();
}

void TBabGridView_Custom::DblClick() {
    TAliveGuard alive(this);
    TkvOffscreenPaint::DblClick();
    if (!alive.Alive() || m_editing) return;
    // The position is the last one recorded by MouseDown or MouseMove.
    TBabCell* cell = m_root->CellAt(m_lastMouseX, m_lastMouseY, true);
    if (!cell || cell->IsFixed()) return;
    bool isColumn;
    if (BorderAt(m_lastMouseX, m_lastMouseY, isColumn)) return;
    if (TBabCell* focused = m_root->FocusedCell(); focused == cell && IsTreeButtonCell(focused)) {
        TRect frame;
        focused->GetRect(frame);
        const TRect inner = frame.Inflate(-1, -1);
        // A double click on the focused cell's tree button box only toggles the button and opens
        // no editor.
        if (ButtonBox({inner.Left, inner.Top, inner.Left + 15, inner.Bottom})
                .Contains({m_lastMouseX, m_lastMouseY}))
            return;
    }
    StartEditIfAllowed();
}

void TBabGridView_Custom::AutoEditTimerFired(TObject*) {
    // The timer fires once for each press, because it is switched off before any check.
    m_autoEditTimer->SetEnabled(false);
    if (!AutoEditMode || m_editing || m_resizeMode != 0 || Dragging()) return;
    // The pointer must still be within 3 pixels of the press point. Otherwise the user has moved
    // away and no edit starts.
    if (!InSquare(m_lastMouseX, m_lastMouseY, m_autoEditPoint)) return;
    // Only the cell the press focused, and only while it still is.
    TBabCell* cell = m_root->CellAt(m_autoEditPoint.X, m_autoEditPoint.Y, true);
    if (!cell || cell->IsFixed() || cell != m_root->FocusedLeaf()) return;
    StartEditIfAllowed();
}

} // namespace kv
