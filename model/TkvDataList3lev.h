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

    int Count() const { return static_cast<int>(m_entries.size()); }
    // An index outside the range is an EListError.
    TkvDataList2lev* DataList2Lev(int Index) const;
    void SetDataList2Lev(int Index, TkvDataList2lev* Lists2);
    void Add(TkvDataList2lev* Lists2);
    void Delete(int Index);
    void Remove(TkvDataList2lev* Lists2);
    // Removes the last entry of Lists2, searching from the end: the lists
    // entered last, which usually go first, leave at no cost.
    void RemoveLast(TkvDataList2lev* Lists2);
    int IndexOf(TkvDataList2lev* Lists2) const;
    void Clear();

    IUnknown* Identity() override { return &m_identity; }

protected:
    ~TkvDataList3lev() override = default;
    void* FindInterface(REFIID iid) override { return m_identity.Find(iid); }

private:
    // Not owning.
    std::vector<TkvDataList2lev*> m_entries;
    ExposableIdentity m_identity{*this};
};

} // namespace kv
