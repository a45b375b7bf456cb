/*
 * Tests SetTimer and KillTimer against the fixture's virtual clock. Headless::AdvanceTime moves
 * the clock and delivers every timer that falls due. Each WM_TIMER's MSG.time records the clock
 * reading at firing, and Fired pairs that reading with the timer id taken from wParam.
 */
#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

class TimersTest : public WindowTest {
protected:
    // Timer ids with the clock reading when each fired.
    std::vector<std::pair<UINT_PTR, uint64_t>> Fired(const TestWindow& w) const {
        std::vector<std::pair<UINT_PTR, uint64_t>> out;
        for (const MSG& m : w.Messages(WM_TIMER))
            out.emplace_back(m.wParam, m.time);
        return out;
    }
};

TEST_F(TimersTest, AdvanceFiresWhatFallsDueInOrder) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    SetTimer(w.hwnd, 1, 50);
    SetTimer(w.hwnd, 2, 150);
    SetTimer(w.hwnd, 3, 500);
    Headless::AdvanceTime(499);
    std::vector<std::pair<UINT_PTR, uint64_t>> expected;
    // Up to 499, timer 1 fires at 50, 100 and so on through 450, nine times. Timer 2 fires at 150,
    // 300 and 450, and timer 3 not yet. At a shared instant, id 1 comes before id 2.
    for (uint64_t t = 50; t < 500; t += 50) {
        expected.emplace_back(1, t);
        if (t % 150 == 0) expected.emplace_back(2, t);
    }
    EXPECT_EQ(Fired(w), expected);
    w.log.clear();
    Headless::AdvanceTime(1);
    // At 500, timers 1 and 3 fire; timer 2 is next due at 600.
    EXPECT_EQ(Fired(w), (std::vector<std::pair<UINT_PTR, uint64_t>>{{1, 500}, {3, 500}}));
    EXPECT_EQ(clock.TickMs(), 500u);
}

TEST_F(TimersTest, SettingATimerAgainRestartsIt) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    SetTimer(w.hwnd, 7, 100);
    Headless::AdvanceTime(80);
    // Setting the timer again at 80 restarts its 100 ms interval, so it first fires at 180 rather
    // than 100.
    SetTimer(w.hwnd, 7, 100);
    Headless::AdvanceTime(80);
    EXPECT_EQ(w.Count(WM_TIMER), 0u);
    Headless::AdvanceTime(20);
    ASSERT_EQ(w.Count(WM_TIMER), 1u);
    EXPECT_EQ(w.Messages(WM_TIMER)[0].time, 180u);
}

TEST_F(TimersTest, KillStopsATimerAndAShortIntervalIsRaised) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    SetTimer(w.hwnd, 1, 1);
    Headless::AdvanceTime(30);
    // A 1 ms interval is raised to 10 ms, so 30 ms yield three ticks.
    EXPECT_EQ(w.Count(WM_TIMER), 3u) << "intervals below the minimum run at 10 ms";
    EXPECT_TRUE(KillTimer(w.hwnd, 1));
    // A second KillTimer returns false because the timer no longer exists.
    EXPECT_FALSE(KillTimer(w.hwnd, 1));
    Headless::AdvanceTime(100);
    EXPECT_EQ(w.Count(WM_TIMER), 3u);
}

TEST_F(TimersTest, ATimerKilledInsideItsOwnTickDoesNotFireAgain) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    w.handler = [&](UINT m, WPARAM id, LPARAM) -> std::optional<LRESULT> {
        // The handler kills the timer on its first tick. Otherwise 5000 ms at 750 ms would give
        // six ticks.
        if (m == WM_TIMER) KillTimer(w.hwnd, id);
        return {};
    };
    SetTimer(w.hwnd, 1, 750);
    Headless::AdvanceTime(5000);
    EXPECT_EQ(w.Count(WM_TIMER), 1u);
}

TEST_F(TimersTest, TimersOfADestroyedWindowAreDropped) {
    auto w = std::make_unique<TestWindow>(TRect::FromSize(0, 0, 10, 10));
    TestWindow other(TRect::FromSize(0, 0, 10, 10));
    SetTimer(w->hwnd, 1, 50);
    SetTimer(other.hwnd, 1, 50);
    Headless::AdvanceTime(50);
    DestroyWindow(w->hwnd);
    Headless::AdvanceTime(1000);
    // w received its tick at 50 before being destroyed. other runs for 1050 ms at 50 ms intervals,
    // which gives 21 ticks.
    EXPECT_EQ(w->Count(WM_TIMER), 1u);
    EXPECT_EQ(other.Count(WM_TIMER), 21u);
}

TEST_F(TimersTest, AThreadTimerRunsItsProcedure) {
    static std::vector<uint64_t> ticks;
    ticks.clear();
    // With no window, the procedure is called with the clock time. ticks is static because a
    // lambda without captures is needed for the function pointer.
    UINT_PTR id = SetTimer(0, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD time) { ticks.push_back(time); });
    ASSERT_NE(id, 0u);
    Headless::AdvanceTime(3000);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 2000, 3000}));
    EXPECT_TRUE(KillTimer(0, id));
}

TEST_F(TimersTest, AdvanceNeedsAVirtualClock) {
    SystemClock real;
    ScopedClock use(real);
    // Under the system clock, AdvanceTime throws.
    EXPECT_THROW(Headless::AdvanceTime(10), Exception);
}

} // namespace
