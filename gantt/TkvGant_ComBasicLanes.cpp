// The control's side of the lanes: rows waiting for a lane worker.
#include "gantt/TGantLaneScheduler.h"
#include "gantt/TGantRow.h"
#include "gantt/TkvGant_ComBasic.h"

namespace kv {

TGantLaneScheduler& TkvGant_ComBasic::LaneScheduler() {
    if (!m_laneScheduler) m_laneScheduler = std::make_unique<TGantLaneScheduler>(this);
    return *m_laneScheduler;
}

// Takes from the front only as many rows as may get a worker: walking every
// row and queueing all waiting ones again at each resume would cost the
// square of the number of rows. Callers resume only once fewer than 25
// workers exist, so a resume may fill up to the creation limit again.
void TkvGant_ComBasic::ResumeWaitingLanes() {
    TGantLaneScheduler& lanes = LaneScheduler();
    LanesWaiting = false;
    for (int room = lanes.Room(); room > 0; --room) {
        TGantRow* row = lanes.TakeWaiting();
        if (!row) break;
        TGantRow::SetLaneWaiting(row, false);
    }
    LanesWaiting = lanes.WaitingCount() > 0;
}

} // namespace kv
