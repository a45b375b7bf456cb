/*
 * Declares the core COM interfaces as abstract structs whose single inheritance chain and
 * declaration order fix each function-table slot. Each carries its interface id as a static
 * constexpr Iid, so QueryInterface callers and IidOf<T>() reach the id through the type itself.
 */
#pragma once
// The core interfaces. Each is a struct of pure virtual functions in the
// declared order with no virtual destructor, so its function table is COM's
// and a C host or ctypes can call through it.
#include "platform/com/OleAuto.h"

namespace kv {

// Forward declaration only: IDispatch and IProvideClassInfo hand out ITypeInfo pointers, so the
// full type is not needed here.
struct ITypeInfo;

struct IUnknown {
    static constexpr GUID Iid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // By the COM rule, on success object receives the interface with a reference added, and the
    // caller releases it.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IDispatch : IUnknown {
    static constexpr GUID Iid{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    // DefaultValue in VariantChange calls this with DISPID_VALUE and no arguments to read an
    // object's default member.
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) = 0;
};

struct ISupportErrorInfo : IUnknown {
    static constexpr GUID Iid{0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};

struct IErrorInfo : IUnknown {
    static constexpr GUID Iid{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr GUID Iid{0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

struct IProvideClassInfo : IUnknown {
    static constexpr GUID Iid{0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

// The only kind value defined here for GetGUID.
constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

// Extends IProvideClassInfo, so its table begins with GetClassInfo and adds GetGUID after it; Base
// names that parent interface.
struct IProvideClassInfo2 : IProvideClassInfo {
    using Base = IProvideClassInfo;
    static constexpr GUID Iid{0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;
};

// The interface id of an interface type.
template <class T> constexpr const GUID& IidOf() {
    // Resolves at compile time, and a T without a static Iid does not compile.
    return T::Iid;
}

} // namespace kv
