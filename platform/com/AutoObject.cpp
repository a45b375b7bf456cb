#include "platform/com/AutoObject.h"

namespace kv {

HRESULT TAutoObject::ObjQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    void* found = nullptr;
    if (iid == IUnknown::Iid)
        found = Identity();
    else if (iid == ISupportErrorInfo::Iid)
        found = static_cast<ISupportErrorInfo*>(this);
    else
        found = FindInterface(iid);
    *object = found;
    if (!found) return E_NOINTERFACE;
    ObjAddRef();
    return S_OK;
}

ULONG TAutoObject::ObjAddRef() {
    return static_cast<ULONG>(++m_refCount);
}

ULONG TAutoObject::ObjRelease() {
    LONG n = --m_refCount;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT TAutoObject::InterfaceSupportsErrorInfo(REFIID iid) {
    return (iid == IUnknown::Iid || FindInterface(iid)) ? S_OK : S_FALSE;
}

HRESULT TAutoObject::Fail(REFIID iid, const char* message, HRESULT hr) noexcept {
    try {
        SetErrorInfoText(message, ErrorSource(), iid);
    } catch (...) {
        // Without memory for the error object the code alone has to do.
    }
    return hr;
}

} // namespace kv
