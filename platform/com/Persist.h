#pragma once
// Persistence: streams and property bags, the interfaces through which an
// object saves and loads its settings, and the memory implementations hosts
// use to keep them.
#include <map>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

namespace kv {

constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001);
constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001E);
constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009);
constexpr HRESULT STG_E_OLDFORMAT = MakeHResult(0x80030104);
constexpr HRESULT STG_E_OLDDLL = MakeHResult(0x80030105);
constexpr HRESULT STG_E_INVALIDHEADER = MakeHResult(0x800300FB);

// A control's refusals of a stream: damaged, or written by a newer version.
constexpr HRESULT KV_E_STREAMDAMAGED = STG_E_READFAULT;
constexpr HRESULT KV_E_STREAMNEWER = STG_E_OLDDLL;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    uint64_t cbSize;
    int64_t mtime, ctime, atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    static constexpr GUID Iid{0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
    virtual HRESULT Read(void* data, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
    using Base = ISequentialStream;
    static constexpr GUID Iid{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* target, uint64_t size, uint64_t* read, uint64_t* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t size, DWORD type) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t size, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;
};

struct IPersist : IUnknown {
    static constexpr GUID Iid{0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistStreamInit : IPersist {
    using Base = IPersist;
    static constexpr GUID Iid{0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, INT clearDirty) = 0;
    virtual HRESULT GetSizeMax(uint64_t* size) = 0;
    virtual HRESULT InitNew() = 0;
};

struct IErrorLog : IUnknown {
    static constexpr GUID Iid{0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
    virtual HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* error) = 0;
};

struct IPropertyBag : IUnknown {
    static constexpr GUID Iid{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
    virtual HRESULT Read(LPCOLESTR propertyName, VARIANT* value, IErrorLog* errorLog) = 0;
    virtual HRESULT Write(LPCOLESTR propertyName, VARIANT* value) = 0;
};

struct IPersistPropertyBag : IPersist {
    using Base = IPersist;
    static constexpr GUID Iid{0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) = 0;
    virtual HRESULT Save(IPropertyBag* bag, INT clearDirty, INT saveAllProperties) = 0;
};

// A stream over bytes in memory.
ComPtr<IStream> CreateMemoryStream(std::vector<BYTE> bytes = {});
// Every byte of a memory stream made by CreateMemoryStream.
std::vector<BYTE> MemoryStreamBytes(IStream* stream);

// A property bag in memory: names without regard to case, values as given.
ComPtr<IPropertyBag> CreateMemoryPropertyBag();
// The names and values in a bag made by CreateMemoryPropertyBag.
std::map<std::string, Variant> PropertyBagContents(IPropertyBag* bag);

// An error log that keeps "name: message" lines.
ComPtr<IErrorLog> CreateErrorLogRecorder();
std::vector<std::string> RecordedErrors(IErrorLog* log);

extern "C" {
// For hosts without C++: the object's IPersistStreamInit saved into bytes
// allocated with CoTaskMemAlloc, and bytes loaded into an object.
HRESULT kvSaveToBytes(IUnknown* object, BYTE** bytes, ULONG* size);
HRESULT kvLoadFromBytes(IUnknown* object, const BYTE* bytes, ULONG size);
// A new memory property bag; the object saved into it and loaded from it.
// errors (may be null) receives the error log's lines, one per line.
HRESULT kvCreatePropertyBag(IPropertyBag** bag);
HRESULT kvSaveToBag(IUnknown* object, IPropertyBag* bag);
HRESULT kvLoadFromBag(IUnknown* object, IPropertyBag* bag, BSTR* errors);
}

} // namespace kv
