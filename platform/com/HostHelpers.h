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
