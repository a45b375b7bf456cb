#pragma once
// TDispatchImpl<I>: IDispatch for a generated dual interface I, answered from
// I's generated tables. An object derives from it once per dual interface, so
// each interface's function table has its own Invoke with its own dispatch ids.
#include "platform/com/Dispatcher.h"

namespace kv {

template <class I> class TDispatchImpl : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_INVALIDARG;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        return TDispatcher::GetTypeInfo(I::TypeLibrary(), I::DispatchInfo(), index, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return TDispatcher::GetIDsOfNames(I::DispatchInfo(), iid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        return TDispatcher::Invoke(I::DispatchInfo(), static_cast<I*>(this), id, iid, flags, params, result,
                                   exception, argError);
    }
};

// The generator specialises this for every dual interface I: an object that
// derives from TGuardedImpl<I, Impl> implements I's members as
// Impl::Auto_<member> functions that return the member's result and throw on
// failure; the layer turns results and exceptions into the interface's
// HRESULTs, so no exception can reach a caller through the function table.
template <class I, class Impl> class TGuardedImpl;

} // namespace kv
