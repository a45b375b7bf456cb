/*
 * Tests Synchronize, which runs a callable from a worker thread on the test's own thread, and
 * message passing across threads. The common pattern is that a worker makes a blocking call while
 * the test thread pumps in a loop until an atomic flag says the worker is finished. Queued calls
 * and sent messages are only served while that thread pumps, so without the loop the worker would
 * wait forever. Other tests replace the wake hook, post from several threads, and send between two
 * threads' windows.
 */
#include "platform/win/Synchronize.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

class SynchronizeTest : public WindowTest {};

TEST_F(SynchronizeTest, AWorkersCallRunsOnTheGuiThreadAndUnblocksTheWorker) {
    // The thread running the test body plays the GUI thread; ranOn is compared against it.
    const auto gui = std::this_thread::get_id();
    std::thread::id ranOn;
    int result = 0;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        int computed = 6 * 7; // the worker's own work
        // Synchronize blocks the worker until the callable has run on the pumping thread. The
        // plain variables ranOn and result are read only after join.
        Synchronize([&] {
            ranOn = std::this_thread::get_id();
            result = computed;
        });
        workerDone = true;
    });
    while (!workerDone) {
        Headless::Pump();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(ranOn, gui);
    EXPECT_EQ(result, 42);
}

TEST_F(SynchronizeTest, TheWakeHookMayPostToAHiddenWindowThatRunsThePendingCalls) {
    constexpr UINT WM_SYNC = WM_USER + 99;
    TestWindow hidden(TRect::FromSize(0, 0, 0, 0), 0, 0);
    hidden.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_SYNC) CheckSynchronize();
        return {};
    };
    HWND target = hidden.hwnd;
    // The hook posts WM_SYNC to the hidden window, and its handler then runs the pending calls
    // through CheckSynchronize. The previous hook is saved so it can be restored before the test
    // ends, leaving later tests with the old hook.
    auto previous = SetWakeMainThread([target] { PostMessage(target, WM_SYNC); });
    std::atomic<int> calls{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 25; ++k)
                Synchronize([&] { ++calls; });
        });
    // Four workers making 25 calls each add up to 100. Pumping delivers WM_SYNC, and that runs the
    // queued calls.
    while (calls < 100)
        Headless::Pump();
    for (auto& t : workers)
        t.join();
    SetWakeMainThread(previous);
    EXPECT_EQ(calls, 100);
    // WM_SYNC is only required at least once; the test does not tie posts to calls one to one.
    EXPECT_GE(hidden.Count(WM_SYNC), 1u);
}

TEST_F(SynchronizeTest, AnExceptionInTheCallReachesTheWorker) {
    std::atomic<bool> caught{false}, done{false};
    std::thread worker([&] {
        try {
            // The exception thrown on the GUI thread reaches the worker's catch with its message
            // intact.
            Synchronize([] { throw Exception("Lane failed"); });
        } catch (const Exception& e) {
            caught = std::string(e.what()) == "Lane failed";
        }
        done = true;
    });
    while (!done)
        Headless::Pump();
    worker.join();
    EXPECT_TRUE(caught);
}

TEST_F(SynchronizeTest, PostingFromManyThreadsLosesNothing) {
    constexpr UINT WM_COUNT = WM_USER + 1;
    TestWindow w(TRect::FromSize(0, 0, 10, 10), 0, 0); // hidden: nothing to paint
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&, i] {
            for (int k = 0; k < 1000; ++k)
                PostMessage(w.hwnd, WM_COUNT, static_cast<WPARAM>(i), k);
        });
    size_t seen = 0;
    std::vector<LPARAM> last(4, -1);
    bool ordered = true;
    // Four posters of 1000 messages each make 4000.
    while (seen < 4000) {
        Headless::Pump();
        auto got = w.Messages(WM_COUNT);
        for (; seen < got.size(); ++seen) {
            const MSG& m = got[seen];
            // last starts at -1, so each thread's first message must carry 0. Any gap or
            // reordering within one thread clears ordered, while interleaving between threads is
            // allowed.
            ordered = ordered && m.lParam == last[m.wParam] + 1;
            last[m.wParam] = m.lParam;
        }
    }
    for (auto& t : posters)
        t.join();
    EXPECT_TRUE(ordered) << "each thread's messages stay in order";
}

TEST_F(SynchronizeTest, SendMessageFromAWorkerRunsOnTheWindowsThread) {
    constexpr UINT WM_ASK = WM_USER + 2;
    TestWindow w(TRect::FromSize(0, 0, 10, 10), 0, 0); // hidden: nothing to paint
    std::thread::id ranOn;
    w.handler = [&](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_ASK) return {};
        ranOn = std::this_thread::get_id();
        return static_cast<LRESULT>(wp * 2);
    };
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The worker blocks in SendMessage until the test thread pumps and the handler returns 21
        // * 2.
        answer = SendMessage(w.hwnd, WM_ASK, 21);
        done = true;
    });
    while (!done)
        Headless::Pump();
    worker.join();
    EXPECT_EQ(answer, 42);
    // The handler ran on the thread that created w, not on the worker.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(SynchronizeTest, GetMessageWakesForAPostFromAnotherThread) {
    constexpr UINT WM_LATE = WM_USER + 5;
    TestWindow w(TRect::FromSize(0, 0, 10, 10), 0, 0);
    Headless::Pump();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(w.hwnd, WM_LATE, 7);
    });
    MSG msg;
    // With an empty queue, GetMessage blocks until the poster's message arrives after 30 ms of
    // real time.
    ASSERT_TRUE(GetMessage(msg));
    poster.join();
    EXPECT_EQ(msg.message, WM_LATE);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(SynchronizeTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    constexpr UINT WM_ASK = WM_USER + 3, WM_INNER = WM_USER + 4;
    TestWindow mine(TRect::FromSize(0, 0, 10, 10), 0, 0);
    mine.handler = [](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_INNER) return static_cast<LRESULT>(wp + 1);
        return {};
    };
    HWND mainWindow = mine.hwnd;
    std::atomic<HWND> theirs{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // The window is created on the worker, so that thread handles its messages.
        auto w = std::make_unique<TestWindow>(TRect::FromSize(0, 0, 10, 10), 0, 0);
        w->handler = [&](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            // Sends back to the main thread, which is itself waiting in SendMessage.
            if (m == WM_ASK) return SendMessage(mainWindow, WM_INNER, wp) * 10;
            return {};
        };
        theirs = w->hwnd;
        MSG msg;
        // The worker polls its own queue, so a SendMessage from the main thread gets dispatched
        // here.
        while (!stop) {
            while (PeekMessage(msg))
                DispatchMessage(msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DestroyWindow(w->hwnd);
    });
    // Wait until the worker's window exists.
    while (!theirs)
        std::this_thread::yield();
    // WM_ASK carrying 4 makes the worker send WM_INNER with 4 back to mine, which answers 5. The
    // worker then returns 5 * 10 = 50. The main thread must serve WM_INNER while it is itself
    // blocked in this SendMessage.
    EXPECT_EQ(SendMessage(theirs, WM_ASK, 4), 50);
    stop = true;
    worker.join();
}

TEST_F(SynchronizeTest, SendingToAWindowWhoseThreadEndedReturnsAtOnce) {
    std::atomic<HWND> orphan{0};
    std::thread worker([&] {
        TestWindow::Register();
        // Left behind on purpose: its thread ends without destroying it.
        orphan = CreateWindow("KvTestWindow", "", 0, 0, 0, 10, 10, 0);
    });
    worker.join();
    // The owning thread has ended, so SendMessage returns 0 without waiting and PostMessage
    // reports failure.
    EXPECT_EQ(SendMessage(orphan, WM_USER), 0);
    EXPECT_FALSE(PostMessage(orphan, WM_USER));
}

} // namespace
