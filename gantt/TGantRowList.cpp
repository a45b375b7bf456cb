#include "gantt/TGantRowList.h"

#include <algorithm>

#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvDataEntity_GridTreeNode.h"
#include "tree/TkvDataEntity_Tree.h"

namespace kv {

TGantRowList::~TGantRowList() = default;

void TGantRowList::Detach() {
    m_shown.clear();
    while (!m_rows.empty()) {
        TGantRow* row = m_rows.back();
        m_rows.pop_back();
        row->DetachAndFree();
    }
    m_byTreeNode.clear();
    Gantt = nullptr;
}

TGantRow* TGantRowList::GantRow(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return m_rows[Index];
}

TGantRow* TGantRowList::FindRowFromY(int theYCoord) const {
    // The shown rows stand top to bottom without overlapping: the first whose
    // bottom lies below Y is the only candidate.
    auto it = std::upper_bound(m_shown.begin(), m_shown.end(), theYCoord,
                               [](int y, const TGantRow* row) { return y < row->Rect.Bottom; });
    if (it == m_shown.end()) return nullptr;
    const TRect& r = (*it)->Rect;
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
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        TGantRow* row = *it;
        if (row->TreeNode && row->TreeNode->UserReference().Get() == theUserReference) return row;
    }
    return nullptr;
}

TGantRow* TGantRowList::AddRowFor(TkvDataEntity_Tree* TreeNode, TkvDataEntity_GridTreeNode* GridNode) {
    if (!Gantt) return nullptr;
    TGantRow* row = Gantt->OnCreateGantRow ? Gantt->OnCreateGantRow(this, TreeNode, GridNode)
                                           : Gantt->CreateRow(TreeNode, GridNode);
    if (!row) return nullptr;
    row->ListOrder = ++m_nextListOrder;
    m_rows.push_back(row);
    if (TreeNode && !m_byTreeNode.emplace(TreeNode, row).second) ++m_sharedTreeNodes;
    if (GridNode) GridNode->GantRow = row;
    if (Gantt->OnAfterAddGantRow) Gantt->OnAfterAddGantRow(this, row);
    return row;
}

void TGantRowList::Dispose(TGantRow* Row) {
    if (Gantt && Gantt->OnBeforeFreeGantRow) Gantt->OnBeforeFreeGantRow(this, Row);
    if (Gantt) Gantt->ForgetRow(Row);
    // Rows leave mostly from the end (lists clear from their last item).
    auto it = std::find(m_rows.rbegin(), m_rows.rend(), Row);
    if (it != m_rows.rend()) m_rows.erase(std::next(it).base());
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
        for (TGantRow* other : m_rows)
            if (other != row && other->TreeNode == TreeNode) {
                m_byTreeNode.emplace(TreeNode, other);
                --m_sharedTreeNodes;
                break;
            }
    Dispose(row);
}

void TGantRowList::RemoveRowForGridNode(TkvDataEntity_GridTreeNode* GridNode) {
    TGantRow* row = GridNode ? GridNode->GantRow : nullptr;
    if (!row) return;
    GridNode->GantRow = nullptr;
    Dispose(row);
}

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
    for (TGantRow* row : m_rows)
        if (row->GridNode) {
            if (row->GridNode->GantRow == row) row->GridNode->GantRow = nullptr;
            row->GridNode = nullptr;
        }
}

void TGantRowList::ForgetRects() {
    for (TGantRow* row : m_rows)
        row->Rect = {-1, -1, -1, -1};
    m_shown.clear();
}

} // namespace kv
