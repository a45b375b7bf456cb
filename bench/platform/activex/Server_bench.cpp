// A host's costs with an in-process server: creating an object by
// programmatic id once the server is loaded, an event to one C++ sink, and
// saving plus loading a small control's settings.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/com/Dispatch.h"
#include "platform/com/HostHelpers.h"
#include "typelib/kvTestServer.h"

using namespace kv;

namespace {

// The test server registered in a registry of the benchmark's own.
struct Server {
    Server() {
        char pattern[] = "/tmp/kvregbenchXXXXXX";
        dir = ::mkdtemp(pattern);
        ::setenv("KV_REGISTRY", (dir + "/registry.kv").c_str(), 1);
        CoInitialize(nullptr);
        void* handle = ::dlopen(KV_TESTSERVER_LIB, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle || reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllRegisterServer"))() != S_OK) std::abort();
    }
    ~Server() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

Server& TheServer() {
    static Server server;
    return server;
}

void CreateByProgId(benchmark::State& state) {
    TheServer();
    CreateObject("kvTestServer.kvTestPlain"); // loads the server
    for (auto _ : state) {
        ComPtr<IDispatch> plain = CreateObject("kvTestServer.kvTestPlain");
        benchmark::DoNotOptimize(plain.Get());
    }
}
BENCHMARK(CreateByProgId)->Unit(benchmark::kMicrosecond);

// Events of three arguments (a number, a string, a double) fired by the
// control, each to a C++ sink that reads them.
void EventWithThreeArguments(benchmark::State& state) {
    TheServer();
    ComPtr<IDispatch> control = CreateObject("kvTestServer.kvTestControl");
    ComPtr<TEventSink> sink(new TEventSink);
    int64_t seen = 0;
    sink->On(5, [&](TEventArgs& args) { seen += args.Count(); });
    TEventConnection connection(control.Get(), IID_IkvTestControlEvents, sink.Get());
    Dispatch d(control);
    const int perCall = 1000;
    for (auto _ : state)
        d.Call("FireMany", {Variant(perCall)});
    benchmark::DoNotOptimize(seen);
    // items_per_second: events per second; its inverse is the cost of one.
    state.SetItemsProcessed(state.iterations() * perCall);
}
BENCHMARK(EventWithThreeArguments)->Unit(benchmark::kMillisecond);

void SaveAndLoadSmallControl(benchmark::State& state) {
    TheServer();
    ComPtr<IDispatch> control = CreateObject("kvTestServer.kvTestControl");
    Dispatch d(control);
    d.Put("Count", Variant(5));
    d.Put("Caption", Variant("A small control"));
    d.Put("Ratio", Variant(0.5));
    ComPtr<IDispatch> copy = CreateObject("kvTestServer.kvTestControl");
    for (auto _ : state) {
        std::vector<BYTE> saved = SaveToStream(control.Get());
        LoadFromStream(copy.Get(), saved);
    }
}
BENCHMARK(SaveAndLoadSmallControl)->Unit(benchmark::kMicrosecond);

} // namespace
