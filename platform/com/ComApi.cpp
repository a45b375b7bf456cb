/*
 * Implements the host side of the COM library on top of the dynamic loader. Per-thread counters
 * track nested CoInitialize and OleInitialize calls. Programmatic ids and class ids are translated
 * through HKEY_CLASSES_ROOT. In-process servers are opened with dlopen and kept in one
 * process-wide table keyed by the registered file path. CoCreateInstance goes through
 * CoGetClassObject, which finds the server's file under the class id, loads it on first use and
 * calls its DllGetClassObject while holding the table's lock. CoFreeUnusedLibraries later closes
 * each server whose DllCanUnloadNow answers S_OK, under that same lock.
 */
#include "platform/com/ComApi.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/Registry.h"
#include "platform/win/MessageApi.h"

namespace kv {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer cannot see the pointers a server's unmapped data held: under
// it an unloaded server stays mapped, though it is unloaded for the loader.
constexpr int kLoadFlags = RTLD_NODELETE;
#else
constexpr int kLoadFlags = 0;
#endif

// Nesting depth of CoInitialize on this thread. Every thread starts at zero, so a thread that
// never called it gets CO_E_NOTINITIALIZED from CoGetClassObject.
thread_local int t_comCount = 0;
// Counted apart from t_comCount, so OleUninitialize undoes only levels taken by OleInitialize.
// Each OLE level also holds one COM level.
thread_local int t_oleCount = 0;

// A dlopen handle and the exports found in it. A table entry always has getClassObject set;
// canUnloadNow may be null.
struct LoadedServer {
    void* handle{nullptr};
    DllGetClassObjectProc getClassObject{nullptr};
    DllCanUnloadNowProc canUnloadNow{nullptr};
};

// The in-process servers loaded now, by file. One lock covers loading,
// asking for class objects and unloading, so a server is never unloaded
// while another thread is inside its DllGetClassObject.
struct ServerTable {
    std::recursive_mutex mutex;
    std::map<std::string, LoadedServer> servers;

    // Allocated once and never deleted, so the table stays valid while other statics are being
    // destroyed.
    static ServerTable& Instance() {
        static auto* table = new ServerTable;
        return *table;
    }
};

HRESULT ClassFromProgId(const std::string& progId, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    // A backslash would let the name reach into another key path, so such names are refused before
    // any registry read.
    if (progId.empty() || progId.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    auto text = RegReadString(HKEY_CLASSES_ROOT, progId + "\\CLSID");
    // The value must parse as a GUID; on any failure *clsid stays GUID_NULL.
    if (!text || !TryStringToGuid(*text, *clsid)) return CO_E_CLASSSTRING;
    return S_OK;
}

// The loaded server for a class id; loads it when needed.
HRESULT FindServer(REFCLSID clsid, LoadedServer& found) {
    auto path = RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    // The caller must hold the table's mutex, since the map is read and extended here without
    // locking. Entries are keyed by the registered path text, so class ids naming the same file
    // share one handle.
    ServerTable& table = ServerTable::Instance();
    auto it = table.servers.find(*path);
    if (it != table.servers.end()) {
        found = it->second;
        return S_OK;
    }
    // RTLD_LOCAL keeps each server's symbols out of the global namespace, so dlsym on this handle
    // finds this server's own exports. RTLD_NOW makes unresolved symbols fail here, not on a later
    // call.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL | kLoadFlags);
    if (!handle) return CO_E_DLLNOTFOUND;
    LoadedServer server;
    server.handle = handle;
    server.getClassObject = reinterpret_cast<DllGetClassObjectProc>(::dlsym(handle, "DllGetClassObject"));
    server.canUnloadNow = reinterpret_cast<DllCanUnloadNowProc>(::dlsym(handle, "DllCanUnloadNow"));
    // A library without DllGetClassObject is closed and not recorded, so a later request tries to
    // load it again.
    if (!server.getClassObject) {
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    table.servers.emplace(*path, server);
    found = server;
    return S_OK;
}

} // namespace

bool CoIsInitialized() {
    return t_comCount > 0;
}

int LoadedServerCount() {
    ServerTable& table = ServerTable::Instance();
    std::lock_guard lock(table.mutex);
    return static_cast<int>(table.servers.size());
}

extern "C" {

HRESULT CoInitialize(void*) {
    // Post-increment: the thread's first call sees 0 and answers S_OK, later calls S_FALSE.
    return t_comCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Calls past zero are ignored, so the count never goes negative.
    if (t_comCount > 0) --t_comCount;
}

HRESULT OleInitialize(void*) {
    HRESULT hr = CoInitialize(nullptr);
    (void)hr;
    // Always takes one COM level; its own S_OK or S_FALSE depends only on the OLE count.
    return ++t_oleCount == 1 ? S_OK : S_FALSE;
}

void OleUninitialize() {
    // Without a matching OleInitialize nothing is undone, so a stray call cannot release a level
    // taken by CoInitialize.
    if (t_oleCount == 0) return;
    --t_oleCount;
    CoUninitialize();
}

void* CoTaskMemAlloc(size_t size) {
    // A zero size still asks for one byte, so a null result means the allocation itself failed.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* memory) {
    std::free(memory);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId) return E_INVALIDARG;
    // Exceptions must not leave an extern "C" function, so any thrown by conversion or the
    // registry read becomes E_OUTOFMEMORY.
    try {
        return ClassFromProgId(Utf8FromOleString(progId), clsid);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT kvCLSIDFromProgIDUtf8(const char* progId, CLSID* clsid) {
    if (!progId) return E_INVALIDARG;
    try {
        return ClassFromProgId(progId, clsid);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId) return E_POINTER;
    *progId = nullptr;
    try {
        auto text = RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\ProgID");
        if (!text) return REGDB_E_CLASSNOTREG;
        std::u16string wide = Utf8ToUtf16(*text);
        // The terminating null is copied too: for "Lib.Cls" wide.size() is 7, so 8 OLECHARs are
        // allocated and copied. The caller frees the result with CoTaskMemFree.
        auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!out) return E_OUTOFMEMORY;
        std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
        *progId = out;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!CoIsInitialized()) return CO_E_NOTINITIALIZED;
    // Only in-process contexts are served; a request for CLSCTX_LOCAL_SERVER alone reports the
    // class as not registered.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    try {
        ServerTable& table = ServerTable::Instance();
        // Held across DllGetClassObject, so CoFreeUnusedLibraries cannot close the library while
        // it runs. Being recursive, it lets that server call CoGetClassObject again on the same
        // thread.
        std::lock_guard lock(table.mutex);
        LoadedServer server;
        if (HRESULT hr = FindServer(clsid, server); FAILED(hr)) return hr;
        HRESULT hr = server.getClassObject(clsid, iid, object);
        // A failing server that still wrote to *object hands the caller nothing.
        if (FAILED(hr)) *object = nullptr;
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    // The factory counts as a lock on its server while it is held, so the
    // server stays loaded until the object exists and counts for itself.
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::Iid, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, iid, object);
    // Released on both paths; only the created object goes back to the caller.
    factory->Release();
    if (FAILED(hr)) *object = nullptr;
    return hr;
}

HRESULT kvCreateObjectUtf8(const char* progId, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    CLSID clsid;
    HRESULT hr = kvCLSIDFromProgIDUtf8(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

int kvPumpMessages() {
    int count = 0;
    MSG msg;
    // The loop ends only when PeekMessage finds nothing, so messages posted by earlier ones also
    // run in this call.
    while (PeekMessage(msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        ++count;
    }
    return count;
}

void CoFreeUnusedLibraries() {
    ServerTable& table = ServerTable::Instance();
    std::lock_guard lock(table.mutex);
    // erase returns the next iterator, so the loop advances only when nothing was removed. Servers
    // without DllCanUnloadNow are never unloaded here.
    for (auto it = table.servers.begin(); it != table.servers.end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            ::dlclose(it->second.handle);
            it = table.servers.erase(it);
        } else {
            ++it;
        }
    }
}

} // extern "C"

} // namespace kv
