#pragma once
// The control's side of the lanes: the rows whose lanes are to be computed,
// started in passes of at most about a millisecond of the window thread,
// the workers they share, and the rows waiting for a worker.
//
// A load or a reschedule asks for the lanes of many rows at once. Each row
// is queued once, however often it asks; a deferred call then starts the
// rows from the front of the queue until its time is up, and a call of the
// next pass goes on, so that the host's messages run in between. The rows
// of one pass share workers, a few hundred small rows to a worker, so that
// one round trip to the worker threads serves them all; a large row gets a
// worker of its own. The limits on the number of workers (create below 50,
// resume below 25) count these workers.
#include <chrono>
#include <memory>

#include "gantt/TGantRowChain.h"
#include "gantt/TTimeDistinctGenericThread.h"

namespace kv {

class TGantRow;
class TkvGant_ComBasic;
class TObject;

class TGantLaneScheduler {
public:
    // A worker is created while fewer exist; waiting rows are resumed while
    // fewer exist.
    static constexpr int CreateBelow = 50;
    static constexpr int ResumeBelow = 25;
    // How much a shared worker takes before it starts.
    static constexpr int RowsPerWorker = 256;
    static constexpr int HoldersPerWorker = 2048;

    explicit TGantLaneScheduler(TkvGant_ComBasic* Gantt);
    TGantLaneScheduler(const TGantLaneScheduler&) = delete;
    TGantLaneScheduler& operator=(const TGantLaneScheduler&) = delete;
    // Rows leave before their control goes; a pass still queued is cancelled.
    ~TGantLaneScheduler();

    // Queues Row's ComputeLanes unless it is queued already.
    void Queue(TGantRow* Row);
    void Unqueue(TGantRow* Row);
    bool IsQueued(const TGantRow* Row) const;
    int QueuedCount() const { return m_queued.Count(); }

    // The rows waiting for a worker, oldest first.
    void Wait(TGantRow* Row);
    void Forget(TGantRow* Row);
    TGantRow* TakeWaiting() { return m_waiting.PopFront(); }
    int WaitingCount() const { return m_waiting.Count(); }
    // How many waiting rows may be started now.
    int Room() const;

    // A job for a row of about Items items, on a shared worker during a pass
    // and on a worker of its own otherwise; nullptr when no worker may be
    // created. The caller fills it and calls Started.
    TLaneJob* NewJob(int Items);
    // The row has filled its job: outside a pass its worker starts now.
    void Started();

    // Starts queued rows until the time is up. The deferred call.
    void Pass(TObject* Param = nullptr);
    // The longest pass so far, all passes together, and a reset of both.
    static std::chrono::nanoseconds LongestPass();
    static std::chrono::nanoseconds TotalPassTime();
    static void ResetLongestPass();

private:
    // Starts the worker being filled.
    void Flush();

    TkvGant_ComBasic* m_gantt; // not owned: owns this
    TGantRowChain m_queued;
    TGantRowChain m_waiting;
    TTimeDistinctGenericThread* m_open = nullptr; // suspended, being filled
    int m_openItems = 0;                          // the items of its rows
    bool m_inPass = false;
    bool m_passPosted = false;
};

} // namespace kv
