#pragma once
// What a C++ host needs beside Dispatch and Variant: creating an object by
// programmatic id, an event sink that maps dispatch ids to member functions,
// a connection that advises and unadvises it, and saving and loading an
// object's settings.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/OleObject.h"
#include "platform/com/Persist.h"
#include "platform/com/Variant.h"

namespace kv {

// A registered class's new object, asked for IDispatch; a failure throws
// EOleException. The calling thread must have called CoInitialize.
ComPtr<IDispatch> CreateObject(const std::string& progId);

// The arguments of one event, in declaration order.
class TEventArgs {
public:
    explicit TEventArgs(DISPPARAMS& params) : m_params(params) {}
    UINT Count() const { return m_params.cArgs; }
    // The value of argument index, looking through a reference.
    Variant Value(UINT index) const;
    // A by-reference argument's target; throws when the argument is not one.
    VARIANT& Ref(UINT index) const;
    // Sets a by-reference argument, converting to the type it refers to.
    void SetRef(UINT index, const Variant& value) const;

private:
    VARIANT& Raw(UINT index) const;
    DISPPARAMS& m_params;
};

// An event sink: any IDispatch, with a handler per dispatch id. A handler
// that throws fails the event with its message, which the object that fired
// it reports to its own caller. Reference-counted: create it with new and
// hold it in a ComPtr.
class TEventSink : public IDispatch {
public:
    using THandler = std::function<void(TEventArgs&)>;

    void On(DISPID id, THandler handler) { m_handlers[id] = std::move(handler); }
    // Hears every event that has no handler of its own.
    void OnAny(std::function<void(DISPID, TEventArgs&)> handler) { m_any = std::move(handler); }
    template <class T> void On(DISPID id, T* object, void (T::*member)(TEventArgs&)) {
        On(id, [object, member](TEventArgs& args) { (object->*member)(args); });
    }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refCount; }
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    virtual ~TEventSink() = default;

private:
    std::map<DISPID, THandler> m_handlers;
    std::function<void(DISPID, TEventArgs&)> m_any;
    ULONG m_refCount{0};
};

// An object's default event interface and its events' names, read from the
// object's class information.
struct TEventInterface {
    IID iid{GUID_NULL};
    std::map<DISPID, std::string> names;
};
TEventInterface EventInterfaceOf(IUnknown* object);

// A container's client site: its IDispatch answers the ambient user mode
// (false: a designer).
class TAmbientSite final : public IOleClientSite, public IDispatch {
public:
    explicit TAmbientSite(bool userMode) : m_userMode(userMode) {}
    void SetUserMode(bool userMode) { m_userMode = userMode; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refCount; }
    ULONG Release() override;
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown** moniker) override;
    HRESULT GetContainer(IUnknown** container) override;
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(int32_t) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override;

private:
    bool m_userMode;
    ULONG m_refCount{0};
};

// An advised sink: connected to the object's point for eventIid while it
// lives, unadvised when it goes (or at Disconnect).
class TEventConnection {
public:
    TEventConnection() = default;
    // Throws EOleException when the object refuses the sink.
    TEventConnection(IUnknown* object, const IID& eventIid, IUnknown* sink);
    ~TEventConnection() { Disconnect(); }
    TEventConnection(const TEventConnection&) = delete;
    TEventConnection& operator=(const TEventConnection&) = delete;
    void Disconnect();
    DWORD Cookie() const { return m_cookie; }

private:
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie{0};
};

// An object's settings through IPersistStreamInit and IPersistPropertyBag;
// failures throw EOleException with the object's message.
std::vector<BYTE> SaveToStream(IUnknown* object);
void LoadFromStream(IUnknown* object, const std::vector<BYTE>& bytes);
ComPtr<IPropertyBag> SaveToBag(IUnknown* object);
// The error log's lines in errors (when given); a failure of the load throws
// after every property that could be set has been.
void LoadFromBag(IUnknown* object, IPropertyBag* bag, std::vector<std::string>* errors = nullptr);

} // namespace kv
