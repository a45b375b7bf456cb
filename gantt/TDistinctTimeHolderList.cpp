#include "gantt/TDistinctTimeHolderList.h"

#include <memory>

#include "platform/rtl/Exceptions.h"

namespace kv {

TDistinctTimeHolderList::~TDistinctTimeHolderList() { Clear(); }

TDistinctTimeHolder* TDistinctTimeHolderList::AddHolder(const std::string& Group, TDistinctTimeRef Ref,
                                                        TDateTime Start, TDateTime Stop) {
    m_ownsHolders = true;
    auto holder = std::make_unique<TDistinctTimeHolder>();
    holder->Start = Start;
    holder->Stop = Stop == Start ? Start + 1.0 / SecsPerDay : Stop;
    holder->Group = Group;
    holder->Ref = Ref;
    m_holders.push_back(holder.get());
    return holder.release();
}

TDistinctTimeHolder* TDistinctTimeHolderList::FindByRef(TDistinctTimeRef Ref) const {
    for (TDistinctTimeHolder* h : m_holders)
        if (h->Ref == Ref) return h;
    return nullptr;
}

void TDistinctTimeHolderList::Clear() {
    if (m_ownsHolders)
        for (TDistinctTimeHolder* h : m_holders) delete h;
    m_holders.clear();
}

TDistinctTimeHolder* TDistinctTimeHolderList::Items(int Index) const {
    CheckListIndex(Index, Count());
    return m_holders[static_cast<size_t>(Index)];
}

} // namespace kv
