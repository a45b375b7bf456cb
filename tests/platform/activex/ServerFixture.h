#pragma once
// A host's view of the test server: a registry file of the test's own, the
// server registered in it, COM initialised on the thread, and a pump for the
// deferred calls the server leaves.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "paint/TDoLater.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComServer.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "platform/com/Registry.h"
#include "platform/win/MessageApi.h"
#include "typelib/kvTestServer.h"

namespace kv::test {

inline const char* TestServerPath() {
    return KV_TESTSERVER_LIB;
}

// Runs a server export by name. The library stays mapped: LeakSanitizer
// cannot follow what an unmapped library held.
inline HRESULT CallServerExport(const char* name) {
    void* handle = ::dlopen(TestServerPath(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) return CO_E_DLLNOTFOUND;
    auto proc = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, name));
    HRESULT hr = proc ? proc() : E_FAIL;
    ::dlclose(handle);
    return hr;
}

// An export of the loaded test server.
template <class F> F ServerExport(const char* name) {
    void* handle = ::dlopen(TestServerPath(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto proc = reinterpret_cast<F>(::dlsym(handle, name));
    ::dlclose(handle);
    return proc;
}

inline HRESULT ServerCanUnloadNow() {
    auto proc = ServerExport<HRESULT (*)()>("DllCanUnloadNow");
    return proc ? proc() : E_FAIL;
}

inline int LiveControls() {
    auto proc = ServerExport<int (*)()>("kvTestServerLiveControls");
    return proc ? proc() : -1;
}

// Runs posted messages, timers due and deferred calls until nothing is left.
inline void Pump() {
    MSG msg;
    for (int round = 0; round < 100; ++round) {
        bool any = false;
        while (PeekMessage(msg)) {
            any = true;
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        if (!any) break;
    }
}

class RegistryFile {
public:
    RegistryFile() {
        char pattern[] = "/tmp/kvregXXXXXX";
        m_dir = ::mkdtemp(pattern);
        m_path = m_dir + "/registry.kv";
        const char* old = std::getenv("KV_REGISTRY");
        m_old = old ? old : "";
        m_hadOld = old != nullptr;
        ::setenv("KV_REGISTRY", m_path.c_str(), 1);
    }
    ~RegistryFile() {
        if (m_hadOld)
            ::setenv("KV_REGISTRY", m_old.c_str(), 1);
        else
            ::unsetenv("KV_REGISTRY");
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_dir, m_path, m_old;
    bool m_hadOld{false};
};

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CallServerExport("DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        Pump();
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    static ComPtr<IDispatch> Create(const char* progId) {
        ComPtr<IDispatch> object;
        HRESULT hr = kvCreateObjectUtf8(progId, IDispatch::Iid, object.OutVoid());
        EXPECT_EQ(hr, S_OK) << progId;
        return object;
    }

    RegistryFile m_registry;
};

} // namespace kv::test
