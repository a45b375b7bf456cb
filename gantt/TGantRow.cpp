/*
 * Builds a Gantt row and the two-level list of layers that holds its time items. It also exposes
 * the row through three automation interfaces created on first use, walks its items in draw order
 * and hands its lane computations to the control's scheduler. Layers are created on demand and
 * bound to the row and to the chart's time-item controller. Detach and the destructor both mark
 * the row as detaching before cancelling queued work and stopping the worker, so no new update is
 * queued; Detach then frees the layers and clears every link to the chart.
 */
#include "gantt/TGantRow.h"

#include <string>

#include "gantt/GantRowAutomation.h"
#include "gantt/TGantRowList.h"
#include "gantt/TkvDataList_GantRow.h"
#include "gantt/TkvGant_ComBasic.h"
#include "model/ExposableIdentity.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

TGantRow::TGantRow(TGantRowList* RowList, TkvDataEntity_GridTreeNode* GridNode, TkvDataEntity_Tree* TreeNode)
    : TreeNode(TreeNode), GridNode(GridNode), RowList(RowList), Gantt(RowList ? RowList->Gantt : nullptr) {
    DataLists = Gantt ? Gantt->CreateTwoLevelList() : new TkvDataList2lev(); // freed through DetachAndFree
    DataLists->Init();
    DataLists->FixedLists = true;
    // Asking for a layer that does not exist yet creates it, and any missing layers below it,
    // through Layer, and then reports it supplied.
    DataLists->OnNeedDataList = [this](TkvDataList2lev*, int Index, bool& Supplied) {
        Layer(Index);
        Supplied = true;
    };
    // Detach takes the list out of this chart-wide list again before freeing it.
    if (Gantt) Gantt->AllTimeItems->Add(DataLists);
}

struct TGantRow::Automation {
    explicit Automation(TGantRow& Row)
        : identity(Row), automation1(Row, Row), automation2(Row, Row), automation3(Row, Row) {}
    ExposableIdentity identity;
    GantRowAutomation<IGantRow> automation1;
    GantRowAutomation<IkvGantRow2> automation2;
    GantRowAutomation<IkvGantRow3> automation3;
};

TGantRow::Automation& TGantRow::Automated() {
    // Made on the first interface request, so a row never shown to a host carries no automation
    // objects.
    if (!m_automation) m_automation = std::make_unique<Automation>(*this);
    return *m_automation;
}

IkvGantRow3* TGantRow::Interface() {
    return &Automated().automation3;
}

IUnknown* TGantRow::Identity() {
    return static_cast<IkvGantRow3*>(&Automated().automation3);
}

void* TGantRow::FindInterface(REFIID iid) {
    Automation& a = Automated();
    // IDispatch answers the newest interface, each older IID gets its own object, and any other
    // IID goes to the identity.
    if (iid == IkvGantRow3::Iid || iid == IDispatch::Iid) return static_cast<IkvGantRow3*>(&a.automation3);
    if (iid == IkvGantRow2::Iid) return static_cast<IkvGantRow2*>(&a.automation2);
    if (iid == IGantRow::Iid) return static_cast<IGantRow*>(&a.automation1);
    return a.identity.Find(iid);
}

TGantRow::~TGantRow() {
    // Set first so that nothing run during teardown can queue the row again, because
    // ScheduleLaneUpdate then returns early.
    m_detaching = true;
    CancelLaneUpdate();
    StopLaneWorker();
}

TkvDataList_GantRow* TGantRow::AddLayer() {
    if (!Gantt || !DataLists) throw Exception("The row is no longer in a Gantt chart");
    TkvDataList_GantRow* layer = Gantt->CreateLayerList();
    layer->Init(Gantt->TimeItemController.get(), Gantt->TimeItemClass);
    layer->Row = this;
    DataLists->Append(layer);
    return layer;
}

TkvDataList_GantRow* TGantRow::Layer(int Index) {
    // The index is checked before DataLists, so an out-of-range layer throws even on a detached
    // row, which otherwise answers nullptr.
    if (Index < 0 || Index > MaxLayer)
        throw EInvalidArgument("Layer " + std::to_string(Index) + " is outside 0.." +
                               std::to_string(MaxLayer));
    if (!DataLists) return nullptr;
    // The layers below Index are appended too. For example, with 2 layers, Layer(4) appends layers
    // 2, 3 and 4.
    while (DataLists->Count() <= Index)
        AddLayer();
    return static_cast<TkvDataList_GantRow*>(DataLists->DataList(Index));
}

void TGantRow::SetDrawLayerStart(int32_t Value) {
    if (Value < 0 || Value > MaxLayer)
        throw EInvalidArgument("DrawLayerStart " + std::to_string(Value) + " is outside 0.." +
                               std::to_string(MaxLayer));
    m_drawLayerStart = Value;
}

TkvDataEntity_GantTime* TGantRow::FindInDrawOrder(bool Backwards,
                                                  const std::function<bool(TkvDataEntity_GantTime*)>& Visit) {
    if (!DataLists || !Gantt) return nullptr;
    int start = m_drawLayerStart;
    // Creates the start layer if it is missing, so the walk can begin there.
    if (start >= DataLists->Count()) Layer(start);
    int count = DataLists->Count();
    for (int step = 0; step < count; ++step) {
        int n = Backwards ? count - 1 - step : step;
        // Layers are visited from the start layer, wrapping round. For example, start 2 of 4
        // visits 2, 3, 0, 1 forwards and 1, 0, 3, 2 backwards; when going backwards, the items in
        // each layer also run last to first.
        int index = (start + n) % count;
        TkvDataList* layer = DataLists->DataList(index);
        int items = layer ? layer->Count() : 0;
        for (int j = 0; j < items; ++j) {
            auto* item = static_cast<TkvDataEntity_GantTime*>(layer->GetItem(Backwards ? items - 1 - j : j));
            // The first item Visit accepts ends the walk and is returned; null entries are
            // skipped.
            if (item && Visit(item)) return item;
        }
    }
    return nullptr;
}

void TGantRow::DataListOnSubCol(int theDataListIndex, int theSubColIndex) {
    if (theDataListIndex < 0 || theDataListIndex >= static_cast<int>(DataListOnSubColTable.size()))
        throw EInvalidArgument("Only layers 0..9 can be placed in a sub column, not layer " +
                               std::to_string(theDataListIndex));
    DataListOnSubColTable.Set(theDataListIndex, theSubColIndex);
}

std::optional<int32_t> TGantRow::LaneOfLayer(int Layer) const {
    // An out-of-range layer answers nullopt here, whereas DataListOnSubCol throws for one.
    if (Layer < 0 || Layer >= static_cast<int>(DataListOnSubColTable.size())) return std::nullopt;
    return DataListOnSubColTable[Layer];
}

void TGantRow::SetCollisionDetect(bool Value) {
    if (Value == m_collisionDetect) return;
    m_collisionDetect = Value;
    // Turning detection on queues a lane computation, and turning it off drops the lane count at
    // once; either way the chart repaints.
    if (Value)
        ScheduleLaneUpdate();
    else
        SubColCount = 0;
    if (Gantt && Gantt->GA()) Gantt->GA()->Invalidate();
}

void TGantRow::ScheduleLaneUpdate() {
    // A row on its way out has nothing to lay out: its calls were cancelled.
    if (!m_collisionDetect || !Gantt || m_detaching) return;
    // The control's lane passes run the queued rows: one deferred call for
    // any number of rows, cut into slices the host's messages run between.
    Gantt->LaneScheduler().Queue(this);
}

bool TGantRow::LaneUpdateQueued() {
    // A row without a chart counts as not queued.
    return Gantt && Gantt->LaneScheduler().IsQueued(this);
}

void TGantRow::CancelLaneUpdate() {
    if (Gantt) Gantt->LaneScheduler().Unqueue(this);
}

void TGantRow::Detach() {
    m_detaching = true;
    CancelLaneUpdate();
    StopLaneWorker();
    if (DataLists) {
        // Taken out of the chart-wide list before it is freed, so that list holds no freed list.
        if (Gantt && Gantt->AllTimeItems) Gantt->AllTimeItems->RemoveSingle(DataLists);
        // Layers are removed from the end, and each one is freed only after it has left the list.
        for (int i = DataLists->Count() - 1; i >= 0; --i) {
            TkvDataList* layer = DataLists->DataList(i);
            DataLists->Delete(i);
            if (layer) layer->DetachAndFree();
        }
        DataLists->Clear();
        // The handler captures this, so it is cleared before the list is freed.
        DataLists->OnNeedDataList = nullptr;
        DataLists->DetachAndFree();
        DataLists = nullptr;
    }
    TreeNode = nullptr;
    GridNode = nullptr;
    RowList = nullptr;
    Gantt = nullptr;
    Rect = {-1, -1, -1, -1};
}

} // namespace kv
