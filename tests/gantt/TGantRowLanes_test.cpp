// A row's lanes computed by the workers and applied on the window thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gantt/LaneFailureReporter.h"
#include "gantt/TGantLaneScheduler.h"
#include "gantt/TGantRow.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Synchronize.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {
namespace {

// One hour as a fraction of a day, because item times are day-based date-times.
constexpr double Hour = 1.0 / 24;

// Fixture over one tree node that records failure reports in a list. The workers in held are
// created by a test only to fill the worker count, and they are released in TearDown.
class RowLanes : public GantTest {
protected:
    void SetUp() override {
        GantTest::SetUp();
        // The previous reporter is kept so that TearDown can put it back.
        previous = SetLaneFailureReporter([this](const std::string& t) { reported.push_back(t); });
        node = Node();
    }
    void TearDown() override {
        // Workers created only to occupy slots are released before the hook and the reporter are
        // reset.
        for (auto* w : held) TTimeDistinctGenericThread::ReleaseWorker(w);
        held.clear();
        TGantRow::TestHookLanes = nullptr;
        SetLaneFailureReporter(previous);
        GantTest::TearDown();
    }
    // Runs the window thread until no lane work is left.
    void Settle() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            Headless::Pump();
            CheckSynchronize();
            TDoLater::RunQueue();
            TGantRow* row = RowOf(node);
            // The row counts as settled when it has no worker and nothing queued, and the only
            // workers still alive are the ones the test holds.
            if (row && !row->LaneWorker() && !row->LaneUpdateQueued() && TTimeDistinctGenericThread::WorkerCount() == static_cast<int>(held.size()))
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ADD_FAILURE() << "lanes did not settle";
    }
    // Times are given in hours on the fixture's day. Layer selects the item's layer.
    TkvDataEntity_GantTime* At(double from, double to, int layer = 0) { return Item(node, from * Hour, to * Hour, layer); }

    TkvDataEntity_Tree* node = nullptr;
    std::vector<TTimeDistinctGenericThread*> held;
    std::vector<std::string> reported;
    TLaneFailureReporter previous;
};

TEST_F(RowLanes, OverlappingItemsGetLanesAndApartItemsKeepTheBand) {
    auto* a = At(8, 10);
    auto* b = At(9, 11);
    auto* c = At(12, 13);
    RowOf(node)->SetCollisionDetect(true);
    Settle();
    // a and b overlap from 9 to 10, and the earlier item gets the higher lane number. c starts
    // after both end, so it keeps 0, the full band, and the row counts two lanes.
    EXPECT_EQ(a->SubCol, 2);
    EXPECT_EQ(b->SubCol, 1);
    EXPECT_EQ(c->SubCol, 0);
    EXPECT_EQ(RowOf(node)->SubColCount, 2);
}

TEST_F(RowLanes, LayersCollideOnlyWhenAskedAndHiddenItemsKeepTheirLane) {
    auto* a = At(8, 10, 0);
    auto* b = At(9, 11, 1);
    auto* hidden = At(8, 11, 0);
    hidden->SubCol = 7;
    hidden->SetVisible(false);
    TGantRow* row = RowOf(node);
    row->SetCollisionDetect(true);
    Settle();
    // With layers not colliding, a on layer 0 and b on layer 1 do not overlap. The hidden item on
    // layer 0 would overlap a, but it is left out, so both keep 0.
    EXPECT_EQ(a->SubCol, 0);
    EXPECT_EQ(b->SubCol, 0);
    row->CollisionDetectBetweenLayers = true;
    row->ScheduleLaneUpdate();
    Settle();
    EXPECT_EQ(a->SubCol, 2);
    EXPECT_EQ(b->SubCol, 1);
    // The hidden item keeps the 7 set earlier; the computation neither clears nor reassigns it.
    EXPECT_EQ(hidden->SubCol, 7);
}

TEST_F(RowLanes, AHandlerMayChooseTheLaneAndIsAskedOnlyOnAChange) {
    auto* a = At(8, 10);
    At(9, 11);
    int calls = 0;
    gant->OnCollisionDetected = TOnCollisionDetected::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e, int) {
        ++calls;
        // The handler overrides the lane it is told about, and the row's lane count grows to cover
        // lane 3.
        if (e == a) a->SubCol = 3;
    });
    RowOf(node)->SetCollisionDetect(true);
    Settle();
    EXPECT_EQ(a->SubCol, 3);
    EXPECT_GE(RowOf(node)->SubColCount, 3);
    // The handler is called once for each item whose lane changed: two items, two calls.
    EXPECT_EQ(calls, 2);
    // 2 is the lane the computation would give a, so the next pass finds no change and calls
    // nobody.
    a->SubCol = 2;
    RowOf(node)->ScheduleLaneUpdate();
    Settle();
    EXPECT_EQ(calls, 2);
}

TEST_F(RowLanes, AHandlerMayDeleteItemsOrTheRow) {
    At(8, 10);
    auto* b = At(9, 11);
    At(9, 10);
    bool deleted = false;
    gant->OnCollisionDetected = TOnCollisionDetected::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e, int) {
        if (e != b && !deleted) {
            deleted = true;
            // b is removed from its layer while the row's result is being applied, so the walk
            // must skip it from then on.
            b->GetOwner()->Remove(b);
        }
    });
    RowOf(node)->SetCollisionDetect(true);
    Settle();
    EXPECT_TRUE(deleted);
    At(9, 10);
    gant->OnCollisionDetected = TOnCollisionDetected::Closure(
        [&](TkvGant_ComBasic*, TkvDataEntity*, int) {
            // The second handler removes the whole row during the application. node is cleared so
            // it is not removed twice, and the loop below waits only for workers instead of
            // calling Settle on the row.
            if (node) gant->TreeView()->RemoveEntity(node);
            node = nullptr;
        });
    RowOf(node)->ScheduleLaneUpdate();
    for (int i = 0; i < 200 && TTimeDistinctGenericThread::WorkerCount() > 0; ++i) {
        CheckSynchronize();
        TDoLater::RunQueue();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A row removed from inside its own result still leaves no worker behind.
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
}

TEST_F(RowLanes, ARowBeyondTheWorkerLimitWaitsWithoutTouchingCollisionDetect) {
    // Fifty held workers put the count at the limit, so the row's request has to wait.
    for (int i = 0; i < 50; ++i) held.push_back(new TTimeDistinctGenericThread);
    auto* a = At(8, 10);
    At(9, 11);
    TGantRow* row = RowOf(node);
    row->SetCollisionDetect(true);
    Settle();
    // Waiting leaves collision detect on and the lanes untouched: the count stays 0 and a stays at
    // 0.
    EXPECT_TRUE(row->LaneWaiting);
    EXPECT_TRUE(row->CollisionDetect());
    EXPECT_TRUE(gant->LanesWaiting);
    EXPECT_EQ(row->SubColCount, 0);
    EXPECT_EQ(a->SubCol, 0);
    // With 24 held there is room again. No worker of the row itself finishes here, so the test
    // relies on the paint before Settle to start the waiting row.
    while (held.size() > 24) {
        TTimeDistinctGenericThread::ReleaseWorker(held.back());
        held.pop_back();
    }
    Paint();
    Settle();
    EXPECT_FALSE(row->LaneWaiting);
    EXPECT_EQ(a->SubCol, 2);
    EXPECT_EQ(row->SubColCount, 2);
}

TEST_F(RowLanes, TimesThatAreNoDatesAreLeftOut) {
    auto* a = At(8, 10);
    auto* b = At(9, 11);
    auto* bad = At(9, 10);
    // A NaN start is no date. The item is skipped, keeps its 5, and is not reported as a failure.
    bad->Start = std::nan("");
    bad->SubCol = 5;
    RowOf(node)->SetCollisionDetect(true);
    Settle();
    EXPECT_EQ(a->SubCol, 2);
    EXPECT_EQ(b->SubCol, 1);
    EXPECT_EQ(bad->SubCol, 5);
    EXPECT_TRUE(reported.empty());
}

TEST_F(RowLanes, FailuresAreReportedAndTheLanesKept) {
    auto* a = At(8, 10);
    At(9, 11);
    TGantRow* row = RowOf(node);
    row->SetCollisionDetect(true);
    Settle();
    // The hook throws when the computation starts. The report carries the text prefixed with where
    // it failed, and the lanes of the first pass stay.
    TGantRow::TestHookLanes = [] { throw Exception("start"); };
    a->SubCol = 2;
    row->ScheduleLaneUpdate();
    Settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "UpdateSubColumns exception:start");
    EXPECT_EQ(row->SubColCount, 2);
}

// A handler may push changes of the item it is asked about: the row is then
// computed again, and settles once no lane changes any more.
TEST_F(RowLanes, AHandlerThatPushesChangesLetsTheRowSettle) {
    auto* a = At(8, 10);
    auto* b = At(9, 11);
    int calls = 0;
    gant->OnCollisionDetected = TOnCollisionDetected::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e, int) {
        ++calls;
        // Pushing the item's info queues another computation of the row. That pass finds the same
        // lanes, so the handler is not asked again and the calls stay at 2.
        e->DoInfoPush();
    });
    RowOf(node)->SetCollisionDetect(true);
    Settle();
    EXPECT_EQ(a->SubCol, 2);
    EXPECT_EQ(b->SubCol, 1);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(RowOf(node)->LaneUpdateQueued());
}

// Items deleted by the handler, ahead of the walk or the one asked about,
// are neither asked about nor given a lane; the others still get theirs.
TEST_F(RowLanes, ItemsAHandlerDeletesAreLeftOutOfTheWalk) {
    std::vector<TkvDataEntity_GantTime*> items;
    for (int k = 0; k < 6; ++k)
        items.push_back(At(8 + 0.1 * k, 12));
    std::vector<TkvDataEntity*> asked, gone;
    gant->OnCollisionDetected = TOnCollisionDetected::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e, int) {
        asked.push_back(e);
        // When asked about items[1], the handler deletes items[2], which is still ahead in the
        // walk. When asked about items[3], it deletes items[3] itself. Each item is deleted at
        // most once.
        for (int k : {2, 3})
            if (((e == items[1] && k == 2) || (e == items[3] && k == 3)) &&
                std::find(gone.begin(), gone.end(), items[k]) == gone.end()) {
                items[k]->GetOwner()->Remove(items[k]);
                gone.push_back(items[k]);
            }
    });
    RowOf(node)->SetCollisionDetect(true);
    Settle();
    // The deletions queue another computation; the first one asked about these.
    asked.resize(std::min<size_t>(asked.size(), 5));
    // items[2] is never asked about because it went before its turn. items[3] was asked about
    // first and then deleted.
    EXPECT_EQ(asked, (std::vector<TkvDataEntity*>{items[0], items[1], items[3], items[4], items[5]}));
    EXPECT_EQ(gone.size(), 2u);
    for (int k : {0, 1, 4, 5})
        EXPECT_GT(items[k]->SubCol, 0) << k;
    // The four items left all overlap from 8.5 to 12, so there are four lanes.
    EXPECT_EQ(RowOf(node)->SubColCount, 4);
}

// Many rows asked for at once share a few workers, and every row gets its lanes.
TEST_F(RowLanes, RowsOfOnePassShareWorkers) {
    std::vector<TkvDataEntity_Tree*> nodes;
    std::vector<TkvDataEntity_GantTime*> firsts;
    for (int r = 0; r < 300; ++r) {
        nodes.push_back(Node());
        firsts.push_back(Item(nodes.back(), 8 * Hour, 10 * Hour));
        Item(nodes.back(), 9 * Hour, 11 * Hour);
    }
    for (auto* n : nodes)
        RowOf(n)->SetCollisionDetect(true);
    int most = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto settled = [&] {
        for (auto* n : nodes)
            if (RowOf(n)->LaneWorker() || RowOf(n)->LaneUpdateQueued()) return false;
        return true;
    };
    while (!settled() && std::chrono::steady_clock::now() < end) {
        TDoLater::RunQueue();
        most = std::max(most, TTimeDistinctGenericThread::WorkerCount());
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(settled());
    // Three hundred rows never reach 50 workers at any sampled moment, so rows of one pass must
    // share workers.
    EXPECT_LT(most, 50);
    for (auto* item : firsts)
        EXPECT_EQ(item->SubCol, 2);
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Fixture that blocks every worker at its hand-back until opened. The hook is given only the
// worker, so it reaches the gate through static members.
class RowLaneHandBack : public RowLanes {
protected:
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool open = true;
    static inline int waiting = 0;
    static void Hold(TTimeDistinctGenericThread*) {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        // The new waiter is signalled before blocking, so AwaitHeld wakes up.
        changed.wait(lock, [] { return open; });
        --waiting;
    }
    void Close() {
        std::lock_guard lock(mutex);
        open = false;
        // The hook is set after open is false, under the same lock, so any worker that reaches it
        // blocks.
        TTimeDistinctGenericThread::TestHookBeforeHandBack = Hold;
    }
    void AwaitHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [] { return waiting > 0; });
    }
    void Open() {
        // The hook is cleared before the gate opens, so later workers pass without stopping.
        TTimeDistinctGenericThread::TestHookBeforeHandBack = nullptr;
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void TearDown() override {
        // Opening here means no worker stays blocked while the fixture cleans up.
        Open();
        RowLanes::TearDown();
    }
};

// The first computation is held before its hand-back while the row is
// computed again: only the second result lands.
TEST_F(RowLaneHandBack, OnlyTheLatestComputationLands) {
    auto* a = At(8, 10);
    auto* b = At(9, 11);
    TGantRow* row = RowOf(node);
    Close();
    row->SetCollisionDetect(true);
    TDoLater::RunQueue();
    AwaitHeld();
    // The worker blocked at its hand-back belongs to the first computation.
    TTimeDistinctGenericThread* first = row->LaneWorker();
    b->Start = Day0 + 12 * Hour;
    b->Stop = Day0 + 13 * Hour;
    Open();
    // Computing again gives the row a new worker, and the blocked worker's result must not be
    // applied.
    row->ComputeLanes();
    EXPECT_NE(row->LaneWorker(), first);
    Settle();
    // Moved to 12 to 13, b no longer overlaps a, so the second result gives both 0.
    EXPECT_EQ(a->SubCol, 0);
    EXPECT_EQ(b->SubCol, 0);
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
}

// An item deleted while its row computes, and a new one built in its memory,
// must not take the old item's lane.
TEST_F(RowLaneHandBack, ANewItemInADeletedItemsMemoryGetsNoStaleLane) {
    At(8, 10);
    auto* b = At(9, 11);
    TGantRow* row = RowOf(node);
    Close();
    row->SetCollisionDetect(true);
    TDoLater::RunQueue();
    AwaitHeld();
    b->GetOwner()->Remove(b);
    // The allocator may hand out the same address; the id differs anyway.
    auto* c = gant->AddGantTime(node, 0);
    c->Start = Day0 + 20 * Hour;
    c->Stop = Day0 + 21 * Hour;
    // In the first computation b would have taken lane 1, which a stale result could write onto c;
    // c must keep 0.
    c->SubCol = 0;
    Open();
    // The item's DoInfoPush would queue a new computation; the held result
    // comes first.
    CheckSynchronize();
    // Pumps for up to about 100 rounds until the blocked result has been handed back and the row
    // has let go of its worker.
    for (int i = 0; i < 100 && row->LaneWorker(); ++i) {
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(c->SubCol, 0);
}

// A worker that finishes and leaves fewer than 25 lets a waiting row start.
TEST_F(RowLaneHandBack, AFinishingWorkerResumesAWaitingRow) {
    // 49 held workers plus the blocked worker of the first row make 50, so the other row has to
    // wait.
    for (int i = 0; i < 49; ++i) held.push_back(new TTimeDistinctGenericThread);
    At(8, 10);
    At(9, 11);
    Close();
    RowOf(node)->SetCollisionDetect(true);
    TDoLater::RunQueue();
    AwaitHeld();
    TkvDataEntity_Tree* other = Node(nullptr, "other");
    auto* a = Item(other, 8 * Hour, 10 * Hour);
    Item(other, 9 * Hour, 11 * Hour);
    TGantRow* waiting = RowOf(other);
    waiting->SetCollisionDetect(true);
    TDoLater::RunQueue();
    EXPECT_TRUE(waiting->LaneWaiting);
    // 24 held plus the blocked worker make 25. When that worker finishes, 24 are left and the
    // waiting row may start.
    while (held.size() > 24) {
        TTimeDistinctGenericThread::ReleaseWorker(held.back());
        held.pop_back();
    }
    Open();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (a->SubCol == 0 && std::chrono::steady_clock::now() < end) {
        CheckSynchronize();
        TDoLater::RunQueue();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_FALSE(waiting->LaneWaiting);
    EXPECT_EQ(a->SubCol, 2);
}

TEST_F(RowLanes, AFailureWhileApplyingIsReportedAndTheLanesKept) {
    auto* a = At(8, 10);
    At(9, 11);
    TGantRow* row = RowOf(node);
    row->SetCollisionDetect(true);
    Settle();
    // The hook lambda captures nothing, so the count is kept in a static.
    static int calls;
    calls = 0;
    // Let the start pass, fail the application.
    TGantRow::TestHookLanes = [] {
        // Call 1, at the start of the computation, passes. Call 2, during application, throws.
        if (++calls == 2) throw Exception("apply");
    };
    a->SubCol = 0;
    row->ScheduleLaneUpdate();
    Settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "TimeDistinctThreadDone:apply");
    // a keeps the 0 it was given because the failed application changed no lane. The count stays
    // at the 2 from the first pass.
    EXPECT_EQ(a->SubCol, 0);
    EXPECT_EQ(row->SubColCount, 2);
}

// A row switched off while its lanes are computed shows none when the
// result comes back.
TEST_F(RowLaneHandBack, ARowSwitchedOffMeanwhileTakesNoLanes) {
    auto* a = At(8, 10);
    At(9, 11);
    TGantRow* row = RowOf(node);
    Close();
    row->SetCollisionDetect(true);
    TDoLater::RunQueue();
    AwaitHeld();
    // The row is switched off while its result is blocked, so the result that arrives later must
    // give no lanes.
    row->SetCollisionDetect(false);
    Open();
    Settle();
    EXPECT_EQ(a->SubCol, 0);
    EXPECT_EQ(row->SubColCount, 0);
}

// Rows sharing a worker: one of them is computed again while the shared
// worker is held before its hand-back. The others get the shared result, and
// that row only its second one.
TEST_F(RowLaneHandBack, ARowComputedAgainLeavesItsSharedWorkerToTheOthers) {
    TkvDataEntity_Tree* other = Node(nullptr, "other");
    auto* a = At(8, 10);
    auto* b = At(9, 11);
    auto* c = Item(other, 8 * Hour, 10 * Hour);
    Item(other, 9 * Hour, 11 * Hour);
    TGantRow* row = RowOf(node);
    Close();
    row->SetCollisionDetect(true);
    RowOf(other)->SetCollisionDetect(true);
    TDoLater::RunQueue();
    AwaitHeld();
    // Both rows were asked for in one pass and share one worker.
    ASSERT_EQ(row->LaneWorker(), RowOf(other)->LaneWorker());
    b->Start = Day0 + 12 * Hour;
    b->Stop = Day0 + 13 * Hour;
    Open();
    // Only this row leaves the shared worker; the other row still expects that worker's result.
    row->ComputeLanes();
    Settle();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Settle watches only this row, so the other row's result is waited for separately.
    while (c->SubCol == 0 && std::chrono::steady_clock::now() < end) {
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(c->SubCol, 2);
    // This row takes only its second result: b moved away, so there are no lanes.
    EXPECT_EQ(a->SubCol, 0);
    EXPECT_EQ(b->SubCol, 0);
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
}

// A waiting row that goes leaves the queue of waiting rows.
TEST_F(RowLanes, AWaitingRowThatGoesIsForgotten) {
    for (int i = 0; i < 50; ++i)
        held.push_back(new TTimeDistinctGenericThread);
    TkvDataEntity_Tree* other = Node(nullptr, "other");
    Item(other, 8 * Hour, 10 * Hour);
    Item(other, 9 * Hour, 11 * Hour);
    RowOf(other)->SetCollisionDetect(true);
    TDoLater::RunQueue();
    EXPECT_TRUE(RowOf(other)->LaneWaiting);
    // At the limit the other row waits. Removing its node takes it out of the scheduler's queue at
    // once.
    EXPECT_EQ(gant->LaneScheduler().WaitingCount(), 1);
    gant->TreeView()->RemoveEntity(other);
    EXPECT_EQ(gant->LaneScheduler().WaitingCount(), 0);
}

} // namespace
} // namespace kv::test
