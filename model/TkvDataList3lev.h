#pragma once
// An ordered set of two-level lists (every Gantt row's layers, for one walk
// over all time items). Not owning; a two-level list may stand in it twice.
#include <vector>

#include "model/ExposableIdentity.h"
#include "model/TkvExposable.h"

namespace kv {

class TkvDataList2lev;

class TkvDataList3lev : public TkvExposable {
public:
    TkvDataList3lev() = default;

    void Detach() override;
    void Init();

    int Count() const { return static_cast<int>(m_entries.size()) - m_gone; }
    // An index outside the range is an EListError.
    TkvDataList2lev* DataList2Lev(int Index) const;
    void SetDataList2Lev(int Index, TkvDataList2lev* Lists2);
    void Add(TkvDataList2lev* Lists2);
    void Delete(int Index);
    void Remove(TkvDataList2lev* Lists2);
    // Removes the entry of a list that stands here once (a Gantt row's
    // layers), searching outward from where the last such removal was: rows
    // that leave in runs, from the front as from the end, leave at little
    // cost however many stand here.
    void RemoveSingle(TkvDataList2lev* Lists2);
    int IndexOf(TkvDataList2lev* Lists2) const;
    void Clear();

    IUnknown* Identity() override { return &m_identity; }

protected:
    ~TkvDataList3lev() override = default;
    void* FindInterface(REFIID iid) override { return m_identity.Find(iid); }

private:
    // An entry RemoveSingle took out until the next sweep; nil is a list a
    // host may store, so the mark is an address no list has.
    static TkvDataList2lev* Gone() { return reinterpret_cast<TkvDataList2lev*>(&s_goneMark); }
    static inline char s_goneMark = 0;
    // Drops the marked entries: before any read by index, or once they are
    // as many as the others.
    void Sweep() const;

    // Not owning.
    mutable std::vector<TkvDataList2lev*> m_entries;
    mutable int m_gone = 0;
    // Where RemoveSingle last found its list.
    size_t m_lastRemoval = 0;
    ExposableIdentity m_identity{*this};
};

} // namespace kv
