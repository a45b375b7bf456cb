#pragma once
// TDispatcher: the runtime that answers IDispatch from the generated tables:
// GetIDsOfNames by name (case-insensitive) and Invoke, which unpacks and
// coerces DISPPARAMS and calls the member through the interface's function
// table; and the call of an event sink.
#include "platform/com/DispatchTable.h"

namespace kv {

// The runtime behind every generated IDispatch.
class TDispatcher {
public:
    static HRESULT GetIDsOfNames(const TInterfaceInfo& info, REFIID iid, LPOLESTR* names, UINT count,
                                 DISPID* ids);
    static HRESULT Invoke(const TInterfaceInfo& info, void* self, DISPID id, REFIID iid, WORD flags,
                          DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);
    static HRESULT GetTypeInfo(const TTypeLibInfo& lib, const TInterfaceInfo& info, UINT index,
                               ITypeInfo** typeInfo);

    static const TMemberInfo* FindMember(const TInterfaceInfo& info, DISPID id, WORD flags, bool objectValue);

    // Calls an event sink: args in reverse order, as Invoke takes them. The
    // arguments stay the caller's; a failure of the sink comes back as its code.
    static HRESULT Fire(IDispatch* sink, DISPID id, VARIANT* args, UINT count);

private:
    static HRESULT InvokeMember(const TInterfaceInfo& info, void* self, DISPID id, REFIID iid, WORD flags,
                                DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);
};

} // namespace kv
