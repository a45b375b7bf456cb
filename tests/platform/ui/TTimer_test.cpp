/*
 * Tests TTimer against the test clock: Tick returns a handler that records the clock time of each
 * call, so a test can compare the exact firing times. The tests cover the period and its restart,
 * timers that must not run, and timers freed from inside their own handler or together with their
 * owner.
 */
#include "platform/ui/TTimer.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class TTimerTest : public UiTest {
protected:
    std::vector<uint64_t> ticks;
    TNotifyEvent Tick() {
        return TNotifyEvent::Closure([this](TObject*) { ticks.push_back(clock.TickMs()); });
    }
};

TEST_F(TTimerTest, FiresEveryIntervalAndSwitchingOffAndOnRestartsThePeriod) {
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer(Tick());
    Headless::AdvanceTime(250);
    // Over 250 ms an interval of 100 fires at 100 and 200.
    EXPECT_EQ(ticks, (std::vector<uint64_t>{100, 200}));
    // At 250 the timer is switched off and on: the next call comes 100 ms later, not at 300.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    Headless::AdvanceTime(120);
    // The switch off and on at 250 restarts the period, so the only call in the next 120 ms comes
    // at 350.
    EXPECT_EQ(ticks, (std::vector<uint64_t>{100, 200, 350}));
    timer.SetEnabled(false);
    Headless::AdvanceTime(500);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TTimerTest, ATimerWithoutHandlerOrIntervalDoesNotRun) {
    TTimer timer(nullptr);
    timer.SetInterval(50);
    // An interval alone does not start the timer; a handler is also needed, and an interval of 0
    // stops it again.
    EXPECT_FALSE(timer.Running());
    timer.SetOnTimer(Tick());
    EXPECT_TRUE(timer.Running());
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
    Headless::AdvanceTime(200);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TTimerTest, ATimerFreedInsideItsOwnHandlerLeavesNothingBehind) {
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(10);
    int calls = 0;
    timer->SetOnTimer(TNotifyEvent::Closure([&](TObject*) {
        ++calls;
        // The handler frees its own timer on the first call, so 100 ms at an interval of 10 gives
        // one call only.
        delete timer;
    }));
    Headless::AdvanceTime(100);
    EXPECT_EQ(calls, 1);
}

TEST_F(TTimerTest, AnOwnerWithAPendingTimerIsFreedCleanly) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* timer = new TTimer(owner.get());
    timer->SetInterval(10);
    timer->SetOnTimer(Tick());
    // Freeing the owner frees the timer with it, so no tick follows.
    owner.reset();
    Headless::AdvanceTime(100);
    EXPECT_TRUE(ticks.empty());
}

} // namespace
} // namespace kv::test
