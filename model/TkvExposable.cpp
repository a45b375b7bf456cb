#include "model/TkvExposable.h"

namespace kv {

int32_t TkvExposable::ObjAddRef() {
    return ++m_externalRefCount;
}

int32_t TkvExposable::ObjRelease() {
    int32_t count = --m_externalRefCount;
    if (count == 0 && m_freePending) delete this;
    return count;
}

void TkvExposable::DetachAndFree() {
    Detach();
    if (m_externalRefCount.load() == 0)
        delete this;
    else
        m_freePending = true;
}

} // namespace kv
