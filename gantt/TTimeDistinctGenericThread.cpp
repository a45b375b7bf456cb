#include "gantt/TTimeDistinctGenericThread.h"

#include "gantt/LaneFailureReporter.h"
#include "gantt/TLaneWorkerPool.h"
#include "gantt/TTimeDistinctGeneric.h"

namespace kv {

std::atomic<int> TTimeDistinctGenericThread::s_workerCount{0};
std::atomic<void (*)(TTimeDistinctGenericThread*)> TTimeDistinctGenericThread::TestHookBeforeHandBack{nullptr};

TTimeDistinctGenericThread::TTimeDistinctGenericThread() { s_workerCount.fetch_add(1, std::memory_order_acq_rel); }

TTimeDistinctGenericThread::~TTimeDistinctGenericThread() { s_workerCount.fetch_sub(1, std::memory_order_acq_rel); }

void TTimeDistinctGenericThread::Resume() {
    if (!m_suspended) return;
    m_suspended = false;
    m_resumed = std::chrono::steady_clock::now();
    m_references.fetch_add(1, std::memory_order_acq_rel);
    TLaneWorkerPool::Submit(this);
}

void TTimeDistinctGenericThread::ReleaseWorker(TTimeDistinctGenericThread*& Worker) {
    TTimeDistinctGenericThread* w = Worker;
    Worker = nullptr;
    if (!w) return;
    w->Terminate();
    w->OnDone = nullptr;
    w->Unreference();
}

void TTimeDistinctGenericThread::Unreference() {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool TTimeDistinctGenericThread::Execute() {
    if (Terminated()) return false;
    try {
        TTimeDistinctGeneric computation(&Holders);
        computation.Thread = this;
        computation.Compute();
    } catch (const std::exception& e) {
        m_workerFailure = std::string("TTimeDistinctGenericThread.Execute ") + e.what();
    } catch (...) {
        m_workerFailure = "TTimeDistinctGenericThread.Execute ";
    }
    m_computeTime = std::chrono::steady_clock::now() - m_resumed;
    if (auto hook = TestHookBeforeHandBack.load()) hook(this);
    return !Terminated();
}

void TTimeDistinctGenericThread::HandBack() {
    m_done.store(true, std::memory_order_release);
    if (Terminated()) {
        Unreference();
        return;
    }
    m_failure = m_workerFailure;
    if (Failed()) ReportLaneFailure(m_failure);
    // The run has ended: the pool lets go first, so that an owner releasing
    // the worker in OnDone frees it at once and counts it out before it
    // decides whether waiting rows may start. Only the window thread
    // releases, so the owner's hold keeps the worker alive until then; it is
    // not touched after OnDone.
    TLaneWorkerDone done = OnDone;
    Unreference();
    if (!done) return;
    try {
        done(this);
    } catch (const std::exception& e) {
        ReportLaneFailure(e.what());
    }
}

} // namespace kv
