/*
 * Creates, finds and frees lane holders. AddHolder builds each holder either in the optional
 * shared deque or on the heap, records a pointer to it and marks the list as its owner. Clear
 * deletes only the heap holders of an owning list.
 */
#include "gantt/TDistinctTimeHolderList.h"

#include <memory>

#include "platform/rtl/Exceptions.h"

namespace kv {

TDistinctTimeHolderList::~TDistinctTimeHolderList() { Clear(); }

TDistinctTimeHolder* TDistinctTimeHolderList::AddHolder(const std::string& Group, TDistinctTimeRef Ref,
                                                        TDateTime Start, TDateTime Stop) {
    m_ownsHolders = true;
    TDistinctTimeHolder h;
    h.Start = Start;
    // For example, Start = Stop = 0.5 gives a Stop one second after 0.5.
    h.Stop = Stop == Start ? Start + 1.0 / SecsPerDay : Stop;
    h.Group = Group;
    h.Ref = Ref;
    if (m_store) {
        // The deque's emplace_back keeps earlier elements at their addresses, so the pointers
        // stored earlier stay valid as more holders are added.
        TDistinctTimeHolder* holder = &m_store->emplace_back(std::move(h));
        m_holders.push_back(holder);
        return holder;
    }
    auto holder = std::make_unique<TDistinctTimeHolder>(std::move(h));
    m_holders.push_back(holder.get());
    // From here the list owns the holder, and Clear deletes it.
    return holder.release();
}

TDistinctTimeHolder* TDistinctTimeHolderList::FindByRef(TDistinctTimeRef Ref) const {
    for (TDistinctTimeHolder* h : m_holders)
        if (h->Ref == Ref) return h;
    return nullptr;
}

void TDistinctTimeHolderList::Clear() {
    // Holders living in the store are freed with the store, and holders borrowed through Add
    // belong to another list.
    if (m_ownsHolders && !m_store)
        for (TDistinctTimeHolder* h : m_holders) delete h;
    m_holders.clear();
}

TDistinctTimeHolder* TDistinctTimeHolderList::Items(int Index) const {
    CheckListIndex(Index, Count());
    return m_holders[static_cast<size_t>(Index)];
}

} // namespace kv
