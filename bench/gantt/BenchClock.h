#pragma once
// The clock the Gantt figures are read with: wall time, or with "--cpu" the
// processor time of the calling thread, so that other programs sharing the
// machine do not count into them.
#include <chrono>

#include "bench/grid/CpuClock.h"

struct BenchClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<BenchClock>;
    static constexpr bool is_steady = true;
    static inline bool ProcessorTime = false;
    static time_point now() {
        if (ProcessorTime) return time_point(CpuClock::now().time_since_epoch());
        return time_point(
            std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
    }
};
