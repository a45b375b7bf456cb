/*
 * Serves the generator's static tables as COM type information. A TTypeLib wraps one TTypeLibInfo
 * and owns one TTypeInfo per entry in its types array. Each TTypeInfo turns its TTypeInfoData,
 * once and in its constructor, into the TYPEATTR, FUNCDESC and VARDESC structures that the getters
 * then hand out by pointer. Type references are plain indexes into the library, so
 * GetRefTypeOfImplType and GetRefTypeInfo round-trip through TTypeLib::Type, while name lookup and
 * invocation pass to TDispatcher with the interface table. TypeLibFor builds at most one TTypeLib
 * per table address and keeps it in a static map, so every pointer handed out lives as long as
 * that map and the reference counts do nothing.
 */
#include "platform/com/TypeInfo.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatcher.h"

namespace kv {

namespace {

// Declared ahead because TTypeInfo keeps a reference to its library, while TTypeLib's definition
// needs TTypeInfo complete to build its members.
class TTypeLib;

// The static objects answer reference counting without ever dying.
#define KV_STATIC_UNKNOWN(Interface)                                                                         \
    HRESULT QueryInterface(REFIID iid, void** object) override {                                             \
        if (!object) return E_POINTER;                                                                       \
        if (iid == IUnknown::Iid || iid == Interface::Iid) {                                                 \
            *object = static_cast<Interface*>(this);                                                         \
            return S_OK;                                                                                     \
        }                                                                                                    \
        *object = nullptr;                                                                                   \
        return E_NOINTERFACE;                                                                                \
    }                                                                                                        \
    ULONG AddRef() override {                                                                                \
        return 2;                                                                                            \
    }                                                                                                        \
    ULONG Release() override {                                                                               \
        return 1;                                                                                            \
    }

// Stores a fresh BSTR copy of the UTF-8 text in *out. A null out is skipped, so callers pass only
// the outputs they want, and a null text leaves *out null rather than empty. A throwing conversion
// comes back as E_OUTOFMEMORY with *out still null.
HRESULT GiveText(const char* text, BSTR* out) {
    if (!out) return S_OK;
    *out = nullptr;
    if (!text) return S_OK;
    try {
        *out = BstrFromUtf8(text);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Only the parameter's own VARTYPE goes into the ELEMDESC; the other fields of the parameter entry
// are not reflected there.
VARTYPE ElementVarType(const TParamInfo& p) {
    return p.vt;
}

// Type information for one entry of a library's table, built by TTypeLib and owned by it through a
// unique_ptr.
class TTypeInfo final : public ITypeInfo {
public:
    TTypeInfo(TTypeLib& lib, const TTypeInfoData& data, int index);
    // Frees the BSTR defaults made in the constructor; entries for parameters without a default
    // were left zero-filled.
    ~TTypeInfo() {
        for (Func& f : m_funcs)
            for (PARAMDESCEX& d : f.defaults)
                VariantClear(&d.varDefaultValue);
    }
    // Copies are barred because the descriptors hold pointers into this object's own vectors and
    // attributes.
    TTypeInfo(const TTypeInfo&) = delete;
    TTypeInfo& operator=(const TTypeInfo&) = delete;

    KV_STATIC_UNKNOWN(ITypeInfo)

    HRESULT GetTypeAttr(TYPEATTR** attr) override {
        if (!attr) return E_INVALIDARG;
        *attr = &m_attr;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** comp) override {
        if (comp) *comp = nullptr;
        return E_NOTIMPL;
    }
    // The index is the position in the interface's member array, which is the order the
    // constructor filled m_funcs.
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = nullptr;
        if (index >= m_funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
        *desc = &m_funcs[index].desc;
        return S_OK;
    }
    // Only enumerations get variables; for every other kind m_vars is empty and any index is out
    // of range.
    HRESULT GetVarDesc(UINT index, VARDESC** desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = nullptr;
        if (index >= m_vars.size()) return TYPE_E_ELEMENTNOTFOUND;
        *desc = &m_vars[index].desc;
        return S_OK;
    }
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override;
    HRESULT GetImplTypeFlags(UINT index, INT* flags) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        // A type without an interface table has no members to map names onto; the rest use the
        // dispatcher's lookup with GUID_NULL as the IID argument.
        if (!m_data.iface) return DISP_E_UNKNOWNNAME;
        return TDispatcher::GetIDsOfNames(*m_data.iface, GUID_NULL, names, count, ids);
    }
    HRESULT Invoke(void* object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        // A null object, or a type with no interface table, is rejected before the dispatcher is
        // reached.
        if (!object || !m_data.iface) return E_INVALIDARG;
        return TDispatcher::Invoke(*m_data.iface, object, id, GUID_NULL, flags, params, result, exception,
                                   argError);
    }
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext,
                             BSTR* helpFile) override;
    // No member is reported as a DLL entry point.
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return TYPE_E_ELEMENTNOTFOUND; }
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** address) override {
        if (address) *address = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOTIMPL;
    }
    // Reports success with a null BSTR: there is no marshalling string for any member.
    HRESULT GetMops(MEMBERID, BSTR* mops) override {
        if (mops) *mops = nullptr;
        return S_OK;
    }
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
    // Descriptors belong to this object, so releasing them does nothing.
    void ReleaseTypeAttr(TYPEATTR*) override {}
    void ReleaseFuncDesc(FUNCDESC*) override {}
    void ReleaseVarDesc(VARDESC*) override {}

private:
    // One member's descriptor together with the storage its pointers refer to:
    // desc.lprgelemdescParam points at params, and each defaulted parameter's pparamdescex points
    // at its slot in defaults. Both vectors are sized once in the constructor and never grown.
    struct Func {
        FUNCDESC desc{};
        std::vector<ELEMDESC> params;
        std::vector<PARAMDESCEX> defaults;
    };
    // An enumeration constant whose desc.lpvarValue points at value.
    struct Var {
        VARDESC desc{};
        VARIANT value{};
    };

    // Several members can share a dispid, as a property's get and put do, and the one with the
    // most parameters wins; ties keep the earlier member. A get with no parameters and a put with
    // one under dispid 5 both match, and the put is returned.
    const TMemberInfo* FindMember(MEMBERID id) const {
        if (!m_data.iface) return nullptr;
        const TMemberInfo* best = nullptr;
        for (int i = 0; i < m_data.iface->memberCount; ++i) {
            const TMemberInfo& m = m_data.iface->members[i];
            if (m.dispid == id && (!best || m.paramCount > best->paramCount)) best = &m;
        }
        return best;
    }

    TTypeLib& m_lib;
    // The table entry this object describes; it must outlive the object.
    const TTypeInfoData& m_data;
    // Position in the library, returned by GetContainingTypeLib.
    int m_index;
    TYPEATTR m_attr{};
    std::vector<Func> m_funcs;
    std::vector<Var> m_vars;
};

// The library for one TTypeLibInfo table. It copies the attributes once and reads everything else
// from the table on each call.
class TTypeLib final : public ITypeLib {
public:
    explicit TTypeLib(const TTypeLibInfo& info) : m_info(info) {
        m_attr.guid = info.guid;
        m_attr.lcid = info.lcid;
        // The structures use 64-bit pointer layout, so the library reports SYS_WIN64.
        m_attr.syskind = SYS_WIN64;
        m_attr.wMajorVerNum = info.majorVersion;
        m_attr.wMinorVerNum = info.minorVersion;
        m_attr.wLibFlags = info.flags;
        // Each TTypeInfo keeps a reference to *this. Only TypeLibFor creates a library, and it
        // holds it in a unique_ptr, so the library never moves.
        for (int i = 0; i < info.typeCount; ++i)
            m_types.push_back(std::make_unique<TTypeInfo>(*this, info.types[i], i));
    }

    KV_STATIC_UNKNOWN(ITypeLib)

    UINT GetTypeInfoCount() override { return static_cast<UINT>(m_types.size()); }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
        if (!info) return E_INVALIDARG;
        *info = nullptr;
        if (index >= m_types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *info = m_types[index].get();
        return S_OK;
    }
    // The kind is read straight from the table; m_types and m_info.types share indexes.
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (!kind) return E_INVALIDARG;
        if (index >= m_types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *kind = m_info.types[index].kind;
        return S_OK;
    }
    // Linear scan; the first type with a matching GUID is returned.
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
        if (!info) return E_INVALIDARG;
        *info = nullptr;
        for (int i = 0; i < m_info.typeCount; ++i)
            if (m_info.types[i].guid == guid) {
                *info = m_types[i].get();
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR** attr) override {
        if (!attr) return E_INVALIDARG;
        *attr = &m_attr;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** comp) override {
        if (comp) *comp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                             BSTR* helpFile) override {
        // Index -1 asks about the library itself: the help context is zero and the help file null.
        if (index == -1) {
            if (helpContext) *helpContext = 0;
            GiveText(nullptr, helpFile);
            if (HRESULT hr = GiveText(m_info.name, name); FAILED(hr)) return hr;
            return GiveText(m_info.doc, docString);
        }
        // Any other index describes that type. MEMBERID_NIL makes TTypeInfo::GetDocumentation
        // report the type itself rather than a member.
        if (index < 0 || index >= m_info.typeCount) return TYPE_E_ELEMENTNOTFOUND;
        return m_types[index]->GetDocumentation(MEMBERID_NIL, name, docString, helpContext, helpFile);
    }
    HRESULT IsName(LPOLESTR, ULONG, INT* found) override {
        // No name search is offered; found is zeroed so callers that ignore the result see no
        // match.
        if (found) *found = 0;
        return E_NOTIMPL;
    }
    HRESULT FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* found) override {
        if (found) *found = 0;
        return E_NOTIMPL;
    }
    void ReleaseTLibAttr(TLIBATTR*) override {}

    // Unchecked index access, used by GetRefTypeInfo after it checks the index against Count.
    ITypeInfo* Type(int index) { return m_types[index].get(); }
    int Count() const { return static_cast<int>(m_types.size()); }

private:
    const TTypeLibInfo& m_info;
    TLIBATTR m_attr{};
    std::vector<std::unique_ptr<TTypeInfo>> m_types;
};

TTypeInfo::TTypeInfo(TTypeLib& lib, const TTypeInfoData& data, int index)
    : m_lib(lib), m_data(data), m_index(index) {
    m_attr.guid = data.guid;
    m_attr.memidConstructor = MEMBERID_NIL;
    m_attr.memidDestructor = MEMBERID_NIL;
    m_attr.typekind = data.kind;
    m_attr.wTypeFlags = data.flags;
    m_attr.wMajorVerNum = data.majorVersion;
    m_attr.wMinorVerNum = data.minorVersion;
    // A pointer-sized instance with 8-byte alignment, until the enumeration case below narrows
    // both to 4.
    m_attr.cbAlignment = 8;
    m_attr.cbSizeInstance = 8;
    // An alias is described by its target VARTYPE alone.
    if (data.kind == TKIND_ALIAS) m_attr.tdescAlias.vt = data.aliasOf;
    if (data.iface) {
        const TInterfaceInfo& iface = *data.iface;
        m_funcs.resize(iface.memberCount);
        for (int i = 0; i < iface.memberCount; ++i) {
            const TMemberInfo& m = iface.members[i];
            Func& f = m_funcs[i];
            f.params.resize(m.paramCount);
            f.defaults.resize(m.paramCount);
            for (int p = 0; p < m.paramCount; ++p) {
                const TParamInfo& param = m.params[p];
                ELEMDESC& e = f.params[p];
                e.tdesc.vt = ElementVarType(param);
                e.paramdesc.wParamFlags = param.flags;
                // Default values become VARIANTs: a text default as a BSTR, otherwise the number
                // as a double. A parameter with default 2 and no text gets VT_R8 2.0.
                if (param.flags & PARAMFLAG_FHASDEFAULT) {
                    PARAMDESCEX& d = f.defaults[p];
                    d.cBytes = sizeof d;
                    VariantInit(&d.varDefaultValue);
                    if (param.defaultText) {
                        d.varDefaultValue.vt = VT_BSTR;
                        d.varDefaultValue.bstrVal = BstrFromUtf8(param.defaultText);
                    } else {
                        d.varDefaultValue.vt = VT_R8;
                        d.varDefaultValue.dblVal = param.defaultNumber;
                    }
                    e.paramdesc.pparamdescex = &d;
                }
            }
            f.desc.memid = m.dispid;
            // A member with no parameters gets no parameter array.
            f.desc.lprgelemdescParam = f.params.empty() ? nullptr : f.params.data();
            f.desc.funckind = data.kind == TKIND_DISPATCH ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
            f.desc.invkind = m.kind;
            f.desc.callconv = CC_STDCALL;
            f.desc.cParams = m.paramCount;
            f.desc.cParamsOpt = m.optionalCount;
            // oVft is a byte offset: vtable slot 9 gives 72 with 8-byte pointers.
            f.desc.oVft = static_cast<SHORT>(m.vtableIndex * sizeof(void*));
            // With a return value the table carries its type in one extra params entry just past
            // paramCount, which cParams does not count.
            f.desc.elemdescFunc.tdesc.vt = m.hasRetval ? m.params[m.paramCount].vt : VARTYPE(VT_VOID);
        }
        m_attr.cFuncs = static_cast<WORD>(iface.memberCount);
        // The vtable spans the slots before the first member plus one per member: a first index of
        // 7 and 3 members give 80 bytes.
        m_attr.cbSizeVft = static_cast<WORD>((iface.firstVtableIndex + iface.memberCount) * sizeof(void*));
    }
    if (data.kind == TKIND_ENUM) {
        m_vars.resize(data.valueCount);
        for (int i = 0; i < data.valueCount; ++i) {
            Var& v = m_vars[i];
            v.value.vt = VT_I4;
            v.value.lVal = data.values[i].value;
            // Enumeration constants get member ids from 0x40000000 up, so the third value is
            // 0x40000002. GetNames and GetDocumentation subtract the base to find the value again.
            v.desc.memid = 0x40000000 + i;
            v.desc.lpvarValue = &v.value;
            v.desc.elemdescVar.tdesc.vt = VT_I4;
            v.desc.varkind = VAR_CONST;
        }
        m_attr.cVars = static_cast<WORD>(data.valueCount);
        m_attr.cbSizeInstance = 4;
        m_attr.cbAlignment = 4;
    }
    // A coclass counts each implemented type; any other type has at most one, its base.
    m_attr.cImplTypes =
        static_cast<WORD>(data.kind == TKIND_COCLASS ? data.implCount : (data.baseIndex >= 0 ? 1 : 0));
}

// Returns the member's name first, then its parameter names, stopping at maxNames.
HRESULT TTypeInfo::GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    if (m_data.kind == TKIND_ENUM) {
        UINT index = static_cast<UINT>(id - 0x40000000);
        // Ids below 0x40000000 are rejected before the wrapped index is trusted.
        if (id < 0x40000000 || index >= m_vars.size()) return TYPE_E_ELEMENTNOTFOUND;
        if (maxNames == 0) return S_OK;
        if (HRESULT hr = GiveText(m_data.values[index].name, &names[0]); FAILED(hr)) return hr;
        *count = 1;
        return S_OK;
    }
    const TMemberInfo* m = FindMember(id);
    if (!m) return TYPE_E_ELEMENTNOTFOUND;
    // A put's value parameter has no name of its own for the caller.
    int shown = m->paramCount - ((m->kind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) ? 1 : 0);
    // For a put with one value parameter shown is 0, so only the member name comes back; a method
    // with two parameters yields three names when maxNames allows.
    for (int i = 0; i <= shown && *count < maxNames; ++i) {
        HRESULT hr = GiveText(i == 0 ? m->name : m->params[i - 1].name, &names[*count]);
        // On failure every BSTR already given is freed and the count reset, so the caller owns
        // nothing.
        if (FAILED(hr)) {
            for (UINT k = 0; k < *count; ++k)
                SysFreeString(names[k]);
            *count = 0;
            return hr;
        }
        ++*count;
    }
    return S_OK;
}

// HREFTYPEs are type indexes in the library. A coclass returns the index of its index-th
// implemented type; any other type returns its base, and only at index 0.
HRESULT TTypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* ref) {
    if (!ref) return E_INVALIDARG;
    if (m_data.kind == TKIND_COCLASS) {
        if (index >= UINT(m_data.implCount)) return TYPE_E_ELEMENTNOTFOUND;
        *ref = static_cast<HREFTYPE>(m_data.impls[index].typeIndex);
        return S_OK;
    }
    if (index != 0 || m_data.baseIndex < 0) return TYPE_E_ELEMENTNOTFOUND;
    *ref = static_cast<HREFTYPE>(m_data.baseIndex);
    return S_OK;
}

HRESULT TTypeInfo::GetImplTypeFlags(UINT index, INT* flags) {
    if (!flags) return E_INVALIDARG;
    if (m_data.kind == TKIND_COCLASS) {
        if (index >= UINT(m_data.implCount)) return TYPE_E_ELEMENTNOTFOUND;
        *flags = m_data.impls[index].flags;
        return S_OK;
    }
    // A base interface carries no flags.
    if (index != 0 || m_data.baseIndex < 0) return TYPE_E_ELEMENTNOTFOUND;
    *flags = 0;
    return S_OK;
}

// MEMBERID_NIL describes the type itself; any other id names an enumeration constant or an
// interface member, found the same way as in GetNames.
HRESULT TTypeInfo::GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext,
                                    BSTR* helpFile) {
    if (helpContext) *helpContext = 0;
    const char* memberName = m_data.name;
    const char* doc = m_data.doc;
    if (id != MEMBERID_NIL) {
        if (m_data.kind == TKIND_ENUM) {
            UINT index = static_cast<UINT>(id - 0x40000000);
            if (id < 0x40000000 || index >= m_vars.size()) return TYPE_E_ELEMENTNOTFOUND;
            memberName = m_data.values[index].name;
            doc = nullptr;
        } else {
            const TMemberInfo* m = FindMember(id);
            if (!m) return TYPE_E_ELEMENTNOTFOUND;
            memberName = m->name;
            doc = m->doc;
        }
    }
    GiveText(nullptr, helpFile);
    if (HRESULT hr = GiveText(memberName, name); FAILED(hr)) return hr;
    // A missing doc is passed as empty text rather than null. If that fails, the name already
    // given is freed.
    if (HRESULT hr = GiveText(doc ? doc : "", docString); FAILED(hr)) {
        if (name) SysFreeString(*name);
        return hr;
    }
    return S_OK;
}

// Resolves an HREFTYPE from GetRefTypeOfImplType by indexing the same library.
HRESULT TTypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (ref >= HREFTYPE(m_lib.Count())) return TYPE_E_ELEMENTNOTFOUND;
    *info = m_lib.Type(static_cast<int>(ref));
    return S_OK;
}

HRESULT TTypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
    // The library pointer is given without AddRef; its counts are constant.
    if (lib) *lib = &m_lib;
    if (index) *index = static_cast<UINT>(m_index);
    return S_OK;
}

} // namespace

// Keyed by the table's address, so each table gets one library however often it is asked for, and
// calls from several threads share it.
ITypeLib* TypeLibFor(const TTypeLibInfo& info) {
    static std::mutex mutex;
    static std::map<const TTypeLibInfo*, std::unique_ptr<TTypeLib>> libraries;
    std::lock_guard lock(mutex);
    // operator[] inserts an empty slot the first time an address is seen; the slot is filled under
    // the same lock.
    auto& slot = libraries[&info];
    if (!slot) slot = std::make_unique<TTypeLib>(info);
    return slot.get();
}

} // namespace kv
