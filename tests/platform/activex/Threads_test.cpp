#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/com/HostHelpers.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

class ServerThreadsTest : public ServerFixture {};

// Hosts on four threads create plain objects and ask the registry and the
// server while the GUI thread fires events and a worker runs.
TEST_F(ServerThreadsTest, PlainObjectsRegistryAndUnloadQuestionsFromManyThreads) {
    ComPtr<IDispatch> control = Create("kvTestServer.kvTestControl");
    ComPtr<TEventSink> sink(new TEventSink);
    std::atomic<int> events{0};
    sink->On(1, [&](TEventArgs&) { ++events; });
    TEventConnection connection(control.Get(), IID_IkvTestControlEvents, sink.Get());
    Dispatch d(control);
    d.Call("StartWorker");

    std::atomic<int> running{4};
    std::atomic<int> failures{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back([&] {
            CoInitialize(nullptr);
            for (int i = 0; i < 40; ++i) {
                ComPtr<IDispatch> plain;
                if (FAILED(kvCreateObjectUtf8("kvTestServer.kvTestPlain", IDispatch::Iid, plain.OutVoid())) ||
                    Dispatch(plain).Call("Add", {Variant(i), Variant(1)}).ToInt() != i + 1)
                    ++failures;
                if (!RegReadString(HKEY_CLASSES_ROOT, "kvTestServer.kvTestPlain\\CLSID")) ++failures;
                if (ServerCanUnloadNow() != S_FALSE) ++failures; // the control lives
            }
            CoUninitialize();
            --running;
        });
    while (running > 0) {
        d.Call("FireChange", {Variant(1)});
        Pump();
    }
    for (auto& h : hosts)
        h.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(events, 0);
    d.Call("FinishWorkers");
    connection.Disconnect();
}

} // namespace
