/*
 * Exposes one row draw layer to automation by forwarding. Reference counting and interface queries
 * go to the layer object itself, the list members go to the layer's list interface through List(),
 * and only get_Row adds anything: it maps the layer's row pointer to that row's interface.
 */
#include "gantt/GantLayerAutomation.h"

#include "gantt/TGantRow.h"
#include "gantt/TkvDataList_GantRow.h"

namespace kv {

// The wrapper keeps no count of its own, so its lifetime is the layer's.
HRESULT GantLayerAutomation::QueryInterface(REFIID iid, void** object) {
    return m_layer.ObjQueryInterface(iid, object);
}
ULONG GantLayerAutomation::AddRef() {
    return m_layer.ObjAddRef();
}
ULONG GantLayerAutomation::Release() {
    return m_layer.ObjRelease();
}

// Dereferences Interface() with no check, so the layer must have a list interface whenever a list
// member is called.
IkvDataList& GantLayerAutomation::List() {
    return *m_layer.Interface();
}

// The list's own members: its interface answers them.
HRESULT GantLayerAutomation::Sort(VARIANT_BOOL theDescending) {
    return List().Sort(theDescending);
}
HRESULT GantLayerAutomation::ClearSelections() {
    return List().ClearSelections();
}
HRESULT GantLayerAutomation::Add(IkvDataEntity** Result) {
    return List().Add(Result);
}
HRESULT GantLayerAutomation::Clear() {
    return List().Clear();
}
HRESULT GantLayerAutomation::Count(int32_t* Result) {
    return List().Count(Result);
}
HRESULT GantLayerAutomation::Delete(int32_t theIndex) {
    return List().Delete(theIndex);
}
HRESULT GantLayerAutomation::Remove(IkvDataEntity* theDataEntity) {
    return List().Remove(theDataEntity);
}
HRESULT GantLayerAutomation::IndexOf(IkvDataEntity* theDataEntity, int32_t* Result) {
    return List().IndexOf(theDataEntity, Result);
}
HRESULT GantLayerAutomation::get_Items(int32_t index, IkvDataEntity** Value) {
    return List().get_Items(index, Value);
}
HRESULT GantLayerAutomation::FindFromUserVariantReference(VARIANT theVariant, IkvDataEntity** Result) {
    return List().FindFromUserVariantReference(theVariant, Result);
}
HRESULT GantLayerAutomation::FindFromUserIntegerReference(int32_t theInt, IkvDataEntity** Result) {
    return List().FindFromUserIntegerReference(theInt, Result);
}
HRESULT GantLayerAutomation::FindFromUserReference(IDispatch* theDisp, IkvDataEntity** Result) {
    return List().FindFromUserReference(theDisp, Result);
}
HRESULT GantLayerAutomation::Insert(int32_t index, IkvDataEntity** Result) {
    return List().Insert(index, Result);
}
HRESULT GantLayerAutomation::Move(int32_t oldindex, int32_t newindex) {
    return List().Move(oldindex, newindex);
}

HRESULT GantLayerAutomation::get_Row(IkvGantRow3** Value) {
    // A nil out pointer gets E_POINTER; a layer with no row answers S_OK with nil. The interface
    // is AddRef'd, so the caller owns one reference, and any prior *Value is overwritten without
    // release.
    if (!Value) return E_POINTER;
    IkvGantRow3* row = m_layer.Row ? m_layer.Row->Interface() : nullptr;
    if (row) row->AddRef();
    *Value = row;
    return S_OK;
}

} // namespace kv
