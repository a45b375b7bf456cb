// The grid view's scrolling: the client area, the layout, the two scroll
// bars and their events, scrolling a cell into view, wheel and drag scrolling.
#include <algorithm>
#include <string>

#include "grid/TBabGridView_Custom.h"

namespace kv {

// The area is the whole control, less 5 pixels each way with a single border. When printing the
// bars take nothing; otherwise a shown horizontal bar takes its height off the bottom, and a
// shown, attached vertical bar takes its width off the right.
void TBabGridView_Custom::ClientArea(TRect& Rect) {
    Rect =
        BorderStyle() == bsSingle ? TRect{0, 0, Width() - 5, Height() - 5} : TRect{0, 0, Width(), Height()};
    if (IsPrinting()) return;
    if (HorzScrollBarVisible()) Rect.Bottom -= m_horzScrollBar->Height();
    if (VertScrollBarVisible() && !m_vertScrollBarDetached) Rect.Right -= m_vertScrollBar->Width();
}

bool TBabGridView_Custom::HorzScrollBarVisible() const {
    return m_horzScrollBar && m_horzScrollBar->Visible();
}

bool TBabGridView_Custom::VertScrollBarVisible() const {
    return m_vertScrollBar && m_vertScrollBar->Visible();
}

// Returns Index when it is out of range or not hidden. Otherwise it returns the nearest shown
// column to the right, then to the left, and Index itself when all are hidden. With columns 2 to 4
// hidden in 0..5, Index 3 gives 5, and with 5 hidden too it gives 1.
int TBabGridView_Custom::FirstVisibleCol(int Index) {
    TAxisContentList& x = m_root->XAxis();
    if (Index < 0 || Index >= x.Count() || !x.IsHiddenIndex(Index)) return Index;
    for (int i = Index + 1; i < x.Count(); ++i)
        if (!x.IsHiddenIndex(i)) return i;
    for (int i = Index - 1; i >= 0; --i)
        if (!x.IsHiddenIndex(i)) return i;
    return Index;
}

void TBabGridView_Custom::RebuildStructure() {
    m_root->Measure();
    m_root->SetLeftCol(FirstVisibleCol(m_root->LeftCol()));
}

void TBabGridView_Custom::Relayout() {
    StopEdit();
    // A scroll bar that appears or goes changes the area: lay out once more then.
    for (int pass = 0; pass < 2; ++pass) {
        TRect area;
        ClientArea(area);
        // m_inLayout marks only the root's layout call and is reset before any exception goes on.
        m_inLayout = true;
        try {
            m_root->Layout(area);
        } catch (...) {
            m_inLayout = false;
            throw;
        }
        m_inLayout = false;
        UpdateScrollBars();
        TRect after;
        ClientArea(after);
        // A second pass runs only when updating the bars changed the client area. Printing leaves
        // the bars alone, so one pass is enough.
        if (after == area || IsPrinting()) break;
    }
}

namespace {

// Sets the range, page and position, the page never beyond the range, and
// checks that the bar took them.
void SetBarParams(TScrollbar_kv& bar, int min, int max, int page, int position) {
    // The current page is first cut to the new range size, and set to 0 if it still exceeds it.
    // Then the range and the clamped position go in, and last the requested page, also capped at
    // the range size.
    bar.SetPageSize(std::min(bar.PageSize(), std::max(0, max - min + 1)));
    if (bar.PageSize() > max - min + 1) bar.SetPageSize(0);
    bar.SetParams(std::clamp(position, min, max), min, max);
    bar.SetPageSize(std::min(page, max - min + 1));
    if (bar.Max() != max) throw Exception(std::to_string(max) + std::to_string(bar.Max()));
}

} // namespace

void TBabGridView_Custom::UpdateBar(TScrollbar_kv& Bar, bool Rows) {
    TAxisContentList& axis = m_root->Axis(Rows);
    const int fixed = axis.FixedCount();
    const int origin = Rows ? m_root->TopRow() : m_root->LeftCol();
    // The maximum is taken against the new minimum, so an empty axis gets an empty range.
    const int max = std::max(fixed, axis.Count() - axis.HiddenCount() - 1);
    const int inView = Rows ? m_root->VisibleRowCount : m_root->VisibleColCount;
    const int page = std::max(1, inView - fixed);
    // Positions count shown items only: with 10 columns, 2 hidden and 1 fixed, the range is 1..7,
    // and a left column at index 6 with one hidden column before it sits at 5.
    const int position = std::min(axis.VisibleIndex(origin), max);
    bool allFit;
    if (Rows) {
        allFit = m_root->AllRowsFit;
    } else {
        TAxisContentList& x = m_root->XAxis();
        // A stretched last column also counts as fitting once the last laid-out column is the last
        // shown one.
        allFit = m_root->AllColumnsFit || (LastColumnFillsWidth() && x.VisibleIndex(m_root->LastVisibleCol) ==
                                                                         x.Count() - x.HiddenCount() - 1);
    }
    // The bar shows unless the view is at its start and everything fits. A hidden bar sends the
    // origin back to the first item after the fixed ones, for columns the nearest shown one.
    const bool visible = !(position <= fixed && allFit);
    SetBarParams(Bar, fixed, max, page, position);
    Bar.SetLargeChange(inView > 0 ? page : 1);
    const bool wasVisible = Bar.Visible();
    Bar.SetVisible(visible);
    if (visible) {
        MakeVisible(Bar, position);
    } else if (Rows) {
        m_root->SetTopRow(fixed);
    } else {
        m_root->SetLeftCol(FirstVisibleCol(fixed));
    }
    // Only the vertical bar reports a change of visibility, and only when it flips.
    if (Rows && wasVisible != visible && OnVertScrollBarVisibleChanged) OnVertScrollBarVisibleChanged(this);
}

void TBabGridView_Custom::UpdateScrollBars() {
    if (IsPrinting()) return;
    UpdateBar(*m_horzScrollBar, false);
    UpdateBar(*m_vertScrollBar, true);
    PlaceScrollBars();
}

void TBabGridView_Custom::PlaceScrollBars() {
    const int cw = ClientWidth(), ch = ClientHeight();
    const bool horz = HorzScrollBarVisible();
    const bool vert = VertScrollBarVisible() && !m_vertScrollBarDetached;
    const int thick = m_horzScrollBar->Height();
    const int vthick = m_vertScrollBar->Width();
    if (horz) m_horzScrollBar->SetBounds(0, ch - thick, cw - (vert ? vthick : 0), thick);
    if (vert) m_vertScrollBar->SetBounds(cw - vthick, 0, vthick, ch - (horz ? thick : 0));
    const int frame = FrameWidth();
    // Each reserved strip runs from the bar's edge plus the frame to the control's edge, plus one:
    // Height 200, bar top 180 and frame 2 give 19.
    SetReservedBottom(horz ? Height() - (m_horzScrollBar->Top() + frame) + 1 : 0);
    SetReservedRight(vert ? Width() - (m_vertScrollBar->Left() + frame) + 1 : 0);
}

void TBabGridView_Custom::ScrollBarScroll(TObject* Sender, TScrollCode Code, int& Position) {
    auto* bar = static_cast<TScrollbar_kv*>(Sender);
    // Keeps the page inside the range: with min 1, max 20 and page 5, position 18 becomes 16. The
    // result then maps back to an axis index past hidden items.
    if (Position + bar->PageSize() - 1 > bar->Max())
        Position = std::max(bar->Max() + 1 - bar->PageSize(), bar->Min());
    if (bar == m_horzScrollBar.get())
        m_root->SetLeftCol(m_root->XAxis().IndexFromVisible(Position));
    else
        m_root->SetTopRow(m_root->YAxis().IndexFromVisible(Position));
}

void TBabGridView_Custom::MakeVisible(TScrollbar_kv& Bar, int Index) {
    if (!Bar.HasScrollHandler()) return;
    int position = Bar.Position();
    // An index at or past the page's last slot moves the page so the index lands in its
    // second-to-last slot: position 10, page 5 and Index 14 give 11. An index at or before the
    // position becomes the position, not below Min.
    if (Index > position && Index >= position + Bar.PageSize() - 1)
        position = Index - Bar.PageSize() + 2;
    else if (Index <= position)
        position = std::max(Bar.Min(), Index);
    // A handler taking the position by reference, like ScrollBarScroll, can adjust it before the
    // bar stores it clamped to its range.
    Bar.OnScroll(&Bar, scPosition, position);
    Bar.SetPosition(std::clamp(position, Bar.Min(), Bar.Max()));
}

void TBabGridView_Custom::ScrollToFocused() {
    TBabCell* cell = m_root->FocusedCell();
    if (!cell) return;
    if (HorzScrollBarVisible()) MakeVisible(*m_horzScrollBar, m_root->XAxis().VisibleIndex(cell->ColIndex()));
    if (VertScrollBarVisible()) MakeVisible(*m_vertScrollBar, m_root->YAxis().VisibleIndex(cell->RowIndex()));
}

TScrollbar_kv& TBabGridView_Custom::SetVertScrollBarDetached(bool Flag) {
    // Only a real change acts. Reattaching puts the bar back under this control, and the bars and
    // layout are redone; the bar is returned either way.
    if (Flag != m_vertScrollBarDetached) {
        m_vertScrollBarDetached = Flag;
        if (!Flag) m_vertScrollBar->SetParent(this);
        UpdateScrollBars();
        LayoutDirty = true;
        Invalidate();
    }
    return *m_vertScrollBar;
}

bool TBabGridView_Custom::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TkvOffscreenPaint::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (WheelDelta == 0) return false;
    const bool away = WheelDelta > 0;
    if (VertScrollBarVisible()) {
        TScrollbar_kv& bar = *m_vertScrollBar;
        // Up asks for the slot before the position, down for the page's last slot, which
        // MakeVisible turns into a shift of one: position 10 with page 5 goes to 11.
        MakeVisible(bar, away ? bar.Position() - 1 : bar.Position() + bar.PageSize() - 1);
    } else if (TBabCell* focused = m_root->FocusedCell()) {
        // Without a vertical bar the wheel moves the focus one cell instead. Any nonzero delta
        // counts as handled.
        if (TBabCell* target = m_root->Navigate(focused, away ? nsUp : nsDown, false))
            m_root->SetFocusedCell(target);
    }
    return true;
}

void TBabGridView_Custom::DragAutoScroll(uint8_t Direction) {
    // 0 and 1 scroll the vertical bar back and forward by one, 2 scrolls the horizontal bar back
    // and any larger value forward, each only while that bar shows.
    if (Direction <= 1 && VertScrollBarVisible()) {
        TScrollbar_kv& bar = *m_vertScrollBar;
        MakeVisible(bar, Direction == 0 ? bar.Position() - 1 : bar.Position() + bar.PageSize() - 1);
    } else if (Direction >= 2 && HorzScrollBarVisible()) {
        TScrollbar_kv& bar = *m_horzScrollBar;
        MakeVisible(bar, Direction == 2 ? bar.Position() - 1 : bar.Position() + bar.PageSize() - 1);
    }
}

} // namespace kv
