#pragma once
// The identity interface alone, for exposable objects whose own automation
// interfaces live elsewhere: it lets a host hand the object back.
#include "model/TkvExposable.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class ExposableIdentity final : public IkvExposable {
public:
    explicit ExposableIdentity(TkvExposable& owner) : m_owner(owner) {}
    ExposableIdentity(const ExposableIdentity&) = delete;
    ExposableIdentity& operator=(const ExposableIdentity&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return m_owner.ObjQueryInterface(iid, object);
    }
    ULONG AddRef() override { return m_owner.ObjAddRef(); }
    ULONG Release() override { return m_owner.ObjRelease(); }
    HRESULT GetExposable(void** Result) override {
        if (!Result) return E_POINTER;
        *Result = &m_owner;
        return S_OK;
    }

    void* Find(REFIID iid) { return iid == IkvExposable::Iid ? static_cast<IkvExposable*>(this) : nullptr; }

private:
    TkvExposable& m_owner;
};

} // namespace kv
