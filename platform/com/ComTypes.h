/*
 * Gives each COM scalar alias a fixed width through <cstdint>, so its layout does not depend on
 * the compiler's own int or long sizes, and makes every result code a signed 32-bit value whose
 * sign alone decides success. Failure codes are written as unsigned hex and passed through
 * MakeHResult, which keeps the bit pattern and reads it as a negative HRESULT. GUID brings its own
 * equality and is checked at compile time to be 16 bytes. The string conversions are only declared
 * here, so their parsing rules rest on the comments beside them.
 */
#pragma once
// The scalar types, result codes and identifiers of the COM ABI on x86-64.
// Sizes and values are fixed by the binary interface: a host written in C or
// Python's ctypes sees exactly these.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

using HRESULT = int32_t;
using SCODE = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using BYTE = uint8_t;
using UINT = uint32_t;
using INT = int32_t;
using LCID = uint32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using HREFTYPE = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// Currency: a 64-bit integer scaled by 10,000.
struct CY {
    // The raw scaled count: 1.5 currency units is stored as 15000 and 0.0001 as 1.
    int64_t int64;
};

// Any non-negative code counts as success, so S_FALSE (1) passes this test just as S_OK does.
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
// Only reinterprets the bits: a value with the top bit set, such as 0x80004005, becomes negative,
// so FAILED is true for it and SUCCEEDED is false.
constexpr HRESULT MakeHResult(uint32_t value) {
    return static_cast<HRESULT>(value);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = MakeHResult(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000F);
constexpr HRESULT DISP_E_BADCALLEE = MakeHResult(0x80020010);
constexpr HRESULT DISP_E_NOTACOLLECTION = MakeHResult(0x80020011);
constexpr HRESULT DISP_E_DIVBYZERO = MakeHResult(0x80020012);

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHResult(0x8002802B);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
constexpr HRESULT DV_E_FORMATETC = MakeHResult(0x80040064);
constexpr HRESULT DV_E_TYMED = MakeHResult(0x80040069);
constexpr HRESULT DV_E_DVASPECT = MakeHResult(0x8004006B);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeHResult(0x80040003);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHResult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202);
constexpr HRESULT CONNECT_E_OVERRIDDEN = MakeHResult(0x80040203);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);

// True is all bits set (-1), not 1, so a test against VARIANT_TRUE does not match a plain 1.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
// The named-argument id that marks the value of a property put; Dispatch::Invoke sends it and the
// dispatcher looks for it.
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

// Bit flags that are combined with OR: asking for a method or a property get passes 0x1 | 0x2,
// which is 0x3.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    // Folds the eight Data4 bytes of each side into one 64-bit number and compares those, so all
    // 16 bytes take part; Data4[0] ends up in the top eight bits.
    friend bool operator==(const GUID& a, const GUID& b) {
        uint64_t a4 = 0, b4 = 0;
        for (int i = 0; i < 8; ++i) {
            a4 = (a4 << 8) | a.Data4[i];
            b4 = (b4 << 8) | b.Data4[i];
        }
        return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && a4 == b4;
    }
};
// The layout must match the 16-byte binary GUID of the ABI; any padding would shift every field
// handed across it.
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// "{00020400-0000-0000-C000-000000000046}"; braces are optional on input,
// case does not matter. Anything else is refused with EConvertError.
GUID StringToGuid(std::string_view text);
bool TryStringToGuid(std::string_view text, GUID& guid);
// Upper-case, with braces.
std::string GuidToString(const GUID& guid);

} // namespace kv
