// The speed of the data list's hot paths against a controller whose slots do
// nothing, and the memory of a long virtual walk.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

#include "model/TkvDataList.h"
#include "model/TkvListController.h"

using namespace kv;

namespace {

// Gives every controller slot a handler that does nothing, so the timings hold only the list's own
// work. EntityCompare reports every pair as equal.
TkvListController EmptySlots() {
    TkvListController c;
    c.DeleteItem = c.InsertItem = c.ItemArrived = c.ItemLeaving = c.VisibleChanged = c.BeforeCanEditItem =
        c.InfoPush = c.VirtualLoad = [](TkvDataEntity*) {};
    c.ContentChanged = c.CountChanged = [](TkvDataList*) {};
    c.SelectionChanged = [](TkvDataList*, TkvDataEntity*) {};
    c.ItemMoved = [](TkvDataEntity*, int, int) {};
    c.EntityCompare = [](TkvDataEntity*, TkvDataEntity*) { return 0; };
    c.VirtualUnLoad = [](TkvDataEntity*, bool&) {};
    return c;
}

// Returns a heap list bound to the controller; the callers free it with DetachAndFree. Each
// benchmark passes the same controller to every list it makes.
TkvDataList* NewList(TkvListController* controller) {
    TkvDataList* list = new TkvDataList();
    list->Init(controller);
    return list;
}

void BM_Add1M(benchmark::State& state) {
    TkvListController controller = EmptySlots();
    for (auto _ : state) {
        TkvDataList* list = NewList(&controller);
        for (int i = 0; i < 1'000'000; ++i)
            list->Add();
        // Freeing a million entities is kept out of the timing.
        state.PauseTiming();
        list->DetachAndFree();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetIndex1MAfterFrontInsert(benchmark::State& state) {
    TkvListController controller = EmptySlots();
    TkvDataList* list = NewList(&controller);
    std::vector<TkvDataEntity*> entities;
    for (int i = 0; i < 1'000'000; ++i)
        entities.push_back(list->Add());
    for (auto _ : state) {
        // Inserting at the front shifts every entity's index, so the timed loop reads GetIndex
        // after all indexes have changed. The list grows by one entity per iteration.
        state.PauseTiming();
        list->Insert(0);
        list->Delete(0);
        list->Insert(0);
        state.ResumeTiming();
        long sum = 0;
        for (TkvDataEntity* e : entities)
            sum += e->GetIndex();
        benchmark::DoNotOptimize(sum);
    }
    list->DetachAndFree();
}
BENCHMARK(BM_GetIndex1MAfterFrontInsert)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident memory since the last reset, in bytes; 0 where unknown.
long PeakResidentBytes() {
    // Reads VmHWM, the peak resident size in kB, and returns it in bytes. For example, "VmHWM:
    // 2048 kB" gives 2,097,152, because stol skips the spaces and stops at " kB".
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    return 0;
}

// Hands memory freed by earlier benchmarks back first, so that the peak is
// this benchmark's own.
void ResetPeakResident() {
    // malloc_trim(0) gives free heap memory back to the system. Writing 5 to clear_refs then
    // resets VmHWM to the current resident size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_VirtualWalk10M(benchmark::State& state) {
    TkvListController controller = EmptySlots();
    int alive = 0, mostAlive = 0;
    // Raises alive on each load and keeps its highest value, while DeleteItem lowers it.
    // most_alive therefore shows how many entities existed at once during the walk.
    controller.VirtualLoad = [&](TkvDataEntity*) { mostAlive = std::max(mostAlive, ++alive); };
    controller.VirtualUnLoad = [](TkvDataEntity*, bool& canUnload) { canUnload = true; };
    controller.DeleteItem = [&](TkvDataEntity*) { --alive; };
    long residentBefore = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TkvDataList* list = NewList(&controller);
        // The ten million entries are added before the peak is reset, so rss_growth_MB reflects
        // the walk alone.
        list->AddVirtual(10'000'000);
        ResetPeakResident();
        residentBefore = PeakResidentBytes();
        state.ResumeTiming();
        for (int i = 0; i < 10'000'000; ++i)
            benchmark::DoNotOptimize(list->GetItem(i));
        state.PauseTiming();
        peak = PeakResidentBytes();
        list->DetachAndFree();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10'000'000);
    state.counters["most_alive"] = mostAlive;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / (1024 * 1024);
    // The growth is the peak after the walk minus the peak just after the reset.
    state.counters["rss_growth_MB"] = static_cast<double>(peak - residentBefore) / (1024 * 1024);
}
BENCHMARK(BM_VirtualWalk10M)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
