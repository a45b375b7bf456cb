#pragma once
// The in-process server machinery: one TComServer per server library, its
// class factories in creation order, the counts that decide whether the
// library may be unloaded, and the registry entries a factory writes and
// removes. KV_COM_SERVER_EXPORTS defines the four exports of a server from
// its TComServer.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"

namespace kv {

enum TClassInstancing { ciInternal, ciSingleInstance, ciMultiInstance };
enum TThreadingModel { tmSingle, tmApartment, tmFree, tmBoth, tmNeutral };

class TComObjectFactory;

class TComServer {
public:
    // name: the first part of every programmatic id; typeLibrary (may be
    // null): the library registered with the server. The object must live in
    // the server library's own data, which is how it finds the library's file.
    TComServer(std::string name, const TTypeLibInfo* typeLibrary);
    TComServer(const TComServer&) = delete;
    TComServer& operator=(const TComServer&) = delete;
    ~TComServer();

    const std::string& ServerName() const { return m_name; }
    const TTypeLibInfo* TypeLibrary() const { return m_typeLibrary; }
    // The path of the library file this server lives in, found at run time.
    std::string ServerFileName() const;
    // The factories in creation order.
    const std::vector<TComObjectFactory*>& Factories() const { return m_factories; }
    TComObjectFactory* FactoryOf(REFCLSID clsid) const;

    // The four exports.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
    HRESULT CanUnloadNow();
    HRESULT RegisterServer();
    HRESULT UnregisterServer();

    // Live objects of the server; see TComServerObject.
    void ObjectCreated() { ++m_objects; }
    void ObjectDestroyed() { --m_objects; }
    int ObjectCount() const { return m_objects.load(); }
    // Locks through IClassFactory::LockServer and held class objects.
    void Lock() { ++m_locks; }
    void Unlock();
    int LockCount() const { return m_locks.load(); }
    // Work that still runs server code after every object has gone: timers,
    // worker threads. Each BeginActivity needs its EndActivity.
    void BeginActivity() { ++m_activities; }
    void EndActivity() { --m_activities; }
    int ActivityCount() const { return m_activities.load(); }
    // A further question DllCanUnloadNow asks: true while the server is busy
    // (deferred calls waiting, for one).
    void AddBusyCheck(std::function<bool()> busy);

private:
    friend class TComObjectFactory;
    void Add(TComObjectFactory* factory) { m_factories.push_back(factory); }
    void Remove(TComObjectFactory* factory);

    std::string m_name;
    const TTypeLibInfo* m_typeLibrary;
    std::vector<TComObjectFactory*> m_factories;
    std::vector<std::function<bool()>> m_busyChecks;
    std::atomic<int> m_objects{0};
    std::atomic<int> m_locks{0};
    std::atomic<int> m_activities{0};
};

// A member of every object of a server: the object counts as live for as
// long as it exists.
class TComServerObject {
public:
    explicit TComServerObject(TComServer& server) : m_server(&server) { server.ObjectCreated(); }
    ~TComServerObject() { m_server->ObjectDestroyed(); }
    TComServerObject(const TComServerObject&) = delete;
    TComServerObject& operator=(const TComServerObject&) = delete;
    TComServer& Server() const { return *m_server; }

private:
    TComServer* m_server;
};

// Keeps a server busy (see TComServer::BeginActivity) while it exists.
class TComServerActivity {
public:
    explicit TComServerActivity(TComServer& server) : m_server(&server) { server.BeginActivity(); }
    ~TComServerActivity() { m_server->EndActivity(); }
    TComServerActivity(const TComServerActivity&) = delete;
    TComServerActivity& operator=(const TComServerActivity&) = delete;

private:
    TComServer* m_server;
};

// A class factory (IClassFactory) for one class id. The object's reference
// count is the server's lock: a held class object keeps the library loaded.
class TComObjectFactory : public IClassFactory {
public:
    // Makes a new object and gives out its IUnknown with one reference;
    // throws on failure.
    using TCreator = std::function<ComPtr<IUnknown>()>;

    TComObjectFactory(TComServer& server, const CLSID& classId, std::string className, std::string description,
                      TClassInstancing instancing, TThreadingModel threading, TCreator creator);
    virtual ~TComObjectFactory();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(INT lock) override;

    TComServer& ComServer() const { return m_server; }
    const CLSID& ClassID() const { return m_classId; }
    const std::string& ClassName() const { return m_className; }
    const std::string& Description() const { return m_description; }
    TClassInstancing Instancing() const { return m_instancing; }
    TThreadingModel ThreadingModel() const { return m_threading; }
    // Server name, a point, class name.
    std::string ProgID() const;

    // Writes (or removes) the class's registry entries; throws on failure.
    virtual void UpdateRegistry(bool doRegister);

protected:
    // Checks made before an object is created; a failure HRESULT refuses.
    virtual HRESULT CanCreate() { return S_OK; }
    std::string ClassKey() const;

private:
    TComServer& m_server;
    CLSID m_classId;
    std::string m_className;
    std::string m_description;
    TClassInstancing m_instancing;
    TThreadingModel m_threading;
    TCreator m_creator;
    std::atomic<LONG> m_refCount{0};
};

// A factory of an automation object: name and description come from the
// class's coclass in the server's type library, and registration adds the
// type library's id and version.
class TAutoObjectFactory : public TComObjectFactory {
public:
    TAutoObjectFactory(TComServer& server, const CLSID& classId, TClassInstancing instancing,
                       TThreadingModel threading, TCreator creator);
    void UpdateRegistry(bool doRegister) override;
};

// A factory of an ActiveX control: registration marks the class as a
// control, with its flags, toolbox bitmap and verbs. Controls live on the
// GUI thread; elsewhere creation answers RPC_E_WRONG_THREAD.
class TActiveXControlFactory : public TAutoObjectFactory {
public:
    // Flags every control has: OLEMISC_RECOMPOSEONRESIZE, OLEMISC_CANTLINKINSIDE,
    // OLEMISC_INSIDEOUT, OLEMISC_ACTIVATEWHENVISIBLE, OLEMISC_SETCLIENTSITEFIRST.
    static constexpr DWORD kStandardMiscStatus = 0x1 | 0x10 | 0x80 | 0x100 | 0x20000;

    TActiveXControlFactory(TComServer& server, const CLSID& classId, int toolboxBitmapId, DWORD miscStatus,
                           TThreadingModel threading, TCreator creator);
    void UpdateRegistry(bool doRegister) override;
    DWORD MiscStatus() const { return m_miscStatus; }

protected:
    HRESULT CanCreate() override;

private:
    int m_toolboxBitmapId;
    DWORD m_miscStatus;
};

// Type-library registration: the library's id and version with the file
// that carries it.
HRESULT RegisterTypeLibKeys(const GUID& libId, WORD major, WORD minor, LCID lcid, WORD flags,
                            const std::string& description, const std::string& path);
HRESULT UnRegisterTypeLibKeys(const GUID& libId, WORD major, WORD minor);
HRESULT RegisterTypeLibInfo(const TTypeLibInfo& info, const std::string& path);
HRESULT UnRegisterTypeLibInfo(const TTypeLibInfo& info);

} // namespace kv

// Defines a server library's four exports from its TComServer.
#define KV_COM_SERVER_EXPORTS(server)                                                                              \
    extern "C" __attribute__((visibility("default"))) kv::HRESULT DllGetClassObject(                            \
        kv::REFCLSID clsid, kv::REFIID iid, void** object) {                                                       \
        return (server).GetClassObject(clsid, iid, object);                                                        \
    }                                                                                                              \
    extern "C" __attribute__((visibility("default"))) kv::HRESULT DllCanUnloadNow() {                           \
        return (server).CanUnloadNow();                                                                            \
    }                                                                                                              \
    extern "C" __attribute__((visibility("default"))) kv::HRESULT DllRegisterServer() {                         \
        return (server).RegisterServer();                                                                          \
    }                                                                                                              \
    extern "C" __attribute__((visibility("default"))) kv::HRESULT DllUnregisterServer() {                       \
        return (server).UnregisterServer();                                                                        \
    }
