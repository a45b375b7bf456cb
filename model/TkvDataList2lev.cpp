/*
 * Keeps an ordered vector of data lists that it does not own and works over them as one sequence.
 * Reads and writes by index are range-checked, and DataList can grow the vector on demand through
 * OnNeedDataList. Selection helpers reach items through each list's materialising GetItem, and
 * SelectNext and SelectPrev step through entities with TDataListTrav. The interfaces a host sees
 * come from an Automation object built on first request, so a list that no host touches never
 * carries one.
 */
#include "model/TkvDataList2lev.h"

#include <algorithm>
#include <string>

#include "model/DataList2levAutomation.h"
#include "model/ExposableIdentity.h"
#include "model/TDataListTrav.h"
#include "model/TkvDataList.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

// Pairs the host-facing interface implementation with the identity that answers every other
// interface query; both refer back to this list.
struct TkvDataList2lev::Automation {
    explicit Automation(TkvDataList2lev& Lists) : identity(Lists), automation(Lists) {}
    ExposableIdentity identity;
    DataList2levAutomation automation;
};

TkvDataList2lev::TkvDataList2lev() = default;
TkvDataList2lev::~TkvDataList2lev() = default;

TkvDataList2lev::Automation& TkvDataList2lev::Automated() {
    if (!m_automation) m_automation = std::make_unique<Automation>(*this);
    return *m_automation;
}

IkvDataList2lev* TkvDataList2lev::Interface() {
    return &Automated().automation;
}

IUnknown* TkvDataList2lev::Identity() {
    return static_cast<IkvDataList2lev*>(&Automated().automation);
}

// Both the list's own interface and IDispatch resolve to the automation object, so a typed query
// and a dispatch query give the same pointer. Any other IID goes to the identity. This call builds
// the Automation if none exists yet.
void* TkvDataList2lev::FindInterface(REFIID iid) {
    Automation& a = Automated();
    if (iid == IkvDataList2lev::Iid || iid == IDispatch::Iid)
        return static_cast<IkvDataList2lev*>(&a.automation);
    return a.identity.Find(iid);
}

void TkvDataList2lev::Detach() {
    m_entries.clear();
}

void TkvDataList2lev::Init() {
    m_entries.clear();
}

TkvDataList* TkvDataList2lev::DataList(int Index) {
    for (;;) {
        // A negative index also takes this branch and is rejected by CheckListIndex, so the
        // handler is asked only about indexes at or past the end.
        if (Index < Count() || !OnNeedDataList) {
            CheckListIndex(Index, Count());
            return m_entries[Index];
        }
        int countBefore = Count();
        bool supplied = false;
        // The handler may add several lists per call, and the loop repeats while each call grows
        // Count. For example, with 3 lists and Index 5, a handler that adds one list per call is
        // asked three times.
        OnNeedDataList(this, Index, supplied);
        // A handler that claims to have supplied the list without adding any
        // would otherwise be asked for ever.
        if (!supplied || Count() <= countBefore)
            return Index < Count() && supplied ? m_entries[Index] : nullptr;
    }
}

void TkvDataList2lev::SetDataList(int Index, TkvDataList* List) {
    CheckListIndex(Index, Count());
    m_entries[Index] = List;
}

void TkvDataList2lev::Add(TkvDataList* List) {
    // Linear search, so Add costs time proportional to Count; Append skips it.
    if (std::find(m_entries.begin(), m_entries.end(), List) == m_entries.end()) m_entries.push_back(List);
}

void TkvDataList2lev::Delete(int Index) {
    CheckListIndex(Index, Count());
    m_entries.erase(m_entries.begin() + Index);
}

void TkvDataList2lev::RemoveIf(const std::function<bool(TkvDataList*)>& Doomed) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), Doomed), m_entries.end());
}

void TkvDataList2lev::Remove(TkvDataList* List) {
    auto it = std::find(m_entries.begin(), m_entries.end(), List);
    if (it != m_entries.end()) m_entries.erase(it);
}

int TkvDataList2lev::IndexOf(TkvDataList* List) const {
    auto it = std::find(m_entries.begin(), m_entries.end(), List);
    return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

void TkvDataList2lev::Clear() {
    m_entries.clear();
}

void TkvDataList2lev::ClearSelections() {
    for (int l = 0; l < Count(); ++l) {
        TkvDataList* list = m_entries[l];
        if (!list) continue;
        for (int i = 0; i < list->Count(); ++i)
            if (TkvDataEntity* entity = list->GetItem(i)) entity->SetSelected(false);
    }
}

TkvDataEntity* TkvDataList2lev::FindSelected() {
    for (int l = 0; l < Count(); ++l) {
        TkvDataList* list = m_entries[l];
        if (!list) continue;
        for (int i = 0; i < list->Count(); ++i)
            if (TkvDataEntity* entity = list->GetItem(i); entity && entity->Selected()) return entity;
    }
    return nullptr;
}

void TkvDataList2lev::SelectDataEntity(TkvDataEntity* Entity) {
    if (Entity) Entity->SetSelected(true);
}

void TkvDataList2lev::SelectNext() {
    TDataListTrav trav(this);
    for (trav.First(); !trav.AtEnd(); trav.Next()) {
        TkvDataEntity* entity = trav.Current();
        if (!entity || !entity->Selected()) continue;
        // Clearing first and then stepping from the found entity leaves one entity selected. With
        // nothing selected, the first entity in walk order gets the selection.
        ClearSelections();
        trav.Next();
        if (trav.AtEnd()) trav.First();
        if (TkvDataEntity* next = trav.AtEnd() ? nullptr : trav.Current()) next->SetSelected(true);
        return;
    }
    trav.First();
    if (!trav.AtEnd())
        if (TkvDataEntity* first = trav.Current()) first->SetSelected(true);
}

void TkvDataList2lev::SelectPrev() {
    TDataListTrav trav(this);
    for (trav.First(); !trav.AtEnd(); trav.Next()) {
        TkvDataEntity* entity = trav.Current();
        if (!entity || !entity->Selected()) continue;
        ClearSelections();
        trav.Prev();
        if (trav.BeforeStart()) trav.Last();
        if (TkvDataEntity* previous = trav.BeforeStart() ? nullptr : trav.Current())
            previous->SetSelected(true);
        return;
    }
    trav.Last();
    if (!trav.BeforeStart())
        if (TkvDataEntity* last = trav.Current()) last->SetSelected(true);
}

} // namespace kv
