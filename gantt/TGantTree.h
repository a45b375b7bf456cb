#pragma once
// The tree at the left of the Gantt chart. Every node it gets gains a Gantt
// row, and a node's row goes before the node does; its own vertical scroll
// bar gives way to the control's, which the control keeps in step.
#include "tree/TkvTree_ComBasic.h"

namespace kv {

class TkvGant_ComBasic;

class TGantTree : public TkvTree_ComBasic {
public:
    explicit TGantTree(TComponent* AOwner);

    // The control the tree belongs to; not owned, nil once it goes.
    TkvGant_ComBasic* Gantt = nullptr;

    void WndProc(TMessage& message) override;

protected:
    void HandleInsertItem(TkvDataEntity* E) override;
    void HandleDeleteItem(TkvDataEntity* E) override;
};

} // namespace kv
