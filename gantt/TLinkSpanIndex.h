#pragma once
// Where a grid-mode chart's links run: each link whose two ends lie in rows
// of the grid tree, keyed by the span between its ends' places in the
// tree's order. A link between two rows out of view on either side of it
// crosses the area, so a paint needs every link whose span meets the rows in
// view; this answers that without walking the link list. The order counts
// every node, collapsed or not, so expanding, collapsing and scrolling leave
// the spans as they are; what moves a node, an item or a link end makes the
// chart build the index again before its next paint.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class TkvDataEntity_GridTreeNode;
class TkvDataEntity_Link;

class TLinkSpanIndex {
public:
    struct TSpan {
        int32_t Lo = 0;                     // the earlier end's place in the tree's order
        int32_t Hi = 0;                     // the later end's
        TkvDataEntity_Link* Link = nullptr; // not owned
    };
    TLinkSpanIndex() = default;
    TLinkSpanIndex(const TLinkSpanIndex&) = delete;
    TLinkSpanIndex& operator=(const TLinkSpanIndex&) = delete;

    // Whether the index was built since the last Invalidate, at the given
    // count of link changes and from the nodes of that tree.
    bool Current(uint64_t LinkChanges, const void* Tree) const {
        return m_built && m_linkChanges == LinkChanges && m_tree == Tree;
    }
    void Invalidate() { m_built = false; }
    // Takes the spans, in any order, and the nodes in the tree's order (a
    // node's place is its index there); lets go of what it held before.
    void Assign(std::vector<TSpan> Spans, std::vector<TkvDataEntity_GridTreeNode*> Nodes,
                uint64_t LinkChanges, const void* Tree);

    // The nodes in the tree's order, as of the last build.
    const std::vector<TkvDataEntity_GridTreeNode*>& Nodes() const { return m_nodes; }
    // Appends the links whose span meets First..Last, in no particular order:
    // those not wholly before First nor wholly after Last, which with Last
    // = First - 1 are the spans that pass between the two.
    void Query(int32_t First, int32_t Last, std::vector<TkvDataEntity_Link*>& Found) const;

private:
    // Spans sorted by Lo, and the highest Hi of every block of them: a query
    // skips a block that ends before First in one comparison.
    static constexpr size_t BlockSize = 32;
    std::vector<TSpan> m_spans;
    std::vector<int32_t> m_blockHi;
    std::vector<TkvDataEntity_GridTreeNode*> m_nodes; // not owned
    uint64_t m_linkChanges = 0;
    const void* m_tree = nullptr; // only compared
    bool m_built = false;
};

} // namespace kv
