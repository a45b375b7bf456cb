/*
 * Holds two link pointers inline and moves to a heap array that doubles once a third arrives.
 */
#include "gantt/TLinkIndex.h"

#include <algorithm>
#include <memory>

namespace kv {

TLinkIndex::~TLinkIndex() {
    if (OnHeap()) delete[] m_heap;
}

void TLinkIndex::Add(TkvDataEntity_Link* Link) {
    TkvDataEntity_Link** data = Data();
    if (std::find(data, data + m_size, Link) != data + m_size) return;
    if (m_size == m_capacity) {
        const uint32_t capacity = m_capacity * 2;
        auto grown = std::make_unique<TkvDataEntity_Link*[]>(capacity);
        // The copy must come before m_heap is written, as m_heap shares storage with the inline
        // slots.
        std::copy(data, data + m_size, grown.get());
        if (OnHeap()) delete[] m_heap;
        m_heap = grown.release();
        m_capacity = capacity;
    }
    Data()[m_size++] = Link;
}

void TLinkIndex::Remove(TkvDataEntity_Link* Link) {
    TkvDataEntity_Link** data = Data();
    TkvDataEntity_Link** it = std::find(data, data + m_size, Link);
    if (it == data + m_size) return;
    // The order carries no meaning: the last takes the place.
    *it = data[--m_size];
}

} // namespace kv
