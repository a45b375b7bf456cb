/*
 * Stresses the deferred-call queue from worker threads. It covers posts, cancels and lookups from
 * several threads at once, a worker's first post while the hidden window is gone, a worker's
 * Synchronize call, and a Cancel racing a running call. Counter counts its calls and notes whether
 * any ran off the thread that built it, which is the test's GUI thread. PumpUntil pumps the
 * headless message loop, so queued calls run while the workers are still posting.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "paint/TDoLater.h"
#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

class Counter : public TObject {
public:
    std::atomic<int> calls{0};
    std::atomic<bool> offGuiThread{false};
    // Captured at construction, so a Counter must be built on the GUI thread for offGuiThread to
    // mean anything.
    std::thread::id gui = std::this_thread::get_id();
    void Call(TObject*) {
        ++calls;
        if (std::this_thread::get_id() != gui) offGuiThread = true;
    }
    TDoLaterHandler OnCall() { return TDoLaterHandler(this, &Counter::Call); }
};

class TDoLaterThreadsTest : public WindowTest {
protected:
    void SetUp() override { TDoLater::Startup(); }
    void TearDown() override {
        // Runs whatever a test left queued before the window test base tears down.
        TDoLater::RunQueue();
        WindowTest::TearDown();
    }

    // Pumps until done() holds; false after two seconds of real time.
    template <class F> static bool PumpUntil(F done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Headless::Pump();
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(TDoLaterThreadsTest, PostsFromFourThreadsAtOnceRunOnceEachOnTheGuiThread) {
    constexpr int Threads = 4, PerThread = 500;
    std::vector<TObject> params(Threads * PerThread);
    Counter distinct, shared, cancelled;
    TObject sharedParam;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                TDoLater::Post(distinct.OnCall(), &params[t * PerThread + i]);
                // Every thread posts the same handler and parameter, and identical waiting posts
                // merge, so anywhere from 1 to 2000 calls can run.
                TDoLater::Post(shared.OnCall(), &sharedParam);
                // The GUI thread may run some of these before the Cancel lands, so for this
                // counter only the thread it ran on is checked.
                TDoLater::Post(cancelled.OnCall(), &params[i]);
                TDoLater::Cancel(cancelled.OnCall());
                (void)TDoLater::IsQueued(distinct.OnCall(), &params[i]);
            }
            ++finished;
        });
    // The wait ends only when every worker has finished and the queue has drained.
    EXPECT_TRUE(PumpUntil([&] { return finished == Threads && TDoLater::Count() == 0; }));
    for (auto& w : workers)
        w.join();
    Headless::Pump();
    EXPECT_EQ(distinct.calls, Threads * PerThread);
    EXPECT_GE(shared.calls, 1);
    EXPECT_LE(shared.calls, Threads * PerThread);
    EXPECT_FALSE(distinct.offGuiThread || shared.offGuiThread || cancelled.offGuiThread);
}

TEST_F(TDoLaterThreadsTest, AWorkersFirstPostLeavesTheWindowToTheGuiThread) {
    // After the window is destroyed, Window() reports 0 until something recreates it.
    DestroyWindow(TDoLater::Window());
    ASSERT_EQ(TDoLater::Window(), 0u);
    Counter c;
    std::thread worker([&] { TDoLater::Post(c.OnCall(), nullptr); });
    worker.join();
    EXPECT_EQ(TDoLater::Window(), 0u) << "a window made on the worker would die with it";
    EXPECT_TRUE(TDoLater::IsQueued(c.OnCall(), nullptr));
    // Startup on the GUI thread recreates the window, and the call the worker left waiting then
    // runs on the next pump.
    TDoLater::Startup();
    ASSERT_NE(TDoLater::Window(), 0u);
    Headless::Pump();
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(c.offGuiThread);
}

TEST_F(TDoLaterThreadsTest, AWorkersSynchronizedCallIsWokenThroughTheHiddenWindow) {
    HWND hidden = TDoLater::Window();
    ASSERT_NE(hidden, 0u);
    std::thread::id ranOn;
    // Synchronize blocks the worker until the GUI thread runs the closure; the loop removes only
    // the hidden window's sync message.
    std::thread worker([&] { Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
    bool woken = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!woken && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        if (PeekMessage(msg, hidden, WM_DOLATER_SYNC, WM_DOLATER_SYNC, PM_REMOVE)) {
            woken = true;
            DispatchMessage(msg);
        }
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(woken);
    // The closure ran on the test's thread, the one that dispatched the message.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace

namespace {

// An object that cancels its call in its destructor may be freed by a worker
// while the GUI thread runs that very call: Cancel must wait for it.
TEST_F(TDoLaterThreadsTest, ACancelOnAWorkerReturnsOnlyAfterTheRunningCallOfItsHandler) {
    struct Slow : TObject {
        std::atomic<bool> started{false}, cancelReturned{false}, cancelReturnedDuringCall{false};
        void Call(TObject*) {
            started = true;
            // The sleep gives the worker time to reach Cancel while this call is still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // This becomes true only if Cancel returned before the call ended.
            cancelReturnedDuringCall = cancelReturned.load();
        }
    } slow;
    TDoLater::Post(TDoLaterHandler(&slow, &Slow::Call), nullptr);
    std::thread worker([&] {
        // The worker waits until the GUI thread is inside the call before cancelling.
        while (!slow.started)
            std::this_thread::yield();
        TDoLater::Cancel(TDoLaterHandler(&slow, &Slow::Call));
        slow.cancelReturned = true;
    });
    // RunQueue on the test thread runs the slow call while the worker cancels.
    TDoLater::RunQueue();
    worker.join();
    EXPECT_FALSE(slow.cancelReturnedDuringCall);
    EXPECT_TRUE(slow.cancelReturned);
}

} // namespace
