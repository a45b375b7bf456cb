/*
 * Keeps one error object per thread and implements the three error-info entry points over it.
 * TErrorInfo is a reference-counted object that serves both the reading and the writing interface,
 * and holds its text fields as BSTRs. SetErrorInfo stores an object in a thread_local slot.
 * GetErrorInfo hands the stored reference to the caller and empties the slot, so each error is
 * read at most once. SetErrorInfoText and TakeErrorInfoText wrap the create, fill, store and take
 * steps in UTF-8 strings.
 */
#include "platform/com/ErrorInfo.h"

#include <atomic>
#include <new>

#include "platform/com/Bstr.h"

namespace kv {

namespace {

class TErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::Iid || iid == IErrorInfo::Iid) {
            *object = static_cast<IErrorInfo*>(this);
        } else if (iid == ICreateErrorInfo::Iid) {
            *object = static_cast<ICreateErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

    HRESULT GetGUID(GUID* guid) override {
        if (!guid) return E_POINTER;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Give(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return Give(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return Give(m_helpFile, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        if (!helpContext) return E_POINTER;
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return Take(source, m_source); }
    HRESULT SetDescription(LPOLESTR description) override { return Take(description, m_description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return Take(helpFile, m_helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    static HRESULT Give(const Bstr& value, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(value.Get(), value.Length());
        // A null field counts as success whatever SysAllocStringLen returns; a null result for a
        // non-null field means the allocation failed.
        return (*out || !value.Get()) ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Take(LPOLESTR value, Bstr& field) {
        // A null string clears the field rather than failing.
        if (!value) {
            field.Attach(nullptr);
            return S_OK;
        }
        // The field keeps its old value when the copy cannot be allocated.
        BSTR copy = SysAllocString(value);
        if (!copy) return E_OUTOFMEMORY;
        field.Attach(copy);
        return S_OK;
    }

    // Starts at one, the reference of whoever created the object; Release deletes the object when
    // the count reaches zero.
    std::atomic<ULONG> m_refs{1};
    GUID m_guid{GUID_NULL};
    Bstr m_source;
    Bstr m_description;
    Bstr m_helpFile;
    DWORD m_helpContext{0};
};

// The thread's slot; releases what it holds when the thread ends.
struct ErrorSlot {
    IErrorInfo* info{nullptr};
    ~ErrorSlot() {
        if (info) info->Release();
    }
};
thread_local ErrorSlot t_error;

} // namespace

extern "C" {

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    // The new object is AddRef'd before the old one is released, so storing the object that is
    // already current does not free it.
    if (info) info->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = info;
    if (old) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = t_error.info;
    // The slot's reference passes to the caller, who must release it; emptying the slot makes a
    // second call return S_FALSE.
    t_error.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info) return E_INVALIDARG;
    auto* created = new (std::nothrow) TErrorInfo;
    *info = created ? static_cast<ICreateErrorInfo*>(created) : nullptr;
    return created ? S_OK : E_OUTOFMEMORY;
}

} // extern "C"

void SetErrorInfoText(const std::string& description, const std::string& source, const GUID& iid) {
    ICreateErrorInfo* create = nullptr;
    // When no object can be made, the thread's previous error stays current.
    if (FAILED(CreateErrorInfo(&create))) return;
    std::u16string d = Utf8ToUtf16(description), s = Utf8ToUtf16(source);
    create->SetDescription(d.data());
    create->SetSource(s.data());
    create->SetGUID(iid);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IErrorInfo::Iid, reinterpret_cast<void**>(&info)))) {
        // The slot takes its own reference, so both local references are released afterwards.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

std::string TakeErrorInfoText() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    Bstr description;
    info->GetDescription(description.Out());
    info->Release();
    return description.Utf8();
}

} // namespace kv
