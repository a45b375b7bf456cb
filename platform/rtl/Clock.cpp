/*
 * Keeps one process-wide clock pointer that every caller reads through CurrentClock. It points at
 * a static SystemClock until SetClock or ScopedClock installs another, and it is atomic so a test
 * can swap clocks while other threads read. SystemClock takes ticks from the steady clock and
 * takes Now from the system clock shifted to local time.
 */
#include "platform/rtl/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kv {

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};
} // namespace

uint64_t SystemClock::TickMs() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDateTime SystemClock::Now() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff turns UTC seconds into local seconds. Dividing by 86400 gives days, so local noon
    // adds 0.5 to the day count after UnixDateDelta.
    double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
    return UnixDateDelta + (localSeconds + static_cast<double>(ms % 1000) / 1000.0) / 86400.0;
}

void SystemClock::Sleep(uint64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& CurrentClock() { return *g_clock.load(); }

void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock); }

// The clock in force is captured before the new one is installed, so nested scopes restore in
// reverse order.
ScopedClock::ScopedClock(Clock& clock) : m_previous(&CurrentClock()) { SetClock(&clock); }

ScopedClock::~ScopedClock() { SetClock(m_previous); }

} // namespace kv
