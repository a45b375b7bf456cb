/*
 * Declares the row-list wrapper, bound by reference to a TGantRowList and its automation object;
 * IUnknown calls go to the list and SafeCall goes to the object.
 */
#pragma once
// The interface through which a host holds a chart's rows.
#include "platform/com/AutoObject.h"
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TGantRowList;

class GantRowListAutomation final : public TGuardedImpl<IGantRowList, GantRowListAutomation> {
public:
    // Neither reference is owned; both must outlive the wrapper.
    GantRowListAutomation(TGantRowList& owner, TAutoObject& object) : m_list(owner), m_object(object) {}
    GantRowListAutomation(const GantRowListAutomation&) = delete;
    GantRowListAutomation& operator=(const GantRowListAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Forwards body and interface id to the automation object's SafeCall.
    template <class F> HRESULT SafeCall(REFIID iid, F&& body) noexcept {
        return m_object.SafeCall(iid, std::forward<F>(body));
    }

    // Each finder returns an IGantRow the caller must release, or nil.
    IGantRow* Auto_FindRowFromY(int32_t theYCoord);
    IGantRow* Auto_FindRowFromTreeNode(IkvDataEntity* theNode);
    IGantRow* Auto_FindRowFromTreeNodeDataEntityUserReference(IDispatch* theUserReference);
    int32_t Auto_Count();
    IGantRow* Auto_get_GantRow(int32_t index);

private:
    TGantRowList& m_list;
    TAutoObject& m_object;
};

} // namespace kv
