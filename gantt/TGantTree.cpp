#include "gantt/TGantTree.h"

#include "gantt/TkvGant_ComBasic.h"

namespace kv {

TGantTree::TGantTree(TComponent* AOwner) : TkvTree_ComBasic(AOwner) {
    // The control's scroll bar stands in for the tree's own.
    SetScrollBarVert(false);
}

void TGantTree::HandleInsertItem(TkvDataEntity* E) {
    TkvTree_ComBasic::HandleInsertItem(E);
    auto* node = dynamic_cast<TkvDataEntity_Tree*>(E);
    if (!Gantt || !node || Gantt->IsDestroying()) return;
    Gantt->RowList->AddRowFor(node, nullptr);
    Gantt->GA()->Invalidate();
}

void TGantTree::HandleDeleteItem(TkvDataEntity* E) {
    auto* node = dynamic_cast<TkvDataEntity_Tree*>(E);
    if (Gantt && node && !Gantt->IsDestroying()) Gantt->RowList->RemoveRowFor(node);
    TkvTree_ComBasic::HandleDeleteItem(E);
    if (Gantt && !Gantt->IsDestroying()) Gantt->GA()->Invalidate();
}

void TGantTree::WndProc(TMessage& message) {
    if (Gantt && !ComponentState().Contains(csDestroying)) {
        // Every paint of the tree may follow a change of its scroll state.
        if (message.Msg == WM_PAINT) Gantt->RequestScrollSync();
        if (message.Msg == CN_NOTIFY) {
            auto* notify = reinterpret_cast<TTreeViewNotify*>(message.LParam);
            if (notify && notify->Code == TVN_GETDISPINFO) Gantt->RequestScrollSync();
        }
    }
    TkvTree_ComBasic::WndProc(message);
}

} // namespace kv
