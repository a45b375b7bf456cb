// Lanes of overlapping time items: one row of 10,000 mutually overlapping
// items computed on a worker (and the computation alone); 100,000 rows of
// three items switched on at once with the window thread running its message
// loop, with the longest lane pass and the longest message; and applying one
// large row's result, with and without a handler asked about every item.
// Every figure is printed as "metric value".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include <time.h>

#include "bench/Metric.h"
#include "gantt/TGantLaneScheduler.h"
#include "gantt/TGantRow.h"
#include "gantt/TLaneWorkerPool.h"
#include "gantt/TTimeDistinctGeneric.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "gantt/TkvGant_ComBasic.h"
#include "paint/TDoLater.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/MessageApi.h"
#include "platform/win/Synchronize.h"

using namespace kv;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using kv::bench::Metric;

// The draws every Gantt component was measured with.
struct Draws {
    uint32_t s = 12345;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>((uint64_t{Next()} * n) >> 32); }
};

// The longest stretch of each kind of work the window thread did.
struct Stretches {
    Clock::duration lanes{0}, paint{0};
    // The same counted in the window thread's own processor time, which a
    // loaded machine's other processes do not stretch.
    Clock::duration lanesCpu{0};
};

Clock::duration ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Wakes the window thread now and then, so that a wait for a message never
// outlasts a finish that posts none (a worker freed on its own thread).
class Ticker {
public:
    Ticker()
        : m_thread([this] {
              while (!m_stop.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  if (HWND w = TDoLater::Window()) PostMessage(w, WM_NULL);
              }
          }) {}
    ~Ticker() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The window thread's message loop, as a host runs it: it waits while
// nothing is to do, and each message it dispatches is one stretch during
// which the host can do nothing else. Lane starts and hand-backs come as the
// deferred-call window's messages; paints as WM_PAINT.
template <class F> Stretches PumpUntil(F Done) {
    Ticker ticker;
    Stretches longest;
    auto end = Clock::now() + std::chrono::seconds(120);
    MSG msg{};
    while (!Done() && Clock::now() < end) {
        if (!PeekMessage(msg)) {
            WaitMessage();
            continue;
        }
        auto t = Clock::now();
        auto cpu = ThreadCpuTime();
        TranslateMessage(msg);
        DispatchMessage(msg);
        auto took = Clock::now() - t;
        Clock::duration& kind = msg.message == WM_PAINT ? longest.paint : longest.lanes;
        kind = std::max(kind, took);
        if (msg.message != WM_PAINT) longest.lanesCpu = std::max(longest.lanesCpu, ThreadCpuTime() - cpu);
    }
    return longest;
}

void OneRowOfOverlappingItems() {
    const int n = 10000;
    const TDateTime day0 = EncodeDate(2024, 1, 1), stop = EncodeDate(2024, 2, 1);
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        auto* worker = new TTimeDistinctGenericThread;
        for (int i = 0; i < n; ++i)
            worker->Holders.AddHolder("", static_cast<uint64_t>(i + 1), day0 + i / 1440.0, stop);
        bool right = true, done = false;
        worker->OnDone = TLaneWorkerDone::Closure([&](TTimeDistinctGenericThread* w) {
            for (int i = 0; i < n; ++i) right = right && w->Holders[i]->SubCol == n - i;
            times.push_back(Ms(w->ComputeTime()));
            done = true;
            TTimeDistinctGenericThread::ReleaseWorker(w);
        });
        worker->Resume();
        PumpUntil([&] { return done; });
        if (!right) std::printf("wrong lanes\n");
    }
    std::sort(times.begin(), times.end());
    Metric("lanes_10000_overlapping_compute_ms", times[times.size() / 2]);
    // The computation alone, without the wait for a worker thread.
    std::vector<double> alone;
    for (int round = 0; round < 5; ++round) {
        TDistinctTimeHolderList holders;
        for (int i = 0; i < n; ++i)
            holders.AddHolder("", static_cast<uint64_t>(i + 1), day0 + i / 1440.0, stop);
        auto t = Clock::now();
        TTimeDistinctGeneric(&holders).Compute();
        alone.push_back(Ms(Clock::now() - t));
    }
    std::sort(alone.begin(), alone.end());
    Metric("lanes_10000_overlapping_computation_alone_ms", alone[alone.size() / 2]);
}

struct Chart {
    TForm form{nullptr};
    TkvGant_ComBasic* gant = nullptr;
    std::vector<TkvDataEntity_Tree*> nodes;
    Chart() {
        form.SetBounds(0, 0, 1600, 900);
        gant = new TkvGant_ComBasic(&form); // freed by the form
        gant->SetParent(&form);
        gant->SetAlign(alClient);
        form.Show();
        Headless::Pump();
    }
    bool Settled() {
        if (gant->LanesWaiting || TTimeDistinctGenericThread::WorkerCount() > 0) return false;
        return true;
    }
};

void ManyRows() {
    Chart chart;
    Draws draws;
    const TDateTime day0 = EncodeDate(2024, 1, 1);
    const int rows = 100000;
    chart.gant->BeginUpdate();
    for (int r = 0; r < rows; ++r) {
        TkvDataEntity_Tree* node = chart.gant->TreeView()->AddEntity(nullptr);
        chart.nodes.push_back(node);
        for (int k = 0; k < 3; ++k) {
            TkvDataEntity_GantTime* item = chart.gant->AddGantTime(node, 0);
            item->Start = day0 + draws.Below(700);
            item->Stop = item->Start + 1 + draws.Below(30);
        }
    }
    chart.gant->EndUpdate();
    PumpUntil([] { return TDoLater::Count() == 0; });
    std::vector<TGantRow*> switched;
    for (TkvDataEntity_Tree* node : chart.nodes)
        switched.push_back(chart.gant->RowList->FindRowFromTreeNode(node));
    TLaneWorkerPool::ResetLongestPass();
    TGantLaneScheduler::ResetLongestPass();
    auto start = Clock::now();
    for (TGantRow* row : switched)
        row->SetCollisionDetect(true);
    auto switchedAt = Clock::now();
    Stretches longest = PumpUntil([&] { return TDoLater::Count() == 0 && chart.Settled(); });
    Metric("lanes_100000_rows_switch_ms", Ms(switchedAt - start));
    Metric("lanes_100000_rows_all_applied_ms", Ms(Clock::now() - start));
    Metric("lanes_100000_rows_longest_start_pass_ms", Ms(TGantLaneScheduler::LongestPass()));
    Metric("lanes_100000_rows_longest_hand_back_pass_ms", Ms(TLaneWorkerPool::LongestPass()));
    Metric("lanes_100000_rows_start_passes_total_ms", Ms(TGantLaneScheduler::TotalPassTime()));
    Metric("lanes_100000_rows_hand_back_passes_total_ms", Ms(TLaneWorkerPool::TotalPassTime()));
    Metric("lanes_100000_rows_longest_lane_message_ms", Ms(longest.lanes));
    Metric("lanes_100000_rows_longest_lane_message_cpu_ms", Ms(longest.lanesCpu));
    Metric("lanes_100000_rows_longest_paint_ms", Ms(longest.paint));
}

// With a handler, every item whose lane changes is asked about, and the
// handler could delete any item: applying still walks the row once.
void ApplyOneLargeRow(int n, const char* name, bool handler) {
    Chart chart;
    long asked = 0;
    if (handler)
        chart.gant->OnCollisionDetected =
            TOnCollisionDetected::Closure([&](TkvGant_ComBasic*, TkvDataEntity*, int) { ++asked; });
    TkvDataEntity_Tree* node = chart.gant->TreeView()->AddEntity(nullptr);
    const TDateTime day0 = EncodeDate(2024, 1, 1);
    chart.gant->BeginUpdate();
    for (int i = 0; i < n; ++i) {
        TkvDataEntity_GantTime* item = chart.gant->AddGantTime(node, 0);
        item->Start = day0 + (i % 100) / 24.0;
        item->Stop = item->Start + 2 / 24.0;
    }
    chart.gant->EndUpdate();
    PumpUntil([] { return TDoLater::Count() == 0; });
    TLaneWorkerPool::ResetLongestPass();
    chart.gant->RowList->FindRowFromTreeNode(node)->SetCollisionDetect(true);
    PumpUntil([&] { return TDoLater::Count() == 0 && chart.Settled(); });
    // The pass that handed the one result back is the application.
    Metric(name, Ms(TLaneWorkerPool::LongestPass()));
    if (handler && asked != n) std::printf("handler asked %ld times, not %d\n", asked, n);
}

} // namespace

int main() {
    OneRowOfOverlappingItems();
    ManyRows();
    ApplyOneLargeRow(10000, "lanes_apply_10000_items_ms", false);
    ApplyOneLargeRow(100000, "lanes_apply_100000_items_ms", false);
    ApplyOneLargeRow(10000, "lanes_apply_10000_items_with_handler_ms", true);
    ApplyOneLargeRow(100000, "lanes_apply_100000_items_with_handler_ms", true);
    TLaneWorkerPool::Shutdown();
    return 0;
}
