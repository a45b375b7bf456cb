// The Gantt area's mouse: selecting on press and release, moving and copying
// the selected items (also into another row), resizing an item at an edge,
// dragging a dependency from one item to another, the rubber bands that
// follow the mouse straight on the window, snapping and autoscroll.
//
// Handlers of the events raised here may change the data at any time: every
// item the gesture refers to is dropped by ForgetItem the moment it leaves
// the chart, and each use after an event reads the member again.
#include <algorithm>
#include <exception>
#include <tuple>
#include <unordered_map>

#include "gantt/DrawLinkLine.h"
#include "gantt/TkvGant_ComBasic.h"
#include "platform/win/Cursors.h"

namespace kv {

namespace {
// HitItem looks this many pixels to the left again, so a press just past an item's right end still
// takes that item, as its right edge.
constexpr int kNearRightEdge = 5;
// Width in pixels of the resize grip at each end of an item.
constexpr int kEdgeWidth = 3;
// Items narrower than this are moved, not resized, when moving is favoured.
constexpr int kSmallItemWidth = 9;
// How far outside the area the mouse goes before a move becomes a platform drag.
constexpr int kDragOutsideMargin = 25;
} // namespace

TkvDataEntity_GantTime* TkvGant_ComBasic::HitItem(int X, int Y) {
    TkvDataEntity_GantTime* item = ItemAt(X, Y);
    // The flag is reset on every call and read by EdgeHit, so EdgeHit gives the right answer only
    // right after HitItem for the same point.
    m_nearRightEdge = false;
    if (!item) {
        item = ItemAt(X - kNearRightEdge, Y);
        m_nearRightEdge = item != nullptr;
    }
    return item;
}

// The near-right flag wins first. Items out of view and, with
// FavourMoveOverResizeOnSmallTimeItems, items under 9 pixels wide have no edge. Example: rectangle
// 100..130 gives ehLeft at X=101 and ehRight at X=128.
TEdgeHit TkvGant_ComBasic::EdgeHit(TkvDataEntity_GantTime* Item, int X, int Y) {
    if (m_nearRightEdge) return ehRight;
    TRect r = ItemRect(Item);
    if (r.Top == -1) return ehNone;
    if (FavourMoveOverResizeOnSmallTimeItems && r.Width() < kSmallItemWidth) return ehNone;
    if (TRect{r.Left, r.Top, r.Left + kEdgeWidth, r.Bottom}.Contains({X, Y})) return ehLeft;
    if (TRect{r.Right - kEdgeWidth, r.Top, r.Right, r.Bottom}.Contains({X, Y})) return ehRight;
    return ehNone;
}

bool TkvGant_ComBasic::CanEditNow(TkvDataEntity_GantTime* Item) {
    if (!Item) return false;
    // The reference keeps the object alive across GetCanEdit, and the watch tells whether the item
    // stayed in the chart. A dropped item answers false even when editing was allowed.
    ComPtr<TkvDataEntity_GantTime> keepAlive(Item);
    TItemWatch watch(*this, Item);
    bool canEdit = Item->GetCanEdit();
    return canEdit && watch.Item;
}

bool TkvGant_ComBasic::InChart(TkvDataEntity_GantTime* Item) const {
    TGantRow* row = Item ? Item->Row() : nullptr;
    return row && row->Gantt == this;
}

void TkvGant_ComBasic::MouseMoveModeCancel() {
    // The flag lets a cancel asked for inside OnGantAreaMouseDown end the gesture once that
    // handler returns.
    m_cancelRequested = true;
    EndAction();
}

void TkvGant_ComBasic::ForgetDrawnOutline() {
    // Drops the record of drawn outlines without inverting them again, so the next EraseOutlines
    // draws nothing. It does nothing while no gesture runs.
    if (m_mouseMode == mmNone) return;
    m_outlineDrawn = false;
    m_drawnOutlines.clear();
}

// ---- Selection ----

void TkvGant_ComBasic::ApplyClick(TkvDataEntity_GantTime* Item, TShiftState Shift) {
    TItemWatch watch(*this, Item);
    // Shift or Ctrl toggles the item alone. A plain click clears the selection and selects the
    // item; a plain click on empty space only clears.
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) {
        if (watch.Item) watch.Item->SetSelected(!watch.Item->Selected());
    } else {
        ClearSelections();
        if (watch.Item) watch.Item->SetSelected(true);
    }
    itsGA->Repaint();
}

void TkvGant_ComBasic::NoteSelection(TkvDataEntity* Item) {
    auto* item = dynamic_cast<TkvDataEntity_GantTime*>(Item);
    if (!item) return;
    // Keeps m_selectedItems in step with each item's Selected().
    if (item->Selected())
        m_selectedItems.insert(item);
    else
        m_selectedItems.erase(item);
}

// Orders the selection by the row's place in AllTimeItems, then the layer, then the index in the
// layer. Items not in a row of this chart are left out.
std::vector<TkvDataEntity_GantTime*> TkvGant_ComBasic::SelectedInWalkOrder() {
    struct Place {
        int Row = -1, Layer = -1, Index = -1;
        TkvDataEntity_GantTime* Item = nullptr;
    };
    std::vector<Place> places;
    places.reserve(m_selectedItems.size());
    std::unordered_map<const TkvDataList2lev*, int> rowPlaces;
    for (TkvDataEntity_GantTime* item : m_selectedItems) {
        TGantRow* row = item->Row();
        if (!row || row->Gantt != this || !row->DataLists) continue;
        // The layer is the index of the item's own list among the row's lists.
        places.push_back({-1, row->DataLists->IndexOf(item->GetOwner()), item->GetIndex(), item});
        rowPlaces.emplace(row->DataLists, -1);
    }
    // One pass over the rows' lists finds where each row stands; items of
    // one row need none.
    size_t found = rowPlaces.size() > 1 ? 0 : rowPlaces.size();
    // The walk stops as soon as every row in question has its place.
    for (int i = 0; i < AllTimeItems->Count() && found < rowPlaces.size(); ++i) {
        auto it = rowPlaces.find(AllTimeItems->DataList2Lev(i));
        if (it != rowPlaces.end() && it->second == -1) {
            it->second = i;
            ++found;
        }
    }
    for (Place& p : places)
        p.Row = rowPlaces[p.Item->Row()->DataLists];
    std::sort(places.begin(), places.end(), [](const Place& x, const Place& y) {
        return std::tie(x.Row, x.Layer, x.Index) < std::tie(y.Row, y.Layer, y.Index);
    });
    std::vector<TkvDataEntity_GantTime*> items;
    items.reserve(places.size());
    for (const Place& p : places)
        items.push_back(p.Item);
    return items;
}

// The press rectangles are stored in walk order; DrawOutlines offsets them, and ApplyMove uses
// their Top and Bottom to find a new row.
void TkvGant_ComBasic::SnapshotSelection() {
    m_dragOutlines.clear();
    for (TkvDataEntity_GantTime* item : SelectedInWalkOrder()) {
        TRect r = ItemRect(item);
        m_dragOutlines.push_back({r.Left, r.Top, r.Right, r.Bottom, item});
    }
    // Only items editable at the press take part. Asking may raise events
    // whose handlers drop items: those entries are nil by then.
    for (TDrawRect& entry : m_dragOutlines)
        if (entry.Item && !CanEditNow(entry.Item)) entry.Item = nullptr;
    // Entries dropped or not editable are removed, so a move touches only editable items.
    m_dragOutlines.erase(std::remove_if(m_dragOutlines.begin(), m_dragOutlines.end(),
                                        [](const TDrawRect& e) { return e.Item == nullptr; }),
                         m_dragOutlines.end());
}

// ---- Press ----

void TkvGant_ComBasic::GantAreaMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (m_destroying) return;
    // A press while an action still runs (a second button) ends it first.
    if (m_mouseMode != mmNone) EndAction();
    m_cancelRequested = false;
    m_mouseIsDown = true;
    if (itsGA->CanFocus()) itsGA->SetFocus();
    RefreshOthers(itsGA);
    // The press date and the scaler's start are kept, so the release can tell whether the scaler
    // stepped during the drag.
    m_pressDate = itsDateScaler->PixelToDate(X);
    m_pressScalerStart = itsDateScaler->Start();
    m_mouseDownItem = HitItem(X, Y);
    // The flag is copied because the handlers that run next may reset it. It is restored before
    // EdgeHit reads it.
    bool nearRightEdge = m_nearRightEdge;

    m_deferredSelect = false;
    // A press on an already selected item defers the click to the release, so dragging keeps a
    // multi-selection. In dependency mode the selection is left alone.
    if (m_stickyMode != smDependency) {
        if (m_mouseDownItem && m_mouseDownItem->Selected())
            m_deferredSelect = true;
        else
            ApplyClick(m_mouseDownItem, Shift);
    }
    if (OnClickGantArea) OnClickGantArea(this, m_mouseDownItem);
    if (Button == mbRight && OnRightClickGantArea) OnRightClickGantArea(this, m_mouseDownItem);
    SetCurrentItem(m_mouseDownItem);

    if (Button == mbLeft && m_mouseDownItem) {
        TkvDataEntity_GantTime* item = m_mouseDownItem;
        m_pressPoint = {X, Y};
        m_delta = {0, 0};
        m_outlineDrawn = false;
        m_drawnOutlines.clear();
        m_mouseMode = mmNone;
        m_sourceRow = item->Row();
        if (m_stickyMode == smDependency) {
            m_mouseMode = mmDependency;
            m_actionItem = item;
        } else if (TItemWatch watch(*this, item); CanEditNow(watch.Item) && watch.Item) {
            m_nearRightEdge = nearRightEdge;
            // An item with FixedSize of 1 or more is never resized, only moved.
            TEdgeHit edge = watch.Item->FixedSize < 1 ? EdgeHit(watch.Item, X, Y) : ehNone;
            if (edge != ehNone) {
                m_pressRect = m_outlineRect = ItemRect(watch.Item);
                // The pressed edge's date lets ApplyResize follow the mouse after the scaler has
                // stepped.
                m_pressEdgeDate =
                    itsDateScaler->PixelToDate(edge == ehLeft ? m_pressRect.Left : m_pressRect.Right);
                m_mouseMode = edge == ehLeft ? mmGrowLeft : mmGrowRight;
                m_actionItem = watch.Item;
            } else {
                // Ctrl copies. A double-click starts neither move nor copy.
                if (Shift.Contains(ssCtrl))
                    m_mouseMode = mmCopy;
                else if (!Shift.Contains(ssDouble))
                    m_mouseMode = mmMove;
                if (m_mouseMode != mmNone) SnapshotSelection();
            }
        }
    }
    // The sticky mode lasts for one press only.
    m_stickyMode = smNone;
    if (OnGantAreaMouseDown) OnGantAreaMouseDown(itsGA, Button, Shift, X, Y);
    if (m_cancelRequested) EndAction();
}

// ---- Move ----

void TkvGant_ComBasic::GantAreaMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (m_destroying) return;
    m_lastMousePoint = {X, Y};
    TCursor cursor = CursorGantArea;
    TGantRow* source = m_sourceRow;
    switch (m_mouseMode) {
    case mmNone: {
        TkvDataEntity_GantTime* item = HitItem(X, Y);
        if (OnHintInfo) {
            if (item)
                OnHintInfo(item, item->Start, item->Stop, item->Stop - item->Start);
            else
                OnHintInfo(nullptr, 0, 0, 0);
        }
        // The handler may have let the item go.
        item = HitItem(X, Y);
        if (m_stickyMode == smDependency) {
            cursor = DefaultLinkCursor;
        } else if (item && item->FixedSize < 1 && EdgeHit(item, X, Y) != ehNone) {
            TItemWatch watch(*this, item);
            TGantRow* row = item->Row();
            bool canResize = row && row->TimeItems_CanResize;
            if (canResize && CanEditNow(watch.Item) && watch.Item) cursor = crHSplit;
        }
        break;
    }
    case mmDependency:
        cursor = DefaultLinkCursor;
        HorzAutoScrollCheck(X);
        VertAutoScrollCheck(Y);
        EraseOutlines();
        m_delta = TPoint{X, Y} - m_pressPoint;
        DrawDependencyLine();
        break;
    case mmMove:
    case mmCopy:
        // The source row's flags decide whether the outlines follow the mouse in time, across
        // rows, or both.
        if (source && (source->TimeItems_CanMove || source->TimeItems_CanChangeRow)) {
            HorzAutoScrollCheck(X);
            VertAutoScrollCheck(Y);
            EraseOutlines();
            if (source->TimeItems_CanMove) m_delta.X = X - m_pressPoint.X;
            if (source->TimeItems_CanChangeRow) m_delta.Y = Y - m_pressPoint.Y;
            DrawOutlines();
            // Example: with an area 400 pixels wide, an X outside -25..425 ends the gesture and
            // starts a platform drag.
            TRect area =
                TRect{0, 0, itsGA->Width(), itsGA->Height()}.Inflate(kDragOutsideMargin, kDragOutsideMargin);
            if (StartDragWhenTimeMoveOutside && !area.Contains({X, Y})) {
                EndAction();
                itsGA->Repaint();
                itsGA->BeginDrag(true);
            }
        }
        break;
    case mmGrowLeft:
    case mmGrowRight:
        if (source && source->TimeItems_CanResize) {
            cursor = crHSplit;
            HorzAutoScrollCheck(X);
            EraseOutlines();
            m_delta = TPoint{X, Y} - m_pressPoint;
            m_outlineRect = m_pressRect;
            // Example: press rectangle 100..150 dragged 20 pixels left on the left edge gives an
            // outline of 80..150.
            if (m_mouseMode == mmGrowLeft)
                m_outlineRect.Left = m_pressRect.Left + m_delta.X;
            else
                m_outlineRect.Right = m_pressRect.Right + m_delta.X;
            DrawResizeOutline();
        }
        break;
    }
    // The cursor is set on every move, so it reverts once the mouse leaves an edge.
    itsGA->SetCursor(cursor);
    if (OnGantAreaMouseMove) OnGantAreaMouseMove(itsGA, Shift, X, Y);
}

// ---- Release ----

void TkvGant_ComBasic::GantAreaMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (m_destroying) return;
    VertAutoScrollTimer->SetEnabled(false);
    m_delta = TPoint{X, Y} - m_pressPoint;
    // Without a source row (none pressed, or forgotten by ForgetRow), the row under Y is used.
    TGantRow* source = m_sourceRow ? m_sourceRow : RowList->FindRowFromY(Y);
    m_mouseIsDown = false;
    // A handler's exception is held, so EndAction and the release handlers still run; it is
    // rethrown at the end.
    std::exception_ptr failure;
    try {
        switch (m_mouseMode) {
        case mmNone:
            break;
        case mmDependency: {
            EraseOutlines();
            StopStepping();
            TkvDataEntity_GantTime* target = ItemAt(X, Y);
            // A dependency is reported only when the release lands on an item and the pressed item
            // is still known.
            if (target && m_actionItem && OnDependencyAction) OnDependencyAction(m_actionItem, target);
            itsGA->Repaint();
            break;
        }
        case mmMove:
        case mmCopy: {
            EraseOutlines();
            StopStepping();
            bool timeAllowed = source && source->TimeItems_CanMove;
            int dY = source && source->TimeItems_CanChangeRow ? m_delta.Y : 0;
            // After the scaler has stepped, the same pixel stands for another date.
            bool timeMoved = timeAllowed && (m_delta.X != 0 || itsDateScaler->Start() != m_pressScalerStart);
            // A move that happened cancels the deferred click, so the dragged items stay selected.
            if (ApplyMove(X, timeMoved, dY, m_mouseMode == mmCopy)) m_deferredSelect = false;
            itsGA->Repaint();
            break;
        }
        case mmGrowLeft:
        case mmGrowRight:
            EraseOutlines();
            StopStepping();
            if (source && source->TimeItems_CanResize) ApplyResize(X);
            itsGA->Repaint();
            break;
        }
        // A press on a selected item without a move applies the click now.
        if (m_deferredSelect) {
            m_deferredSelect = false;
            ApplyClick(m_mouseDownItem, Shift);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // EndAction runs on every release, also after a failure, clearing the mode, the outlines and
    // the gesture's references.
    EndAction();
    if (OnHintInfo) {
        if (TkvDataEntity_GantTime* item = m_mouseDownItem)
            OnHintInfo(item, item->Start, item->Stop, item->Stop - item->Start);
        else
            OnHintInfo(nullptr, 0, 0, 0);
    }
    if (OnGantAreaMouseUp) OnGantAreaMouseUp(itsGA, Button, Shift, X, Y);
    if (failure) std::rethrow_exception(failure);
}

void TkvGant_ComBasic::EndAction() {
    EraseOutlines();
    StopStepping();
    if (VertAutoScrollTimer) VertAutoScrollTimer->SetEnabled(false);
    m_mouseMode = mmNone;
    m_dragOutlines.clear();
    m_actionItem = nullptr;
    m_sourceRow = nullptr;
}

void TkvGant_ComBasic::SnapMoved(TDateTime& S, TDateTime& E, TDateTime OldStart, TDateTime OldStop) {
    // PixelSpan is the date length of one pixel at the scaler's current zoom.
    SnapHandler->PixelSpan = itsDateScaler->PixelLenToDate(1);
    SnapHandler->SnapMove(S, E);
    if (MoveOver12Then24) SnapHandler->SnapDays(S, E, OldStart, OldStop);
    // Both ends snap to grids of their own: the stop never passes the start.
    if (E < S) E = S;
}

// Returns false when nothing was snapshotted or nothing moved. Example: pressing at a pixel dated
// 3.0 and releasing at one dated 5.5 moves every time-movable item by 2.5 before snapping.
bool TkvGant_ComBasic::ApplyMove(int X, bool TimeMoved, int DY, bool Copy) {
    if (m_dragOutlines.empty() || (!TimeMoved && DY == 0)) return false;
    TDateTime offset = TimeMoved ? itsDateScaler->PixelToDate(X) - m_pressDate : 0;
    itsGA->Updating([&] {
        // Hooks may drop items from the list while it is walked: read by index.
        for (size_t i = 0; i < m_dragOutlines.size(); ++i) {
            TkvDataEntity_GantTime* item = m_dragOutlines[i].Item;
            TGantRow* oldRow = item ? item->Row() : nullptr;
            if (!oldRow || oldRow->Gantt != this) continue;
            // Items in rows that forbid moving in time keep their dates, but may still change row.
            TDateTime t = oldRow->TimeItems_CanMove ? offset : 0;
            TDateTime s = item->Start + t, e = item->Stop + t;
            SnapMoved(s, e, item->Start, item->Stop);
            const TDrawRect& entry = m_dragOutlines[i];
            TGantRow* newRow = oldRow;
            // A row out of view has no rectangle: its item keeps its row.
            if (DY != 0 && entry.Top != -1 && oldRow->TimeItems_CanChangeRow)
                if (TGantRow* found = RowList->FindRowFromY(DY + entry.Top + (entry.Bottom - entry.Top) / 2))
                    newRow = found;
            if (Copy) {
                // A copy only raises OnGantTimeCopy with the new dates and rows; the item itself
                // is untouched.
                if (OnGantTimeCopy) OnGantTimeCopy(this, item, s, e, newRow, oldRow);
                continue;
            }
            TItemWatch watch(*this, item);
            // With MoveInTimeWhenMoveRow false, an item changing row keeps its dates here, and the
            // row handler gets the new ones.
            if (MoveInTimeWhenMoveRow || newRow == oldRow) {
                item->Start = s;
                item->Stop = e;
                item->DoInfoPush();
            }
            if (watch.Item && newRow != oldRow && OnGantTimeChangeRow)
                OnGantTimeChangeRow(this, watch.Item, s, e, newRow, oldRow);
        }
    });
    return true;
}

void TkvGant_ComBasic::ApplyResize(int X) {
    TkvDataEntity_GantTime* item = m_actionItem;
    if (!InChart(item)) return;
    // A stepped scaler makes the outline's pixels stand for other dates, so the edge date is then
    // derived from dates instead.
    bool scalerMoved = itsDateScaler->Start() != m_pressScalerStart;
    int dX = m_delta.X;
    if (dX == 0 && !scalerMoved) return;
    TDateTime s = item->Start, e = item->Stop;
    // Unless the scaler stepped meanwhile, the outline's pixel gives the date;
    // after a step the pressed edge's date moves with the mouse's date.
    auto edgeDate = [&](int PressPixel) {
        // Example: pressed right edge at pixel 150 and dX 20 gives the date of pixel 170.
        if (!scalerMoved) return itsDateScaler->PixelToDate(PressPixel + dX);
        return m_pressEdgeDate + (itsDateScaler->PixelToDate(X) - m_pressDate);
    };
    bool left = m_mouseMode == mmGrowLeft;
    if (left) {
        s = edgeDate(m_pressRect.Left);
        // Dragging past the other end stops at it, giving an item of zero length.
        if (s > e) s = e;
    } else {
        e = edgeDate(m_pressRect.Right);
        if (s > e) e = s;
    }
    SnapHandler->PixelSpan = itsDateScaler->PixelLenToDate(1);
    SnapHandler->SnapRange(s, e);
    // The two ends snap to grids of their own: the moved side stops at the other.
    if (s > e) (left ? s : e) = left ? e : s;
    item->Start = s;
    item->Stop = e;
    item->DoInfoPush();
}

// ---- Rubber bands ----

void TkvGant_ComBasic::ReportOutlineDates(const TRect& R) {
    // The same snapping as a resize is applied, so the hint shows the dates a release would give.
    TDateTime s = itsDateScaler->PixelToDate(R.Left), e = itsDateScaler->PixelToDate(R.Right);
    SnapHandler->PixelSpan = itsDateScaler->PixelLenToDate(1);
    SnapHandler->SnapRange(s, e);
    if (OnHintInfo) OnHintInfo(nullptr, s, e, e - s);
}

// The pen mode pmNot inverts the screen, so drawing the same shapes a second time restores it. The
// pen and brush are put back afterwards.
void TkvGant_ComBasic::DrawOnScreen(const std::function<void(TCanvas&)>& Draw) {
    TControlCanvas& screen = static_cast<TControlCanvas&>(itsGA->ScreenCanvas());
    screen.Acquire();
    TPenMode mode = screen.Pen().Mode();
    TPenStyle style = screen.Pen().Style();
    int width = screen.Pen().Width();
    TBrushStyle brush = screen.Brush().Style();
    screen.Pen().SetMode(pmNot);
    screen.Pen().SetStyle(psDot);
    screen.Pen().SetWidth(1);
    screen.Pen().SetColor(clBlack);
    screen.Brush().SetStyle(bsClear);
    Draw(screen);
    screen.Pen().SetMode(mode);
    screen.Pen().SetStyle(style);
    screen.Pen().SetWidth(width);
    screen.Brush().SetStyle(brush);
    screen.FreeHandle();
}

void TkvGant_ComBasic::DrawShape(TCanvas& Canvas, const TDrawnOutline& Shape) {
    if (Shape.Link) {
        DrawLinkLine(Shape.Rect.TopLeft(), Shape.Rect.BottomRight(), nullptr, 1, clBlack, Shape.Style,
                     Canvas);
        return;
    }
    const TRect& r = Shape.Rect;
    // The four sides, each without its end point, so that no corner is inverted twice.
    Canvas.MoveTo(r.Left, r.Top);
    Canvas.LineTo(r.Right - 1, r.Top);
    Canvas.LineTo(r.Right - 1, r.Bottom - 1);
    Canvas.LineTo(r.Left, r.Bottom - 1);
    Canvas.LineTo(r.Left, r.Top);
}

void TkvGant_ComBasic::ShowOutlines(std::vector<TDrawnOutline> Shapes) {
    // An empty set leaves the earlier record and flag as they are.
    if (Shapes.empty()) return;
    DrawOnScreen([&](TCanvas& canvas) {
        for (const TDrawnOutline& shape : Shapes)
            DrawShape(canvas, shape);
    });
    m_drawnOutlines = std::move(Shapes);
    m_outlineDrawn = true;
}

void TkvGant_ComBasic::EraseOutlines() {
    // Erasing draws the recorded shapes again. The record is cleared even when no window handle
    // exists to draw on.
    if (!m_outlineDrawn) return;
    m_outlineDrawn = false;
    std::vector<TDrawnOutline> shapes = std::move(m_drawnOutlines);
    m_drawnOutlines.clear();
    if (shapes.empty() || !itsGA->HandleAllocated()) return;
    DrawOnScreen([&](TCanvas& canvas) {
        for (const TDrawnOutline& shape : shapes)
            DrawShape(canvas, shape);
    });
}

void TkvGant_ComBasic::DrawOutlines() {
    std::vector<TDrawnOutline> shapes;
    shapes.reserve(m_dragOutlines.size());
    bool first = true;
    for (const TDrawRect& entry : m_dragOutlines) {
        TGantRow* row = entry.Item ? entry.Item->Row() : nullptr;
        // Items dropped, moved to another chart, or out of view get no outline.
        if (!row || row->Gantt != this || entry.Top == -1) continue;
        // Each item goes only where its own row lets it.
        int dx = row->TimeItems_CanMove ? m_delta.X : 0;
        int dy = row->TimeItems_CanChangeRow ? m_delta.Y : 0;
        TRect r = entry.Rect().Offset(dx, dy);
        shapes.push_back({r, false, tlsDefault});
        if (first) {
            first = false;
            // Only the first outline in walk order reports its dates to OnHintInfo.
            ReportOutlineDates(r);
        }
    }
    ShowOutlines(std::move(shapes));
}

void TkvGant_ComBasic::DrawResizeOutline() {
    TRect r = m_outlineRect;
    // Dragged past the other edge, the outline turns around.
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    ShowOutlines({{r, false, tlsDefault}});
    ReportOutlineDates(r);
}

void TkvGant_ComBasic::DrawDependencyLine() {
    // A user-drawn default is shown as tlsMSProject, since the rubber band is drawn by
    // DrawLinkLine.
    TLinkStyle style = DefaultLinkStyle == tlsUserDraw ? tlsMSProject : DefaultLinkStyle;
    TPoint end = m_pressPoint + m_delta;
    ShowOutlines({{TRect{m_pressPoint.X, m_pressPoint.Y, end.X, end.Y}, true, style}});
}

// ---- Autoscroll ----

void TkvGant_ComBasic::HorzAutoScrollCheck(int X) {
    // Outside the area on the left the scaler steps back; on the right it steps forward. A step
    // already running in that direction with its timer on is not started again.
    if (TimeItemAutoScroll == ttiaVert || TimeItemAutoScroll == ttiaNone) return;
    if (X < 0) {
        if (!itsDateScaler->SteppingBack() || !itsDateScaler->StepTimer().Enabled())
            itsDateScaler->StartStepDown();
        // The flag marks that this gesture started the stepping, so StopStepping stops only that.
        m_stepping = true;
    } else if (X > itsGA->Width()) {
        if (!itsDateScaler->SteppingForward() || !itsDateScaler->StepTimer().Enabled())
            itsDateScaler->StartStepUp();
        m_stepping = true;
    } else {
        // Stopping drops a change notice still owed: only while stepping runs.
        StopStepping();
    }
}

void TkvGant_ComBasic::StopStepping() {
    if (!m_stepping) return;
    m_stepping = false;
    itsDateScaler->StopStep();
}

void TkvGant_ComBasic::VertAutoScrollCheck(int Y) {
    // Example: with a height of 300, Y up to 4 scrolls up, Y above 295 scrolls down, and anything
    // between stops the timer.
    if (TimeItemAutoScroll != ttiaHorzAndVert && TimeItemAutoScroll != ttiaVert) {
        VertAutoScrollTimer->SetEnabled(false);
        return;
    }
    if (Y <= 4) {
        m_autoScrollDown = false;
        VertAutoScrollTimer->SetEnabled(true);
    } else if (Y > itsGA->Height() - 5) {
        m_autoScrollDown = true;
        VertAutoScrollTimer->SetEnabled(true);
    } else {
        VertAutoScrollTimer->SetEnabled(false);
    }
}

void TkvGant_ComBasic::VertAutoScrollTick(TObject*) {
    // The timer stops itself once the gesture has ended.
    if (m_destroying || m_mouseMode == mmNone) {
        VertAutoScrollTimer->SetEnabled(false);
        return;
    }
    // Only the grid scrolls this way; the tree keeps its place.
    if (m_useGridNotTree && itsGrid) itsGrid->DragAutoScroll(m_autoScrollDown ? 1 : 0);
}

// ---- Items that leave during a gesture ----

void TkvGant_ComBasic::ForgetItem(TkvDataEntity* Item) {
    // Clears every reference the gestures and the keyboard hold to the item, including every live
    // TItemWatch, so later code sees nullptr instead of a released item.
    if (!Item) return;
    if (Item == m_currentItem) SetCurrentItem(nullptr);
    if (Item == m_mouseDownItem) m_mouseDownItem = nullptr;
    if (Item == m_actionItem) m_actionItem = nullptr;
    m_selectedItems.erase(static_cast<TkvDataEntity_GantTime*>(Item));
    for (TDrawRect& entry : m_dragOutlines)
        if (entry.Item == Item) entry.Item = nullptr;
    for (TItemWatch* watch : m_watches)
        if (watch->Item == Item) watch->Item = nullptr;
}

void TkvGant_ComBasic::ForgetRow(TGantRow* Row) {
    if (Row == m_sourceRow) m_sourceRow = nullptr;
}

void TkvGant_ComBasic::ItemLeavingChart(TkvDataEntity* Item) {
    // The item is only remembered here. If it arrives again in this chart, ItemArrivedInChart
    // clears it; otherwise ForgetItemThatLeft drops it.
    m_leavingItem = Item;
    LinkEndMoved(Item);
}

void TkvGant_ComBasic::ItemArrivedInChart(TkvDataEntity* Item) {
    // It moved between two lists of this chart: it stays known.
    if (Item == m_leavingItem) m_leavingItem = nullptr;
    LinkEndMoved(Item);
    NoteSelection(Item);
}

void TkvGant_ComBasic::ForgetItemThatLeft() {
    TkvDataEntity* item = m_leavingItem;
    if (!item) return;
    m_leavingItem = nullptr;
    auto* time = dynamic_cast<TkvDataEntity_GantTime*>(item);
    TGantRow* row = time ? time->Row() : nullptr;
    // Forgotten only when the item no longer stands in a row of this chart.
    if (!row || row->Gantt != this) ForgetItem(item);
}

TkvGant_ComBasic::TItemWatch::TItemWatch(TkvGant_ComBasic& Gant, TkvDataEntity_GantTime* Watched)
    : Item(Watched), m_gant(Gant) {
    // Each watch registers itself, so ForgetItem can null its Item. The destructor removes it, so
    // a watch must not outlive the chart.
    m_gant.m_watches.push_back(this);
}

TkvGant_ComBasic::TItemWatch::~TItemWatch() {
    auto& w = m_gant.m_watches;
    w.erase(std::find(w.begin(), w.end(), this));
}

} // namespace kv
