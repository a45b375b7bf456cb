// The Gantt area's keyboard: the arrows, Home, End and Space walk a current
// item through one layer of the rows and from row to row, selecting as they go
// and bringing the item into view.
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TBabCell.h"
#include "grid/TBabGridCellForViewer.h"
#include "grid/TkvDataEntity_GridTreeNode.h"
#include "platform/win/VirtualKeys.h"

namespace kv {

namespace {
// The latest start the navigation looks back from when it has no reference.
constexpr TDateTime kLatestStart = 268435455.0;

// The layer Layer of Row; none outside the layers it has. Navigation never
// makes layers: a host's layer number must not allocate lists.
TkvDataList* ExistingLayer(TGantRow* Row, int Layer) {
    // Rejects a null row, a row without lists and any layer outside 0 to LayerCount()-1 before
    // asking for the list. With two layers, layer 2 or -1 gives nullptr, and the key then finds no
    // target in that row.
    if (!Row || !Row->DataLists || Layer < 0 || Layer >= Row->LayerCount()) return nullptr;
    return Row->DataLists->DataList(Layer);
}

// Calls GetItem only for slots the list reports as materialised, then visits only visible items. A
// null list visits nothing.
template <class F> void ForEachVisible(TkvDataList* List, F&& Visit) {
    if (!List) return;
    for (int i = 0; i < List->Count(); ++i) {
        if (!List->IsMaterialised(i)) continue;
        auto* item = static_cast<TkvDataEntity_GantTime*>(List->GetItem(i));
        if (item && item->GetVisible()) Visit(item);
    }
}
} // namespace

// The base class sees the key first. If it sets Key to 0, the Gantt's navigation does not run.
void TkvOffscreenPaint_GA::KeyDown(uint16_t& Key, TShiftState Shift) {
    TkvOffscreenPaint::KeyDown(Key, Shift);
    if (Gantt && Key != 0) Gantt->GantAreaKeyDown(Key, Shift);
}

// Picks the visible item with the earliest Start at or after R's Stop, skipping R itself. Without
// R the bound is 0, so Home gets the earliest item. Example: R 10..12 with items starting at 11,
// 12 and 15 gives the one at 12. Equal starts keep the first in list order.
TkvDataEntity_GantTime* TkvGant_ComBasic::NextInTime(TkvDataList* List, TkvDataEntity_GantTime* R) {
    TDateTime after = R ? R->Stop : 0;
    TkvDataEntity_GantTime* best = nullptr;
    ForEachVisible(List, [&](TkvDataEntity_GantTime* item) {
        if (item == R || item->Start < after) return;
        if (!best || item->Start < best->Start) best = item;
    });
    return best;
}

// Accepts only items whose Stop is at or before R's Start, or before kLatestStart without R. A
// later item replaces the candidate only when it starts after the candidate's Stop. Example: R
// starts at 20 and the list holds 5..8, 10..15, 12..18 in that order; 10..15 replaces 5..8, and
// 12..18 is not taken because 12 is not after 15.
TkvDataEntity_GantTime* TkvGant_ComBasic::PreviousInTime(TkvDataList* List, TkvDataEntity_GantTime* R) {
    TDateTime before = R ? R->Start : kLatestStart;
    TkvDataEntity_GantTime* candidate = nullptr;
    ForEachVisible(List, [&](TkvDataEntity_GantTime* item) {
        if (item == R || item->Stop > before) return;
        if (!candidate || item->Start > candidate->Stop) candidate = item;
    });
    return candidate;
}

TkvDataEntity_GantTime* TkvGant_ComBasic::Nearest(TkvDataList* List, TkvDataEntity_GantTime* R) {
    TDateTime centre = R ? (R->Start + R->Stop) / 2 : (itsDateScaler->Start() + itsDateScaler->Stop()) / 2;
    TkvDataEntity_GantTime* best = nullptr;
    TDateTime bestDistance = 0;
    ForEachVisible(List, [&](TkvDataEntity_GantTime* item) {
        TDateTime distance = std::abs((item->Start + item->Stop) / 2 - centre);
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    });
    return best;
}

// Moves the grid's focused cell or the tree's selection one row up or down, then returns the item
// of that row's layer nearest to R. Returns nullptr when there is no row beyond, the row lacks the
// layer, or R was released meanwhile.
TkvDataEntity_GantTime* TkvGant_ComBasic::AdjacentRow(int Layer, TkvDataEntity_GantTime* R, bool Up) {
    TItemWatch reference(*this, R);
    TGantRow* newRow = nullptr;
    if (m_useGridNotTree) {
        if (!itsGrid) return nullptr;
        itsGrid->LayOutNow();
        TBabGridCellForViewer& root = itsGrid->Root();
        TBabCell* focused = root.FocusedCell();
        TBabCell* from = focused;
        if (R) {
            TGantRow* row = R->Row();
            TkvDataEntity_GridTreeNode* node = row ? row->GridNode : nullptr;
            // R's row must stand in this grid's Y axis; otherwise no cell can be built from it.
            if (!node || !node->RowItem || node->RowItem->List != &root.YAxis()) return nullptr;
            // Keeps the focused cell's column when that cell belongs directly to the root;
            // otherwise the first visible column is used.
            int col = focused && focused->Parent == &root ? focused->ColIndex() : itsGrid->FirstVisibleCol(0);
            from = root.Matrix().Cell(col, node->RowItem->Index());
        }
        if (!from) return nullptr;
        TBabCell* target = root.Navigate(from, Up ? nsUp : nsDown, false);
        // Navigate giving back the same cell means the edge was reached.
        if (!target || target == from) return nullptr;
        root.SetFocusedCell(target);
        itsGrid->ScrollToFocused();
        newRow = RowList->FindRowFromGridNode(itsGrid->NodeOf(target));
    } else {
        TkvDataEntity_Tree* node = nullptr;
        if (R) {
            TGantRow* row = R->Row();
            node = row ? row->TreeNode : nullptr;
        } else {
            node = itsTree->CurrentEntity();
        }
        if (!node) return nullptr;
        TkvDataEntity_Tree* next = Up ? itsTree->PrevVisible(node) : itsTree->NextVisible(node);
        if (!next) return nullptr;
        itsTree->SelectEntity(next, {});
        newRow = RowList->FindRowFromTreeNode(next);
    }
    // Selecting may have run handlers that let the reference go.
    if (R && !reference.Item) return nullptr;
    TkvDataList* layer = ExistingLayer(newRow, Layer);
    // A null reference.Item (no current item) makes Nearest measure from the scaler window's
    // centre.
    return layer ? Nearest(layer, reference.Item) : nullptr;
}

TGantRow* TkvGant_ComBasic::NavigationStartRow() {
    // Without a current item, the start is the tree's current entity, or the focused grid cell.
    // This gives nullptr when the grid is missing or has no focus.
    if (!m_useGridNotTree) return RowList->FindRowFromTreeNode(itsTree->CurrentEntity());
    TBabCell* cell = itsGrid ? itsGrid->Root().FocusedCell() : nullptr;
    return cell ? RowList->FindRowFromGridNode(itsGrid->NodeOf(cell)) : nullptr;
}

void TkvGant_ComBasic::GantAreaKeyDown(uint16_t& Key, TShiftState Shift) {
    if (m_destroying) return;
    // Without a current item the row of the tree's (or grid's) focus is the start.
    TItemWatch current(*this, m_currentItem);
    TGantRow* row = current.Item ? current.Item->Row() : NavigationStartRow();
    if (!row) return;
    bool hadCurrent = current.Item != nullptr;
    // The handler chooses the layer for this row; without one, layer 0 is walked.
    int layer = OnKeyNavigateDataList ? OnKeyNavigateDataList(this, row) : 0;
    // The handler may have let the item or the row go: look them up again.
    if (hadCurrent && !current.Item) return;
    // The row is taken again after the handler, from the item if it is still watched, else from
    // the focus.
    TkvDataList* list = ExistingLayer(current.Item ? current.Item->Row() : NavigationStartRow(), layer);
    TItemWatch target(*this, nullptr);
    switch (Key) {
    case VK_SPACE:
        // Space keeps the current item and lets KeyboardClick toggle its selection.
        target.Item = current.Item;
        break;
    case VK_HOME:
        target.Item = NextInTime(list, nullptr);
        break;
    case VK_END:
        target.Item = PreviousInTime(list, nullptr);
        break;
    case VK_LEFT:
        // Left and Right walk in time from the current item. Without one, they start at the item
        // nearest the window's centre.
        target.Item = current.Item ? PreviousInTime(list, current.Item) : Nearest(list, nullptr);
        break;
    case VK_RIGHT:
        target.Item = current.Item ? NextInTime(list, current.Item) : Nearest(list, nullptr);
        break;
    case VK_UP:
    case VK_DOWN:
        target.Item = AdjacentRow(layer, current.Item, Key == VK_UP);
        // Nothing above or below: the current item goes.
        if (!target.Item && hadCurrent) {
            SetCurrentItem(nullptr);
            itsGA->Repaint();
            return;
        }
        break;
    default:
        return;
    }
    // Only Space toggles; every other key selects the target.
    if (target.Item) KeyboardClick(target.Item, Shift, Key == VK_SPACE);
}

// Every step after a call that may raise events checks the watch again, since a handler may have
// dropped the target.
void TkvGant_ComBasic::KeyboardClick(TkvDataEntity_GantTime* Target, TShiftState Shift, bool Toggle) {
    TItemWatch target(*this, Target);
    if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) ClearSelections();
    if (!target.Item) return;
    target.Item->SetSelected(Toggle ? !target.Item->Selected() : true);
    if (!target.Item) return;
    SetCurrentItem(target.Item);
    itsGA->Repaint();
    if (target.Item) BringIntoView(target.Item);
}

// An item covering the whole window becomes the window. An item partly out shifts the window by
// its overhang and keeps its width. Example: window 10..20 and item 22..24 shift by 4 to 14..24;
// item 5..8 shifts by -5 to 5..15. An item inside the window changes nothing.
void TkvGant_ComBasic::BringIntoView(TkvDataEntity_GantTime* Item) {
    TDateTime first = itsDateScaler->Start(), last = itsDateScaler->Stop();
    TDateTime start = Item->Start, stop = Item->Stop;
    if (start <= first && stop > last) {
        InUpdateBracket(*itsDateScaler, [&] {
            itsDateScaler->SetStart(start);
            itsDateScaler->SetStop(stop);
        });
    } else if (start < first || stop > last) {
        TDateTime shift = start < first ? start - first : stop - last;
        InUpdateBracket(*itsDateScaler, [&] {
            itsDateScaler->SetStart(first + shift);
            itsDateScaler->SetStop(last + shift);
        });
    }
}

} // namespace kv
