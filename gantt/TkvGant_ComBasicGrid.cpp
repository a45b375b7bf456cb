// The Gantt control in grid mode: the column grid on the left, whose grid
// tree gives the rows, whose laid-out rows give their bands, and whose header
// lines up with the bottom of the date scaler.
#include <cmath>

#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "platform/rtl/Math.h"

namespace kv {

void TkvGant_ComBasic::SetUpGrid() {
    itsGrid->OwnerControl = this;
    itsGrid->SetParent(PanelLeft);
    itsGrid->SetAlign(alClient);
    // Like the tree, no border: the grid's rows then line up with the Gantt area's.
    itsGrid->SetBorderStyle(bsNone);
    itsGrid->SetTabOrder(0);
    itsGrid->SetTabStop(true);
    itsGrid->SetMultiSelect(true);
    itsGrid->SetHasHeaders(false);
    itsGrid->SetHasInfoCol(false);
    itsGrid->SetExtendLastColumnToWidth(true);
    itsGrid->SetName("Grid");
    itsGrid->SetTreeEnabled(&itsGrid->Root(), true);
    if (TkvGridTree* tree = itsGrid->GridTree())
        tree->OnTreeChange = TOnGridTreeChange(this, &TkvGant_ComBasic::GridTreeChange);
    itsGrid->OnTopLeftChanged = TNotifyEvent(this, &TkvGant_ComBasic::GridTopLeftChanged);
    itsGrid->OnAxisChanged = TNotifyEvent(this, &TkvGant_ComBasic::GridAxisChanged);
    itsGrid->OnVertScrollBarVisibleChanged =
        TOnGridViewEvent(this, &TkvGant_ComBasic::GridVertScrollBarVisibleChanged);
}

void TkvGant_ComBasic::GridTopLeftChanged(TObject* Sender) {
    if (m_destroying) return;
    itsGA->Invalidate();
    if (OnGridTopLeftChanged) OnGridTopLeftChanged(Sender);
}

void TkvGant_ComBasic::GridAxisChanged(TObject*) {
    if (!m_destroying) itsGA->Invalidate();
}

void TkvGant_ComBasic::GridVertScrollBarVisibleChanged(TBabGridView_Custom*) {
    if (!m_destroying) UpdateScrollBars();
}

void TkvGant_ComBasic::SetGrid_HasHeaders(bool Value) {
    itsGrid->SetHasHeaders(Value);
    SetScalerHeight(ScalerHeight());
}

int TkvGant_ComBasic::GridHeaderHeight() {
    if (!m_useGridNotTree || !itsGrid || !itsGrid->HasHeaders()) return 0;
    itsGrid->LayOutNow();
    int h = itsGrid->RowHeight(0);
    if (itsGA->IsPrinting()) h = static_cast<int>(std::lround(h * itsGA->EffectiveScaleY()));
    return h;
}

int TkvGant_ComBasic::GridToGantAreaOffset() {
    TPoint grid = itsGrid->ClientToScreen({0, 0});
    TPoint area = itsGA->ClientToScreen({0, 0});
    return grid.Y - area.Y;
}

bool TkvGant_ComBasic::GridRowRect(const TkvDataEntity_GridTreeNode* Node, TRect& R) {
    if (!itsGrid || !Node || !Node->RowItem) return false;
    TAxisContentItem* item = Node->RowItem;
    // Only a row the last layout placed has a position worth reading.
    if (!item->InView || item->Hidden() || item->List != &itsGrid->Root().YAxis()) return false;
    if (item->Index() < item->List->FixedCount()) return false;
    if (itsGA->IsPrinting()) {
        // The print lays the grid out from its own origin and scales each
        // cell as it draws it: the band is the row's drawn one, in device
        // pixels, which the page offset then moves under the area.
        const double f = itsGA->EffectiveScaleY();
        R = {0, RoundPixel(item->Position * f), itsGA->Width(),
             RoundPixel((item->Position + item->Size) * f)};
        return true;
    }
    int top = itsGrid->Root().LayoutRect.Top + item->Position + GridToGantAreaOffset();
    R = {0, top, itsGA->Width(), top + item->Size};
    return true;
}

void TkvGant_ComBasic::ShownGridRows(std::vector<TGantRow*>& Shown) {
    if (!itsGrid) return;
    itsGrid->LayOutNow();
    TAxisContentList& rows = itsGrid->Root().YAxis();
    for (TAxisContentItem* item : rows.VisibleItems()) {
        TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(item);
        if (!node) continue;
        if (TGantRow* row = RowList->FindRowFromGridNode(node)) Shown.push_back(row);
    }
}

} // namespace kv
