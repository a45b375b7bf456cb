#pragma once
// The rows of one Gantt control, in order of creation: tree rows and grid
// rows side by side, of which only those of the shown kind are active.
// A grid node carries its row itself; a tree node's row is a hash lookup;
// finding the row at a height searches only the rows the last paint placed.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gantt/GantRowListAutomation.h"
#include "gantt/TGantRow.h"
#include "model/ExposableIdentity.h"

namespace kv {

class TkvGant_ComBasic;

class TGantRowList : public TkvExposable {
public:
    explicit TGantRowList(TkvGant_ComBasic* Gantt) : Gantt(Gantt) {}

    // Disposes of every row, the last first, and forgets the control.
    void Detach() override;

    int Count() const { return static_cast<int>(m_slots.size()) - m_gone; }
    // Nil outside 0..Count-1.
    TGantRow* GantRow(int Index) const;
    // The first row with Rect.Top < Y < Rect.Bottom: the edge lines belong to no row.
    TGantRow* FindRowFromY(int theYCoord) const;
    TGantRow* FindRowFromTreeNode(const TkvDataEntity_Tree* theNode) const;
    // The row the node carries.
    TGantRow* FindRowFromGridNode(const TkvDataEntity_GridTreeNode* theNode) const;
    // The last row whose node carries that very object.
    TGantRow* FindRowFromTreeNodeDataEntityUserReference(IDispatch* theUserReference) const;
    TGantRow* AddRowFor(TkvDataEntity_Tree* TreeNode, TkvDataEntity_GridTreeNode* GridNode);
    void RemoveRowFor(TkvDataEntity_Tree* TreeNode);
    void RemoveRowForGridNode(TkvDataEntity_GridTreeNode* GridNode);

    // Brings every active row's Rect up to date, visiting only the rows shown
    // now or at the last paint; Shown is the rows now shown, top to bottom.
    void UpdateRects(const std::vector<TGantRow*>& Shown);
    // The rows placed by the last paint, top to bottom.
    const std::vector<TGantRow*>& ShownRows() const { return m_shown; }
    // Every row goes back to no rectangle (the kind of rows shown changed).
    void ForgetRects();
    // Unbinds every row from its grid node, both ways: the grid's nodes are
    // about to go before the rows.
    void ForgetGridNodes();

    TkvGant_ComBasic* Gantt = nullptr; // not owned

    // The list's interface, without a reference added.
    IGantRowList* Interface() { return &m_automation; }
    IUnknown* Identity() override { return static_cast<IGantRowList*>(&m_automation); }

protected:
    ~TGantRowList() override;
    void* FindInterface(REFIID iid) override {
        if (iid == IGantRowList::Iid || iid == IDispatch::Iid)
            return static_cast<IGantRowList*>(&m_automation);
        return m_identity.Find(iid);
    }

private:
    void Dispose(TGantRow* Row);

    // A slot holds a row, or, once the row has gone, the row's list order
    // shifted left and tagged in the low bit: the slots stay sorted by list
    // order, so a row is found by a binary search and a removal from anywhere
    // costs no shifting. The gone slots are squeezed out once they are as
    // many as the rows, or when a row is asked for by index.
    static bool IsGone(uintptr_t Slot) { return (Slot & 1) != 0; }
    static TGantRow* RowOf(uintptr_t Slot) {
        return IsGone(Slot) ? nullptr : reinterpret_cast<TGantRow*>(Slot);
    }
    static uint64_t OrderOf(uintptr_t Slot) { return IsGone(Slot) ? Slot >> 1 : RowOf(Slot)->ListOrder; }
    void Squeeze() const;
    // Calls Visit for every row still in the list, first to last.
    template <class F> void ForEachRow(F&& Visit) const {
        for (uintptr_t slot : m_slots)
            if (!IsGone(slot)) Visit(RowOf(slot));
    }

    mutable std::vector<uintptr_t> m_slots; // the rows owned: DetachAndFree
    mutable int m_gone = 0;
    std::unordered_map<const TkvDataEntity_Tree*, TGantRow*> m_byTreeNode;
    std::vector<TGantRow*> m_shown;
    // Rows made for a node that already had one: only then does a removal
    // look for the node's next row.
    int m_sharedTreeNodes = 0;
    uint64_t m_nextListOrder = 0;
    ExposableIdentity m_identity{*this};
    GantRowListAutomation m_automation{*this, *this};
};

} // namespace kv
