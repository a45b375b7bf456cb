/*
 * Runs the control's lane passes. Queue posts at most one deferred Pass. The pass pops rows and
 * calls ComputeLanes on each until half a millisecond is spent, then starts the worker being
 * filled and posts itself again if rows remain. Rows within a pass share one suspended worker,
 * taken from NewJob, until it holds RowsPerWorker rows or HoldersPerWorker items. Pass times are
 * summed, and the longest is kept, in atomics shared by every scheduler.
 */
#include "gantt/TGantLaneScheduler.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "gantt/TGantRow.h"
#include "paint/TDoLater.h"

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;
// Half a millisecond: a message of the deferred-call window may carry a
// start pass and a hand-back pass together.
constexpr auto PassBudget = std::chrono::microseconds(500);

// Shared by all schedulers in the process and reset together by ResetLongestPass.
std::atomic<int64_t> g_longestPass{0};
std::atomic<int64_t> g_totalPass{0};

} // namespace

TGantLaneScheduler::TGantLaneScheduler(TkvGant_ComBasic* Gantt)
    : m_gantt(Gantt), m_queued(&TGantRowLinks::Queued), m_waiting(&TGantRowLinks::Waiting) {}

TGantLaneScheduler::~TGantLaneScheduler() {
    // Cancelled first, so that a pass already posted cannot run on a scheduler that is gone.
    TDoLater::Cancel(TDoLaterHandler(this, &TGantLaneScheduler::Pass));
    if (m_open) TTimeDistinctGenericThread::ReleaseWorker(m_open);
    // Popping unlinks the rows; the rows themselves are not freed here.
    while (TGantRow* row = m_queued.PopFront())
        (void)row;
    while (TGantRow* row = m_waiting.PopFront())
        (void)row;
}

void TGantLaneScheduler::Queue(TGantRow* Row) {
    m_queued.PushBack(Row);
    // m_passPosted keeps the number of posted passes at one, however many rows are queued.
    if (m_passPosted) return;
    m_passPosted = true;
    // Inside a pass, the rows it could not start wait for the next one.
    TDoLater::PostNextPass(TDoLaterHandler(this, &TGantLaneScheduler::Pass));
}

void TGantLaneScheduler::Unqueue(TGantRow* Row) {
    m_queued.Remove(Row);
}

bool TGantLaneScheduler::IsQueued(const TGantRow* Row) const {
    return m_queued.Contains(Row);
}

void TGantLaneScheduler::Wait(TGantRow* Row) {
    m_waiting.PushBack(Row);
}

void TGantLaneScheduler::Forget(TGantRow* Row) {
    m_waiting.Remove(Row);
}

int TGantLaneScheduler::Room() const {
    // For example, with 40 workers, (50 − 40) × 256 = 2560 rows may start; with 50 or more
    // workers, none may.
    return std::max(0, CreateBelow - TTimeDistinctGenericThread::WorkerCount()) * RowsPerWorker;
}

TLaneJob* TGantLaneScheduler::NewJob(int Items) {
    // A job goes alone outside a pass, or when its row has more than 2048 / 4 = 512 items.
    const bool alone = !m_inPass || Items > HoldersPerWorker / 4;
    // The open worker starts first when this job must go alone or would push it past 256 rows or
    // 2048 items. For example, with 2000 items open, a 100-item row flushes it.
    if (m_open && (alone || m_open->JobCount() >= RowsPerWorker || m_openItems + Items > HoldersPerWorker))
        Flush();
    if (!m_open) {
        // Leaves the row to the caller once 50 workers exist.
        if (TTimeDistinctGenericThread::WorkerCount() >= CreateBelow) return nullptr;
        m_open = new TTimeDistinctGenericThread; // held through m_open until Flush
        m_openItems = 0;
    }
    m_openItems += Items;
    return m_open->AddJob();
}

void TGantLaneScheduler::Started() {
    // Outside a pass the job is its worker's only job, so the worker starts at once; inside a pass
    // a worker that is full starts before the pass ends.
    if (!m_inPass || (m_open && m_open->JobCount() >= RowsPerWorker)) Flush();
}

void TGantLaneScheduler::Flush() {
    if (!m_open) return;
    m_open->Resume();
    TTimeDistinctGenericThread::LetGo(m_open);
}

void TGantLaneScheduler::Pass(TObject*) {
    m_passPosted = false;
    if (m_inPass) {
        // A row's failure report pumped messages inside a pass: the pass
        // running goes on, and another one follows it.
        m_passPosted = true;
        TDoLater::PostNextPass(TDoLaterHandler(this, &TGantLaneScheduler::Pass));
        return;
    }
    const auto begin = Clock::now();
    m_inPass = true;
    while (TGantRow* row = m_queued.PopFront()) {
        row->ComputeLanes();
        // The budget is checked after each row, so every pass runs at least one row, and a slow
        // row can overrun the 500 µs.
        if (Clock::now() - begin >= PassBudget) break;
    }
    m_inPass = false;
    // Starts the jobs this pass added, so they do not wait for another pass.
    Flush();
    // A row queued during the pass may already have posted the next pass; this keeps the posts to
    // one.
    if (!m_queued.Empty() && !m_passPosted) {
        m_passPosted = true;
        TDoLater::PostNextPass(TDoLaterHandler(this, &TGantLaneScheduler::Pass));
    }
    int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
    g_totalPass.fetch_add(took);
    int64_t longest = g_longestPass.load();
    // A failed compare_exchange_weak reloads longest, so the loop ends once the stored maximum is
    // at least took.
    while (took > longest && !g_longestPass.compare_exchange_weak(longest, took)) {
    }
}

std::chrono::nanoseconds TGantLaneScheduler::LongestPass() {
    return std::chrono::nanoseconds(g_longestPass.load());
}

std::chrono::nanoseconds TGantLaneScheduler::TotalPassTime() {
    return std::chrono::nanoseconds(g_totalPass.load());
}

void TGantLaneScheduler::ResetLongestPass() {
    g_longestPass.store(0);
    g_totalPass.store(0);
}

} // namespace kv
