#pragma once
// The interfaces through which a host holds a data list: IkvDataList and
// IkvDataList2 (the same members under other dispatch ids and another
// function-table order) and the identity interface. They live beside the list
// so that its own operations keep their names; every reference counts on the
// list.
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataList;

class DataListAutomation final : public TDispatchImpl<IkvDataList2>,
                                 public TDispatchImpl<IkvDataList>,
                                 public IkvExposable {
public:
    explicit DataListAutomation(TkvDataList& owner) : m_owner(owner) {}
    DataListAutomation(const DataListAutomation&) = delete;
    DataListAutomation& operator=(const DataListAutomation&) = delete;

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

    HRESULT GetExposable(void** Result) override;

private:
    TkvDataList& m_owner;
};

} // namespace kv
