/*
 * Implements the server side of an in-process library. TComServer holds the factories the library
 * creates, hands out their class objects, and counts live objects, locks and activities to answer
 * DllCanUnloadNow. Each TComObjectFactory adds itself to its server when constructed and removes
 * itself when destroyed. Its AddRef and Release move the server's lock count rather than governing
 * its own lifetime. Registration writes the type library's keys first, then the class and ProgID
 * keys of each non-internal factory under HKEY_CLASSES_ROOT; unregistration removes them in
 * reverse. TAutoObjectFactory and TActiveXControlFactory write further keys, and controls can be
 * created only on the main thread.
 */
#include "platform/com/ComServer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "platform/com/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Synchronize.h"

namespace kv {

namespace {

void Check(LONG result, const std::string& what) {
    // The export-level callers catch this and answer E_FAIL, so a registry error never leaves the
    // library as an exception.
    if (result != ERROR_SUCCESS) throw Exception("Cannot write " + what + " to the registry");
}

void WriteKey(const std::string& key, const std::string& name, const std::string& value) {
    Check(RegWriteString(HKEY_CLASSES_ROOT, key, name, value), key);
}

void CreateKey(const std::string& key) {
    HKEY handle = 0;
    Check(RegCreateKey(HKEY_CLASSES_ROOT, key.c_str(), &handle), key);
    // Only the key's existence matters, so the handle is closed at once. On failure Check has
    // already thrown and nothing is closed.
    RegCloseKey(handle);
}

// Removes a key and everything below it; a key that is not there is no failure.
void DeleteTree(const std::string& key) {
    LONG r = RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) Check(r, key);
}

// Removes a key that registration may have created as a parent, once
// nothing is left in it.
void DeleteIfEmpty(const std::string& key) {
    HKEY handle = 0;
    if (RegOpenKey(HKEY_CLASSES_ROOT, key.c_str(), &handle) != ERROR_SUCCESS) return;
    // Two bytes suffice: only whether an item exists at index 0 is asked. Any answer but
    // ERROR_NO_MORE_ITEMS, a too-small buffer included, counts as not empty.
    char name[2];
    DWORD size = sizeof name;
    const bool empty = RegEnumKey(handle, 0, name, sizeof name) == ERROR_NO_MORE_ITEMS &&
                       RegEnumValue(handle, 0, name, &size, nullptr) == ERROR_NO_MORE_ITEMS;
    RegCloseKey(handle);
    if (empty) RegDeleteKey(HKEY_CLASSES_ROOT, key.c_str());
}

std::string VersionText(WORD major, WORD minor) {
    // Major 1 and minor 0 give "1.0".
    return std::to_string(major) + "." + std::to_string(minor);
}

const TTypeInfoData* CoClassOf(const TTypeLibInfo* lib, const CLSID& clsid) {
    if (!lib) return nullptr;
    for (int i = 0; i < lib->typeCount; ++i)
        if (lib->types[i].kind == TKIND_COCLASS && lib->types[i].guid == clsid) return &lib->types[i];
    return nullptr;
}

std::string DirectoryOf(const std::string& path) {
    // "/opt/lib/libsrv.so" gives "/opt/lib", a bare name gives ".", and "/libsrv.so" gives an
    // empty string.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// TComServer

TComServer::TComServer(std::string name, const TTypeLibInfo* typeLibrary)
    : m_name(std::move(name)), m_typeLibrary(typeLibrary) {}

TComServer::~TComServer() = default;

std::string TComServer::ServerFileName() const {
    Dl_info info{};
    // dladdr on this finds the shared object holding the TComServer's own storage, which is why
    // the server must live in the library's data. realpath turns a relative or linked name into an
    // absolute one when it can.
    if (!::dladdr(this, &info) || !info.dli_fname) return {};
    char resolved[4096];
    if (::realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

TComObjectFactory* TComServer::FactoryOf(REFCLSID clsid) const {
    // Linear search in creation order; if two factories share a class id, the first one wins.
    for (TComObjectFactory* f : m_factories)
        if (f->ClassID() == clsid) return f;
    return nullptr;
}

HRESULT TComServer::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    TComObjectFactory* factory = FactoryOf(clsid);
    // Internal classes are made only by the server itself: an object of one
    // made by a host would have no owner.
    if (!factory || factory->Instancing() == ciInternal) return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(iid, object);
}

HRESULT TComServer::CanUnloadNow() {
    // Any live object, lock or activity keeps the library loaded; the busy checks are asked only
    // when all three counts are zero.
    if (m_objects.load() > 0 || m_locks.load() > 0 || m_activities.load() > 0) return S_FALSE;
    for (const auto& busy : m_busyChecks)
        if (busy()) return S_FALSE;
    return S_OK;
}

void TComServer::Unlock() {
    // Decrements only from a positive count. A failed exchange reloads n, so a concurrent Lock or
    // Unlock just makes the loop retry.
    int n = m_locks.load();
    // An unbalanced unlock must not hide a real lock later.
    while (n > 0 && !m_locks.compare_exchange_weak(n, n - 1)) {
    }
}

void TComServer::AddBusyCheck(std::function<bool()> busy) {
    m_busyChecks.push_back(std::move(busy));
}

void TComServer::Remove(TComObjectFactory* factory) {
    // Erase-remove drops every occurrence of the pointer and keeps the others in creation order.
    m_factories.erase(std::remove(m_factories.begin(), m_factories.end(), factory), m_factories.end());
}

HRESULT TComServer::RegisterServer() {
    try {
        const std::string path = ServerFileName();
        if (path.empty()) return E_FAIL;
        // The type library goes first; if it fails, the call stops with no class keys written.
        if (m_typeLibrary && FAILED(RegisterTypeLibInfo(*m_typeLibrary, path))) return E_FAIL;
        for (TComObjectFactory* f : m_factories)
            if (f->Instancing() != ciInternal) f->UpdateRegistry(true);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT TComServer::UnregisterServer() {
    try {
        // Walks backwards, undoing the classes in the opposite order to registration.
        for (auto it = m_factories.rbegin(); it != m_factories.rend(); ++it)
            if ((*it)->Instancing() != ciInternal) (*it)->UpdateRegistry(false);
        if (m_typeLibrary && FAILED(UnRegisterTypeLibInfo(*m_typeLibrary))) return E_FAIL;
        // Each class removes only its own key, so the shared CLSID parent is removed only once
        // nothing else remains under it.
        DeleteIfEmpty("CLSID");
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// TComObjectFactory

TComObjectFactory::TComObjectFactory(TComServer& server, const CLSID& classId, std::string className,
                                     std::string description, TClassInstancing instancing,
                                     TThreadingModel threading, TCreator creator)
    : m_server(server), m_classId(classId), m_className(std::move(className)),
      m_description(std::move(description)), m_instancing(instancing), m_threading(threading),
      m_creator(std::move(creator)) {
    // The factory is served as soon as it exists. The server must outlive it, because the
    // destructor calls back into the server.
    server.Add(this);
}

TComObjectFactory::~TComObjectFactory() {
    m_server.Remove(this);
}

HRESULT TComObjectFactory::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::Iid || iid == IClassFactory::Iid) {
        *object = static_cast<IClassFactory*>(this);
        // Each reference handed out also locks the server, through AddRef.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TComObjectFactory::AddRef() {
    m_server.Lock();
    return static_cast<ULONG>(++m_refCount);
}

ULONG TComObjectFactory::Release() {
    // The factory lives as long as the library; its count only locks the server.
    LONG n = m_refCount.load();
    // The count never goes below zero. After one AddRef, n is 1, becomes 0, and Unlock runs once.
    // An unmatched Release returns 0 and leaves the server's lock count alone.
    while (n > 0 && !m_refCount.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0) return 0;
    m_server.Unlock();
    return static_cast<ULONG>(n - 1);
}

HRESULT TComObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Runs before the creator, so a refused request never starts building an object.
    if (HRESULT hr = CanCreate(); FAILED(hr)) return hr;
    try {
        // The ComPtr holds the creator's reference and drops it on return, whether or not
        // QueryInterface gives the caller one.
        ComPtr<IUnknown> created = m_creator();
        if (!created) return E_OUTOFMEMORY;
        return created->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT TComObjectFactory::LockServer(INT lock) {
    // LockServer(FALSE) with no lock held is absorbed by Unlock's floor at zero.
    if (lock)
        m_server.Lock();
    else
        m_server.Unlock();
    return S_OK;
}

std::string TComObjectFactory::ProgID() const {
    // Server "Lib" and class "Doc" give "Lib.Doc".
    return m_server.ServerName() + "." + m_className;
}

std::string TComObjectFactory::ClassKey() const {
    return "CLSID\\" + GuidToString(m_classId);
}

void TComObjectFactory::UpdateRegistry(bool doRegister) {
    const std::string key = ClassKey();
    const std::string progId = ProgID();
    if (!doRegister) {
        // Removal needs no file path, so it still works when ServerFileName finds none.
        DeleteTree(key);
        DeleteTree(progId);
        return;
    }
    const std::string path = m_server.ServerFileName();
    if (path.empty()) throw Exception("The server's file is not known");
    CreateKey(key);
    if (!m_description.empty()) WriteKey(key, "", m_description);
    WriteKey(key + "\\InprocServer32", "", path);
    // Indexed by TThreadingModel: tmApartment is 1 and writes "Apartment", while tmSingle writes
    // no ThreadingModel value.
    static const char* const models[] = {"", "Apartment", "Free", "Both", "Neutral"};
    if (m_threading != tmSingle) WriteKey(key + "\\InprocServer32", "ThreadingModel", models[m_threading]);
    // Both directions are written: the class key's ProgID names the ProgID, and the ProgID's CLSID
    // subkey names the class id. ProgIDFromCLSID and CLSIDFromProgID read these.
    WriteKey(key + "\\ProgID", "", progId);
    CreateKey(progId);
    if (!m_description.empty()) WriteKey(progId, "", m_description);
    WriteKey(progId + "\\CLSID", "", GuidToString(m_classId));
}

// TAutoObjectFactory

namespace {
// Runs in the base initialiser, so a class missing from the type library throws before the factory
// is built or added to the server.
std::string CoClassName(const TComServer& server, const CLSID& clsid) {
    const TTypeInfoData* coclass = CoClassOf(server.TypeLibrary(), clsid);
    if (!coclass) throw EInvalidArgument("The class is not in the server's type library");
    return coclass->name;
}
std::string CoClassDoc(const TComServer& server, const CLSID& clsid) {
    const TTypeInfoData* coclass = CoClassOf(server.TypeLibrary(), clsid);
    // A null doc gives an empty description, and then no default value is written for the class.
    return coclass && coclass->doc ? coclass->doc : "";
}
} // namespace

TAutoObjectFactory::TAutoObjectFactory(TComServer& server, const CLSID& classId, TClassInstancing instancing,
                                       TThreadingModel threading, TCreator creator)
    : TComObjectFactory(server, classId, CoClassName(server, classId), CoClassDoc(server, classId), instancing,
                        threading, std::move(creator)) {}

void TAutoObjectFactory::UpdateRegistry(bool doRegister) {
    TComObjectFactory::UpdateRegistry(doRegister);
    if (!doRegister) return;
    const TTypeLibInfo* lib = ComServer().TypeLibrary();
    if (!lib) return;
    WriteKey(ClassKey() + "\\TypeLib", "", GuidToString(lib->guid));
    WriteKey(ClassKey() + "\\Version", "", VersionText(lib->majorVersion, lib->minorVersion));
}

// TActiveXControlFactory

TActiveXControlFactory::TActiveXControlFactory(TComServer& server, const CLSID& classId, int toolboxBitmapId,
                                               DWORD miscStatus, TThreadingModel threading, TCreator creator)
    : TAutoObjectFactory(server, classId, ciMultiInstance, threading, std::move(creator)),
      m_toolboxBitmapId(toolboxBitmapId), m_miscStatus(miscStatus | kStandardMiscStatus) {}

HRESULT TActiveXControlFactory::CanCreate() {
    // Only the main thread may create controls. The check runs in CreateInstance, so other threads
    // can still obtain the class object.
    return std::this_thread::get_id() == MainThreadId() ? S_OK : RPC_E_WRONG_THREAD;
}

void TActiveXControlFactory::UpdateRegistry(bool doRegister) {
    TAutoObjectFactory::UpdateRegistry(doRegister);
    if (!doRegister) return;
    const std::string key = ClassKey();
    CreateKey(key + "\\Control");
    WriteKey(key + "\\MiscStatus", "", "0");
    WriteKey(key + "\\MiscStatus\\1", "", std::to_string(m_miscStatus));
    WriteKey(key + "\\ToolboxBitmap32", "", ComServer().ServerFileName() + "," + std::to_string(m_toolboxBitmapId));
    // The one verb a control without property pages answers: show it, active.
    WriteKey(key + "\\Verb\\0", "", "&Show,0,2");
}

// Type libraries

HRESULT RegisterTypeLibKeys(const GUID& libId, WORD major, WORD minor, LCID lcid, WORD flags,
                            const std::string& description, const std::string& path) {
    try {
        // Version 1.0 of a library gives the key "TypeLib\\{id}\\1.0", with the id as GuidToString
        // writes it.
        const std::string key = "TypeLib\\" + GuidToString(libId) + "\\" + VersionText(major, minor);
        WriteKey(key, "", description);
        char hex[16];
        // The locale is written as lowercase hex without padding: lcid 0x409 gives "409" and 0
        // gives "0".
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(lcid));
        WriteKey(key + "\\" + hex + "\\linux64", "", path);
        WriteKey(key + "\\FLAGS", "", std::to_string(flags));
        WriteKey(key + "\\HELPDIR", "", DirectoryOf(path));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT UnRegisterTypeLibKeys(const GUID& libId, WORD major, WORD minor) {
    try {
        const std::string lib = "TypeLib\\" + GuidToString(libId);
        DeleteTree(lib + "\\" + VersionText(major, minor));
        // Parent keys go only when this version was their last child, so other registered versions
        // stay.
        DeleteIfEmpty(lib);
        DeleteIfEmpty("TypeLib");
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT RegisterTypeLibInfo(const TTypeLibInfo& info, const std::string& path) {
    // The doc string is preferred as the description; a null doc falls back to the library's name.
    return RegisterTypeLibKeys(info.guid, info.majorVersion, info.minorVersion, info.lcid, info.flags,
                               info.doc ? info.doc : info.name, path);
}

HRESULT UnRegisterTypeLibInfo(const TTypeLibInfo& info) {
    return UnRegisterTypeLibKeys(info.guid, info.majorVersion, info.minorVersion);
}

} // namespace kv
