#pragma once
// The clock the Gantt figures are read with: wall time, or with "--cpu" the
// processor time of the calling thread, so that other programs sharing the
// machine do not count into them.
#include <chrono>

#include "bench/grid/CpuClock.h"

struct BenchClock : CpuClock {
    static inline bool ProcessorTime = false;
    static time_point now() {
        if (ProcessorTime) return CpuClock::now();
        return time_point(
            std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
    }
};
