/*
 * Implements IkvDataList2lev over a TkvDataList2lev, binding the same object both as the set of
 * lists and as the TAutoObject that SafeCall runs through. Calls that change the set of lists
 * first convert their argument and then pass CheckChangeable before touching the lists. These are
 * add, clear, delete, remove and replace. Selection and counting go straight through. The
 * reference searches walk the lists through FindInLists and hand back the first hit with a
 * reference added.
 */
#include "model/DataList2levAutomation.h"

#include "model/ExposableFrom.h"
#include "model/TkvDataEntity.h"
#include "model/TkvDataList.h"
#include "model/TkvDataList2lev.h"
#include "platform/com/Variant.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// Adds one reference for the caller; a null entity, or one with no interface, gives nil.
IkvDataEntity* GiveEntity(TkvDataEntity* entity) {
    IkvDataEntity* result = entity ? entity->Interface() : nullptr;
    if (result) result->AddRef();
    return result;
}

TkvDataList* ListFrom(IkvDataList* list) {
    return ExposableFrom<TkvDataList>(list, "a data list");
}

// The first entity of any list, in list order, that Match accepts.
template <class F> TkvDataEntity* FindInLists(TkvDataList2lev& lists, F&& Match) {
    for (int l = 0; l < lists.Count(); ++l) {
        TkvDataList* list = lists.DataList(l);
        // Empty list slots are skipped; with lists A, nil, B and the match in B, the loop passes
        // index 1 and returns at index 2.
        if (TkvDataEntity* found = list ? Match(*list) : nullptr) return found;
    }
    return nullptr;
}

} // namespace

// The owner is bound twice: as the lists, and as the automation object behind SafeCall.
DataList2levAutomation::DataList2levAutomation(TkvDataList2lev& owner) : m_lists(owner), m_object(owner) {}

HRESULT DataList2levAutomation::QueryInterface(REFIID iid, void** object) {
    return m_lists.ObjQueryInterface(iid, object);
}
ULONG DataList2levAutomation::AddRef() {
    return m_lists.ObjAddRef();
}
ULONG DataList2levAutomation::Release() {
    return m_lists.ObjRelease();
}

void DataList2levAutomation::CheckChangeable() const {
    if (m_lists.FixedLists)
        throw Exception("These lists belong to their owner: none can be added, replaced or removed");
}

void DataList2levAutomation::Auto_ClearSelections() {
    m_lists.ClearSelections();
}

IkvDataEntity* DataList2levAutomation::Auto_FindSelected() {
    TkvDataEntity* entity = m_lists.FindSelected();
    return entity && entity->AnswersSelectionSearch() ? GiveEntity(entity) : nullptr;
}

void DataList2levAutomation::Auto_SelectDataEntity(IkvDataEntity* theElement) {
    m_lists.SelectDataEntity(ExposableFrom<TkvDataEntity>(theElement, "a data entity"));
}

void DataList2levAutomation::Auto_SelectNext() {
    m_lists.SelectNext();
}

void DataList2levAutomation::Auto_SelectPrev() {
    m_lists.SelectPrev();
}

void DataList2levAutomation::Auto_Add(IkvDataList* theDataList) {
    // The argument is converted before the fixed-lists check, so a wrong interface is reported
    // even when the lists cannot change.
    TkvDataList* list = ListFrom(theDataList);
    CheckChangeable();
    m_lists.Add(list);
}

void DataList2levAutomation::Auto_Clear() {
    CheckChangeable();
    m_lists.Clear();
}

int32_t DataList2levAutomation::Auto_Count() {
    return m_lists.Count();
}

void DataList2levAutomation::Auto_Delete(int32_t theIndex) {
    CheckChangeable();
    m_lists.Delete(theIndex);
}

int32_t DataList2levAutomation::Auto_IndexOf(IkvDataList* theDataList) {
    return m_lists.IndexOf(ListFrom(theDataList));
}

void DataList2levAutomation::Auto_Remove(IkvDataList* theDataList) {
    TkvDataList* list = ListFrom(theDataList);
    CheckChangeable();
    m_lists.Remove(list);
}

IkvDataList* DataList2levAutomation::Auto_get_DataList(int32_t index) {
    TkvDataList* list = m_lists.DataList(index);
    // An empty slot gives nil; otherwise the caller gets one added reference.
    IkvDataList* result = list ? list->Interface() : nullptr;
    if (result) result->AddRef();
    return result;
}

void DataList2levAutomation::Auto_put_DataList(int32_t index, IkvDataList* Value) {
    TkvDataList* list = ListFrom(Value);
    CheckChangeable();
    m_lists.SetDataList(index, list);
}

IkvDataEntity* DataList2levAutomation::Auto_FindFromUserVariantReference(VARIANT theVariant) {
    // Wrapped once outside the walk, so every list is searched with the same value.
    Variant value(theVariant);
    return GiveEntity(
        FindInLists(m_lists, [&](TkvDataList& list) { return list.FindFromUserVariantReference(value); }));
}

IkvDataEntity* DataList2levAutomation::Auto_FindFromUserIntegerReference(int32_t theInt) {
    return GiveEntity(
        FindInLists(m_lists, [&](TkvDataList& list) { return list.FindFromUserIntegerReference(theInt); }));
}

IkvDataEntity* DataList2levAutomation::Auto_FindFromUserReference(IDispatch* theDisp) {
    return GiveEntity(
        FindInLists(m_lists, [&](TkvDataList& list) { return list.FindFromUserReference(theDisp); }));
}

} // namespace kv
