#pragma once
// An ordered list of holders. A list filled by AddHolder owns its holders;
// a list that merely groups holders of another list (a lane) frees nothing.
#include <deque>
#include <vector>

#include "gantt/TDistinctTimeHolder.h"

namespace kv {

class TDistinctTimeHolderList {
public:
    TDistinctTimeHolderList() = default;
    TDistinctTimeHolderList(const TDistinctTimeHolderList&) = delete;
    TDistinctTimeHolderList& operator=(const TDistinctTimeHolderList&) = delete;
    ~TDistinctTimeHolderList();

    // Appends a new holder with SubCol 0. A zero-length time lasts one second,
    // so that it still collides with whatever covers its moment.
    TDistinctTimeHolder* AddHolder(const std::string& Group, TDistinctTimeRef Ref, TDateTime Start, TDateTime Stop);
    // Appends a holder of another list without taking it over.
    void Add(TDistinctTimeHolder* Holder) { m_holders.push_back(Holder); }
    // Makes the holders AddHolder creates from now on live in Store, which
    // outlives the list and frees them all at once: a worker serving many
    // small rows allocates their holders in a few blocks instead of one each.
    void UseStore(std::deque<TDistinctTimeHolder>* Store) { m_store = Store; }
    void Reserve(int Count) { m_holders.reserve(static_cast<size_t>(Count)); }
    // The first holder standing for Ref, or nullptr. A linear search: callers
    // applying a whole result index the holders themselves.
    TDistinctTimeHolder* FindByRef(TDistinctTimeRef Ref) const;
    void Clear();

    int Count() const { return static_cast<int>(m_holders.size()); }
    // Throws EListError for an index outside the list.
    TDistinctTimeHolder* Items(int Index) const;
    TDistinctTimeHolder* operator[](int Index) const { return m_holders[static_cast<size_t>(Index)]; }
    bool OwnsHolders() const { return m_ownsHolders; }

private:
    std::vector<TDistinctTimeHolder*> m_holders;
    std::deque<TDistinctTimeHolder>* m_store = nullptr; // not owned
    bool m_ownsHolders = false;
};

} // namespace kv
