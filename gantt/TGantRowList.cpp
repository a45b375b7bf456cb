/*
 * Owns the rows of one Gantt control in a vector of tagged slots sorted by list order. Alongside
 * it are a tree-node hash, the grid nodes' back pointers, and the list of rows the last paint
 * placed. AddRowFor gives each row the next list order and registers it in all of these. Dispose
 * and the Remove calls undo that, marking a slot gone in place and squeezing the marks out later.
 * UpdateRects must run for FindRowFromY to see current rows.
 */
#include "gantt/TGantRowList.h"

#include <algorithm>

#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvDataEntity_GridTreeNode.h"
#include "tree/TkvDataEntity_Tree.h"

namespace kv {

TGantRowList::~TGantRowList() = default;

// Gone slots are popped as well, each one lowering m_gone, so the count reaches zero together with
// the slots.
void TGantRowList::Detach() {
    m_shown.clear();
    while (!m_slots.empty()) {
        uintptr_t slot = m_slots.back();
        m_slots.pop_back();
        if (IsGone(slot))
            --m_gone;
        else
            RowOf(slot)->DetachAndFree();
    }
    m_byTreeNode.clear();
    Gantt = nullptr;
}

TGantRow* TGantRowList::GantRow(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    // Indices count live rows only, so the marks must be squeezed out before indexing.
    if (m_gone > 0) Squeeze();
    return RowOf(m_slots[static_cast<size_t>(Index)]);
}

void TGantRowList::Squeeze() const {
    std::erase_if(m_slots, [](uintptr_t slot) { return IsGone(slot); });
    m_gone = 0;
}

TGantRow* TGantRowList::FindRowFromY(int theYCoord) const {
    // The shown rows stand top to bottom without overlapping: the first whose
    // bottom lies below Y is the only candidate.
    auto it = std::upper_bound(m_shown.begin(), m_shown.end(), theYCoord,
                               [](int y, const TGantRow* row) { return y < row->Rect.Bottom; });
    if (it == m_shown.end()) return nullptr;
    const TRect& r = (*it)->Rect;
    // A Y on a row's top or bottom edge gives nil. For example, with rows 0..20 and 20..40, Y 20
    // picks the second row by its bottom, and 20 is not above that row's top.
    return r.Top < theYCoord && theYCoord < r.Bottom ? *it : nullptr;
}

TGantRow* TGantRowList::FindRowFromTreeNode(const TkvDataEntity_Tree* theNode) const {
    if (!theNode) return nullptr;
    auto it = m_byTreeNode.find(theNode);
    return it == m_byTreeNode.end() ? nullptr : it->second;
}

TGantRow* TGantRowList::FindRowFromGridNode(const TkvDataEntity_GridTreeNode* theNode) const {
    return theNode ? theNode->GantRow : nullptr;
}

TGantRow* TGantRowList::FindRowFromTreeNodeDataEntityUserReference(IDispatch* theUserReference) const {
    // Walks from the last slot and skips gone ones, so the newest matching row wins.
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) {
        TGantRow* row = RowOf(*it);
        if (row && row->TreeNode && row->TreeNode->UserReference().Get() == theUserReference) return row;
    }
    return nullptr;
}

TGantRow* TGantRowList::AddRowFor(TkvDataEntity_Tree* TreeNode, TkvDataEntity_GridTreeNode* GridNode) {
    if (!Gantt) return nullptr;
    TGantRow* row = Gantt->OnCreateGantRow ? Gantt->OnCreateGantRow(this, TreeNode, GridNode)
                                           : Gantt->CreateRow(TreeNode, GridNode);
    if (!row) return nullptr;
    // List orders only grow, which keeps m_slots sorted for the binary search in Dispose.
    row->ListOrder = ++m_nextListOrder;
    m_slots.push_back(reinterpret_cast<uintptr_t>(row));
    // A second row for the same tree node leaves the first row in the hash and is counted as
    // shared.
    if (TreeNode && !m_byTreeNode.emplace(TreeNode, row).second) ++m_sharedTreeNodes;
    if (GridNode) GridNode->GantRow = row;
    if (Gantt->OnAfterAddGantRow) Gantt->OnAfterAddGantRow(this, row);
    return row;
}

void TGantRowList::Dispose(TGantRow* Row) {
    if (Gantt && Gantt->OnBeforeFreeGantRow) Gantt->OnBeforeFreeGantRow(this, Row);
    if (Gantt) Gantt->ForgetRow(Row);
    // Rows leave from anywhere (a host deletes its first nodes one by one,
    // a list clears from its last): the slot is found by list order and
    // marked, and the marks are squeezed out in one sweep later.
    auto it = std::lower_bound(m_slots.begin(), m_slots.end(), Row->ListOrder,
                               [](uintptr_t slot, uint64_t order) { return OrderOf(slot) < order; });
    // The slot found belongs to this row only if it still holds the row's pointer; otherwise no
    // slot changes, but the row is still freed.
    if (it != m_slots.end() && *it == reinterpret_cast<uintptr_t>(Row)) {
        // The last slot is simply dropped. Any other slot becomes the order shifted left with the
        // low bit set, so order 5 becomes 11, and OrderOf still sorts it.
        if (std::next(it) == m_slots.end()) {
            m_slots.pop_back();
        } else {
            *it = (Row->ListOrder << 1) | 1;
            // Once the marks reach the live row count, they are swept out in one pass.
            if (++m_gone >= Count()) Squeeze();
        }
    }
    auto shown = std::find(m_shown.begin(), m_shown.end(), Row);
    if (shown != m_shown.end()) m_shown.erase(shown);
    Row->DetachAndFree();
}

void TGantRowList::RemoveRowFor(TkvDataEntity_Tree* TreeNode) {
    auto it = m_byTreeNode.find(TreeNode);
    if (it == m_byTreeNode.end()) return;
    TGantRow* row = it->second;
    m_byTreeNode.erase(it);
    // Another row of the same node, should there be one, is found from now on.
    if (m_sharedTreeNodes > 0)
        for (uintptr_t slot : m_slots) {
            // This linear scan runs only while shared nodes are counted, and it stops at the first
            // other row of the node.
            TGantRow* other = RowOf(slot);
            if (other && other != row && other->TreeNode == TreeNode) {
                m_byTreeNode.emplace(TreeNode, other);
                --m_sharedTreeNodes;
                break;
            }
        }
    Dispose(row);
}

void TGantRowList::RemoveRowForGridNode(TkvDataEntity_GridTreeNode* GridNode) {
    TGantRow* row = GridNode ? GridNode->GantRow : nullptr;
    if (!row) return;
    GridNode->GantRow = nullptr;
    Dispose(row);
}

// The rectangles of the previously shown rows are reset first, so a row that left the screen keeps
// no stale rectangle. Only rows that get a rectangle join m_shown, in Shown's order.
void TGantRowList::UpdateRects(const std::vector<TGantRow*>& Shown) {
    for (TGantRow* row : m_shown)
        row->Rect = {-1, -1, -1, -1};
    m_shown.clear();
    for (TGantRow* row : Shown) {
        row->UpdateRect();
        if (row->Rect.Top != -1 || row->Rect.Bottom != -1) m_shown.push_back(row);
    }
}

void TGantRowList::ForgetGridNodes() {
    ForEachRow([](TGantRow* row) {
        if (row->GridNode) {
            // The node's pointer is cleared only while it still points at this row.
            if (row->GridNode->GantRow == row) row->GridNode->GantRow = nullptr;
            row->GridNode = nullptr;
        }
    });
}

void TGantRowList::ForgetRects() {
    ForEachRow([](TGantRow* row) { row->Rect = {-1, -1, -1, -1}; });
    m_shown.clear();
}

} // namespace kv
