#pragma once
// The COM library functions a host calls: initialisation counted per thread,
// class lookup by programmatic id, and creation of in-process objects: the
// registry names the server library of a class id, which is loaded once per
// process and asked for the class's factory.
#include "platform/com/Unknown.h"

namespace kv {

constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);
constexpr HRESULT REGDB_E_READREGDB = MakeHResult(0x80040150);
constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010E);
constexpr HRESULT RPC_E_CHANGED_MODE = MakeHResult(0x80010106);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

struct IClassFactory : IUnknown {
    static constexpr GUID Iid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(INT lock) = 0;
};

// The exports of an in-process server.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowProc = HRESULT (*)();
using DllRegisterServerProc = HRESULT (*)();

extern "C" {
// S_OK for the thread's first call, S_FALSE for each further one; each needs
// its CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// CoInitialize plus the parts of OLE embedding and drag and drop need.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

// "Library.Class" to its class id, through the registry. CO_E_CLASSSTRING
// for a name that is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The registered programmatic id of a class, allocated with CoTaskMemAlloc.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
// The class object of a registered in-process class. The calling thread must
// have called CoInitialize.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Unloads every loaded server whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// For hosts without UTF-16 strings at hand (C and ctypes): the same as
// CLSIDFromProgID and CoCreateInstance with a UTF-8 programmatic id.
HRESULT kvCLSIDFromProgIDUtf8(const char* progId, CLSID* clsid);
HRESULT kvCreateObjectUtf8(const char* progId, REFIID iid, void** object);
// Runs the calling thread's waiting messages (deferred calls, timers due,
// worker hand-overs) until none is left; answers how many ran.
int kvPumpMessages();
}

// Whether the calling thread has called CoInitialize and not yet undone it.
bool CoIsInitialized();
// Servers loaded now, for tests of unloading.
int LoadedServerCount();

} // namespace kv
