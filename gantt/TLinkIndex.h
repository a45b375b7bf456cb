#pragma once
// The links that name one time item as an end, kept by the links' end
// setters. Deleting an item reaches its links through here instead of
// walking the chart's link list, and an item being freed clears the ends
// that still name it, so no link is ever left pointing at freed memory.
#include <cstdint>
#include <span>

namespace kv {

class TkvDataEntity_Link;

class TLinkIndex {
public:
    TLinkIndex() = default;
    ~TLinkIndex();
    TLinkIndex(const TLinkIndex&) = delete;
    TLinkIndex& operator=(const TLinkIndex&) = delete;

    // A link naming the item at both ends is held once.
    void Add(TkvDataEntity_Link* Link);
    void Remove(TkvDataEntity_Link* Link);
    std::span<TkvDataEntity_Link* const> Links() const { return {Data(), m_size}; }
    bool Empty() const { return m_size == 0; }

private:
    // Most tasks wait for one task and are waited for by one: two links are
    // held in place, and only an item with more allocates. A chart holds an
    // item or more per row, so the index stays as small as a pointer pair.
    static constexpr uint32_t InPlace = 2;
    bool OnHeap() const { return m_capacity > InPlace; }
    TkvDataEntity_Link* const* Data() const { return OnHeap() ? m_heap : m_inPlace; }
    TkvDataEntity_Link** Data() { return OnHeap() ? m_heap : m_inPlace; }

    uint32_t m_size = 0;
    uint32_t m_capacity = InPlace;
    union {
        TkvDataEntity_Link* m_inPlace[InPlace] = {}; // not owned
        TkvDataEntity_Link** m_heap;                 // owned while OnHeap; the links not owned
    };
};

} // namespace kv
