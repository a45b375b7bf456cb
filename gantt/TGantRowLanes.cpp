// A row's lanes: starting a worker over a copy of its items' times, and
// applying the result the window thread gets back.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gantt/LaneFailureReporter.h"
#include "gantt/RoundToSecond.h"
#include "gantt/TGantLaneScheduler.h"
#include "gantt/TGantRow.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "gantt/TkvDataEntity_GantTime.h"
#include "gantt/TkvDataList_GantRow.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TAxisContentItem.h"
#include "grid/TkvDataEntity_GridTreeNode.h"
#include "grid/TkvGrid.h"
#include "model/TkvDataList.h"

namespace kv {

namespace {

// The row's items in layer order and index order, with their layer. The
// items of a chunk are asked for from memory all at once before the first
// is read: a load touches many rows' items for the first time, and waiting
// for them one after another costs more than the rest of the work.
template <class F> void ForEachItem(TkvDataList2lev* Lists, F Visit) {
    if (!Lists) return;
    constexpr int Chunk = 16;
    TkvDataEntity_GantTime* items[Chunk];
    for (int l = 0; l < Lists->Count(); ++l) {
        TkvDataList* layer = Lists->DataList(l);
        const int count = layer ? layer->Count() : 0;
        for (int first = 0; first < count; first += Chunk) {
            const int n = std::min(Chunk, count - first);
            for (int k = 0; k < n; ++k) {
                items[k] = static_cast<TkvDataEntity_GantTime*>(layer->GetItem(first + k));
                if (items[k]) {
                    __builtin_prefetch(items[k]);
                    __builtin_prefetch(&items[k]->Start);
                }
            }
            for (int k = 0; k < n; ++k)
                if (items[k]) Visit(l, items[k]);
        }
    }
}

int ItemCount(TkvDataList2lev* Lists) {
    int count = 0;
    for (int l = 0; Lists && l < Lists->Count(); ++l)
        if (TkvDataList* layer = Lists->DataList(l)) count += layer->Count();
    return count;
}

// The lanes of a job by item id. The holders were added in the order the
// items are walked, so while the row is unchanged each item meets its own
// holder next; only a row changed since the start needs the hash.
class LaneLookup {
public:
    explicit LaneLookup(const TDistinctTimeHolderList& Holders) : m_holders(Holders) {}
    // The lane found for Id; false when the item had no holder.
    bool Find(TDistinctTimeRef Id, int32_t& Lane) {
        if (m_next < m_holders.Count() && m_holders[m_next]->Ref == Id) {
            Lane = m_holders[m_next++]->SubCol;
            return true;
        }
        if (m_byId.empty() && m_holders.Count() > 0) {
            m_byId.reserve(static_cast<size_t>(m_holders.Count()));
            for (int i = 0; i < m_holders.Count(); ++i)
                m_byId.emplace(m_holders[i]->Ref, m_holders[i]->SubCol);
        }
        auto it = m_byId.find(Id);
        if (it == m_byId.end()) return false;
        Lane = it->second;
        return true;
    }

private:
    const TDistinctTimeHolderList& m_holders;
    int m_next = 0;
    std::unordered_map<TDistinctTimeRef, int32_t> m_byId;
};

// Holds the items a handler might delete, so that each can still be asked
// whether it is in its row.
class HeldItems {
public:
    explicit HeldItems(std::vector<TkvDataEntity_GantTime*>& Items) : m_items(Items) {
        for (auto* item : m_items)
            item->ObjAddRef();
    }
    ~HeldItems() {
        for (auto* item : m_items)
            item->ObjRelease();
    }
    HeldItems(const HeldItems&) = delete;
    HeldItems& operator=(const HeldItems&) = delete;

private:
    std::vector<TkvDataEntity_GantTime*>& m_items;
};

} // namespace

TTimeDistinctGenericThread* TGantRow::LaneWorker() const {
    return m_laneJob ? m_laneJob->Worker() : nullptr;
}

void TGantRow::ComputeLanes(TObject*) {
    TGantLaneScheduler* lanes = nullptr;
    try {
        StopLaneWorker();
        if (!Gantt || m_detaching || !m_collisionDetect) return;
        lanes = &Gantt->LaneScheduler();
        lanes->Unqueue(this);
        if (TestHookLanes) TestHookLanes();
        const int items = ItemCount(DataLists);
        TLaneJob* job = lanes->NewJob(items);
        if (!job) {
            SetLaneWaiting(this, true);
            return;
        }
        m_laneJob = job;
        if (LaneWaiting) {
            // Asked again while waiting, and a worker was free.
            LaneWaiting = false;
            lanes->Forget(this);
        }
        job->OnDone = TLaneJobDone(this, &TGantRow::ApplyLanes);
        job->Holders.Reserve(items);
        const bool oneGroup = CollisionDetectBetweenLayers;
        std::string group;
        int groupLayer = -1;
        ForEachItem(DataLists, [&](int Layer, TkvDataEntity_GantTime* Item) {
            if (!Item->GetVisible()) return;
            // An item whose times are no calendar date keeps its lane; the
            // others still get theirs.
            TDateTime start = 0, stop = 0;
            if (!TryRoundToSecond(Item->Start, start) || !TryRoundToSecond(Item->Stop, stop)) return;
            if (!oneGroup && Layer != groupLayer) {
                groupLayer = Layer;
                group = std::to_string(Layer);
            }
            job->Holders.AddHolder(group, Item->LaneId, start, stop);
        });
        lanes->Started();
    } catch (const std::exception& e) {
        StopLaneWorker();
        if (lanes) lanes->Started();
        ReportLaneFailure(std::string("UpdateSubColumns exception:") + e.what());
    }
}

void TGantRow::ApplyLanes(TLaneJob* Job) {
    // Only the row's current job may land; an older one was released and is
    // never handed back, but a stale call must not touch the new result.
    if (!Job || Job != m_laneJob) return;
    // A row switched off meanwhile shows no lanes.
    if (Job->Worker()->Failed() || !Gantt || m_detaching || !m_collisionDetect) {
        StopLaneWorker();
        return;
    }
    // The handler may delete items, remove this row or push changes: the
    // row and its items stay alive meanwhile, and each item is asked whether
    // it is still in this row before its lane is written.
    ObjAddRef();
    try {
        if (TestHookLanes) TestHookLanes();
        std::vector<TkvDataEntity_GantTime*> items;
        items.reserve(static_cast<size_t>(Job->Holders.Count()));
        ForEachItem(DataLists, [&](int, TkvDataEntity_GantTime* Item) { items.push_back(Item); });
        const bool asks = static_cast<bool>(Gantt->OnCollisionDetected);
        std::optional<HeldItems> held;
        if (asks) held.emplace(items);
        auto inRow = [this](TkvDataEntity_GantTime* Item) {
            auto* layer = static_cast<TkvDataList_GantRow*>(Item->GetOwner());
            return layer && layer->Row == this;
        };
        LaneLookup lanes(Job->Holders);
        const int32_t before = SubColCount;
        bool changed = false;
        bool gone = false;
        SubColCount = 0;
        int32_t most = 0;
        for (TkvDataEntity_GantTime* item : items) {
            int32_t s = 0;
            if (!lanes.Find(item->LaneId, s)) continue;
            const int32_t old = item->SubCol;
            if (asks) {
                if (!inRow(item)) continue;
                if (item->SubCol != s) {
                    item->SubCol = -1;
                    Gantt->OnCollisionDetected(Gantt, item, s);
                    if (m_detaching || !Gantt) {
                        gone = true;
                        break;
                    }
                    if (!inRow(item)) continue;
                    if (item->SubCol != -1) s = item->SubCol;
                }
            }
            changed = changed || old != s;
            item->SubCol = s;
            most = std::max(most, s);
        }
        if (!gone) {
            SubColCount = most;
            ApplyGridRowHeight(most);
            // Rows whose lanes stay as they were need no repaint: a load of
            // many rows would otherwise invalidate once per row.
            if ((changed || most != before) && Gantt->GA()) Gantt->GA()->Invalidate();
        }
    } catch (const std::exception& e) {
        ReportLaneFailure(std::string("TimeDistinctThreadDone:") + e.what());
    }
    StopLaneWorker();
    ObjRelease();
}

void TGantRow::ApplyGridRowHeight(int32_t Lanes) {
    if (!IncreaseRowHeightOnCollision || !GridNode || !Gantt || !Gantt->UseGridNotTree()) return;
    TkvGrid* grid = Gantt->Grid();
    TAxisContentItem* item = GridNode->RowItem;
    // Only a row of the grid's own axis has a height of its own there.
    if (!grid || !item || item->List != &grid->Root().YAxis()) return;
    const int32_t height = IncreaseRowHeightOnCollision_SuggestedHeightPerItem * Lanes;
    if (height > 0) {
        grid->SetRowHeight(item->Index(), height);
    } else if (item->UserSizeSet) {
        // No lanes: the row goes back to the height its cells give it.
        item->UserSizeSet = false;
        item->SetUserSize(0);
    }
}

void TGantRow::StopLaneWorker() {
    if (m_laneJob) TTimeDistinctGenericThread::ReleaseJob(m_laneJob);
    if (!Gantt) return;
    if (m_detaching || Gantt->IsDestroying()) {
        if (LaneWaiting) Gantt->LaneScheduler().Forget(this);
        return;
    }
    if (Gantt->LanesWaiting && TTimeDistinctGenericThread::WorkerCount() < TGantLaneScheduler::ResumeBelow)
        Gantt->ResumeWaitingLanes();
}

// A waiting row keeps the host's CollisionDetect: it only shows no lanes
// meanwhile, and is computed again when resumed.
void TGantRow::SetLaneWaiting(TGantRow* Row, bool Waiting) {
    if (!Row) return;
    if (Waiting) {
        if (!Row->m_collisionDetect || !Row->Gantt) return;
        if (!Row->LaneWaiting) {
            Row->LaneWaiting = true;
            Row->Gantt->LaneScheduler().Wait(Row);
            if (Row->SubColCount != 0 && Row->Gantt->GA()) Row->Gantt->GA()->Invalidate();
            Row->SubColCount = 0;
        }
        Row->Gantt->LanesWaiting = true;
    } else if (Row->LaneWaiting) {
        Row->LaneWaiting = false;
        if (Row->Gantt) Row->Gantt->LaneScheduler().Forget(Row);
        Row->ScheduleLaneUpdate();
    }
}

} // namespace kv
