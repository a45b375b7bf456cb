/*
 * Implements the shared COM plumbing of every automation object. QueryInterface checks candidates
 * in a fixed order: IUnknown maps to Identity, then ISupportErrorInfo, then
 * IProvideClassInfo/IProvideClassInfo2, which are offered only when a coclass type info exists,
 * and finally the class's own FindInterface. Each success takes its reference through the virtual
 * ObjAddRef, so a class that keeps its own count is the one that gets raised. GetGUID looks up the
 * default source interface in the coclass type info, and Fail records error info without letting
 * an exception escape.
 */
#include "platform/com/AutoObject.h"

#include "platform/com/TypeLib.h"

namespace kv {

HRESULT TAutoObject::ObjQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    void* found = nullptr;
    if (iid == IUnknown::Iid)
        found = Identity();
    else if (iid == ISupportErrorInfo::Iid)
        found = static_cast<ISupportErrorInfo*>(this);
    else if ((iid == IProvideClassInfo::Iid || iid == IProvideClassInfo2::Iid) && CoClassTypeInfo())
        found = static_cast<IProvideClassInfo2*>(this);
    else
        found = FindInterface(iid);
    *object = found;
    // On failure *object has already been set to null, so the caller never gets back a stale
    // pointer.
    if (!found) return E_NOINTERFACE;
    ObjAddRef();
    return S_OK;
}

ULONG TAutoObject::ObjAddRef() {
    return static_cast<ULONG>(++m_refCount);
}

ULONG TAutoObject::ObjRelease() {
    LONG n = --m_refCount;
    // n is a local copy, so returning it after delete this reads no freed member.
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT TAutoObject::InterfaceSupportsErrorInfo(REFIID iid) {
    // IUnknown gets S_OK even though FindInterface is never asked for it.
    return (iid == IUnknown::Iid || FindInterface(iid)) ? S_OK : S_FALSE;
}

HRESULT TAutoObject::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = CoClassTypeInfo();
    if (!*info) return E_NOTIMPL;
    (*info)->AddRef();
    return S_OK;
}

HRESULT TAutoObject::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    *guid = GUID_NULL;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    ITypeInfo* coclass = CoClassTypeInfo();
    if (!coclass) return E_NOTIMPL;
    TYPEATTR* attr = nullptr;
    // The count is copied out of attr before the release, because attr may not be used after
    // ReleaseTypeAttr.
    if (FAILED(coclass->GetTypeAttr(&attr))) return E_UNEXPECTED;
    const UINT impls = attr->cImplTypes;
    coclass->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < impls; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        ITypeInfo* source = nullptr;
        // Only an implemented type whose flags are exactly default plus source qualifies; an
        // interface that carries any further flag is skipped.
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            flags != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) ||
            FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, &source)))
            continue;
        TYPEATTR* sourceAttr = nullptr;
        HRESULT hr = source->GetTypeAttr(&sourceAttr);
        if (SUCCEEDED(hr)) {
            *guid = sourceAttr->guid;
            source->ReleaseTypeAttr(sourceAttr);
        }
        source->Release();
        // The first match decides the result; if its GetTypeAttr fails, that error is returned and
        // guid stays GUID_NULL.
        return hr;
    }
    return E_UNEXPECTED;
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
