#include "gantt/TLaneWorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "gantt/TTimeDistinctGenericThread.h"
#include "paint/TDoLater.h"
#include "platform/win/Synchronize.h"

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;

struct PoolState {
    std::mutex Mutex;
    std::condition_variable Work;
    std::deque<TTimeDistinctGenericThread*> Queued;
    std::vector<std::thread> Threads;
    std::atomic<int> Running{0};
    bool Stopping = false;

    std::mutex ArrivedMutex;
    std::deque<TTimeDistinctGenericThread*> ArrivedWorkers;
    std::atomic<bool> WakeRequested{false};
    std::atomic<int64_t> LongestPass{0};
    std::atomic<int64_t> TotalPass{0};
    // A hand-back pass runs: a row's handler that pumps messages must not
    // start another one inside it. Window thread only.
    bool InPass = false;
};

PoolState& State() {
    // Never freed: a worker thread may still finish while the process exits.
    static PoolState* state = new PoolState;
    return *state;
}

void ContinuePass(TObject*) { TLaneWorkerPool::HandBackPass(); }

const TDoLaterHandler& Continuation() {
    static const TDoLaterHandler handler = TDoLaterHandler::Closure(ContinuePass);
    return handler;
}

// Stops the threads when the library unloads.
struct PoolStopper {
    ~PoolStopper() { TLaneWorkerPool::Shutdown(); }
} g_stopper;

} // namespace

void TLaneWorkerPool::Submit(TTimeDistinctGenericThread* Worker) {
    PoolState& s = State();
    {
        std::lock_guard lock(s.Mutex);
        if (s.Threads.empty()) {
            int count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
            s.Running.store(count);
            for (int i = 0; i < count; ++i) s.Threads.emplace_back(RunThread);
        }
        s.Queued.push_back(Worker);
    }
    s.Work.notify_one();
}

void TLaneWorkerPool::RunThread() {
    PoolState& s = State();
    for (;;) {
        TTimeDistinctGenericThread* worker = nullptr;
        {
            std::unique_lock lock(s.Mutex);
            s.Work.wait(lock, [&] { return s.Stopping || !s.Queued.empty(); });
            if (s.Stopping) break;
            worker = s.Queued.front();
            s.Queued.pop_front();
        }
        Run(worker);
    }
    s.Running.fetch_sub(1, std::memory_order_acq_rel);
}

void TLaneWorkerPool::Run(TTimeDistinctGenericThread* Worker) {
    PoolState& s = State();
    if (!Worker->Execute()) {
        // Released: nobody waits for this result. Whichever of the owner and
        // the pool lets go last frees the worker.
        Worker->m_done.store(true, std::memory_order_release);
        Worker->Unreference();
        return;
    }
    {
        std::lock_guard lock(s.ArrivedMutex);
        s.ArrivedWorkers.push_back(Worker);
    }
    // One wake-up serves every worker that arrives before the window thread
    // takes the queue.
    if (s.WakeRequested.exchange(true, std::memory_order_acq_rel)) return;
    try {
        Synchronize([] { HandBackPass(); });
    } catch (...) {
        // The pass reports its own failures.
    }
}

void TLaneWorkerPool::HandBackPass(std::chrono::nanoseconds Budget) {
    PoolState& s = State();
    if (s.InPass) {
        TDoLater::PostNextPass(Continuation());
        return;
    }
    s.InPass = true;
    s.WakeRequested.store(false, std::memory_order_release);
    const auto begin = Clock::now();
    const auto deadline =
        Budget == std::chrono::nanoseconds::max() ? Clock::time_point::max() : begin + Budget;
    for (;;) {
        TTimeDistinctGenericThread* worker = nullptr;
        {
            std::lock_guard lock(s.ArrivedMutex);
            if (s.ArrivedWorkers.empty()) break;
            worker = s.ArrivedWorkers.front();
        }
        // A worker serving many rows may be handed back over several passes;
        // it stays at the front meanwhile, and only this thread takes it off.
        bool finished = worker->HandBack(deadline);
        std::lock_guard lock(s.ArrivedMutex);
        if (finished) s.ArrivedWorkers.pop_front();
        if (Clock::now() >= deadline) {
            // The next pass of the deferred calls goes on, after the messages
            // that wait now.
            if (!s.ArrivedWorkers.empty()) TDoLater::PostNextPass(Continuation());
            break;
        }
    }
    s.InPass = false;
    int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
    s.TotalPass.fetch_add(took);
    int64_t longest = s.LongestPass.load();
    while (took > longest && !s.LongestPass.compare_exchange_weak(longest, took)) {
    }
}

int TLaneWorkerPool::Arrived() {
    PoolState& s = State();
    std::lock_guard lock(s.ArrivedMutex);
    return static_cast<int>(s.ArrivedWorkers.size());
}

int TLaneWorkerPool::ThreadCount() {
    PoolState& s = State();
    std::lock_guard lock(s.Mutex);
    return static_cast<int>(s.Threads.size());
}

std::chrono::nanoseconds TLaneWorkerPool::LongestPass() { return std::chrono::nanoseconds(State().LongestPass.load()); }

std::chrono::nanoseconds TLaneWorkerPool::TotalPassTime() {
    return std::chrono::nanoseconds(State().TotalPass.load());
}

void TLaneWorkerPool::ResetLongestPass() {
    State().LongestPass.store(0);
    State().TotalPass.store(0);
}

void TLaneWorkerPool::Shutdown() {
    PoolState& s = State();
    std::vector<std::thread> threads;
    std::deque<TTimeDistinctGenericThread*> dropped;
    {
        std::lock_guard lock(s.Mutex);
        s.Stopping = true;
        threads.swap(s.Threads);
        dropped.swap(s.Queued);
    }
    s.Work.notify_all();
    // A thread may wait in its hand-back for this very thread: keep serving.
    while (s.Running.load(std::memory_order_acquire) > 0) {
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (std::thread& t : threads) t.join();
    for (TTimeDistinctGenericThread* w : dropped) {
        w->Terminate();
        w->m_done.store(true, std::memory_order_release);
        w->Unreference();
    }
    HandBackPass(std::chrono::nanoseconds::max());
    std::lock_guard lock(s.Mutex);
    s.Stopping = false;
}

} // namespace kv
