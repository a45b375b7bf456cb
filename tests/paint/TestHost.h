#pragma once
// A stand-in for the container of an embedded control: the control object
// (IOleObject) hands out its client site, whose IDispatch answers the
// ambient user mode. Each piece can be left out to play a poor container.
#include <atomic>
#include <optional>

#include "platform/com/ComPtr.h"
#include "platform/com/OleObject.h"

namespace kv::test {

// Reference counting shared by the stand-ins.
template <class Self> class Counted {
public:
    ULONG AddRefImpl() { return ++m_refs; }
    ULONG ReleaseImpl() {
        ULONG left = --m_refs;
        if (left == 0) delete static_cast<Self*>(this);
        return left;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

class TestSite final : public IOleClientSite, public IDispatch, public Counted<TestSite> {
public:
    // With no mode the site's IDispatch does not know the property; without
    // dispatch the site answers no IDispatch at all.
    TestSite(std::optional<bool> userMode, bool dispatch) : m_userMode(userMode), m_dispatch(dispatch) {}

    void SetUserMode(std::optional<bool> mode) { m_userMode = mode; }
    int Reads() const { return m_reads; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid == IUnknown::Iid || iid == IOleClientSite::Iid)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IDispatch::Iid && m_dispatch)
            *object = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(int32_t) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        ++m_reads;
        if (id != DISPID_AMBIENT_USERMODE || !(flags & DISPATCH_PROPERTYGET) || !m_userMode)
            return DISP_E_MEMBERNOTFOUND;
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = *m_userMode ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }

private:
    std::optional<bool> m_userMode;
    bool m_dispatch;
    int m_reads = 0;
};

class TestHostObject final : public TOleObjectBase, public Counted<TestHostObject> {
public:
    // site may be null: a control object not yet placed in a container.
    explicit TestHostObject(TestSite* site) : m_site(site) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != IUnknown::Iid && iid != IOleObject::Iid) return E_NOINTERFACE;
        *object = static_cast<IOleObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT SetClientSite(IOleClientSite* site) override {
        m_site = ComPtr<IOleClientSite>(site);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override {
        *site = m_site.Get();
        if (!*site) return E_FAIL;
        (*site)->AddRef();
        return S_OK;
    }

private:
    ComPtr<IOleClientSite> m_site;
};

// An object that is no embedded control at all.
class TestPlainObject final : public IUnknown, public Counted<TestPlainObject> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != IUnknown::Iid) return E_NOINTERFACE;
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
};

} // namespace kv::test
