#pragma once
// Base of every object that the host can hold through an interface: data
// entities, data lists and the multi-level lists. The owner never deletes such
// an object directly; it calls DetachAndFree, and the object outlives its owner
// for as long as references to it remain.
#include <atomic>
#include <cstdint>

#include "platform/com/AutoObject.h"

namespace kv {

class TkvExposable : public TAutoObject {
public:
    TkvExposable() = default;
    TkvExposable(const TkvExposable&) = delete;
    TkvExposable& operator=(const TkvExposable&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override { return ObjQueryInterface(iid, object); }
    ULONG AddRef() override { return ObjAddRef(); }
    ULONG Release() override { return ObjRelease(); }

    // Count the references held through the object's interfaces. A count
    // reaching 0 frees the object only once its owner has let it go.
    ULONG ObjAddRef() override;
    ULONG ObjRelease() override;

    // Unlinks the object from its owner and sends what its leaving causes.
    virtual void Detach() = 0;

    // The only way an owner lets an exposable object go: detached at once,
    // destroyed now or at its last external release.
    void DetachAndFree();

    int32_t ExternalRefCount() const { return m_externalRefCount.load(); }
    bool FreePending() const { return m_freePending; }

    std::string ErrorSource() const override { return "kvMorvaxControl"; }

protected:
    ~TkvExposable() override = default;

private:
    std::atomic<int32_t> m_externalRefCount{0};
    bool m_freePending{false};
};

} // namespace kv
