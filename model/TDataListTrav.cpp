/*
 * Walks the entities of several lists as one sequence, forwards or backwards. First and Last
 * rebuild a flat vector of the lists that hold items at that moment, chosen by mode: all lists of
 * each two-level list of a three-level list, the lists named by an explicit order, or the lists of
 * one two-level list starting at a rotated index. The position is a pair of an index into that
 * vector and an item index within that list. Next and Prev carry it across list boundaries, and
 * Current asks the list for the item, which may create it.
 */
#include "model/TDataListTrav.h"

#include <algorithm>

#include "model/TkvDataList.h"
#include "model/TkvDataList2lev.h"
#include "model/TkvDataList3lev.h"

namespace kv {

// The public constructor always sets mode 1, the walk over one two-level list.
TDataListTrav::TDataListTrav(TkvDataList2lev* Lists2) : m_lists2(Lists2), m_mode(1) {}

TDataListTrav TDataListTrav::CreateRotated(TkvDataList2lev* Lists2, int StartIndex) {
    TDataListTrav trav(Lists2);
    trav.m_startIndex = StartIndex;
    return trav;
}

TDataListTrav TDataListTrav::CreateOrdered(TkvDataList2lev* Lists2, const std::vector<int>& Indexes) {
    TDataListTrav trav(Lists2);
    // A negative count is treated as zero. For example, five indexes given for a list of three
    // lists keep only the first three entries.
    size_t used = std::min(Indexes.size(), static_cast<size_t>(Lists2 ? std::max(Lists2->Count(), 0) : 0));
    trav.m_order.assign(Indexes.begin(), Indexes.begin() + used);
    trav.m_useOrder = true;
    return trav;
}

TDataListTrav TDataListTrav::CreateAll(TkvDataList3lev* Lists3) {
    TDataListTrav trav;
    trav.m_lists3 = Lists3;
    // Mode 0 walks every list under the three-level list.
    trav.m_mode = 0;
    return trav;
}

void TDataListTrav::BuildFlat() {
    m_flat.clear();
    // Empty lists are left out of the flat vector, so a fresh walk starts on a list that has
    // items.
    auto take = [this](TkvDataList* list) {
        if (list && list->Count() > 0) m_flat.push_back(list);
    };
    if (m_mode == 0) {
        if (!m_lists3) return;
        for (int k = 0; k < m_lists3->Count(); ++k)
            if (TkvDataList2lev* lists2 = m_lists3->DataList2Lev(k))
                for (int l = 0; l < lists2->Count(); ++l)
                    take(lists2->DataList(l));
        return;
    }
    if (!m_lists2) return;
    if (m_useOrder) {
        for (int index : m_order)
            if (index != -1) take(m_lists2->DataList(index));
        return;
    }
    // The count is read anew on each round: asking for the start list may
    // let the owner create the lists up to it.
    int j = m_startIndex;
    // For example, four lists with start index 2 are taken in the order 2, 3, 0, 1.
    for (int i = 0; i < m_lists2->Count(); ++i) {
        take(m_lists2->DataList(j));
        if (++j >= m_lists2->Count()) j = 0;
    }
}

int TDataListTrav::CountAt(int ListPos) const {
    // A position outside the flat vector counts as an empty list, so Next, Prev and AtEnd may ask
    // at -1 or at the size.
    if (ListPos < 0 || ListPos >= static_cast<int>(m_flat.size())) return 0;
    return m_flat[ListPos]->Count();
}

void TDataListTrav::First() {
    BuildFlat();
    m_itemPos = 0;
    m_listPos = 0;
}

void TDataListTrav::Last() {
    BuildFlat();
    m_listPos = static_cast<int>(m_flat.size()) - 1;
    // With no lists, the list position becomes -1, so BeforeStart is true at once.
    if (m_listPos >= 0) m_itemPos = CountAt(m_listPos) - 1;
}

void TDataListTrav::Next() {
    ++m_itemPos;
    // Lists emptied since the walk began are passed over, not taken for the end.
    int size = static_cast<int>(m_flat.size());
    while (m_listPos < size && m_itemPos >= CountAt(m_listPos)) {
        ++m_listPos;
        m_itemPos = 0;
    }
}

void TDataListTrav::Prev() {
    // If the list shrank since the walk stood here, the item position is first brought back inside
    // it. For example, item 7 in a list now holding 5 steps to 4, not to 6.
    m_itemPos = std::min(m_itemPos, CountAt(m_listPos)) - 1;
    while (m_listPos >= 0 && m_itemPos < 0) {
        --m_listPos;
        if (m_listPos >= 0) m_itemPos = CountAt(m_listPos) - 1;
    }
}

TkvDataEntity* TDataListTrav::Current() const {
    if (m_listPos < 0 || m_listPos >= static_cast<int>(m_flat.size())) return nullptr;
    // GetItem may create the entity if it is still virtual.
    return m_flat[m_listPos]->GetItem(m_itemPos);
}

bool TDataListTrav::AtEnd() const {
    return m_listPos >= static_cast<int>(m_flat.size()) || m_itemPos >= CountAt(m_listPos);
}

bool TDataListTrav::BeforeStart() const {
    return m_listPos < 0 || m_itemPos < 0;
}

} // namespace kv
