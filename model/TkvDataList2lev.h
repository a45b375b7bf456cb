#pragma once
// An ordered set of data lists treated as one sequence of entities: the
// tree's levels, a Gantt row's layers. It does not own its lists and reports
// nothing itself; every change still reports through the entity's own list.
#include <functional>
#include <memory>
#include <vector>

#include "model/TkvExposable.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataEntity;
class TkvDataList;

class TkvDataList2lev : public TkvExposable {
public:
    // Set by an owner that keeps its lists itself (a Gantt row its layers):
    // a host can then read them but add, replace or remove none. (First, so
    // that it takes no room of its own: a chart holds one such list per row.)
    bool FixedLists = false;

    // Asked for a list that does not exist yet; sets Supplied once the list
    // at Index exists (it may add lists to Lists).
    using TNeedDataList = std::function<void(TkvDataList2lev* Lists, int Index, bool& Supplied)>;

    TkvDataList2lev();

    // Empties Entries; the lists themselves belong to others.
    void Detach() override;
    void Init();

    int Count() const { return static_cast<int>(m_entries.size()); }
    // The list at Index. Beyond the end, OnNeedDataList (when assigned) may
    // supply it; nil when it does not. An index outside the range without a
    // handler is an EListError.
    TkvDataList* DataList(int Index);
    void SetDataList(int Index, TkvDataList* List);
    // Appends List unless it is already present.
    void Add(TkvDataList* List);
    // Appends List without looking for it first: for a caller that knows it is new.
    void Append(TkvDataList* List) { m_entries.push_back(List); }
    // Removes every list Doomed answers true for, in one sweep.
    void RemoveIf(const std::function<bool(TkvDataList*)>& Doomed);
    void Delete(int Index);
    void Remove(TkvDataList* List);
    int IndexOf(TkvDataList* List) const;
    void Clear();

    // Deselects every item of every list, materialising virtual ones.
    void ClearSelections();
    // The first selected entity in walk order; nil when none is selected.
    TkvDataEntity* FindSelected();
    void SelectDataEntity(TkvDataEntity* Entity);
    // Leave exactly one entity selected: the neighbour of the first selected
    // one in walk order, wrapping round at the ends.
    void SelectNext();
    void SelectPrev();

    TNeedDataList OnNeedDataList;
    // The list's interface, without a reference added.
    IkvDataList2lev* Interface();
    IUnknown* Identity() override;

protected:
    ~TkvDataList2lev() override;
    void* FindInterface(REFIID iid) override;

private:
    // Not owning.
    std::vector<TkvDataList*> m_entries;
    // Made when a host first asks for the list: a chart holds one per row.
    struct Automation;
    Automation& Automated();
    std::unique_ptr<Automation> m_automation;
};

} // namespace kv
