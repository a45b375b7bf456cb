#pragma once
// The interface through which a host holds one draw layer of a Gantt row:
// the list's own members (answered by the list's interface) and the row the
// layer belongs to. Every reference counts on the list.
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataList_GantRow;

class GantLayerAutomation final : public TDispatchImpl<IkvDataList_GantRow> {
public:
    explicit GantLayerAutomation(TkvDataList_GantRow& owner) : m_layer(owner) {}
    GantLayerAutomation(const GantLayerAutomation&) = delete;
    GantLayerAutomation& operator=(const GantLayerAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Sort(VARIANT_BOOL theDescending) override;
    HRESULT ClearSelections() override;
    HRESULT Add(IkvDataEntity** Result) override;
    HRESULT Clear() override;
    HRESULT Count(int32_t* Result) override;
    HRESULT Delete(int32_t theIndex) override;
    HRESULT Remove(IkvDataEntity* theDataEntity) override;
    HRESULT IndexOf(IkvDataEntity* theDataEntity, int32_t* Result) override;
    HRESULT get_Items(int32_t index, IkvDataEntity** Value) override;
    HRESULT FindFromUserVariantReference(VARIANT theVariant, IkvDataEntity** Result) override;
    HRESULT FindFromUserIntegerReference(int32_t theInt, IkvDataEntity** Result) override;
    HRESULT FindFromUserReference(IDispatch* theDisp, IkvDataEntity** Result) override;
    HRESULT Insert(int32_t index, IkvDataEntity** Result) override;
    HRESULT Move(int32_t oldindex, int32_t newindex) override;

    // The row, nil once the layer has left it.
    HRESULT get_Row(IkvGantRow3** Value) override;

private:
    IkvDataList& List();

    TkvDataList_GantRow& m_layer;
};

} // namespace kv
