// Many rows changed, recomputed and removed while their workers compute and
// wait to hand back, and then the control destroyed: nothing is delivered
// late, nothing leaks, no race.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "gantt/TGantRow.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "platform/win/Synchronize.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {
namespace {

using RowLaneStorm = GantTest;

TEST_F(RowLaneStorm, RowsChangeAndGoWhileWorkersRunThenTheControlGoes) {
    std::mt19937 random(5);
    std::vector<TkvDataEntity_Tree*> nodes;
    for (int r = 0; r < 30; ++r) {
        TkvDataEntity_Tree* node = Node();
        for (int i = 0; i < 20 + r * 3; ++i) Item(node, i * 0.01, i * 0.01 + 0.3);
        // Every row has collision detect on, so each one asks for lanes from the start.
        RowOf(node)->SetCollisionDetect(true);
        nodes.push_back(node);
    }
    int applied = 0;
    gant->OnCollisionDetected =
        TOnCollisionDetected::Closure([&](TkvGant_ComBasic*, TkvDataEntity*, int) { ++applied; });
    for (int round = 0; round < 12; ++round) {
        TDoLater::RunQueue();
        CheckSynchronize();
        for (int k = 0; k < 10 && !nodes.empty(); ++k) {
            size_t pick = std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random);
            // In rounds 0, 3, 6 and 9 the first pick removes a row instead of adding an item, so 4
            // rows go and 26 remain.
            if (k == 0 && round % 3 == 0) {
                gant->TreeView()->RemoveEntity(nodes[pick]);
                nodes.erase(nodes.begin() + static_cast<long>(pick));
            } else {
                Item(nodes[pick], 0.05, 0.2);
            }
        }
        // The short sleep leaves workers mid-computation or waiting to hand back when the next
        // round changes their rows.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_GT(gant->RowList->Count(), 0);
    // Destroyed with computations running and results waiting.
    delete gant;
    gant = nullptr;
    // The count is taken after the delete, so any handler call from here on would be a result
    // delivered to a control that is gone.
    int before = applied;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pumps the window thread for up to ten seconds so pending hand-backs can run and the workers
    // be freed.
    while (TTimeDistinctGenericThread::WorkerCount() > 0 && std::chrono::steady_clock::now() < end) {
        CheckSynchronize();
        TDoLater::RunQueue();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(TTimeDistinctGenericThread::WorkerCount(), 0);
    EXPECT_EQ(applied, before);
}

} // namespace
} // namespace kv::test
