/*
 * Declares the row automation wrapper as a template over the interface it implements, passing
 * itself to the TGuardedImpl base. It holds references to the row and to the row's automation
 * object and owns neither; IUnknown calls go to the row, and SafeCall hands a body and an
 * interface id to that automation object.
 */
#pragma once
// The interfaces through which a host holds a Gantt row, one function table
// per interface version; every reference counts on the row.
#include "platform/com/AutoObject.h"
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

// Only referred to here, so declaring it is enough.
class TGantRow;

template <class I> class GantRowAutomation final : public TGuardedImpl<I, GantRowAutomation<I>> {
public:
    // Object is the row itself, as the automation object that keeps the error info.
    GantRowAutomation(TGantRow& owner, TAutoObject& object) : m_row(owner), m_object(object) {}
    // Copy and assignment are deleted, so each wrapper stays bound to the row it was built with.
    GantRowAutomation(const GantRowAutomation&) = delete;
    GantRowAutomation& operator=(const GantRowAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Marked noexcept, so an exception leaving m_object.SafeCall would call std::terminate.
    template <class F> HRESULT SafeCall(REFIID iid, F&& body) noexcept {
        return m_object.SafeCall(iid, std::forward<F>(body));
    }

    void Auto_SetUseSubCols(int32_t theNumOfSubCols);
    void Auto_DataListOnSubCol(int32_t theDataListIndex, int32_t theSubColIndex);
    IkvDataList2lev* Auto_get_DataLists();
    IkvDataEntity* Auto_get_TreeNode();
    VARIANT_BOOL Auto_get_Visible();
    int32_t Auto_get_DrawLayerStart();
    void Auto_put_DrawLayerStart(int32_t Value);
    VARIANT_BOOL Auto_get_TimeItems_CanResize();
    void Auto_put_TimeItems_CanResize(VARIANT_BOOL Value);
    VARIANT_BOOL Auto_get_CollisionDetect();
    void Auto_put_CollisionDetect(VARIANT_BOOL Value);
    // The Collition spellings are aliases: both names read and write the same row setting through
    // the Collision members.
    VARIANT_BOOL Auto_get_CollitionDetect() { return Auto_get_CollisionDetect(); }
    void Auto_put_CollitionDetect(VARIANT_BOOL Value) { Auto_put_CollisionDetect(Value); }
    VARIANT_BOOL Auto_get_DragEnable();
    void Auto_put_DragEnable(VARIANT_BOOL Value);
    VARIANT_BOOL Auto_get_TimeItems_CanMove();
    void Auto_put_TimeItems_CanMove(VARIANT_BOOL Value);
    VARIANT_BOOL Auto_get_CollisionDetectBetweenLayers();
    void Auto_put_CollisionDetectBetweenLayers(VARIANT_BOOL Value);
    // The same alias pair for the between-layers flag.
    VARIANT_BOOL Auto_get_CollitionDetectBetweenLayers() { return Auto_get_CollisionDetectBetweenLayers(); }
    void Auto_put_CollitionDetectBetweenLayers(VARIANT_BOOL Value) { Auto_put_CollisionDetectBetweenLayers(Value); }
    VARIANT_BOOL Auto_get_TimeItems_CanChangeRow();
    void Auto_put_TimeItems_CanChangeRow(VARIANT_BOOL Value);
    int32_t Auto_get_TimeItems_SelectionColor();
    void Auto_put_TimeItems_SelectionColor(int32_t Value);
    VARIANT_BOOL Auto_get_TimeItems_HasSelectHandles();
    void Auto_put_TimeItems_HasSelectHandles(VARIANT_BOOL Value);
    VARIANT_BOOL Auto_get_TimeItems_HasFocusRect();
    void Auto_put_TimeItems_HasFocusRect(VARIANT_BOOL Value);
    // Writes the row rectangle's four sides as VT_I4 into whichever VARIANTs are not nil.
    void Auto_GetRect(VARIANT* Top, VARIANT* Left, VARIANT* Bottom, VARIANT* Right);
    // Read-only: there is no put.
    int32_t Auto_get_SubColCount();
    VARIANT_BOOL Auto_get_IncreaseRowHeightOnCollision();
    void Auto_put_IncreaseRowHeightOnCollision(VARIANT_BOOL Value);
    int32_t Auto_get_IncreaseRowHeightOnCollision_SuggestedHeightPerItem();
    void Auto_put_IncreaseRowHeightOnCollision_SuggestedHeightPerItem(int32_t Value);
    VARIANT_BOOL Auto_get_DataListOnSubColUse();
    void Auto_put_DataListOnSubColUse(VARIANT_BOOL Value);

private:
    // References, not owned: the row and its automation object must outlive this wrapper.
    TGantRow& m_row;
    TAutoObject& m_object;
};

} // namespace kv
