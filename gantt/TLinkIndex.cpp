#include "gantt/TLinkIndex.h"

#include <algorithm>

namespace kv {

void TLinkIndex::Add(TkvDataEntity_Link* Link) {
    if (std::find(m_links.begin(), m_links.end(), Link) == m_links.end()) m_links.push_back(Link);
}

void TLinkIndex::Remove(TkvDataEntity_Link* Link) {
    auto it = std::find(m_links.begin(), m_links.end(), Link);
    if (it == m_links.end()) return;
    *it = m_links.back();
    m_links.pop_back();
}

} // namespace kv
