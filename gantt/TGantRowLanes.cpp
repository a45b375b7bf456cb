// A row's lanes: starting a worker over a copy of its items' times, and
// applying the result the window thread gets back.
#include <string>
#include <unordered_map>
#include <vector>

#include "gantt/LaneFailureReporter.h"
#include "gantt/RoundToSecond.h"
#include "gantt/TGantRow.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "gantt/TkvDataEntity_GantTime.h"
#include "gantt/TkvGant_ComBasic.h"
#include "model/TkvDataList.h"

namespace kv {

namespace {

constexpr int CreateBelow = 50;
constexpr int ResumeBelow = 25;

// The row's items in layer order and index order, with their layer.
template <class F> void ForEachItem(TkvDataList2lev* Lists, F Visit) {
    if (!Lists) return;
    for (int l = 0; l < Lists->Count(); ++l) {
        TkvDataList* layer = Lists->DataList(l);
        for (int i = 0; layer && i < layer->Count(); ++i)
            if (auto* item = static_cast<TkvDataEntity_GantTime*>(layer->GetItem(i))) Visit(l, item);
    }
}

} // namespace

void TGantRow::ComputeLanes(TObject*) {
    try {
        StopLaneWorker();
        if (!Gantt || m_detaching || !m_collisionDetect) return;
        if (TestHookLanes) TestHookLanes();
        if (TTimeDistinctGenericThread::WorkerCount() >= CreateBelow) {
            SetLaneWaiting(this, true);
            return;
        }
        auto* worker = new TTimeDistinctGenericThread;
        m_laneWorker = worker;
        worker->OnDone = TLaneWorkerDone(this, &TGantRow::ApplyLanes);
        ForEachItem(DataLists, [&](int Layer, TkvDataEntity_GantTime* Item) {
            if (!Item->GetVisible()) return;
            // An item whose times are no calendar date keeps its lane; the
            // others still get theirs.
            TDateTime start = 0, stop = 0;
            if (!TryRoundToSecond(Item->Start, start) || !TryRoundToSecond(Item->Stop, stop)) return;
            std::string group = CollisionDetectBetweenLayers ? std::string() : std::to_string(Layer);
            worker->Holders.AddHolder(group, Item->LaneId, start, stop);
        });
        worker->Resume();
    } catch (const std::exception& e) {
        StopLaneWorker();
        ReportLaneFailure(std::string("UpdateSubColumns exception:") + e.what());
    }
}

void TGantRow::ApplyLanes(TTimeDistinctGenericThread* Worker) {
    // Only the row's current worker may land; an older one was released and
    // is never handed back, but a stale call must not touch the new result.
    if (Worker != m_laneWorker) return;
    if (Worker->Failed() || !Gantt || m_detaching) {
        StopLaneWorker();
        return;
    }
    // The handler may delete items, remove this row or push changes: keep
    // the row alive, and work from ids, looking each item up again.
    ObjAddRef();
    try {
        if (TestHookLanes) TestHookLanes();
        std::unordered_map<TDistinctTimeRef, int32_t> laneOf;
        laneOf.reserve(static_cast<size_t>(Worker->Holders.Count()));
        for (int i = 0; i < Worker->Holders.Count(); ++i) laneOf.emplace(Worker->Holders[i]->Ref, Worker->Holders[i]->SubCol);
        std::vector<TkvDataEntity_GantTime*> items;
        auto collect = [&] {
            items.clear();
            ForEachItem(DataLists, [&](int, TkvDataEntity_GantTime* Item) { items.push_back(Item); });
        };
        collect();
        std::vector<TDistinctTimeRef> ids;
        for (auto* item : items) ids.push_back(item->LaneId);
        std::unordered_map<TDistinctTimeRef, TkvDataEntity_GantTime*> live;
        auto refresh = [&] {
            collect();
            live.clear();
            for (auto* item : items) live.emplace(item->LaneId, item);
        };
        refresh();
        const int32_t before = SubColCount;
        bool changed = false;
        SubColCount = 0;
        int32_t most = 0;
        for (TDistinctTimeRef id : ids) {
            auto lane = laneOf.find(id);
            auto it = live.find(id);
            if (lane == laneOf.end() || it == live.end()) continue;
            TkvDataEntity_GantTime* item = it->second;
            int32_t s = lane->second;
            if (item->SubCol != s && Gantt->OnCollisionDetected) {
                item->SubCol = -1;
                Gantt->OnCollisionDetected(Gantt, item, s);
                if (m_detaching || !Gantt) break;
                refresh();
                it = live.find(id);
                if (it == live.end()) continue;
                item = it->second;
                if (item->SubCol != -1) s = item->SubCol;
            }
            changed = changed || item->SubCol != s;
            item->SubCol = s;
            most = std::max(most, s);
        }
        if (!m_detaching && Gantt) {
            SubColCount = most;
            if (Gantt->UseGridNotTree() && GridNode && IncreaseRowHeightOnCollision && GridRowHeightHook)
                GridRowHeightHook(this, IncreaseRowHeightOnCollision_SuggestedHeightPerItem * most);
            // Rows whose lanes stay as they were need no repaint: a load of
            // many rows would otherwise invalidate once per row.
            if ((changed || most != before) && Gantt && Gantt->GA()) Gantt->GA()->Invalidate();
        }
    } catch (const std::exception& e) {
        ReportLaneFailure(std::string("TimeDistinctThreadDone:") + e.what());
    }
    StopLaneWorker();
    ObjRelease();
}

void TGantRow::StopLaneWorker() {
    if (m_laneWorker) TTimeDistinctGenericThread::ReleaseWorker(m_laneWorker);
    if (!Gantt) return;
    if (m_detaching || Gantt->IsDestroying()) {
        if (LaneWaiting) Gantt->ForgetWaitingLanes(this);
        return;
    }
    if (Gantt->LanesWaiting && TTimeDistinctGenericThread::WorkerCount() < ResumeBelow) Gantt->ResumeWaitingLanes();
}

// A waiting row keeps the host's CollisionDetect: it only shows no lanes
// meanwhile, and is computed again when resumed.
void TGantRow::SetLaneWaiting(TGantRow* Row, bool Waiting) {
    if (!Row) return;
    if (Waiting) {
        if (!Row->m_collisionDetect || !Row->Gantt) return;
        if (!Row->LaneWaiting) {
            Row->LaneWaiting = true;
            Row->Gantt->QueueWaitingLanes(Row);
            if (Row->SubColCount != 0 && Row->Gantt->GA()) Row->Gantt->GA()->Invalidate();
            Row->SubColCount = 0;
        }
        Row->Gantt->LanesWaiting = true;
    } else if (Row->LaneWaiting) {
        Row->LaneWaiting = false;
        Row->ScheduleLaneUpdate();
    }
}

} // namespace kv
