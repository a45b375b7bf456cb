#pragma once
// The threads lane workers run on: about one per core, started on first use,
// stopped when the library unloads. Finished workers wait in one queue; the
// first to arrive wakes the window thread through the platform's
// synchronised call, and that one wake-up hands back every worker that has
// arrived, in passes of at most about a millisecond that stop between two
// rows, a deferred call of the next pass going on where a pass stopped.
#include <chrono>

namespace kv {

class TTimeDistinctGenericThread;

class TLaneWorkerPool {
public:
    TLaneWorkerPool() = delete;

    // Queues a resumed worker's computation. Starts the threads when needed.
    static void Submit(TTimeDistinctGenericThread* Worker);
    // Hands back the arrived workers until Budget is used up; a deferred call
    // continues with the rest. Window thread.
    // Half a millisecond by default: a message of the deferred-call window may
    // carry a start pass and a hand-back pass together.
    static void HandBackPass(std::chrono::nanoseconds Budget = std::chrono::microseconds(500));
    // How many finished workers wait for their hand-back.
    static int Arrived();
    // The number of threads, 0 before the first use and after Shutdown.
    static int ThreadCount();
    // The longest hand-back pass so far, all of them together, and a reset
    // of both.
    static std::chrono::nanoseconds LongestPass();
    static std::chrono::nanoseconds TotalPassTime();
    static void ResetLongestPass();
    // Stops the threads: running computations are told to stop, queued ones
    // are dropped, waiting hand-backs are run. Window thread; the next
    // Submit starts them again.
    static void Shutdown();

private:
    static void RunThread();
    static void Run(TTimeDistinctGenericThread* Worker);
};

} // namespace kv
