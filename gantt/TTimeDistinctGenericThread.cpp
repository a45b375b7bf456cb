/*
 * Runs a lane worker through its life on two threads. Resume hands the suspended worker to the
 * pool and adds one reference. Execute then computes the worker's own holders and each job still
 * held, on a pool thread. HandBack delivers the results on the window thread, possibly over
 * several calls. Holds are counted in m_holders: the creator plus one per job. When that count
 * reaches zero, Unhold gives up a single shared reference. The pool's run holds the other
 * reference until HandBack has decided every result. Whichever Unreference takes m_references to
 * zero deletes the worker, so no member may be touched after a call that may have been the last.
 */
#include "gantt/TTimeDistinctGenericThread.h"

#include "gantt/LaneFailureReporter.h"
#include "gantt/TLaneWorkerPool.h"
#include "gantt/TTimeDistinctGeneric.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

// Rises in the constructor and falls in the destructor, so it counts the workers not yet freed.
std::atomic<int> TTimeDistinctGenericThread::s_workerCount{0};
std::atomic<void (*)(TTimeDistinctGenericThread*)> TTimeDistinctGenericThread::TestHookBeforeHandBack{nullptr};

TTimeDistinctGenericThread::TTimeDistinctGenericThread() { s_workerCount.fetch_add(1, std::memory_order_acq_rel); }

TTimeDistinctGenericThread::~TTimeDistinctGenericThread() { s_workerCount.fetch_sub(1, std::memory_order_acq_rel); }

void TTimeDistinctGenericThread::Resume() {
    // Only the first call from the suspended state queues the worker, so the pool never holds more
    // than one reference.
    if (!m_suspended) return;
    m_suspended = false;
    m_resumed = std::chrono::steady_clock::now();
    // This reference is the pool's; HandBack gives it up once every result has been decided.
    m_references.fetch_add(1, std::memory_order_acq_rel);
    TLaneWorkerPool::Submit(this);
}

TLaneJob* TTimeDistinctGenericThread::AddJob() {
    // The worker thread reads the jobs once it runs.
    if (!m_suspended) throw Exception("A lane worker that runs takes no more jobs");
    // A deque keeps the returned job's address valid as later jobs are added. Each job puts its
    // holders in the worker's shared m_jobHolders store.
    TLaneJob& job = m_jobs.emplace_back(this);
    job.Holders.UseStore(&m_jobHolders);
    // Each job is one more hold, which ReleaseJob lets go of.
    ++m_holders;
    return &job;
}

int TTimeDistinctGenericThread::HolderCount() const {
    int count = Holders.Count();
    for (const TLaneJob& job : m_jobs)
        count += job.Holders.Count();
    return count;
}

void TTimeDistinctGenericThread::ReleaseWorker(TTimeDistinctGenericThread*& Worker) {
    // The caller's pointer is cleared before Unhold, which may free the worker. Terminate makes
    // Execute stop early and makes a hand-back that has not yet begun deliver nothing.
    TTimeDistinctGenericThread* w = Worker;
    Worker = nullptr;
    if (!w) return;
    w->Terminate();
    w->OnDone = nullptr;
    w->Unhold();
}

void TTimeDistinctGenericThread::LetGo(TTimeDistinctGenericThread*& Worker) {
    TTimeDistinctGenericThread* w = Worker;
    Worker = nullptr;
    if (!w) return;
    // Only the creator's hold goes. While a job is still held, m_holders stays above zero and the
    // computation goes on.
    w->Unhold();
}

void TTimeDistinctGenericThread::ReleaseJob(TLaneJob*& Job) {
    TLaneJob* job = Job;
    Job = nullptr;
    // A job already released returns here, so its hold is let go of only once. The cleared OnDone
    // makes HandBack pass the job by, and the flag makes Execute skip it.
    if (!job || job->Released()) return;
    job->OnDone = nullptr;
    job->m_released.store(true, std::memory_order_release);
    job->m_worker->Unhold();
}

void TTimeDistinctGenericThread::Unhold() {
    // For example, a creator with two jobs reaches zero only after LetGo and two ReleaseJob calls.
    // If Resume ran, the pool's reference then still keeps the object alive.
    if (--m_holders > 0) return;
    // Nobody wants a result any more.
    Terminate();
    Unreference();
}

void TTimeDistinctGenericThread::Unreference() {
    // fetch_sub returns the value before the decrement, so 1 means this call took the last
    // reference.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool TTimeDistinctGenericThread::Execute() {
    if (Terminated()) return false;
    try {
        if (Holders.Count() > 0) {
            // Thread lets the computation poll Terminated.
            TTimeDistinctGeneric computation(&Holders);
            computation.Thread = this;
            computation.Compute();
        }
        for (TLaneJob& job : m_jobs) {
            if (Terminated()) break;
            if (job.Released()) continue;
            TTimeDistinctGeneric computation(&job.Holders);
            computation.Thread = this;
            // Job lets a row that releases its job during the run stop that computation alone.
            computation.Job = &job;
            computation.Compute();
        }
    } catch (const std::exception& e) {
        // An exception also skips the remaining jobs. The text is moved to m_failure on the window
        // thread in HandBack, not here.
        m_workerFailure = std::string("TTimeDistinctGenericThread.Execute ") + e.what();
    } catch (...) {
        m_workerFailure = "TTimeDistinctGenericThread.Execute ";
    }
    // Measured from Resume, so it includes the time spent waiting in the pool's queue.
    m_computeTime = std::chrono::steady_clock::now() - m_resumed;
    if (auto hook = TestHookBeforeHandBack.load()) hook(this);
    return !Terminated();
}

bool TTimeDistinctGenericThread::HandBack(std::chrono::steady_clock::time_point Deadline) {
    // m_handingBack marks the worker's own result as decided. A later call, made after a return of
    // false, goes straight to the job loop.
    if (!m_handingBack) {
        m_handingBack = true;
        m_done.store(true, std::memory_order_release);
        if (Terminated()) {
            Unreference();
            return true;
        }
        m_failure = m_workerFailure;
        if (Failed()) ReportLaneFailure(m_failure);
        if (OnDone) {
            // Run with the pool's hold let go when nothing follows, so that an
            // owner releasing the worker in OnDone frees it at once and counts
            // it out before it decides whether waiting rows may start.
            TLaneWorkerDone done = OnDone;
            // When no job follows, the pool's reference goes before OnDone runs, so a release
            // inside OnDone can free the worker. The worker must not be touched after done
            // returns.
            bool last = m_jobs.empty();
            if (last) Unreference();
            try {
                done(this);
            } catch (const std::exception& e) {
                ReportLaneFailure(e.what());
            }
            if (last) return true;
        }
    }
    // Each job's row is told in turn; a pass may stop between two rows.
    for (bool first = true;; first = false) {
        // Passes over jobs whose OnDone was cleared by ReleaseJob or never set.
        while (m_nextJob < m_jobs.size() && !m_jobs[m_nextJob].OnDone)
            ++m_nextJob;
        if (m_nextJob == m_jobs.size()) {
            Unreference();
            return true;
        }
        // The deadline is checked only from the second delivery of each call, so every call
        // delivers at least one result. m_nextJob keeps the place for the next call.
        if (!first && std::chrono::steady_clock::now() >= Deadline) return false;
        TLaneJob& job = m_jobs[m_nextJob++];
        TLaneJobDone done = job.OnDone;
        // The same for the last row waiting for its result.
        size_t next = m_nextJob;
        while (next < m_jobs.size() && !m_jobs[next].OnDone)
            ++next;
        // The pool's reference goes before the last waiting row is told, for the same reason as
        // with OnDone above.
        bool last = next == m_jobs.size();
        if (last) Unreference();
        try {
            done(&job);
        } catch (const std::exception& e) {
            ReportLaneFailure(e.what());
        }
        if (last) return true;
    }
}

} // namespace kv
