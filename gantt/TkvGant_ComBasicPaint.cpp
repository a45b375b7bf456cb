// The tree's scroll state kept in step with the control's scroll bar.
#include <algorithm>

#include "gantt/GantGeometry.h"
#include "gantt/TkvGant_ComBasic.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "paint/TDoLater.h"

namespace kv {

// ---- Scroll bars ----

void TkvGant_ComBasic::RequestScrollSync() {
    // Once teardown has begun no further sync is queued, so no deferred call reaches a control
    // that is being destroyed.
    if (m_destroying) return;
    // The sync is posted as a handler to run later rather than called here, so the tree's scroll
    // state is read after the caller has finished changing it.
    TDoLater::Post(TDoLaterHandler(this, &TkvGant_ComBasic::ScrollSync));
}

// Reads the tree's vertical scroll info, realigns and repaints the scaler and GA only when range
// or position changed, then mirrors the tree onto VertScrollBar unless the bar itself is moving
// the tree.
void TkvGant_ComBasic::ScrollSync(TObject*) {
    if (m_destroying || !m_constructed) return;
    TCustomTreeView::SCROLLINFO info;
    info.fMask = TCustomTreeView::SIF_ALL;
    // With no window handle or no scroll info the bar is disabled, and UpdateScrollBars then hides
    // it and its panels.
    if (!itsTree->HandleAllocated() || !itsTree->GetScrollInfo(TCustomTreeView::SB_VERT, info)) {
        VertScrollBar->SetEnabled(false);
        UpdateScrollBars();
        return;
    }
    // The cached m_sync values limit realigning and repainting to real changes in range or
    // position.
    if (info.nMin != m_syncMin || info.nMax != m_syncMax || info.nPos != m_syncPos) {
        m_syncMin = info.nMin;
        m_syncMax = info.nMax;
        m_syncPos = info.nPos;
        Realign();
        itsDateScaler->Invalidate();
        itsGA->Invalidate();
    }
    // While ScrollBarScrolled is moving the tree, writing the tree's values back onto the bar
    // would fight the user's drag.
    if (!m_scrollBarDriving) {
        int page = static_cast<int>(info.nPage);
        // The tree counts its rows from 0 to nMax: the bar is needed once they
        // outnumber the page, or while the tree is scrolled.
        bool enabled = page != 0 && (info.nMax - info.nMin + 1 > page || info.nPos != 0);
        VertScrollBar->SetEnabled(enabled);
        if (enabled) {
            // Keeps the range valid for clamp; for an empty range such as nMin 0 and nMax -1, max
            // becomes 0.
            int max = std::max(info.nMax, info.nMin);
            // The page size is zeroed first so the old page is not set against the new range while
            // it changes.
            VertScrollBar->SetPageSize(0);
            VertScrollBar->SetParams(std::clamp(info.nPos, info.nMin, max), info.nMin, max);
            // The page is capped at the row count: a page of 20 over rows 0 to 14 with the tree
            // scrolled gives a page of 15.
            VertScrollBar->SetPageSize(std::min(page, max - info.nMin + 1));
            VertScrollBar->SetLargeChange(page);
        }
    }
    UpdateScrollBars();
}

void TkvGant_ComBasic::UpdateScrollBars() {
    if (!PanelRight || !PanelAboveScrollBar || !VertScrollBar) return;
    // In grid mode the control's own bar stays hidden and only a detached grid bar placed on
    // PanelRight is shown.
    if (m_useGridNotTree) {
        VertScrollBar->SetVisible(false);
        TScrollbar_kv* gridBar =
            itsGrid && itsGrid->VertScrollBarDetached() ? &itsGrid->VertScrollBar() : nullptr;
        if (m_gridVerticalScrollOutOfGrid && gridBar && gridBar->Parent() == PanelRight) {
            bool shown = itsGrid->VertScrollBarVisible();
            PanelRight->SetVisible(shown);
            PanelAboveScrollBar->SetVisible(shown);
            gridBar->SetVisible(shown);
            gridBar->SetAlign(alNone);
            // The grid's bar starts below the grid header and the panel above the tree, so it
            // spans only the rows area.
            int top = GridHeaderHeight() + PanelAboveTree->Height();
            gridBar->SetBounds(0, top, PanelRight->Width(), std::max(0, PanelRight->Height() - top));
        } else {
            PanelRight->SetVisible(false);
            PanelAboveScrollBar->SetVisible(false);
        }
        return;
    }
    bool enabled = VertScrollBar->Enabled();
    VertScrollBar->SetVisible(enabled);
    PanelRight->SetVisible(enabled);
    PanelAboveScrollBar->SetVisible(enabled);
    // The host is told the bar's final position, range, page and state after every update.
    if (OnRealignScrollbar)
        OnRealignScrollbar(this, VertScrollBar->Position(), VertScrollBar->Min(), VertScrollBar->Max(),
                           VertScrollBar->PageSize(), enabled);
}

void TkvGant_ComBasic::ScrollBarScrolled(TObject*, TScrollCode, int& Position) {
    // The flag stops reentry while the bar is already moving the tree.
    if (m_scrollBarDriving) return;
    m_scrollBarDriving = true;
    try {
        int current = itsTree->RowOf(itsTree->TopItem());
        if (Position != current)
            // A position without a node leaves the tree where it is.
            if (TkvDataEntity_Tree* node = itsTree->EntityAtVisibleRow(Position)) {
                itsTree->SetTopEntity(node);
                // Records the tree's new top row as the synced position, so the sync that follows
                // does not count the bar's own move as a change.
                m_syncPos = itsTree->RowOf(itsTree->TopItem());
                itsGA->Invalidate();
            }
    } catch (...) {
        // The flag is cleared on an exception too; if it stayed set, later scrolling and syncing
        // would be blocked.
        m_scrollBarDriving = false;
        throw;
    }
    m_scrollBarDriving = false;
}

} // namespace kv
