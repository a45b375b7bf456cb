#pragma once
// A lane worker: computes the lanes of one holder list off the window thread
// and hands the result back onto it.
//
// A worker is created suspended; its owner fills Holders, sets OnDone and
// calls Resume. The computation then runs on one of a few shared threads
// (TLaneWorkerPool), never on a thread of its own. When it ends, unless the
// worker was released, the window thread runs OnDone with the worker, and
// reads Holders there; the worker thread no longer touches them then.
//
// Two parties hold a worker: its owner until ReleaseWorker, and the pool
// from Resume until the run has ended and the hand-back is decided. The last
// one to let go frees it, on whichever thread that is, exactly once.
#include <atomic>
#include <chrono>
#include <string>

#include "gantt/TDistinctTimeHolderList.h"
#include "platform/ui/Method.h"

namespace kv {

class TTimeDistinctGenericThread;
using TLaneWorkerDone = TMethod<void(TTimeDistinctGenericThread* Worker)>;

class TTimeDistinctGenericThread : public TObject {
public:
    // Created suspended; counted in WorkerCount until freed.
    TTimeDistinctGenericThread();
    TTimeDistinctGenericThread(const TTimeDistinctGenericThread&) = delete;
    TTimeDistinctGenericThread& operator=(const TTimeDistinctGenericThread&) = delete;

    // Queues the computation; a second call does nothing.
    void Resume();
    // Asks the computation to stop; it delivers nothing afterwards.
    void Terminate() { m_terminated.store(true, std::memory_order_release); }
    bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }
    bool Suspended() const { return m_suspended; }
    // The run has completely ended.
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // Set on the window thread when the computation failed; OnDone still runs
    // then, so that its owner can let go, and Holders hold no result.
    bool Failed() const { return !m_failure.empty(); }
    const std::string& FailureText() const { return m_failure; }
    // How long the computation took, from Resume to its result.
    std::chrono::nanoseconds ComputeTime() const { return m_computeTime; }

    // Terminates Worker, forgets its OnDone and lets go of it; Worker becomes
    // nullptr. Window thread only.
    static void ReleaseWorker(TTimeDistinctGenericThread*& Worker);
    // The number of workers that exist.
    static int WorkerCount() { return s_workerCount.load(std::memory_order_acquire); }

    // Filled by the owner while suspended; read back inside OnDone.
    TDistinctTimeHolderList Holders;
    // Run on the window thread when the result is in. Window thread only.
    TLaneWorkerDone OnDone;

    // A test hook run on the worker's thread after the computation, before
    // the hand-back is queued: a test may hold a worker there.
    static std::atomic<void (*)(TTimeDistinctGenericThread*)> TestHookBeforeHandBack;

private:
    friend class TLaneWorkerPool;
    ~TTimeDistinctGenericThread() override;

    // The computation, on a pool thread. Answers whether a result is to be
    // handed back.
    bool Execute();
    // Decides the hand-back on the window thread.
    void HandBack();
    void Unreference();

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_references{1};
    bool m_suspended = true;
    std::string m_failure;
    std::string m_workerFailure; // written by the worker, read after the hand-back
    std::chrono::steady_clock::time_point m_resumed;
    std::chrono::nanoseconds m_computeTime{0};

    static std::atomic<int> s_workerCount;
};

} // namespace kv
