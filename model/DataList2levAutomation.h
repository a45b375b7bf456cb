#pragma once
// The interface through which a host holds a two-level list: its lists by
// index, the selection across them and the reference searches over all their
// entities in list order. Every reference counts on the list.
#include "platform/com/AutoObject.h"
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataList2lev;

class DataList2levAutomation final : public TGuardedImpl<IkvDataList2lev, DataList2levAutomation> {
public:
    explicit DataList2levAutomation(TkvDataList2lev& owner);
    DataList2levAutomation(const DataList2levAutomation&) = delete;
    DataList2levAutomation& operator=(const DataList2levAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    template <class F> HRESULT SafeCall(REFIID iid, F&& body) noexcept {
        return m_object.SafeCall(iid, std::forward<F>(body));
    }

    void Auto_ClearSelections();
    // Only a tree node or a time item is answered; any other entity gives nil.
    IkvDataEntity* Auto_FindSelected();
    void Auto_SelectDataEntity(IkvDataEntity* theElement);
    void Auto_SelectNext();
    void Auto_SelectPrev();
    void Auto_Add(IkvDataList* theDataList);
    void Auto_Clear();
    int32_t Auto_Count();
    void Auto_Delete(int32_t theIndex);
    int32_t Auto_IndexOf(IkvDataList* theDataList);
    void Auto_Remove(IkvDataList* theDataList);
    IkvDataList* Auto_get_DataList(int32_t index);
    void Auto_put_DataList(int32_t index, IkvDataList* Value);
    IkvDataEntity* Auto_FindFromUserVariantReference(VARIANT theVariant);
    IkvDataEntity* Auto_FindFromUserIntegerReference(int32_t theInt);
    IkvDataEntity* Auto_FindFromUserReference(IDispatch* theDisp);

private:
    // Refuses a change of the lists themselves when their owner keeps them.
    void CheckChangeable() const;

    TkvDataList2lev& m_lists;
    TAutoObject& m_object;
};

} // namespace kv
