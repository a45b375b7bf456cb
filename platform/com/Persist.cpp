/*
 * Provides in-memory implementations of IStream, IPropertyBag and IErrorLog, and C-linkage entry
 * points that save and load an object's settings through them. TSimpleObject supplies reference
 * counting and QueryInterface for the three classes, each of which starts at a count of zero.
 * Saving asks the object for IPersistStreamInit or IPersistPropertyBag, lets it write into a
 * memory stream or bag, then reads the result back through MemoryStreamBytes or
 * PropertyBagContents. Loading runs the other way, with the error log recorder collecting the
 * object's per-property messages into one string.
 */
#include "platform/com/Persist.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"

namespace kv {

namespace {

// The reference count and QueryInterface of the small objects below.
template <class Self, class... Interfaces> class TSimpleObject : public Interfaces... {
public:
    // The fold tries each listed interface in order and keeps the first match; an IUnknown request
    // always answers Primary(), so every IUnknown query on one object yields the same pointer.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::Iid) *object = static_cast<IUnknown*>(static_cast<Self*>(this)->Primary());
        ((*object = *object ? *object : Match<Interfaces>(iid)), ...);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refCount; }
    ULONG Release() override {
        // The atomic decrement yields the count after this release, and the object deletes itself
        // through its most-derived type when that reaches zero.
        ULONG n = --m_refCount;
        if (n == 0) delete static_cast<Self*>(this);
        return n;
    }
    virtual ~TSimpleObject() = default;

private:
    // An interface that declares Base also answers its base's id, so an IOleInPlaceObject would
    // answer a request for IOleWindow as well.
    template <class I> void* Match(REFIID iid) {
        if (iid == I::Iid) return static_cast<I*>(this);
        if constexpr (requires { typename I::Base; })
            if (iid == I::Base::Iid) return static_cast<typename I::Base*>(static_cast<I*>(this));
        return nullptr;
    }
    std::atomic<ULONG> m_refCount{0};
};

class TMemoryStream final : public TSimpleObject<TMemoryStream, IStream> {
public:
    explicit TMemoryStream(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    IStream* Primary() { return this; }

    // A read past the end copies what is left and returns S_FALSE: with 10 bytes, position 8 and a
    // request for 4, it copies 2, moves to 10 and reports 2.
    HRESULT Read(void* data, ULONG size, ULONG* read) override {
        if (!data && size) return STG_E_INVALIDPOINTER;
        size_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        ULONG n = static_cast<ULONG>(std::min<size_t>(size, left));
        if (n) std::memcpy(data, m_bytes.data() + m_position, n);
        m_position += n;
        if (read) *read = n;
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* data, ULONG size, ULONG* written) override {
        if (!data && size) return STG_E_INVALIDPOINTER;
        try {
            // Writing beyond the end grows the buffer, zero-filling any gap left by a seek past
            // the end; a failed allocation reports STG_E_MEDIUMFULL and writes nothing.
            if (m_position + size > m_bytes.size()) m_bytes.resize(m_position + size);
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        if (size) std::memcpy(m_bytes.data() + m_position, data, size);
        m_position += size;
        if (written) *written = size;
        return S_OK;
    }
    HRESULT Seek(int64_t move, DWORD origin, uint64_t* position) override {
        // An unknown origin maps to -1 and fails; a move landing before 0 also fails, while
        // landing past the end is allowed and leaves Read returning nothing until a write fills
        // the gap.
        int64_t base = origin == STREAM_SEEK_SET   ? 0
                       : origin == STREAM_SEEK_CUR ? static_cast<int64_t>(m_position)
                       : origin == STREAM_SEEK_END ? static_cast<int64_t>(m_bytes.size())
                                                   : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        if (move < -base) return STG_E_INVALIDFUNCTION;
        m_position = static_cast<size_t>(base + move);
        if (position) *position = m_position;
        return S_OK;
    }
    HRESULT SetSize(uint64_t size) override {
        try {
            m_bytes.resize(size);
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT CopyTo(IStream* target, uint64_t size, uint64_t* read, uint64_t* written) override {
        if (!target) return STG_E_INVALIDPOINTER;
        size_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        // The copy is capped at what remains and at 32 bits; the position advances by n whatever
        // the target accepted, and written reports what the target took.
        ULONG n = static_cast<ULONG>(std::min<uint64_t>(std::min<uint64_t>(size, left), 0xFFFFFFFFu));
        ULONG done = 0;
        HRESULT hr = target->Write(m_bytes.data() + m_position, n, &done);
        m_position += n;
        if (read) *read = n;
        if (written) *written = done;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = 2; // a stream
        stat->cbSize = m_bytes.size();
        return S_OK;
    }
    HRESULT Clone(IStream** copy) override {
        if (!copy) return STG_E_INVALIDPOINTER;
        // The clone gets its own copy of the bytes and the current position, so the two streams
        // move independently afterwards.
        auto* clone = new (std::nothrow) TMemoryStream(m_bytes);
        if (!clone) return E_OUTOFMEMORY;
        clone->m_position = m_position;
        clone->AddRef();
        *copy = clone;
        return S_OK;
    }

    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_position{0};
};

std::string Upper(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

class TMemoryPropertyBag final : public TSimpleObject<TMemoryPropertyBag, IPropertyBag> {
public:
    IPropertyBag* Primary() { return this; }

    // Names are looked up case-insensitively through the upper-cased key, and an unknown name
    // gives E_INVALIDARG; the caller's vt on entry picks the result, VT_EMPTY taking the stored
    // value as it is and any other type asking VariantChangeType to convert to it.
    HRESULT Read(LPCOLESTR propertyName, VARIANT* value, IErrorLog*) override {
        if (!propertyName || !value) return E_POINTER;
        try {
            auto it = m_values.find(Upper(Utf8FromOleString(propertyName)));
            if (it == m_values.end()) return E_INVALIDARG;
            VARTYPE wanted = value->vt;
            // The value is cleared before the copy or conversion, so whatever the caller left in
            // it is released even when that step fails.
            VariantClear(value);
            if (wanted == VT_EMPTY) return VariantCopy(value, &it->second.second.Raw());
            return VariantChangeType(value, &it->second.second.Raw(), 0, wanted);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT Write(LPCOLESTR propertyName, VARIANT* value) override {
        if (!propertyName || !value) return E_POINTER;
        try {
            std::string name = Utf8FromOleString(propertyName);
            // The key is upper-cased while the entry keeps the name as written, so writing "Color"
            // after "COLOR" replaces both the value and the spelling.
            m_values[Upper(name)] = {name, Variant(*value)};
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // Upper-cased name mapped to the name as last written and its value; PropertyBagContents
    // reports the written spellings.
    std::map<std::string, std::pair<std::string, Variant>> m_values;
};

class TErrorLogRecorder final : public TSimpleObject<TErrorLogRecorder, IErrorLog> {
public:
    IErrorLog* Primary() { return this; }
    HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* error) override {
        try {
            // Each error becomes one line "name: description"; without an EXCEPINFO only the name
            // and colon remain.
            std::string line = Utf8FromOleString(propertyName) + ": ";
            if (error) {
                line += Utf8FromBstr(error->bstrDescription);
            }
            m_lines.push_back(std::move(line));
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    std::vector<std::string> m_lines;
};

// The cast gives null for any object of another class, so the readers below return empty results
// for a stream, bag or log not made in this file.
template <class T> T* Own(IUnknown* object) {
    // Only objects made here are asked; the caller passes what it made.
    return dynamic_cast<T*>(object);
}

} // namespace

ComPtr<IStream> CreateMemoryStream(std::vector<BYTE> bytes) {
    return ComPtr<IStream>(new TMemoryStream(std::move(bytes)));
}

std::vector<BYTE> MemoryStreamBytes(IStream* stream) {
    auto* own = Own<TMemoryStream>(stream);
    return own ? own->Bytes() : std::vector<BYTE>{};
}

ComPtr<IPropertyBag> CreateMemoryPropertyBag() {
    return ComPtr<IPropertyBag>(new TMemoryPropertyBag);
}

std::map<std::string, Variant> PropertyBagContents(IPropertyBag* bag) {
    std::map<std::string, Variant> out;
    if (auto* own = Own<TMemoryPropertyBag>(bag))
        for (const auto& [_, entry] : own->m_values)
            out.emplace(entry.first, entry.second);
    return out;
}

ComPtr<IErrorLog> CreateErrorLogRecorder() {
    return ComPtr<IErrorLog>(new TErrorLogRecorder);
}

std::vector<std::string> RecordedErrors(IErrorLog* log) {
    auto* own = Own<TErrorLogRecorder>(log);
    return own ? own->m_lines : std::vector<std::string>{};
}

extern "C" {

HRESULT kvSaveToBytes(IUnknown* object, BYTE** bytes, ULONG* size) {
    if (!object || !bytes || !size) return E_POINTER;
    *bytes = nullptr;
    *size = 0;
    try {
        ComPtr<IPersistStreamInit> persist;
        if (FAILED(object->QueryInterface(IPersistStreamInit::Iid, persist.OutVoid()))) return E_NOINTERFACE;
        ComPtr<IStream> stream = CreateMemoryStream();
        // The second argument asks the object to clear its dirty state once saved.
        if (HRESULT hr = persist->Save(stream.Get(), 1); FAILED(hr)) return hr;
        std::vector<BYTE> saved = MemoryStreamBytes(stream.Get());
        *bytes = static_cast<BYTE*>(CoTaskMemAlloc(saved.size()));
        if (!*bytes) return E_OUTOFMEMORY;
        if (!saved.empty()) std::memcpy(*bytes, saved.data(), saved.size());
        *size = static_cast<ULONG>(saved.size());
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT kvLoadFromBytes(IUnknown* object, const BYTE* bytes, ULONG size) {
    // A null buffer is accepted only with size 0, which loads from an empty stream.
    if (!object || (!bytes && size)) return E_POINTER;
    try {
        ComPtr<IPersistStreamInit> persist;
        if (FAILED(object->QueryInterface(IPersistStreamInit::Iid, persist.OutVoid()))) return E_NOINTERFACE;
        ComPtr<IStream> stream = CreateMemoryStream(std::vector<BYTE>(bytes, bytes + size));
        return persist->Load(stream.Get());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT kvCreatePropertyBag(IPropertyBag** bag) {
    if (!bag) return E_POINTER;
    try {
        *bag = CreateMemoryPropertyBag().Detach();
        return S_OK;
    } catch (...) {
        *bag = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT kvSaveToBag(IUnknown* object, IPropertyBag* bag) {
    if (!object || !bag) return E_POINTER;
    ComPtr<IPersistPropertyBag> persist;
    if (FAILED(object->QueryInterface(IPersistPropertyBag::Iid, persist.OutVoid()))) return E_NOINTERFACE;
    // Both flags are 1: the object clears its dirty state and saves all its properties.
    return persist->Save(bag, 1, 1);
}

HRESULT kvLoadFromBag(IUnknown* object, IPropertyBag* bag, BSTR* errors) {
    // errors is reset before the argument check, so the caller's output is null on every early
    // return.
    if (errors) *errors = nullptr;
    if (!object || !bag) return E_POINTER;
    try {
        ComPtr<IPersistPropertyBag> persist;
        if (FAILED(object->QueryInterface(IPersistPropertyBag::Iid, persist.OutVoid()))) return E_NOINTERFACE;
        ComPtr<IErrorLog> log = CreateErrorLogRecorder();
        // The log is read even when Load fails, so errors lists each property the object reported,
        // one line apiece ending in a newline, and the load's HRESULT is returned unchanged.
        HRESULT hr = persist->Load(bag, log.Get());
        if (errors) {
            std::string text;
            for (const auto& line : RecordedErrors(log.Get()))
                text += line + "\n";
            *errors = BstrFromUtf8(text);
        }
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // extern "C"

} // namespace kv
