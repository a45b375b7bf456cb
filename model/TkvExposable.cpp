/*
 * Counts host interface references and destroys the object only once its owner has called
 * DetachAndFree and no reference remains, whichever comes last.
 */
#include "model/TkvExposable.h"

namespace kv {

ULONG TkvExposable::ObjAddRef() {
    return static_cast<ULONG>(++m_externalRefCount);
}

ULONG TkvExposable::ObjRelease() {
    int32_t count = --m_externalRefCount;
    if (count == 0 && m_freePending) delete this;
    return static_cast<ULONG>(count);
}

void TkvExposable::DetachAndFree() {
    Detach();
    if (m_externalRefCount.load() == 0)
        delete this;
    else
        m_freePending = true;
}

} // namespace kv
