#include "gantt/TLinkSpanIndex.h"

#include <algorithm>

namespace kv {

void TLinkSpanIndex::Assign(std::vector<TSpan> Spans, std::vector<TkvDataEntity_GridTreeNode*> Nodes,
                            uint64_t LinkChanges, const void* Tree) {
    // Links are mostly made in list order between rows in order, so the
    // spans often come sorted already.
    const auto byLo = [](const TSpan& a, const TSpan& b) { return a.Lo < b.Lo; };
    if (!std::is_sorted(Spans.begin(), Spans.end(), byLo)) std::sort(Spans.begin(), Spans.end(), byLo);
    m_spans = std::move(Spans);
    m_nodes = std::move(Nodes);
    m_blockHi.assign((m_spans.size() + BlockSize - 1) / BlockSize, INT32_MIN);
    for (size_t i = 0; i < m_spans.size(); ++i)
        m_blockHi[i / BlockSize] = std::max(m_blockHi[i / BlockSize], m_spans[i].Hi);
    m_linkChanges = LinkChanges;
    m_tree = Tree;
    m_built = true;
}

void TLinkSpanIndex::Query(int32_t First, int32_t Last, std::vector<TkvDataEntity_Link*>& Found) const {
    // Only spans that start by Last can meet the range.
    const size_t end =
        static_cast<size_t>(std::upper_bound(m_spans.begin(), m_spans.end(), Last,
                                             [](int32_t v, const TSpan& s) { return v < s.Lo; }) -
                            m_spans.begin());
    for (size_t block = 0; block * BlockSize < end; ++block) {
        if (m_blockHi[block] < First) continue;
        const size_t stop = std::min(end, (block + 1) * BlockSize);
        for (size_t i = block * BlockSize; i < stop; ++i)
            if (m_spans[i].Hi >= First) Found.push_back(m_spans[i].Link);
    }
}

} // namespace kv
