/*
 * Implements IkvDataList over a TkvDataList, forwarding reference counting and QueryInterface to
 * the list. Calls that change the list, convert an argument or search run inside the list's
 * SafeCall with IID_IkvDataList. Count and GetExposable answer directly. Entities go out through
 * GiveOut, which adds one reference. They come in through EntityFrom, which turns the interface
 * back into the TkvDataEntity behind it.
 */
#include "model/DataListAutomation.h"

#include "model/ExposableFrom.h"
#include "model/TkvDataEntity.h"
#include "model/TkvDataList.h"
#include "platform/com/Variant.h"

namespace kv {

namespace {

HRESULT GiveOut(TkvDataEntity* entity, IkvDataEntity** out) {
    // A null out pointer gives E_POINTER; no entity gives S_OK with nil, so a search that finds
    // nothing is not an error.
    if (!out) return E_POINTER;
    IkvDataEntity* result = entity ? entity->Interface() : nullptr;
    if (result) result->AddRef();
    *out = result;
    return S_OK;
}

TkvDataEntity* EntityFrom(IkvDataEntity* entity) {
    return ExposableFrom<TkvDataEntity>(entity, "a data entity");
}

} // namespace

HRESULT DataListAutomation::QueryInterface(REFIID iid, void** object) {
    return m_owner.ObjQueryInterface(iid, object);
}
ULONG DataListAutomation::AddRef() {
    return m_owner.ObjAddRef();
}
ULONG DataListAutomation::Release() {
    return m_owner.ObjRelease();
}

HRESULT DataListAutomation::Sort(VARIANT_BOOL theDescending) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        m_owner.Sort(theDescending != 0);
        return S_OK;
    });
}

HRESULT DataListAutomation::ClearSelections() {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        m_owner.ClearSelections();
        return S_OK;
    });
}

HRESULT DataListAutomation::Add(IkvDataEntity** Result) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        // The out pointer is checked before Add runs, so a call with nowhere to put the result
        // creates no entity.
        if (!Result) return E_POINTER;
        return GiveOut(m_owner.Add(), Result);
    });
}

HRESULT DataListAutomation::Clear() {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        m_owner.Clear();
        return S_OK;
    });
}

HRESULT DataListAutomation::Count(int32_t* Result) {
    if (!Result) return E_POINTER;
    *Result = m_owner.Count();
    return S_OK;
}

HRESULT DataListAutomation::Delete(int32_t theIndex) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        m_owner.Delete(theIndex);
        return S_OK;
    });
}

HRESULT DataListAutomation::Remove(IkvDataEntity* theDataEntity) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        m_owner.Remove(EntityFrom(theDataEntity));
        return S_OK;
    });
}

HRESULT DataListAutomation::IndexOf(IkvDataEntity* theDataEntity, int32_t* Result) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        if (!Result) return E_POINTER;
        *Result = m_owner.IndexOf(EntityFrom(theDataEntity));
        return S_OK;
    });
}

HRESULT DataListAutomation::get_Items(int32_t index, IkvDataEntity** Value) {
    // The out-pointer check is left to GiveOut, which runs only after Items(index) has been
    // evaluated.
    return m_owner.SafeCall(IID_IkvDataList, [&] { return GiveOut(m_owner.Items(index), Value); });
}

HRESULT DataListAutomation::FindFromUserVariantReference(VARIANT theVariant, IkvDataEntity** Result) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        if (!Result) return E_POINTER;
        return GiveOut(m_owner.FindFromUserVariantReference(Variant(theVariant)), Result);
    });
}

HRESULT DataListAutomation::FindFromUserIntegerReference(int32_t theInt, IkvDataEntity** Result) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        if (!Result) return E_POINTER;
        return GiveOut(m_owner.FindFromUserIntegerReference(theInt), Result);
    });
}

HRESULT DataListAutomation::FindFromUserReference(IDispatch* theDisp, IkvDataEntity** Result) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        if (!Result) return E_POINTER;
        return GiveOut(m_owner.FindFromUserReference(theDisp), Result);
    });
}

HRESULT DataListAutomation::Insert(int32_t index, IkvDataEntity** Result) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        // As with Add, the out pointer is checked first, so nothing is inserted when the result
        // cannot be returned.
        if (!Result) return E_POINTER;
        return GiveOut(m_owner.Insert(index), Result);
    });
}

HRESULT DataListAutomation::Move(int32_t oldindex, int32_t newindex) {
    return m_owner.SafeCall(IID_IkvDataList, [&] {
        m_owner.Move(oldindex, newindex);
        return S_OK;
    });
}

HRESULT DataListAutomation::GetExposable(void** Result) {
    if (!Result) return E_POINTER;
    *Result = static_cast<TkvExposable*>(&m_owner);
    return S_OK;
}

} // namespace kv
