#pragma once
// The one clock the system reads: Now/Date and the window timers. A program
// runs on the system clock; a test installs a VirtualClock and advances it.
#include <atomic>
#include <cstdint>

#include "platform/rtl/DateTime.h"

namespace kv {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic count, for timers.
    virtual uint64_t TickMs() const = 0;
    // Local date and time.
    virtual TDateTime Now() const = 0;
    // Waits ms milliseconds of this clock: a virtual clock moves on at once.
    virtual void Sleep(uint64_t ms) = 0;
};

class SystemClock : public Clock {
public:
    uint64_t TickMs() const override;
    TDateTime Now() const override;
    void Sleep(uint64_t ms) override;
};

// A clock that moves only when told to.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(TDateTime start = 45000.0) : m_start(start) {}
    uint64_t TickMs() const override { return m_ticks.load(); }
    TDateTime Now() const override { return m_start + static_cast<double>(m_ticks.load()) / 86400000.0; }
    void Advance(uint64_t ms) { m_ticks += ms; }
    void Sleep(uint64_t ms) override { Advance(ms); }

private:
    TDateTime m_start;
    std::atomic<uint64_t> m_ticks{0};
};

// The clock in force; the system clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock (not owned; it must outlive its use); null restores the system clock.
void SetClock(Clock* clock);

// Installs a clock for the lifetime of a scope, restoring the previous one.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

} // namespace kv
