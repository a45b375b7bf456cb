/*
 * Helpers for a program that hosts automation objects: creating one by program ID, receiving its
 * events, reading their arguments, giving it a minimal site, and saving or loading its state.
 * Events flow from a connection point made by TEventConnection into a TEventSink. Its Invoke picks
 * a handler by DISPID and wraps the raw DISPPARAMS in a TEventArgs. EventInterfaceOf reads the
 * object's type information to learn which event interface to connect to and the names of that
 * interface's members. Failures are thrown as EOleException carrying the HRESULT.
 */
#include "platform/com/HostHelpers.h"

#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleException.h"
#include "platform/com/TypeLib.h"

namespace kv {

ComPtr<IDispatch> CreateObject(const std::string& progId) {
    ComPtr<IDispatch> object;
    HRESULT hr = kvCreateObjectUtf8(progId.c_str(), IDispatch::Iid, object.OutVoid());
    if (FAILED(hr)) throw EOleException("Cannot create " + progId + ": " + HResultText(hr), hr);
    return object;
}

// TEventArgs

VARIANT& TEventArgs::Raw(UINT index) const {
    if (index >= m_params.cArgs) throw EOleException("No event argument " + std::to_string(index), DISP_E_BADINDEX);
    // DISPPARAMS stores arguments last to first, so the index counts from the first argument: with
    // 3 arguments, index 0 reads rgvarg[2].
    return m_params.rgvarg[m_params.cArgs - 1 - index];
}

Variant TEventArgs::Value(UINT index) const {
    Variant out;
    // VariantCopyInd follows a by-reference argument, so the copy holds the value rather than the
    // pointer.
    OleCheck(VariantCopyInd(&out.Raw(), &Raw(index)));
    return out;
}

VARIANT& TEventArgs::Ref(UINT index) const {
    VARIANT& arg = Raw(index);
    // Only a reference to a VARIANT qualifies; a reference to a typed value goes through SetRef
    // instead.
    if (arg.vt != (VT_BYREF | VT_VARIANT))
        throw EOleException("Event argument " + std::to_string(index) + " is not a variant reference",
                            DISP_E_TYPEMISMATCH);
    return *arg.pvarVal;
}

void TEventArgs::SetRef(UINT index, const Variant& value) const {
    VARIANT& arg = Raw(index);
    // A by-reference argument with a null pointer is refused before anything is written through
    // it.
    if (!(arg.vt & VT_BYREF) || !arg.byref)
        throw EOleException("Event argument " + std::to_string(index) + " is not by reference", DISP_E_TYPEMISMATCH);
    if (arg.vt == (VT_BYREF | VT_VARIANT)) {
        // A variant reference takes the value as it is; typed references get the value converted
        // to their type first.
        OleCheck(VariantCopy(arg.pvarVal, &value.Raw()));
        return;
    }
    const VARTYPE vt = arg.vt & ~VT_BYREF;
    Variant converted = value.ChangeType(vt);
    VARIANT& c = converted.Raw();
    switch (vt) {
    case VT_BSTR:
        // The caller's old string is freed and the converted one moved in; clearing c's type keeps
        // the Variant from freeing the string it gave away.
        SysFreeString(*arg.pbstrVal);
        *arg.pbstrVal = c.bstrVal;
        c.vt = VT_EMPTY; // handed over
        break;
    case VT_I2:
    case VT_BOOL:
        // Each case's value sits at the start of the VARIANT's union, so copying the type's width
        // (2, 4 or 8 bytes) from there writes it through the reference.
        std::memcpy(arg.byref, &c.iVal, 2);
        break;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
        std::memcpy(arg.byref, &c.lVal, 4);
        break;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        std::memcpy(arg.byref, &c.dblVal, 8);
        break;
    default:
        throw EOleException("Cannot set an event argument of this type", DISP_E_TYPEMISMATCH);
    }
}

// TEventSink

HRESULT TEventSink::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::Iid || iid == IDispatch::Iid) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TEventSink::Release() {
    ULONG n = --m_refCount;
    if (n == 0) delete this;
    return n;
}

HRESULT TEventSink::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT TEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT TEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT TEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           UINT*) {
    // The result is initialised first, so the caller has an empty VARIANT on every return path.
    if (result) VariantInit(result);
    auto it = m_handlers.find(id);
    THandler handler;
    // A handler registered for this DISPID comes first; otherwise the catch-all handler is called
    // with the DISPID added, and with neither the event is ignored.
    if (it != m_handlers.end())
        handler = it->second;
    else if (m_any)
        handler = [any = m_any, id](TEventArgs& args) { any(id, args); };
    else
        return S_OK; // events nobody listens to are fine
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The handler may drop the last reference to this sink (by unadvising).
    ComPtr<IDispatch> keep(this);
    try {
        // A call without parameters is given an empty DISPPARAMS, so handlers never see a null.
        TEventArgs args(params ? *params : none);
        handler(args);
        return S_OK;
    } catch (const std::exception& e) {
        // A handler's std::exception becomes DISP_E_EXCEPTION, with its message in the EXCEPINFO,
        // instead of propagating out of Invoke.
        if (exception) {
            std::memset(exception, 0, sizeof *exception);
            exception->scode = E_FAIL;
            exception->bstrDescription = BstrFromUtf8(e.what());
        }
        return DISP_E_EXCEPTION;
    }
}

// The event interface

TEventInterface EventInterfaceOf(IUnknown* object) {
    TEventInterface out;
    // Each early return gives back what was found so far: an empty result, or the IID with no
    // names.
    if (!object) return out;
    ComPtr<IProvideClassInfo2> info;
    if (FAILED(object->QueryInterface(IProvideClassInfo2::Iid, info.OutVoid())) || !info) return out;
    // The default source dispinterface names the event interface; its IID is then looked for among
    // the coclass's implemented types to reach the member names.
    if (FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &out.iid))) return out;
    ComPtr<ITypeInfo> coclass;
    if (FAILED(info->GetClassInfo(coclass.Out()))) return out;
    TYPEATTR* attr = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attr))) return out;
    const UINT impls = attr->cImplTypes;
    // Only the count is kept, so the attribute block is released at once.
    coclass->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < impls; ++i) {
        HREFTYPE ref = 0;
        ComPtr<ITypeInfo> source;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, source.Out())))
            continue;
        TYPEATTR* sourceAttr = nullptr;
        if (FAILED(source->GetTypeAttr(&sourceAttr))) continue;
        const bool match = sourceAttr->guid == out.iid;
        const UINT funcs = sourceAttr->cFuncs;
        source->ReleaseTypeAttr(sourceAttr);
        if (!match) continue;
        for (UINT f = 0; f < funcs; ++f) {
            FUNCDESC* desc = nullptr;
            if (FAILED(source->GetFuncDesc(f, &desc))) continue;
            BSTR name = nullptr;
            UINT count = 0;
            // The first name GetNames returns for a member ID is the member's own name; names are
            // keyed by DISPID.
            if (SUCCEEDED(source->GetNames(desc->memid, &name, 1, &count)) && count)
                out.names[desc->memid] = Utf8FromBstr(name);
            SysFreeString(name);
            source->ReleaseFuncDesc(desc);
        }
    }
    return out;
}

// TAmbientSite

HRESULT TAmbientSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::Iid || iid == IOleClientSite::Iid)
        *object = static_cast<IOleClientSite*>(this);
    else if (iid == IDispatch::Iid)
        *object = static_cast<IDispatch*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TAmbientSite::Release() {
    ULONG n = --m_refCount;
    if (n == 0) delete this;
    return n;
}

HRESULT TAmbientSite::GetMoniker(DWORD, DWORD, IUnknown** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT TAmbientSite::GetContainer(IUnknown** container) {
    if (container) *container = nullptr;
    return E_NOTIMPL;
}

HRESULT TAmbientSite::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT TAmbientSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT TAmbientSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
    // Only the UserMode ambient property is answered, and only to a property get; every other
    // request reports the member as missing.
    if (id != DISPID_AMBIENT_USERMODE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = m_userMode ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

// TEventConnection

TEventConnection::TEventConnection(IUnknown* object, const IID& eventIid, IUnknown* sink) {
    if (!object) throw EOleException("No object to connect to", E_POINTER);
    ComPtr<IConnectionPointContainer> container;
    OleCheck(object->QueryInterface(IConnectionPointContainer::Iid, container.OutVoid()));
    // Each OleCheck throws on failure, so the object is connected only when every step succeeds.
    OleCheck(container->FindConnectionPoint(eventIid, m_point.Out()));
    HRESULT hr = m_point->Advise(sink, &m_cookie);
    if (FAILED(hr)) {
        // The point is dropped before throwing, so no point is held for an advise that failed.
        m_point.Reset();
        OleCheck(hr);
    }
}

void TEventConnection::Disconnect() {
    // A second call does nothing, since the point is cleared after Unadvise.
    if (!m_point) return;
    m_point->Unadvise(m_cookie);
    m_point.Reset();
    m_cookie = 0;
}

// Persistence

std::vector<BYTE> SaveToStream(IUnknown* object) {
    BYTE* bytes = nullptr;
    ULONG size = 0;
    OleCheck(kvSaveToBytes(object, &bytes, &size), true);
    // The bytes are copied out and then freed with the COM task allocator.
    std::vector<BYTE> out(bytes, bytes + size);
    CoTaskMemFree(bytes);
    return out;
}

void LoadFromStream(IUnknown* object, const std::vector<BYTE>& bytes) {
    OleCheck(kvLoadFromBytes(object, bytes.data(), static_cast<ULONG>(bytes.size())), true);
}

ComPtr<IPropertyBag> SaveToBag(IUnknown* object) {
    ComPtr<IPropertyBag> bag = CreateMemoryPropertyBag();
    OleCheck(kvSaveToBag(object, bag.Get()), true);
    return bag;
}

void LoadFromBag(IUnknown* object, IPropertyBag* bag, std::vector<std::string>* errors) {
    if (!object || !bag) throw EOleException("Nothing to load", E_POINTER);
    ComPtr<IPersistPropertyBag> persist;
    OleCheck(object->QueryInterface(IPersistPropertyBag::Iid, persist.OutVoid()));
    ComPtr<IErrorLog> log = CreateErrorLogRecorder();
    HRESULT hr = persist->Load(bag, log.Get());
    // The recorded errors are handed back whether or not the load succeeds.
    if (errors) *errors = RecordedErrors(log.Get());
    if (FAILED(hr)) {
        auto lines = RecordedErrors(log.Get());
        // On failure, the first recorded error, when there is one, gives a more precise message
        // than the HRESULT text.
        throw EOleException(lines.empty() ? HResultText(hr) : lines.front(), hr);
    }
}

} // namespace kv
