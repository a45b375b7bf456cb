#include "model/TkvBeginUpdate.h"

#include <utility>

namespace kv {

TkvBeginUpdate::TkvBeginUpdate(THandler OnBegin, THandler OnEnd)
    : m_onBegin(std::move(OnBegin)), m_onEnd(std::move(OnEnd)) {}

TkvBeginUpdate::~TkvBeginUpdate() {
    if (!m_begun || !m_onEnd) return;
    // Closing the bracket runs while the scope unwinds, perhaps from another
    // failure: a failure of its own cannot be reported from here.
    try {
        m_onEnd();
    } catch (...) {
    }
}

void TkvBeginUpdate::BeginOnce() {
    if (m_begun) return;
    if (m_onBegin) m_onBegin();
    m_begun = true;
}

} // namespace kv
