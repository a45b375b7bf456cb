#pragma once
// The links that name one time item as an end, kept by the links' end
// setters. Deleting an item reaches its links through here instead of
// walking the chart's link list, and an item being freed clears the ends
// that still name it, so no link is ever left pointing at freed memory.
#include <vector>

namespace kv {

class TkvDataEntity_Link;

class TLinkIndex {
public:
    TLinkIndex() = default;
    TLinkIndex(const TLinkIndex&) = delete;
    TLinkIndex& operator=(const TLinkIndex&) = delete;

    // A link naming the item at both ends is held once.
    void Add(TkvDataEntity_Link* Link);
    void Remove(TkvDataEntity_Link* Link);
    const std::vector<TkvDataEntity_Link*>& Links() const { return m_links; }
    bool Empty() const { return m_links.empty(); }

private:
    // Few links per item, so a vector beats any set.
    std::vector<TkvDataEntity_Link*> m_links; // not owned
};

} // namespace kv
