// The control's side of the lanes: rows waiting for a lane worker.
#include <algorithm>

#include "gantt/TGantRow.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "gantt/TkvGant_ComBasic.h"

namespace kv {

namespace {
constexpr int CreateBelow = 50;
}

void TkvGant_ComBasic::QueueWaitingLanes(TGantRow* Row) {
    // The row queues itself once, when it begins to wait.
    m_waitingLanes.push_back(Row);
    LanesWaiting = true;
}

void TkvGant_ComBasic::ForgetWaitingLanes(TGantRow* Row) {
    m_waitingLanes.erase(std::remove(m_waitingLanes.begin(), m_waitingLanes.end(), Row), m_waitingLanes.end());
    LanesWaiting = !m_waitingLanes.empty();
}

// Takes from the front only as many rows as may get a worker: walking every
// row and queueing all waiting ones again at each resume would cost the
// square of the number of rows. Callers resume only once fewer than 25
// workers exist, so a resume may fill up to the creation limit again.
void TkvGant_ComBasic::ResumeWaitingLanes() {
    LanesWaiting = false;
    int room = CreateBelow - TTimeDistinctGenericThread::WorkerCount();
    while (room-- > 0 && !m_waitingLanes.empty()) {
        TGantRow* row = m_waitingLanes.front();
        m_waitingLanes.pop_front();
        TGantRow::SetLaneWaiting(row, false);
    }
    LanesWaiting = !m_waitingLanes.empty();
}

} // namespace kv
