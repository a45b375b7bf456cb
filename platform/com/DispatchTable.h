#pragma once
// The tables the interface generator writes for every interface of a type
// library: members with their dispatch ids, parameters and call stubs, name
// indexes, and the type-library description behind ITypeLib/ITypeInfo.
#include "platform/com/TypeLib.h"

namespace kv {

constexpr int kMaxDispatchParams = 32;

// The coerced arguments of one call, as a generated stub receives them.
class TInvokeFrame {
public:
    TInvokeFrame() = default;
    TInvokeFrame(const TInvokeFrame&) = delete;
    TInvokeFrame& operator=(const TInvokeFrame&) = delete;

    // An [in] argument, converted to the parameter's type (interface
    // arguments are already asked for the declared interface).
    const VARIANT& Arg(int index) const { return m_args[index]; }
    // The storage an [out], [in,out] or retval parameter points at.
    void* Ref(int index) const { return m_refs[index]; }

private:
    friend class TDispatcher;
    VARIANT m_args[kMaxDispatchParams + 1];
    void* m_refs[kMaxDispatchParams + 1];
};

using TInvokeStub = HRESULT (*)(void* self, const TInvokeFrame& frame);

struct TParamInfo {
    const char* name;
    // The automation type: VT_I4, VT_BSTR, VT_DISPATCH, VT_VARIANT, ...
    VARTYPE vt;
    USHORT flags; // PARAMFLAG_*
    // Interface parameters: the interface asked for, or nullptr for plain
    // IDispatch/IUnknown.
    const GUID* iid;
    // The declared type's name: "I4", "IkvDataList", an enumeration's name.
    const char* typeName;
    // The default of an optional parameter (PARAMFLAG_FHASDEFAULT).
    double defaultNumber;
    const char* defaultText;
};

struct TMemberInfo {
    DISPID dispid;
    const char* name;
    INVOKEKIND kind;
    SHORT paramCount; // without the retval
    SHORT optionalCount;
    const TParamInfo* params; // paramCount entries, then the retval when there is one
    bool hasRetval;
    TInvokeStub stub;
    SHORT vtableIndex;
    const char* doc;
};

struct TNameIndexEntry {
    const char* upperName;
    DISPID dispid;
};

struct TTypeLibInfo;

struct TInterfaceInfo {
    const char* name;
    GUID iid;
    // Every member the interface answers, inherited ones first, in vtable order.
    const TMemberInfo* members;
    int memberCount;
    // Indexes into members, sorted by dispid then kind.
    const SHORT* byDispid;
    // Member names in upper case, sorted, for GetIDsOfNames.
    const TNameIndexEntry* names;
    int nameCount;
    // Slots before the first member (3 for IUnknown-based, 7 for IDispatch-based).
    SHORT firstVtableIndex;
};

struct TEnumValueInfo {
    const char* name;
    int32_t value;
};

struct TImplTypeInfo {
    int typeIndex; // index of the interface in the library
    INT flags;     // IMPLTYPEFLAG_*
};

struct TTypeInfoData {
    const char* name;
    const char* doc;
    GUID guid;
    TYPEKIND kind;
    WORD flags; // TYPEFLAG_*
    WORD majorVersion;
    WORD minorVersion;
    const TInterfaceInfo* iface; // TKIND_DISPATCH, TKIND_INTERFACE
    int baseIndex;               // the base interface in the library, or -1
    const TEnumValueInfo* values;
    int valueCount;
    const TImplTypeInfo* impls; // TKIND_COCLASS
    int implCount;
    VARTYPE aliasOf; // TKIND_ALIAS
};

struct TTypeLibInfo {
    const char* name;
    const char* doc;
    GUID guid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    WORD flags; // LIBFLAG_*
    const TTypeInfoData* types;
    int typeCount;
};

} // namespace kv
