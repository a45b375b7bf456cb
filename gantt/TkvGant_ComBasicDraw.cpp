// The Gantt area's paint: the rows brought up to date, the background, every
// item of the rows in view in its style with its texts, selection handles and
// focus rectangle, then the links and the foreground hook. The same code
// paints onto a print canvas, in print pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gantt/TTimeDistinctGenericThread.h"
#include "gantt/TkvGant_ComBasic.h"
#include "gantt/TkvTimeDraw.h"
#include "platform/com/ComPtr.h"

namespace kv {

namespace {

bool SameFont(TFont& A, const TFont& B) {
    return A.Height() == B.Height() && A.Style() == B.Style() && A.Color() == B.Color() &&
           A.Orientation() == B.Orientation() && A.Name() == B.Name();
}

} // namespace

void TkvGant_ComBasic::PaintGantArea(TObject*) {
    if (m_destroying) return;
    const bool printing = itsGA->IsPrinting();
    if (LanesWaiting && TTimeDistinctGenericThread::WorkerCount() < 25) ResumeWaitingLanes();

    std::vector<TGantRow*> shown;
    if (m_useGridNotTree) {
        // A print lays the grid out itself, in print pixels.
        if (!printing && itsGrid) itsGrid->LayOutNow();
        // A header switched on or off since the last paint moves the grid's
        // rows; a print leaves the live control's layout alone.
        if (!printing && GridHeaderHeight() != m_gridHeaderHeight) SetScalerHeight(ScalerHeight());
        ShownGridRows(shown);
    } else {
        itsTree->SyncNow();
        // Only the tree's lines on screen have a rectangle worth computing.
        int top = itsTree->RowOf(itsTree->TopItem());
        int last = top + itsTree->PageRows() + 1;
        if (printing && top >= 0) {
            // A page starts at the row its offset names and holds what the
            // area's print height takes, wherever the tree is scrolled.
            const int h = std::max(1, itsTree->ItemHeight());
            top += PrintPageOffsetY / h;
            // Exactly the rows the page holds (the last may be cut): a row
            // below them would put its texts into the document.
            // A page's height is its rows' own, rounded by at most a pixel;
            // any other print shows a row cut by its bottom.
            const double rows = (itsGA->Height() - 1) / (h * itsGA->EffectiveScaleY());
            last = top + std::max(1, static_cast<int>(std::ceil(rows))) - 1;
            top = std::max(top, 0);
        }
        if (top >= 0) {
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

    // Held for the paint: a draw hook may delete rows and items.
    std::vector<ComPtr<TGantRow>> rows;
    rows.reserve(RowList->ShownRows().size());
    for (TGantRow* row : RowList->ShownRows())
        rows.emplace_back(row);
    // The grid's order in grid mode; the order of the row list in tree mode.
    if (!m_useGridNotTree)
        std::stable_sort(rows.begin(), rows.end(), [](const ComPtr<TGantRow>& a, const ComPtr<TGantRow>& b) {
            return a->ListOrder < b->ListOrder;
        });
    TCanvas& canvas = itsGA->DrawCanvas();
    for (const ComPtr<TGantRow>& row : rows)
        row->DrawItems(canvas);

    DrawLinks(itsGA->DrawCanvas());
    if (OnUserDrawForeground)
        OnUserDrawForeground(this, TRect{0, 0, itsGA->Width(), itsGA->Height()}, &itsGA->DrawCanvas());

    itsGA->DrawCanvas().Pen().SetColor(clBlack);
    // A screen paint has wiped out any rubber band of a drag, so the next
    // move must not "erase" it by drawing it again.
    if (!printing) ForgetDrawnOutline();
    m_scalerStartAtLastPaint = itsDateScaler->Start();
}

void TkvGant_ComBasic::DrawTimeItem(TkvDataEntity_GantTime* Item, const TRect& R) {
    TGantRow* row = Item ? Item->Row() : nullptr;
    if (!row) return;
    // A hook below may delete the item; it stays readable until we are done.
    ComPtr<TkvDataEntity_GantTime> held(Item);
    TCanvas& canvas = itsGA->DrawCanvas();
    const bool printing = itsGA->IsPrinting();
    const int width = itsGA->Width();
    const double scaleX = itsGA->EffectiveScaleX(), scaleY = itsGA->EffectiveScaleY();

    // Far-out ends are drawn just beyond the area, where no frame shows.
    TRect D = R;
    D.Left = std::max(R.Left, -10);
    D.Right = std::min(R.Right, width + 10);
    // Texts of an item that runs out of view start and end at the area's edges.
    TRect T = R;
    if (R.Left < -1) T.Left = 0;
    if (R.Right > width + 1) T.Right = width;

    switch (Item->Style) {
    case tsNormal:
        TkvTimeDraw::DrawNormal(canvas, Item->Color, D);
        break;
    case tsSpan:
        TkvTimeDraw::DrawSpan(canvas, Item->Color, D, scaleY);
        break;
    case tsUser:
        UserDrawTimeItem(Item, D);
        break;
    case tsLine:
        TkvTimeDraw::DrawLine(canvas, Item->Color, D, scaleY, false);
        break;
    case tsLineWEnd:
        TkvTimeDraw::DrawLine(canvas, Item->Color, D, scaleY, true);
        break;
    case tsWave:
        TkvTimeDraw::DrawWave(canvas, Item->Color, D);
        break;
    case tsRomb:
        TkvTimeDraw::DrawRomb(canvas, Item->Color, D);
        break;
    case tsImage:
        TkvTimeDraw::DrawImage(canvas, itsTree->Images(), Item->ImageIndex, printing, D);
        break;
    case tsPipe:
        TkvTimeDraw::DrawPipe(canvas, Item->Color, D);
        break;
    default:
        // A style of no known shape still shows its texts, handles and focus.
        break;
    }
    // Deleted by the hook: nothing more of it is drawn.
    if (m_destroying || Item->Row() != row) return;

    if (TkvTimeItemTextCollection* texts = Item->Texts.Made()) {
        if (!texts->OnSelectFont)
            texts->OnSelectFont = TOnSelectTimeItemFont(this, &TkvGant_ComBasic::SelectTimeItemFont);
        canvas.Brush().SetColor(Item->Color);
        texts->Draw(T, canvas, scaleX, scaleY);
    }
    if (printing) return;
    if (Item->Selected() && row->TimeItems_HasSelectHandles)
        TkvTimeDraw::DrawSelectHandles(canvas, row->TimeItems_SelectionColor, D);
    if (Item == m_currentItem && row->TimeItems_HasFocusRect) {
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clGray);
        canvas.DrawFocusRect({D.Left + 2, D.Top + 2, D.Right - 2, D.Bottom - 2});
        canvas.Brush().SetColor(clWhite);
    }
}

void TkvGant_ComBasic::UserDrawTimeItem(TkvDataEntity_GantTime* Item, const TRect& Rect) {
    if (OnUserDrawTime) OnUserDrawTime(this, Item, &itsGA->DrawCanvas(), Rect);
}

void TkvGant_ComBasic::SelectTimeItemFont(TkvTimeItemTextCollection*, TCanvas* Canvas, int32_t FontIndex) {
    if (!Canvas) return;
    const TFont& chosen = FontIndex == 2   ? *FontTimeItemStyle2
                          : FontIndex == 3 ? *FontTimeItemStyle3
                                           : *FontTimeItemStyle1;
    TFont& font = Canvas->Font();
    // On screen most texts share a font: keeping the canvas's saves making a
    // new one per text. A print scales every time, from the unscaled font.
    if (!itsGA->IsPrinting() && SameFont(font, chosen)) return;
    font.Assign(chosen);
    itsGA->ScalePrintFont();
}

} // namespace kv
