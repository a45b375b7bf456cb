#pragma once
// A lane worker: computes the lanes of holder lists off the window thread
// and hands the results back onto it.
//
// A worker is created suspended; its owner fills Holders, sets OnDone and
// calls Resume. The computation then runs on one of a few shared threads
// (TLaneWorkerPool), never on a thread of its own. When it ends, unless the
// worker was released, the window thread runs OnDone with the worker, and
// reads Holders there; the worker thread no longer touches them then.
//
// One worker may also serve several rows at once: while it is suspended,
// each row adds a job of its own (its holders and its OnDone) and holds the
// job until it lets go of it with ReleaseJob. The worker then computes each
// job alone, hands back each one that is still held, and stops early once
// nobody holds it any more. Many small rows thus share one round trip to the
// worker threads while the limits on the number of workers stay as they are.
//
// Parties holding a worker: its creator until ReleaseWorker or LetGo, each
// job until ReleaseJob (together one reference, counted on the window
// thread), and the pool from Resume until the run has ended and every
// hand-back is decided. The last one to let go frees it, on whichever thread
// that is, exactly once.
#include <atomic>
#include <chrono>
#include <deque>
#include <string>

#include "gantt/TDistinctTimeHolderList.h"
#include "platform/ui/Method.h"

namespace kv {

class TLaneJob;
class TTimeDistinctGenericThread;
using TLaneWorkerDone = TMethod<void(TTimeDistinctGenericThread* Worker)>;
using TLaneJobDone = TMethod<void(TLaneJob* Job)>;

// One row's share of a worker: its holders, and what gets its result.
class TLaneJob {
public:
    // Made by TTimeDistinctGenericThread::AddJob.
    explicit TLaneJob(TTimeDistinctGenericThread* Worker) : m_worker(Worker) {}
    TLaneJob(const TLaneJob&) = delete;
    TLaneJob& operator=(const TLaneJob&) = delete;

    // Filled while the worker is suspended; read back inside OnDone.
    TDistinctTimeHolderList Holders;
    // Run on the window thread with the job when its result is in. Window
    // thread only.
    TLaneJobDone OnDone;

    TTimeDistinctGenericThread* Worker() const { return m_worker; }
    // Let go of by its row: its result is thrown away.
    bool Released() const { return m_released.load(std::memory_order_acquire); }

private:
    friend class TTimeDistinctGenericThread;
    TTimeDistinctGenericThread* m_worker;
    std::atomic<bool> m_released{false};
};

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

    // A new job, held by the caller until ReleaseJob. Only while suspended.
    // Window thread.
    TLaneJob* AddJob();
    int JobCount() const { return static_cast<int>(m_jobs.size()); }
    // How many holders the worker's list and its jobs hold together.
    int HolderCount() const;

    // Terminates Worker, forgets its OnDone and lets go of it; Worker becomes
    // nullptr. Its jobs get nothing either. Window thread only.
    static void ReleaseWorker(TTimeDistinctGenericThread*& Worker);
    // The creator lets go of Worker without cancelling it: its jobs still get
    // their results, and its own OnDone still runs. Worker becomes nullptr.
    // Window thread only.
    static void LetGo(TTimeDistinctGenericThread*& Worker);
    // Forgets Job's OnDone and lets go of it; Job becomes nullptr. A worker
    // that nobody holds any more stops computing. Window thread only.
    static void ReleaseJob(TLaneJob*& Job);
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
    // Hands back on the window thread until Deadline has passed, at least
    // one result; answers whether every result has been decided, after which
    // the worker must not be touched.
    bool HandBack(std::chrono::steady_clock::time_point Deadline);
    void Unreference();
    // One holder fewer (window thread); when none is left, the computation
    // is pointless and stops, and the holders' reference goes.
    void Unhold();

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_references{1}; // the holders together, and the pool
    int m_holders = 1;                // the creator and the jobs; window thread only
    bool m_suspended = true;
    bool m_handingBack = false;                   // the worker's own result has been decided
    size_t m_nextJob = 0;                         // the next job to hand back
    std::deque<TDistinctTimeHolder> m_jobHolders; // the jobs' holders; declared first, freed last
    std::deque<TLaneJob> m_jobs;
    std::string m_failure;
    std::string m_workerFailure; // written by the worker, read after the hand-back
    std::chrono::steady_clock::time_point m_resumed;
    std::chrono::nanoseconds m_computeTime{0};

    static std::atomic<int> s_workerCount;
};

} // namespace kv
