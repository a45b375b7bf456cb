// The Gantt area's paint and the tree's scroll state kept in step with the
// control's scroll bar.
#include <algorithm>

#include "gantt/GantGeometry.h"
#include "gantt/TkvGant_ComBasic.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "paint/TDoLater.h"

namespace kv {

void TkvGant_ComBasic::PaintGantArea(TObject*) {
    if (m_destroying) return;
    if (LanesWaiting && TTimeDistinctGenericThread::WorkerCount() < 25) ResumeWaitingLanes();
    std::vector<TGantRow*> shown;
    if (m_useGridNotTree) {
        // A header switched on or off since the last paint moves the grid's rows.
        if (GridHeaderHeight() != m_gridHeaderHeight) SetScalerHeight(ScalerHeight());
        ShownGridRows(shown);
    } else {
        itsTree->SyncNow();
        // Only the tree's lines on screen have a rectangle worth computing.
        int top = itsTree->RowOf(itsTree->TopItem());
        if (top >= 0) {
            int last = top + itsTree->PageRows() + 1;
            for (int r = top; r <= last; ++r) {
                TTreeNode* node = itsTree->VisibleRow(r);
                if (!node) break;
                if (TGantRow* row =
                        RowList->FindRowFromTreeNode(static_cast<TkvDataEntity_Tree*>(node->Data())))
                    shown.push_back(row);
            }
        }
    }
    RowList->UpdateRects(shown);
    DrawBackground();
    TCanvas& canvas = itsGA->DrawCanvas();
    for (TGantRow* row : RowList->ShownRows())
        row->DrawItems(canvas);
    if (OnUserDrawForeground)
        OnUserDrawForeground(this, TRect{0, 0, itsGA->Width(), itsGA->Height()}, &canvas);
    canvas.Pen().SetColor(clBlack);
    // The paint has drawn over any rubber band on the window.
    ForgetDrawnOutline();
    m_scalerStartAtLastPaint = itsDateScaler->Start();
}

void TkvGant_ComBasic::DrawBackground() {
    TCanvas& canvas = itsGA->DrawCanvas();
    TRect area{0, 0, itsGA->Width(), itsGA->Height()};
    if (itsGA->IsPrinting())
        area = {0, 0, static_cast<int>(area.Right * itsGA->EffectiveScaleX()),
                static_cast<int>(area.Bottom * itsGA->EffectiveScaleY())};
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(m_gantBackColor);
    canvas.FillRect(area);
    if (OnUserDrawBackground)
        OnUserDrawBackground(this, TRect{0, 0, itsGA->Width(), itsGA->Height()}, &canvas);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetMode(pmCopy);
}

void TkvGant_ComBasic::DrawTimeItem(TkvDataEntity_GantTime* Item, const TRect& R) {
    TCanvas& canvas = itsGA->DrawCanvas();
    // Far-out edges are drawn just beyond the area, so that the frame stays out of view.
    TRect r{std::max(R.Left, -2), R.Top, std::min(R.Right, itsGA->Width() + 2), R.Bottom};
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Item->Color);
    canvas.Rectangle(r);
}

// ---- Scroll bars ----

void TkvGant_ComBasic::RequestScrollSync() {
    if (m_destroying) return;
    TDoLater::Post(TDoLaterHandler(this, &TkvGant_ComBasic::ScrollSync));
}

void TkvGant_ComBasic::ScrollSync(TObject*) {
    if (m_destroying || !m_constructed) return;
    TCustomTreeView::SCROLLINFO info;
    info.fMask = TCustomTreeView::SIF_ALL;
    if (!itsTree->HandleAllocated() || !itsTree->GetScrollInfo(TCustomTreeView::SB_VERT, info)) {
        VertScrollBar->SetEnabled(false);
        UpdateScrollBars();
        return;
    }
    if (info.nMin != m_syncMin || info.nMax != m_syncMax || info.nPos != m_syncPos) {
        m_syncMin = info.nMin;
        m_syncMax = info.nMax;
        m_syncPos = info.nPos;
        Realign();
        itsDateScaler->Invalidate();
        itsGA->Invalidate();
    }
    if (!m_scrollBarDriving) {
        int page = static_cast<int>(info.nPage);
        // The tree counts its rows from 0 to nMax: the bar is needed once they
        // outnumber the page, or while the tree is scrolled.
        bool enabled = page != 0 && (info.nMax - info.nMin + 1 > page || info.nPos != 0);
        VertScrollBar->SetEnabled(enabled);
        if (enabled) {
            int max = std::max(info.nMax, info.nMin);
            VertScrollBar->SetPageSize(0);
            VertScrollBar->SetParams(std::clamp(info.nPos, info.nMin, max), info.nMin, max);
            VertScrollBar->SetPageSize(std::min(page, max - info.nMin + 1));
            VertScrollBar->SetLargeChange(page);
        }
    }
    UpdateScrollBars();
}

void TkvGant_ComBasic::UpdateScrollBars() {
    if (!PanelRight || !PanelAboveScrollBar || !VertScrollBar) return;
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
    if (OnRealignScrollbar)
        OnRealignScrollbar(this, VertScrollBar->Position(), VertScrollBar->Min(), VertScrollBar->Max(),
                           VertScrollBar->PageSize(), enabled);
}

void TkvGant_ComBasic::ScrollBarScrolled(TObject*, TScrollCode, int& Position) {
    if (m_scrollBarDriving) return;
    m_scrollBarDriving = true;
    try {
        int current = itsTree->RowOf(itsTree->TopItem());
        if (Position != current)
            // A position without a node leaves the tree where it is.
            if (TkvDataEntity_Tree* node = itsTree->EntityAtVisibleRow(Position)) {
                itsTree->SetTopEntity(node);
                m_syncPos = itsTree->RowOf(itsTree->TopItem());
                itsGA->Invalidate();
            }
    } catch (...) {
        m_scrollBarDriving = false;
        throw;
    }
    m_scrollBarDriving = false;
}

} // namespace kv
