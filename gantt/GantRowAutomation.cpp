/*
 * Implements the row automation template once for every interface version. IUnknown calls go to
 * the row object, each Auto_ member forwards to a TGantRow method or field, and two macros write
 * the get and put pairs of plain flag and integer fields. The definitions live here, so the
 * explicit instantiations at the end fix which versions exist.
 */
#include "gantt/GantRowAutomation.h"

#include "gantt/TGantRow.h"
#include "platform/com/OleAuto.h"
#include "tree/TkvDataEntity_Tree.h"

namespace kv {

namespace {
VARIANT_BOOL ToVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}
// Skips a nil out pointer; VariantClear releases whatever the VARIANT held before it becomes a
// VT_I4.
void PutInteger(VARIANT* out, int32_t value) {
    if (!out) return;
    VariantClear(out);
    out->vt = VT_I4;
    out->lVal = value;
}
} // namespace

template <class I> HRESULT GantRowAutomation<I>::QueryInterface(REFIID iid, void** object) {
    return m_row.ObjQueryInterface(iid, object);
}
template <class I> ULONG GantRowAutomation<I>::AddRef() {
    return m_row.ObjAddRef();
}
template <class I> ULONG GantRowAutomation<I>::Release() {
    return m_row.ObjRelease();
}

template <class I> void GantRowAutomation<I>::Auto_SetUseSubCols(int32_t n) {
    m_row.SetUseSubCols(n);
}
template <class I> void GantRowAutomation<I>::Auto_DataListOnSubCol(int32_t layer, int32_t lane) {
    m_row.DataListOnSubCol(layer, lane);
}
// Like Auto_get_TreeNode below, nil when the row has none; otherwise AddRef'd, so the caller owns
// the returned reference.
template <class I> IkvDataList2lev* GantRowAutomation<I>::Auto_get_DataLists() {
    IkvDataList2lev* lists = m_row.DataLists ? m_row.DataLists->Interface() : nullptr;
    if (lists) lists->AddRef();
    return lists;
}
template <class I> IkvDataEntity* GantRowAutomation<I>::Auto_get_TreeNode() {
    IkvDataEntity* node = m_row.TreeNode ? m_row.TreeNode->Interface() : nullptr;
    if (node) node->AddRef();
    return node;
}
template <class I> VARIANT_BOOL GantRowAutomation<I>::Auto_get_Visible() {
    return ToVariantBool(m_row.IsVisible());
}
template <class I> int32_t GantRowAutomation<I>::Auto_get_DrawLayerStart() {
    return m_row.DrawLayerStart();
}
template <class I> void GantRowAutomation<I>::Auto_put_DrawLayerStart(int32_t Value) {
    m_row.SetDrawLayerStart(Value);
}
template <class I> VARIANT_BOOL GantRowAutomation<I>::Auto_get_CollisionDetect() {
    return ToVariantBool(m_row.CollisionDetect());
}
template <class I> void GantRowAutomation<I>::Auto_put_CollisionDetect(VARIANT_BOOL Value) {
    // Any nonzero VARIANT_BOOL counts as true; the value goes through SetCollisionDetect rather
    // than straight into a field.
    m_row.SetCollisionDetect(Value != 0);
}
template <class I> void GantRowAutomation<I>::Auto_GetRect(VARIANT* Top, VARIANT* Left, VARIANT* Bottom,
                                                          VARIANT* Right) {
    // Each side is written independently, so the caller may pass nil for the ones it does not
    // want.
    PutInteger(Top, m_row.Rect.Top);
    PutInteger(Left, m_row.Rect.Left);
    PutInteger(Bottom, m_row.Rect.Bottom);
    PutInteger(Right, m_row.Rect.Right);
}
template <class I> int32_t GantRowAutomation<I>::Auto_get_SubColCount() {
    return m_row.SubColCount;
}

// The put stores Value != 0 straight into the field, so any nonzero VARIANT_BOOL sets the flag and
// no row setter runs; the get maps it back to VARIANT_TRUE or VARIANT_FALSE.
#define KV_ROW_BOOL(Name)                                                                                    \
    template <class I> VARIANT_BOOL GantRowAutomation<I>::Auto_get_##Name() { return ToVariantBool(m_row.Name); } \
    template <class I> void GantRowAutomation<I>::Auto_put_##Name(VARIANT_BOOL Value) { m_row.Name = Value != 0; }
// Integers are stored as given, with no range check.
#define KV_ROW_INT(Name)                                                                                     \
    template <class I> int32_t GantRowAutomation<I>::Auto_get_##Name() { return m_row.Name; }               \
    template <class I> void GantRowAutomation<I>::Auto_put_##Name(int32_t Value) { m_row.Name = Value; }

KV_ROW_BOOL(TimeItems_CanResize)
KV_ROW_BOOL(DragEnable)
KV_ROW_BOOL(TimeItems_CanMove)
KV_ROW_BOOL(CollisionDetectBetweenLayers)
KV_ROW_BOOL(TimeItems_CanChangeRow)
KV_ROW_INT(TimeItems_SelectionColor)
KV_ROW_BOOL(TimeItems_HasSelectHandles)
KV_ROW_BOOL(TimeItems_HasFocusRect)
KV_ROW_BOOL(IncreaseRowHeightOnCollision)
KV_ROW_INT(IncreaseRowHeightOnCollision_SuggestedHeightPerItem)
KV_ROW_BOOL(DataListOnSubColUse)

#undef KV_ROW_BOOL
#undef KV_ROW_INT

template class GantRowAutomation<IGantRow>;
// With IGantRow's just above, these are the only versions for which the members defined here
// exist.
template class GantRowAutomation<IkvGantRow2>;
template class GantRowAutomation<IkvGantRow3>;

} // namespace kv
