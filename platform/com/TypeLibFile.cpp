/*
 * Reads compiled type libraries in the runtime's binary format, from a file, from a byte vector or
 * through the registry, and hands them out as ITypeLib. A block is a 12-byte header, a signature
 * and a total length, followed by the library, its types and, for dispatch interfaces, their
 * members and parameters. LoadedLibrary::Read checks each field as it reads it and builds
 * generator-style tables from the bytes. The parsed tables are kept for the process in
 * LoadedLibraries, keyed by the block's bytes, and TypeLibFor turns them into objects, so loading
 * the same bytes twice yields the same library. LoadRegTypeLib finds a file path under
 * HKEY_CLASSES_ROOT and loads it, while registration and its removal pass to the COM server's
 * registry helpers.
 */
#include "platform/com/TypeLibFile.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ByteReader.h"
#include "platform/com/ComServer.h"
#include "platform/com/Registry.h"
#include "platform/com/TypeInfo.h"

namespace kv {

namespace {

// The eight bytes every library block begins with; LoadFile searches a file for them.
constexpr BYTE kMagic[8] = {'K', 'V', 'T', 'L', 'B', 1, 0, 0};
// Limits: 64 MiB for a whole file read into memory, 16 MiB for one library block.
constexpr size_t kMaxFile = 64u << 20;
constexpr size_t kMaxLibrary = 16u << 20;

// Thrown for any field the reader rejects; LoadFromBlock turns it into TYPE_E_CANTLOADLIBRARY.
struct BadFormat {};

// A read past the end is a format error like any other.
class Reader : public TByteReader {
public:
    using TByteReader::TByteReader;
    BYTE Byte() { return *Take(1); }
};

// The types a parameter or an alias may have: a VARIANT or one value a
// VARIANT can hold.
bool AllowedVt(VARTYPE vt) {
    return vt == VT_VARIANT ||
           (IsValidVarType(vt) && vt != VT_EMPTY && vt != VT_NULL && !(vt & (VT_BYREF | VT_ARRAY)));
}

// A library read from a file, with every table it points into.
struct LoadedLibrary {
    // Deques, because push_back never moves existing elements: the tables hold raw pointers
    // (c_str, &guids.back(), data()) into these containers, and those pointers must stay valid as
    // more is read.
    std::deque<std::string> texts;
    std::deque<GUID> guids;
    std::deque<std::vector<TParamInfo>> params;
    std::deque<std::vector<TMemberInfo>> members;
    std::deque<std::vector<SHORT>> byDispid;
    std::deque<std::vector<TNameIndexEntry>> names;
    std::deque<TInterfaceInfo> interfaces;
    std::deque<std::vector<TEnumValueInfo>> values;
    std::deque<std::vector<TImplTypeInfo>> impls;
    // Sized once from the count before any entry is filled, so info.types can point at its data.
    std::vector<TTypeInfoData> types;
    TTypeLibInfo info{};

    // A length of 0xFFFFFFFF marks absent text, read as null and refused where the text is
    // required. Any other length is that many bytes with no terminator, and an embedded zero is
    // refused so that c_str holds the whole text.
    const char* Text(Reader& in, bool required = false) {
        const uint32_t n = in.Get<uint32_t>();
        if (n == 0xFFFFFFFFu) {
            if (required) throw BadFormat{};
            return nullptr;
        }
        const BYTE* p = in.Take(n);
        texts.emplace_back(reinterpret_cast<const char*>(p), n);
        if (texts.back().find('\0') != std::string::npos) throw BadFormat{};
        return texts.back().c_str();
    }
    GUID Guid(Reader& in) {
        GUID g;
        std::memcpy(&g, in.Take(sizeof g), sizeof g);
        return g;
    }
    TParamInfo Param(Reader& in) {
        TParamInfo p{};
        p.name = Text(in, true);
        p.vt = in.Get<uint16_t>();
        p.flags = in.Get<uint16_t>();
        // The flags may use only the six PARAMFLAG bits.
        if (!AllowedVt(p.vt) || (p.flags & ~0x3F)) throw BadFormat{};
        const bool hasIid = in.Byte() != 0;
        // The GUID bytes are present whether or not hasIid is set; an IID is kept only for
        // VT_DISPATCH or VT_UNKNOWN.
        GUID iid = Guid(in);
        if (hasIid) {
            if (p.vt != VT_DISPATCH && p.vt != VT_UNKNOWN) throw BadFormat{};
            guids.push_back(iid);
            p.iid = &guids.back();
        }
        p.typeName = Text(in, true);
        p.defaultNumber = in.Get<double>();
        p.defaultText = Text(in);
        return p;
    }

    // Fields come in a fixed order, and each failed check throws BadFormat.
    void Read(Reader& in) {
        info.name = Text(in, true);
        info.doc = Text(in);
        info.guid = Guid(in);
        info.majorVersion = in.Get<uint16_t>();
        info.minorVersion = in.Get<uint16_t>();
        info.lcid = in.Get<uint32_t>();
        info.flags = in.Get<uint16_t>();
        const uint32_t typeCount = in.Count(40);
        types.resize(typeCount);
        for (uint32_t t = 0; t < typeCount; ++t) {
            TTypeInfoData& d = types[t];
            d.name = Text(in, true);
            d.doc = Text(in);
            d.guid = Guid(in);
            const int32_t kind = in.Get<int32_t>();
            if (kind != TKIND_ENUM && kind != TKIND_INTERFACE && kind != TKIND_DISPATCH && kind != TKIND_COCLASS &&
                kind != TKIND_ALIAS)
                throw BadFormat{};
            d.kind = static_cast<TYPEKIND>(kind);
            d.flags = in.Get<uint16_t>();
            d.majorVersion = in.Get<uint16_t>();
            d.minorVersion = in.Get<uint16_t>();
            d.baseIndex = in.Get<int32_t>();
            // -1 means no base; otherwise the base must be another type of this library, earlier
            // or later in the list.
            if (d.baseIndex < -1 || d.baseIndex >= static_cast<int32_t>(typeCount) || d.baseIndex == int32_t(t))
                throw BadFormat{};
            d.aliasOf = in.Get<uint16_t>();
            // Only an alias has a target type; every other kind must store VT_EMPTY.
            if (d.kind == TKIND_ALIAS ? !AllowedVt(d.aliasOf) : d.aliasOf != VT_EMPTY) throw BadFormat{};
            // Value lists are read for every kind, but only enumerations use them.
            auto& valueList = values.emplace_back(in.Count(8));
            for (auto& v : valueList) {
                v.name = Text(in, true);
                v.value = in.Get<int32_t>();
            }
            d.values = valueList.empty() ? nullptr : valueList.data();
            d.valueCount = static_cast<int>(valueList.size());
            auto& implList = impls.emplace_back(in.Count(8));
            for (auto& i : implList) {
                i.typeIndex = in.Get<int32_t>();
                i.flags = in.Get<int32_t>();
                if (i.typeIndex < 0 || i.typeIndex >= static_cast<int32_t>(typeCount) || (i.flags & ~3))
                    throw BadFormat{};
            }
            // Only a coclass may list implemented types.
            if (!implList.empty() && d.kind != TKIND_COCLASS) throw BadFormat{};
            d.impls = implList.empty() ? nullptr : implList.data();
            d.implCount = static_cast<int>(implList.size());
            const bool dispatch = in.Byte() != 0;
            if (dispatch != (d.kind == TKIND_DISPATCH)) throw BadFormat{};
            const uint32_t memberCount = in.Count(20);
            // The count must fit a SHORT, the type byDispid stores member indexes in, and only a
            // dispatch interface may have members.
            if (memberCount > 0x7FFF || (memberCount && !dispatch)) throw BadFormat{};
            if (dispatch) d.iface = &ReadInterface(in, d, memberCount);
        }
        // Implemented types must be interfaces: a coclass's list is followed into them.
        for (const TTypeInfoData& d : types)
            for (int i = 0; i < d.implCount; ++i) {
                const TYPEKIND k = types[d.impls[i].typeIndex].kind;
                if (k != TKIND_DISPATCH && k != TKIND_INTERFACE) throw BadFormat{};
            }
        info.types = types.empty() ? nullptr : types.data();
        info.typeCount = static_cast<int>(types.size());
    }

    // Reads memberCount members, then builds the two lookup tables an interface table carries:
    // member indexes sorted by dispid, and an index of upper-cased names.
    const TInterfaceInfo& ReadInterface(Reader& in, const TTypeInfoData& d, uint32_t memberCount) {
        auto& memberList = members.emplace_back(memberCount);
        for (uint32_t i = 0; i < memberCount; ++i) {
            TMemberInfo& m = memberList[i];
            m.dispid = in.Get<int32_t>();
            m.name = Text(in, true);
            const int32_t kind = in.Get<int32_t>();
            if (kind != INVOKE_FUNC && kind != INVOKE_PROPERTYGET && kind != INVOKE_PROPERTYPUT &&
                kind != INVOKE_PROPERTYPUTREF)
                throw BadFormat{};
            m.kind = static_cast<INVOKEKIND>(kind);
            m.paramCount = in.Get<int16_t>();
            m.optionalCount = in.Get<int16_t>();
            m.hasRetval = in.Byte() != 0;
            m.vtableIndex = in.Get<int16_t>();
            m.doc = Text(in);
            // No call stub is set, so a loaded library only describes its members.
            m.stub = nullptr; // a loaded library describes; it never calls
            // paramCount is limited by kMaxDispatchParams, the optional parameters number at most
            // paramCount, and vtable indexes are non-negative.
            if (m.paramCount < 0 || m.paramCount > kMaxDispatchParams || m.optionalCount < 0 ||
                m.optionalCount > m.paramCount || m.vtableIndex < 0)
                throw BadFormat{};
            auto& list = params.emplace_back();
            // A return value is one more Param after the counted ones.
            for (int p = 0; p < m.paramCount + (m.hasRetval ? 1 : 0); ++p)
                list.push_back(Param(in));
            m.params = list.empty() ? nullptr : list.data();
        }
        auto& order = byDispid.emplace_back(memberCount);
        for (uint32_t i = 0; i < memberCount; ++i)
            order[i] = static_cast<SHORT>(i);
        // Stable, so members that share a dispid keep their file order.
        std::stable_sort(order.begin(), order.end(),
                         [&](SHORT a, SHORT b) { return memberList[a].dispid < memberList[b].dispid; });
        auto& index = names.emplace_back();
        std::map<std::string, DISPID> byName;
        // Only ASCII letters are folded. The map keeps the first member for each folded name and
        // yields them sorted, so Count and count become one entry COUNT with the first one's
        // dispid.
        for (const TMemberInfo& m : memberList) {
            std::string upper(m.name);
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            byName.emplace(upper, m.dispid);
        }
        for (const auto& [upper, id] : byName) {
            // The folded names are copied into texts so the index's pointers live as long as the
            // library.
            texts.push_back(upper);
            index.push_back({texts.back().c_str(), id});
        }
        interfaces.push_back(TInterfaceInfo{d.name, d.guid, memberList.empty() ? nullptr : memberList.data(),
                                            static_cast<int>(memberCount), order.empty() ? nullptr : order.data(),
                                            index.empty() ? nullptr : index.data(), static_cast<int>(index.size()),
                                            7});
        return interfaces.back();
    }
};

// Every library loaded, by its bytes: the type information objects live for
// the process, and so must the tables behind them.
struct LoadedLibraries {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<LoadedLibrary>> byContent;
    // Allocated once and never deleted, so the tables outlive every type-information object built
    // on them, through exit as well.
    static LoadedLibraries& Instance() {
        static auto* libraries = new LoadedLibraries;
        return *libraries;
    }
};

HRESULT LoadFromBlock(const BYTE* data, size_t size, ITypeLib** lib) {
    try {
        // The block must start at data: the signature, then the total length in the next 4 bytes
        // in host byte order, header included.
        if (size < 12 || std::memcmp(data, kMagic, sizeof kMagic) != 0) return TYPE_E_CANTLOADLIBRARY;
        uint32_t total = 0;
        std::memcpy(&total, data + 8, 4);
        // Bytes past total are ignored, which lets LoadFile point into the middle of a larger
        // file. A total of 200 means 188 bytes of library body, and all of them must be read.
        if (total < 12 || total > size || total > kMaxLibrary) return TYPE_E_CANTLOADLIBRARY;
        std::string key(reinterpret_cast<const char*>(data), total);
        LoadedLibraries& all = LoadedLibraries::Instance();
        std::lock_guard lock(all.mutex);
        // The lookup and the parse run under one lock, so two threads loading the same bytes share
        // one parse.
        auto it = all.byContent.find(key);
        if (it == all.byContent.end()) {
            auto loaded = std::make_unique<LoadedLibrary>();
            Reader in(data + 12, total - 12);
            loaded->Read(in);
            // A body with bytes left over is rejected, and the partial parse is dropped with
            // nothing cached.
            if (!in.AtEnd()) return TYPE_E_CANTLOADLIBRARY;
            it = all.byContent.emplace(std::move(key), std::move(loaded)).first;
        }
        *lib = TypeLibFor(it->second->info);
        (*lib)->AddRef();
        return S_OK;
    } catch (const BadFormat&) {
        return TYPE_E_CANTLOADLIBRARY;
    } catch (const EReadPastEnd&) {
        return TYPE_E_CANTLOADLIBRARY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT LoadFile(const std::string& path, ITypeLib** lib) {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return TYPE_E_CANTLOADLIBRARY;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // A file with no size, or with more than kMaxFile bytes, fails before anything is read.
    if (size <= 0 || static_cast<size_t>(size) > kMaxFile) return TYPE_E_CANTLOADLIBRARY;
    file.seekg(0);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return TYPE_E_CANTLOADLIBRARY;
    // A type-library file starts with the library; a library file that
    // carries one holds it somewhere inside.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), std::begin(kMagic), std::end(kMagic))) != bytes.end();
         ++at) {
        // Each signature found is tried in turn, and only a format failure moves on to the next. A
        // stray match inside a larger file is therefore skipped, while success or E_OUTOFMEMORY
        // returns at once.
        HRESULT hr = LoadFromBlock(&*at, static_cast<size_t>(bytes.end() - at), lib);
        if (hr != TYPE_E_CANTLOADLIBRARY) return hr;
    }
    return TYPE_E_CANTLOADLIBRARY;
}

// The registry key of one library version, with decimal numbers, so version 1.0 ends in 1.0.
std::string VersionKey(REFGUID libId, WORD major, WORD minor) {
    return "TypeLib\\" + GuidToString(libId) + "\\" + std::to_string(major) + "." + std::to_string(minor);
}

} // namespace

// The vector must start with the block; unlike LoadFile, nothing is searched.
HRESULT LoadTypeLibFromBytes(const std::vector<BYTE>& bytes, ITypeLib** lib) {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    return LoadFromBlock(bytes.data(), bytes.size(), lib);
}

extern "C" {

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) {
    if (!file) return E_INVALIDARG;
    try {
        // The OLE path is converted to UTF-8, and any exception from the conversion or the load
        // becomes E_OUTOFMEMORY.
        return LoadFile(Utf8FromOleString(file), lib);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT kvLoadTypeLibUtf8(const char* file, ITypeLib** lib) {
    if (!file) return E_INVALIDARG;
    try {
        return LoadFile(file, lib);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Records the library's identity with the given path; the help directory is ignored.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR) {
    if (!lib || !fullPath) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    if (FAILED(lib->GetLibAttr(&attr)) || !attr) return TYPE_E_INVALIDSTATE;
    // The attributes are copied before ReleaseTLibAttr hands them back.
    const TLIBATTR a = *attr;
    lib->ReleaseTLibAttr(attr);
    BSTR name = nullptr, doc = nullptr;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    // The description is the library's doc string when it is non-empty, else its name.
    const std::string description = Utf8FromBstr(doc && SysStringLen(doc) ? doc : name);
    SysFreeString(name);
    SysFreeString(doc);
    try {
        return RegisterTypeLibKeys(a.guid, a.wMajorVerNum, a.wMinorVerNum, a.lcid, a.wLibFlags, description,
                                   Utf8FromOleString(fullPath));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The locale and system kind play no part in the key and are ignored.
HRESULT UnRegisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID, SYSKIND) {
    return UnRegisterTypeLibKeys(libId, major, minor);
}

HRESULT LoadRegTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid, ITypeLib** lib) {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    try {
        const std::string key = VersionKey(libId, major, minor);
        char hex[16];
        // The locale is written in lowercase hex without padding, so 0x409 gives 409.
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(lcid));
        auto path = RegReadString(HKEY_CLASSES_ROOT, key + "\\" + hex + "\\linux64");
        // Falls back to locale 0 when the locale has no entry; the path is the default value of
        // the linux64 subkey.
        if (!path) path = RegReadString(HKEY_CLASSES_ROOT, key + "\\0\\linux64");
        if (!path) return TYPE_E_LIBNOTREGISTERED;
        // The registered path is loaded like any file, signature search included.
        return LoadFile(*path, lib);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // extern "C"

} // namespace kv
