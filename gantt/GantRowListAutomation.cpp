/*
 * Answers row-list queries for automation by calling the list and handing each found row out
 * through GiveRow, which turns a nil row into a nil result.
 */
#include "gantt/GantRowListAutomation.h"

#include "gantt/TGantRowList.h"
#include "model/ExposableFrom.h"
#include "tree/TkvDataEntity_Tree.h"

namespace kv {

namespace {
// The row's first interface with a reference for the caller; nil for nil.
IGantRow* GiveRow(TGantRow* row) {
    IGantRow* result = nullptr;
    // Goes through ObjQueryInterface, so the row's own reference count supplies the caller's
    // reference.
    if (row) row->ObjQueryInterface(IGantRow::Iid, reinterpret_cast<void**>(&result));
    return result;
}
} // namespace

HRESULT GantRowListAutomation::QueryInterface(REFIID iid, void** object) {
    return m_list.ObjQueryInterface(iid, object);
}
ULONG GantRowListAutomation::AddRef() {
    return m_list.ObjAddRef();
}
ULONG GantRowListAutomation::Release() {
    return m_list.ObjRelease();
}

IGantRow* GantRowListAutomation::Auto_FindRowFromY(int32_t theYCoord) {
    return GiveRow(m_list.FindRowFromY(theYCoord));
}

IGantRow* GantRowListAutomation::Auto_FindRowFromTreeNode(IkvDataEntity* theNode) {
    // The entity goes through ExposableFrom<TkvDataEntity_Tree> before the list is searched.
    return GiveRow(m_list.FindRowFromTreeNode(ExposableFrom<TkvDataEntity_Tree>(theNode, "a tree node")));
}

IGantRow* GantRowListAutomation::Auto_FindRowFromTreeNodeDataEntityUserReference(IDispatch* theUserReference) {
    return GiveRow(m_list.FindRowFromTreeNodeDataEntityUserReference(theUserReference));
}

int32_t GantRowListAutomation::Auto_Count() {
    return m_list.Count();
}

// The index is passed to the list unchecked.
IGantRow* GantRowListAutomation::Auto_get_GantRow(int32_t index) {
    return GiveRow(m_list.GantRow(index));
}

} // namespace kv
