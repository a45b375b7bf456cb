// Lane workers on their threads: counting, releasing at every stage, the
// hand-back on the window thread, failures, and a storm of workers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gantt/LaneFailureReporter.h"
#include "gantt/TLaneWorkerPool.h"
#include "gantt/TTimeDistinctGeneric.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "paint/TDoLater.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Synchronize.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

// Holds workers before their hand-back until opened.
struct Gate {
    static inline std::mutex Mutex;
    static inline std::condition_variable Changed;
    static inline bool Open = true;
    static inline int Waiting = 0;

    // The waiter is counted and signalled before blocking, so AwaitHeld sees it.
    static void Hold(TTimeDistinctGenericThread*) {
        std::unique_lock lock(Mutex);
        ++Waiting;
        Changed.notify_all();
        Changed.wait(lock, [] { return Open; });
        --Waiting;
    }
    static void Close() {
        std::lock_guard lock(Mutex);
        Open = false;
    }
    static void Release() {
        {
            std::lock_guard lock(Mutex);
            Open = true;
        }
        Changed.notify_all();
    }
    // Waits until at least Count workers are blocked in Hold.
    static void AwaitHeld(int Count) {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Waiting >= Count; });
    }
};

// Fixture that takes the test thread as the main thread and records failure reports. TearDown
// opens the gate and pumps until every worker is gone.
class LaneWorkers : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainThreadId(std::this_thread::get_id());
        previous = SetLaneFailureReporter([this](const std::string& text) { reported.push_back(text); });
    }
    void TearDown() override {
        TTimeDistinctGenericThread::TestHookBeforeHandBack = nullptr;
        TTimeDistinctGeneric::TestHookCompute = nullptr;
        Gate::Release();
        // Hooks are cleared and the gate opened before pumping, so no worker stays blocked and the
        // count can reach 0.
        PumpUntil([] { return TTimeDistinctGenericThread::WorkerCount() == 0; });
        EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
        SetLaneFailureReporter(previous);
    }
    // The window thread's loop: hand-backs and deferred calls.
    template <class F> bool PumpUntil(F Done, std::chrono::milliseconds Limit = 5000ms) {
        auto end = std::chrono::steady_clock::now() + Limit;
        while (!Done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            CheckSynchronize();
            TDoLater::RunQueue();
            std::this_thread::sleep_for(50us);
        }
        return true;
    }
    // A worker over Count mutually overlapping holders whose OnDone records its lanes.
    TTimeDistinctGenericThread* Worker(int Count, std::vector<int>* Lanes) {
        auto* w = new TTimeDistinctGenericThread;
        // Holder i starts i/1440 of a day, i minutes, into the day and ends at 31, so every pair
        // overlaps.
        for (int i = 0; i < Count; ++i) w->Holders.AddHolder("", static_cast<uint64_t>(i + 1), i / 1440.0, 31);
        w->OnDone = TLaneWorkerDone::Closure([Lanes](TTimeDistinctGenericThread* done) {
            Lanes->clear();
            for (int i = 0; i < done->Holders.Count(); ++i) Lanes->push_back(done->Holders[i]->SubCol);
            // OnDone releases the worker itself; the test keeps no pointer to it.
            TTimeDistinctGenericThread::ReleaseWorker(done);
        });
        return w;
    }

    std::vector<std::string> reported;
    TLaneFailureReporter previous;
};

TEST_F(LaneWorkers, AResultComesBackOnTheWindowThread) {
    std::vector<int> lanes;
    TTimeDistinctGenericThread* w = Worker(3, &lanes);
    EXPECT_TRUE(w->Suspended());
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 1);
    w->Resume();
    ASSERT_TRUE(PumpUntil([&] { return !lanes.empty(); }));
    // Of three holders that all overlap, the first gets lane 3 and the last gets lane 1.
    EXPECT_EQ(lanes, (std::vector<int>{3, 2, 1}));
    EXPECT_LE(TLaneWorkerPool::ThreadCount(), 8);
}

TEST_F(LaneWorkers, ReleasedAtEveryStageDeliversNothingAndIsFreedOnce) {
    std::vector<int> lanes;
    TTimeDistinctGenericThread* never = Worker(3, &lanes);
    TTimeDistinctGenericThread::ReleaseWorker(never);
    // ReleaseWorker also clears the caller's pointer.
    EXPECT_EQ(never, nullptr);

    // With 20000 holders the worker is still computing when it is released.
    TTimeDistinctGenericThread* computing = Worker(20000, &lanes);
    computing->Resume();
    TTimeDistinctGenericThread::ReleaseWorker(computing);

    Gate::Close();
    TTimeDistinctGenericThread::TestHookBeforeHandBack = Gate::Hold;
    TTimeDistinctGenericThread* handingBack = Worker(3, &lanes);
    handingBack->Resume();
    Gate::AwaitHeld(1);
    // Released while blocked at the hand-back, the worker delivers nothing once the gate opens.
    TTimeDistinctGenericThread::ReleaseWorker(handingBack);
    Gate::Release();

    ASSERT_TRUE(PumpUntil([] { return TTimeDistinctGenericThread::WorkerCount() == 0; }));
    EXPECT_TRUE(lanes.empty());
}

// The first computation is held before its hand-back while the second runs:
// only the second lands.
TEST_F(LaneWorkers, OnlyTheLatestLands) {
    std::vector<int> first, second;
    Gate::Close();
    TTimeDistinctGenericThread::TestHookBeforeHandBack = Gate::Hold;
    TTimeDistinctGenericThread* w = Worker(2, &first);
    w->Resume();
    Gate::AwaitHeld(1);
    TTimeDistinctGenericThread::ReleaseWorker(w);
    // The hook is cleared so the second worker runs straight through while the first is still
    // blocked.
    TTimeDistinctGenericThread::TestHookBeforeHandBack = nullptr;
    w = Worker(3, &second);
    w->Resume();
    Gate::Release();
    ASSERT_TRUE(PumpUntil([&] { return !second.empty() && TTimeDistinctGenericThread::WorkerCount() == 0; }));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.size(), 3u);
}

TEST_F(LaneWorkers, AFailureIsReportedOnTheWindowThread) {
    // The compute hook throws inside the worker's thread.
    TTimeDistinctGeneric::TestHookCompute = [] { throw Exception("boom"); };
    std::thread::id reportedOn;
    SetLaneFailureReporter([&](const std::string& text) {
        reported.push_back(text);
        reportedOn = std::this_thread::get_id();
    });
    bool failed = false;
    auto* w = new TTimeDistinctGenericThread;
    w->Holders.AddHolder("", 1, 0, 1);
    w->OnDone = TLaneWorkerDone::Closure([&](TTimeDistinctGenericThread* done) {
        // OnDone still runs after a failure, with Failed() set.
        failed = done->Failed();
        TTimeDistinctGenericThread::ReleaseWorker(done);
    });
    w->Resume();
    ASSERT_TRUE(PumpUntil([&] { return failed; }));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "TTimeDistinctGenericThread.Execute ConflictLoop:boom");
    // The report is made on the test thread, not on the worker's thread.
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
}

TEST_F(LaneWorkers, AReleasedWorkerStopsPromptlyInALargeRow) {
    std::vector<int> lanes;
    TTimeDistinctGenericThread* w = Worker(20000, &lanes);
    w->Resume();
    // A short head start makes the release land in the middle of the computation.
    std::this_thread::sleep_for(2ms);
    auto released = std::chrono::steady_clock::now();
    TTimeDistinctGenericThread::ReleaseWorker(w);
    ASSERT_TRUE(PumpUntil([] { return TTimeDistinctGenericThread::WorkerCount() == 0; }));
    std::printf("stopped after %.3f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - released).count());
    EXPECT_TRUE(lanes.empty());
}

// Many workers resumed, replaced and released while others hand back; the
// pool is stopped with some still queued.
TEST_F(LaneWorkers, AStormOfWorkersLeavesNothingBehind) {
    std::atomic<int> delivered{0};
    std::vector<TTimeDistinctGenericThread*> rows(40, nullptr);
    for (int round = 0; round < 30; ++round) {
        for (size_t r = 0; r < rows.size(); ++r) {
            // The row's previous worker, if still held, is released before it is replaced, and its
            // result must not arrive.
            TTimeDistinctGenericThread::ReleaseWorker(rows[r]);
            auto* w = new TTimeDistinctGenericThread;
            for (int i = 0; i < 50 + static_cast<int>(r); ++i) w->Holders.AddHolder("", static_cast<uint64_t>(i + 1), i, i + 3);
            TTimeDistinctGenericThread** slot = &rows[r];
            w->OnDone = TLaneWorkerDone::Closure([&delivered, slot](TTimeDistinctGenericThread* done) {
                // Only the row's current worker may deliver.
                ASSERT_EQ(*slot, done);
                ++delivered;
                // Releasing through the slot clears it, which is what the wait below checks.
                TTimeDistinctGenericThread::ReleaseWorker(*slot);
            });
            rows[r] = w;
            w->Resume();
        }
        CheckSynchronize();
        TDoLater::RunQueue();
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (auto* w : rows)
            if (w) return false;
        return true;
    }));
    EXPECT_GT(delivered.load(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        auto* w = new TTimeDistinctGenericThread;
        for (int i = 0; i < 500; ++i) w->Holders.AddHolder("", static_cast<uint64_t>(i + 1), 0, 1);
        rows[r] = w;
        w->Resume();
        // Each worker is released right after Resume, so some are still queued when the pool shuts
        // down.
        TTimeDistinctGenericThread::ReleaseWorker(rows[r]);
    }
    // Shutdown must stop the pool's threads and leave no worker counted.
    TLaneWorkerPool::Shutdown();
    EXPECT_EQ(TLaneWorkerPool::ThreadCount(), 0);
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
}

// Workers shared by many jobs: jobs are let go of while their worker
// computes or waits to hand back, and jobs of the same rows join new
// workers. Only jobs still held get a result, each exactly once, and the
// last hold on a worker frees it.
TEST_F(LaneWorkers, SharedWorkersDeliverOnlyToTheJobsStillHeld) {
    constexpr int Rows = 60;
    std::vector<TLaneJob*> jobs(Rows, nullptr);
    std::vector<int> results(Rows, 0);
    std::atomic<int> stale{0};
    auto start = [&](int first, int last) {
        auto* w = new TTimeDistinctGenericThread;
        for (int r = first; r < last; ++r) {
            // The row's old job is let go of and its entry cleared before a new job takes its
            // place.
            TTimeDistinctGenericThread::ReleaseJob(jobs[static_cast<size_t>(r)]);
            TLaneJob* job = w->AddJob();
            for (int i = 0; i < 20 + r; ++i)
                job->Holders.AddHolder("", static_cast<uint64_t>(i + 1), i * 0.1, i * 0.1 + 0.35);
            job->OnDone = TLaneJobDone::Closure([&, r](TLaneJob* done) {
                // A delivered job that is no longer the row's current job would count as stale.
                if (jobs[static_cast<size_t>(r)] != done) ++stale;
                // Each holder spans 0.35 and starts 0.1 after the one before, so the first holder
                // overlaps others and gets a lane above 0.
                EXPECT_EQ(done->Holders[0]->SubCol > 0, true);
                ++results[static_cast<size_t>(r)];
                TTimeDistinctGenericThread::ReleaseJob(jobs[static_cast<size_t>(r)]);
            });
            jobs[static_cast<size_t>(r)] = job;
        }
        w->Resume();
        // The test lets go of its own hold right after Resume, so only the jobs keep the worker.
        TTimeDistinctGenericThread::LetGo(w);
    };
    for (int round = 0; round < 20; ++round) {
        start(0, Rows / 2);
        start(Rows / 2, Rows);
        // Some rows are asked for again at once, some let go.
        start(round % 7, round % 7 + 5);
        // Every ninth row, starting from round % 5, is let go of without a replacement.
        for (int r = round % 5; r < Rows; r += 9)
            TTimeDistinctGenericThread::ReleaseJob(jobs[static_cast<size_t>(r)]);
        CheckSynchronize();
        TDoLater::RunQueue();
    }
    ASSERT_TRUE(PumpUntil([&] { return TTimeDistinctGenericThread::WorkerCount() == 0; }));
    EXPECT_EQ(stale.load(), 0);
    // A delivered job releases its own entry and a let-go entry is cleared, so no job remains.
    for (TLaneJob* job : jobs)
        EXPECT_EQ(job, nullptr);
}

} // namespace
} // namespace kv
