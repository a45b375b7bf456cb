/*
 * Tests the headless message queue through the Win32-style calls it serves. Invalidations merge
 * into one paint, and a paint waits behind posted messages, input and timers. Posted parameters
 * come back unchanged, a send returns its answer at once, and calls on destroyed or unknown
 * handles are refused. Further tests pin down quit ordering, peeking, timer procedures, the limit
 * on posted messages and how Pump reports a queue that never empties. Each test makes a
 * TestWindow, clears its log after pumping where counts matter, and reads the log.
 */
#include "platform/win/MessageQueue.h"

#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

constexpr UINT WM_PRIVATE = WM_USER + 7;

class MessageQueueTest : public WindowTest {};

TEST_F(MessageQueueTest, TenInvalidationsGiveOnePaintOverTheirUnion) {
    TestWindow w(TRect::FromSize(0, 0, 200, 100));
    Headless::Pump();
    w.log.clear();
    // Ten 10 by 10 rectangles step 10 right and 5 down each time. The last spans (90, 45) to (100,
    // 55), so the pending update area is their union, (0, 0, 100, 55).
    for (int i = 0; i < 10; ++i) {
        TRect r = TRect::FromSize(i * 10, i * 5, 10, 10);
        InvalidateRect(w.hwnd, &r);
    }
    TRect pending;
    ASSERT_TRUE(GetUpdateRect(w.hwnd, pending));
    EXPECT_EQ(pending, Rect(0, 0, 100, 55));
    TRect painted;
    // The handler validates with BeginPaint and EndPaint and records the area it was given.
    w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return {};
        PAINTSTRUCT ps;
        BeginPaint(w.hwnd, ps);
        painted = ps.rcPaint;
        EndPaint(w.hwnd, ps);
        return 0;
    };
    Headless::Pump();
    EXPECT_EQ(w.Count(WM_PAINT), 1u);
    EXPECT_EQ(painted, Rect(0, 0, 100, 55));
    // EndPaint validated that area, so no update remains.
    EXPECT_FALSE(GetUpdateRect(w.hwnd, pending));
}

TEST_F(MessageQueueTest, PaintNeverOvertakesPostedMessagesTimersOrInput) {
    TestWindow w(TRect::FromSize(0, 0, 100, 100));
    Headless::Pump();
    w.log.clear();
    InvalidateRect(w.hwnd, nullptr);
    SetTimer(w.hwnd, 1, 50);
    clock.Advance(50);
    Headless::MouseMove(w.Screen({5, 5}));
    // The move was generated before this post, yet both posted messages are delivered first, then
    // the input, then the timer due at 50 ms, with the paint last.
    PostMessage(w.hwnd, WM_PRIVATE, 1, 0);
    // A message posted while the first is handled still comes before the paint.
    w.handler = [&](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PRIVATE && wp == 1) PostMessage(w.hwnd, WM_PRIVATE, 2, 0);
        return {};
    };
    Headless::Pump();
    EXPECT_EQ(w.Sequence({WM_PRIVATE, WM_MOUSEMOVE, WM_TIMER, WM_PAINT}),
              (std::vector<UINT>{WM_PRIVATE, WM_PRIVATE, WM_MOUSEMOVE, WM_TIMER, WM_PAINT}));
}

TEST_F(MessageQueueTest, PostedMessagesKeepTheirOrderAndParameters) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    Headless::Pump();
    w.log.clear();
    for (int i = 0; i < 5; ++i)
        PostMessage(w.hwnd, WM_PRIVATE, static_cast<WPARAM>(i), -i);
    // Pointer-size parameters survive the queue whole.
    PostMessage(w.hwnd, WM_PRIVATE, ~WPARAM(0), INTPTR_MIN);
    Headless::Pump();
    auto got = w.Messages(WM_PRIVATE);
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(got[static_cast<size_t>(i)].lParam, -i);
    }
    // The all-ones wParam and the most negative lParam come back unchanged, as does each -i.
    EXPECT_EQ(got[5].wParam, ~WPARAM(0));
    EXPECT_EQ(got[5].lParam, INTPTR_MIN);
}

TEST_F(MessageQueueTest, SendMessageIsSynchronousAndReturnsTheAnswer) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    w.handler = [](UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_PRIVATE) return static_cast<LRESULT>(wp) + lp;
        return {};
    };
    // The answer 40 + 2 comes back from the call itself, with no pump.
    EXPECT_EQ(SendMessage(w.hwnd, WM_PRIVATE, 40, 2), 42);
}

TEST_F(MessageQueueTest, MessagesForDestroyedOrUnknownWindowsAreDropped) {
    auto w = std::make_unique<TestWindow>(TRect::FromSize(0, 0, 10, 10));
    HWND dead = w->hwnd;
    SetTimer(dead, 3, 50);
    PostMessage(dead, WM_PRIVATE);
    InvalidateRect(dead, nullptr);
    DestroyWindow(dead);
    EXPECT_FALSE(IsWindow(dead));
    // After destruction every call on the handle is refused. Sends return 0, posts and
    // invalidations return false and SetTimer returns 0, the same as for handles that never
    // existed or for 0.
    EXPECT_EQ(SendMessage(dead, WM_PRIVATE), 0);
    EXPECT_FALSE(PostMessage(dead, WM_PRIVATE));
    EXPECT_EQ(SendMessage(0x12345678, WM_PRIVATE), 0);
    EXPECT_EQ(SendMessage(0, WM_PRIVATE), 0);
    EXPECT_FALSE(PostMessage(0x52345678, WM_PRIVATE));
    EXPECT_EQ(SetTimer(dead, 4, 50), 0u);
    EXPECT_FALSE(InvalidateRect(dead, nullptr));
    EXPECT_EQ(DispatchMessage(MSG{dead, WM_PRIVATE}), 0);
    size_t before = w->log.size();
    // Advancing 200 ms passes the 50 ms timer set before destruction, and nothing is delivered.
    EXPECT_NO_THROW(Headless::AdvanceTime(200));
    EXPECT_EQ(w->log.size(), before) << "nothing reached the dead window";
}

TEST_F(MessageQueueTest, DestroyingAWindowInsideItsOwnHandlerIsSafe) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Destroying from inside the first WM_PRIVATE discards the second one still queued, and
        // the destroy messages are delivered once each.
        if (m == WM_PRIVATE) DestroyWindow(w.hwnd);
        return {};
    };
    PostMessage(w.hwnd, WM_PRIVATE);
    PostMessage(w.hwnd, WM_PRIVATE);
    Headless::Pump();
    EXPECT_FALSE(IsWindow(w.hwnd));
    EXPECT_EQ(w.Count(WM_PRIVATE), 1u) << "the second message went with the window";
    EXPECT_EQ(w.Count(WM_DESTROY), 1u);
    EXPECT_EQ(w.Count(WM_NCDESTROY), 1u);
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessages) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    Headless::Pump();
    // The quit is posted first, yet GetMessage returns the later posted message before it. Only
    // then does GetMessage return false, with WM_QUIT and exit code 3 in wParam.
    PostQuitMessage(3);
    PostMessage(w.hwnd, WM_PRIVATE);
    MSG msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_PRIVATE);
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueueTest, PeekWithoutRemoveLeavesTheMessage) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    Headless::Pump();
    PostMessage(w.hwnd, WM_PRIVATE, 9);
    MSG msg;
    // PM_NOREMOVE leaves the message for the PM_REMOVE peek that follows, after which the queue is
    // empty.
    ASSERT_TRUE(PeekMessage(msg, 0, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_FALSE(PeekMessage(msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, PostedTimerMessageCannotCallAnArbitraryAddress) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    static int calls = 0;
    calls = 0;
    TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
    // A forged WM_TIMER naming a procedure nobody registered is refused.
    PostMessage(w.hwnd, WM_TIMER, 5, reinterpret_cast<LPARAM>(proc));
    Headless::Pump();
    EXPECT_EQ(calls, 0);
    // Registered through SetTimer, the same procedure runs once after 20 ms of virtual time.
    SetTimer(w.hwnd, 5, 20, proc);
    Headless::AdvanceTime(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.Count(WM_TIMER), 0u) << "a timer procedure takes the place of the window procedure";
}

TEST_F(MessageQueueTest, AFullQueueRefusesFurtherPosts) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10), 0, 0);
    size_t accepted = 0;
    for (size_t i = 0; i < MessageQueue::MaxPosted + 5; ++i)
        accepted += PostMessage(w.hwnd, WM_PRIVATE) ? 1 : 0;
    // Only MaxPosted posts are accepted and the 5 extra ones return false, yet every accepted post
    // is delivered.
    EXPECT_EQ(accepted, MessageQueue::MaxPosted);
    Headless::Pump();
    EXPECT_EQ(w.Count(WM_PRIVATE), MessageQueue::MaxPosted);
    EXPECT_TRUE(PostMessage(w.hwnd, WM_PRIVATE)) << "room again once emptied";
}

TEST_F(MessageQueueTest, PumpReportsAQueueThatNeverEmpties) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PRIVATE) PostMessage(w.hwnd, WM_PRIVATE);
        return {};
    };
    PostMessage(w.hwnd, WM_PRIVATE);
    // The handler reposts each message it handles, so Pump(1000) throws Exception instead of
    // returning.
    EXPECT_THROW(Headless::Pump(1000), Exception);
    // Removing the handler lets the last pump drain the one posted message that remains.
    w.handler = nullptr;
    Headless::Pump();
}

TEST_F(MessageQueueTest, AWindowThatIgnoresPaintIsNotAskedAgain) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    w.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) return 0; // never validates
        return {};
    };
    InvalidateRect(w.hwnd, nullptr);
    // Pump returns 1: the paint that is never validated is dispatched once and not raised again.
    EXPECT_EQ(Headless::Pump(), 1u);
}

} // namespace
