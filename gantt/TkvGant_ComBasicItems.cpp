// The Gantt control's time items and rows: adding and removing them, the
// handlers of the time-item controller, and the grid tree's node events.
#include <memory>
#include <string>

#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvGridTree.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

bool TkvGant_ComBasic::RowIsActive(const TGantRow* Row) const {
    return Row && (m_useGridNotTree ? Row->GridNode != nullptr : Row->TreeNode != nullptr);
}

TkvDataEntity_GantTime* TkvGant_ComBasic::AddTimeItem(TGantRow* Row, int Layer) {
    if (!Row) return nullptr;
    if (Layer < 0 || Layer > TGantRow::MaxLayer)
        throw EInvalidArgument("Layer " + std::to_string(Layer) + " is outside 0.." +
                               std::to_string(TGantRow::MaxLayer));
    TkvDataList_GantRow* layer = Row->Layer(Layer);
    if (!layer) return nullptr;
    auto* item = static_cast<TkvDataEntity_GantTime*>(layer->Add());
    item->Color = 0xFFFFFF;
    item->Style = tsNormal;
    item->SetCanEdit(true);
    return item;
}

TkvDataEntity_GantTime* TkvGant_ComBasic::AddGantTime(TkvDataEntity_Tree* Node, int Layer) {
    return AddTimeItem(RowList->FindRowFromTreeNode(Node), Layer);
}

void TkvGant_ComBasic::RemoveTimeItem(TkvDataEntity_GantTime* Item) {
    if (Item && Item->GetOwner()) Item->GetOwner()->Remove(Item);
}

TkvDataEntity_GantTime* TkvGant_ComBasic::ItemAt(int X, int Y) {
    TGantRow* row = RowList->FindRowFromY(Y);
    return row ? row->ItemAt(X, Y) : nullptr;
}

TRect TkvGant_ComBasic::ItemRect(TkvDataEntity_GantTime* Item) {
    TRect r{-1, -1, -1, -1};
    TGantRow* row = Item ? Item->Row() : nullptr;
    if (!row || !row->ItemRect(Item, r)) return {-1, -1, -1, -1};
    return r;
}

void TkvGant_ComBasic::GridTreeChange(int Code, TkvDataEntity_GridTreeNode* Node) {
    if (m_destroying) return;
    // The index of where links run holds the nodes in their order: one that
    // goes or moves outdates it. A new node carries no link yet.
    if (Code == gtcDeleting || Code == gtcMoved || Code == gtcReleasable || Code == gtcRowsRebuilt)
        m_linkSpans.Invalidate();
    if (Node) {
        if (Code == 0 || Code == 6) {
            if (!RowList->FindRowFromGridNode(Node)) RowList->AddRowFor(nullptr, Node);
        } else if (Code == 1 || Code == 5) {
            RowList->RemoveRowForGridNode(Node);
        }
    }
    itsGA->Invalidate();
}

// ---- Time-item controller ----

void TkvGant_ComBasic::HandleInsertItem(TkvDataEntity* Item) {
    itsGA->Invalidate();
    auto* item = static_cast<TkvDataEntity_GantTime*>(Item);
    // An item moving between layers keeps its texts. They are made on first
    // use; the draw gives a collection made later the chart's fonts.
    item->Texts.MakeAvailable();
    if (TkvTimeItemTextCollection* texts = item->Texts.Made())
        texts->OnSelectFont = TOnSelectTimeItemFont(this, &TkvGant_ComBasic::SelectTimeItemFont);
    if (TGantRow* row = item->Row()) row->ScheduleLaneUpdate();
    if (OnInsertItem_GantTime) OnInsertItem_GantTime(this, Item);
}

void TkvGant_ComBasic::HandleDeleteItem(TkvDataEntity* Item) {
    auto* item = static_cast<TkvDataEntity_GantTime*>(Item);
    ForgetItem(item);
    itsGA->Invalidate();
    if (!m_destroying)
        if (TGantRow* row = item->Row()) row->ScheduleLaneUpdate();
    if (OnDeleteItem_GantTime) OnDeleteItem_GantTime(this, Item);
    // The links that start or end at the item go with it.
    if (LinkList && !m_destroying) DeleteLinksOf(Item);
}

void TkvGant_ComBasic::HandleContentChanged(TkvDataList* List) {
    ForgetItemThatLeft();
    itsGA->Invalidate();
    if (!m_destroying)
        if (auto* layer = dynamic_cast<TkvDataList_GantRow*>(List); layer && layer->Row)
            layer->Row->ScheduleLaneUpdate();
    if (OnContentChanged_GantTime) OnContentChanged_GantTime(this, List);
}

void TkvGant_ComBasic::HandleSelectionChanged(TkvDataList* List, TkvDataEntity* Item) {
    NoteSelection(Item);
    itsGA->Invalidate();
    if (OnSelectionChanged_GantTime) OnSelectionChanged_GantTime(this, List, Item);
}

void TkvGant_ComBasic::HandleInfoPush(TkvDataEntity* Item) {
    auto* item = static_cast<TkvDataEntity_GantTime*>(Item);
    if (TGantRow* row = item->Row()) row->ScheduleLaneUpdate();
    if (OnGantTimeInfoPush) OnGantTimeInfoPush(this, item);
    if (OnValueChanged_GantTime) OnValueChanged_GantTime(this, Item);
}

void TkvGant_ComBasic::HandleBeforeCanEditItem(TkvDataEntity* Item) {
    if (OnBeforeCanEditItem_GantTime) OnBeforeCanEditItem_GantTime(this, Item);
}

void TkvGant_ComBasic::HandleVirtualLoad(TkvDataEntity* Item) {
    if (OnVirtualLoad_GantTime) OnVirtualLoad_GantTime(this, Item);
}

void TkvGant_ComBasic::HandleVirtualUnLoad(TkvDataEntity* Item, bool& CanUnload) {
    if (OnVirtualUnLoad_GantTime) OnVirtualUnLoad_GantTime(this, Item, CanUnload);
}

} // namespace kv
