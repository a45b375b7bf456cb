/*
 * Holds a list of entities of which only one contiguous window exists as objects; the counts of
 * virtual items before and after it stand for the rest. Materialise grows the window toward a
 * requested index and announces new entities through VirtualLoad. When the window would grow too
 * large, Compact first releases entities at both ends through VirtualUnLoad, unless a
 * CompactionHold is active. Indexes are renumbered lazily through MarkDirty and RenumberIfDirty.
 * The change counter rises on every structural change, which lets Sort and insertion detect
 * changes made by host handlers.
 */
#include "model/TkvDataList.h"

#include <algorithm>
#include <climits>
#include <string>

#include "model/TkvListController.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

// A scoped counter that can nest. While any hold exists, Materialise does not compact, so entities
// still in use are not released.
class TkvDataList::CompactionHold {
public:
    explicit CompactionHold(TkvDataList& list) : m_list(list) { ++m_list.m_compactionHolds; }
    ~CompactionHold() { --m_list.m_compactionHolds; }
    CompactionHold(const CompactionHold&) = delete;
    CompactionHold& operator=(const CompactionHold&) = delete;

private:
    TkvDataList& m_list;
};

namespace {

// A merge sort that stays inside its buffers whatever the comparison answers:
// the comparison is the host's and need not be consistent.
template <class Less>
void MergeSort(std::vector<TkvDataEntity*>& items, std::vector<TkvDataEntity*>& buffer, size_t lo, size_t hi,
               Less& less) {
    if (hi - lo < 2) return;
    size_t mid = lo + (hi - lo) / 2;
    MergeSort(items, buffer, lo, mid, less);
    MergeSort(items, buffer, mid, hi, less);
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi)
        buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
    while (i < mid)
        buffer[k++] = items[i++];
    while (j < hi)
        buffer[k++] = items[j++];
    std::copy(buffer.begin() + lo, buffer.begin() + hi, items.begin() + lo);
}

} // namespace

DataListAutomation& TkvDataList::Automated() {
    if (!m_automation) m_automation = std::make_unique<DataListAutomation>(*this);
    return *m_automation;
}

void* TkvDataList::FindInterface(REFIID iid) {
    // IDispatch resolves to the IkvDataList2 side.
    if (iid == IkvDataList2::Iid || iid == IDispatch::Iid) return static_cast<IkvDataList2*>(&Automated());
    if (iid == IkvDataList::Iid) return static_cast<IkvDataList*>(&Automated());
    if (iid == IkvExposable::Iid) return static_cast<IkvExposable*>(&Automated());
    return nullptr;
}

TkvDataList::~TkvDataList() {
    // Entities the host added after the control let the list go; nobody
    // listens to them any more.
    m_controller = nullptr;
    // The window is moved out first, so the list reads as empty while its entities are freed.
    std::vector<TkvDataEntity*> window = std::move(m_window);
    for (TkvDataEntity* entity : window)
        entity->DetachAndFree();
}

void TkvDataList::Init(TkvListController* Controller, const TkvEntityClass* EntityClass) {
    m_controller = Controller;
    // A nil class falls back to the base entity class.
    m_entityClass = EntityClass ? EntityClass : EntityClassOf<TkvDataEntity>();
    // Marking from 0 makes the first index read renumber the whole window.
    MarkDirty(0);
}

void TkvDataList::Detach() {
    // The entities leave the window before they are disposed, so that a
    // handler reading the list never meets an entity already freed.
    std::vector<TkvDataEntity*> window = std::move(m_window);
    m_window.clear();
    // A detached list keeps no virtual items either.
    m_virtualBefore = m_virtualAfter = 0;
    ++m_changeCount;
    for (TkvDataEntity* entity : window)
        DisposeEntity(entity);
    m_controller = nullptr;
}

void TkvDataList::DisposeEntity(TkvDataEntity* Entity) {
    Entity->DetachAndFree();
}

void TkvDataList::AddVirtual(int N) {
    if (N < 0) throw EInvalidArgument("A list cannot have a negative number of virtual items");
    // Written as a subtraction so that the check cannot overflow itself.
    if (N > INT32_MAX - Count()) throw EInvalidArgument("Too many items for a list");
    m_virtualAfter += N;
    if (m_controller && m_controller->ContentChanged) m_controller->ContentChanged(this);
    if (m_controller && m_controller->CountChanged) m_controller->CountChanged(this);
}

bool TkvDataList::IsMaterialised(int Index) const {
    // For example, with 3 virtual items before and a window of 2, only indexes 3 and 4 are
    // materialised.
    return Index >= m_virtualBefore && Index < m_virtualBefore + WindowSize();
}

TkvDataEntity* TkvDataList::GetItem(int Index) {
    return Materialise(Index, true);
}

TkvDataEntity* TkvDataList::Materialise(int Index, bool MayCompact) {
    // With MayCompact false, compacted starts true, so Compact never runs on this call.
    bool compacted = !MayCompact;
    for (;;) {
        if (Index < 0 || Index >= Count()) return nullptr;
        int size = WindowSize();
        if (IsMaterialised(Index)) return m_window[Index - m_virtualBefore];
        int first = Index, last = Index;
        bool front = false;
        // An index before the window is filled up to the window's front, which keeps the window
        // contiguous. For example, with 10 items before and Index 6, entities 6 to 9 are created.
        if (Index < m_virtualBefore) {
            last = m_virtualBefore - 1;
            front = true;
        } else if (Index > m_virtualBefore + size && m_virtualBefore + size > 0) {
            first = m_virtualBefore + size;
        }
        // Compaction runs when the window would reach MaxWindowBeforeCompact items. It runs at
        // most once per call, then the range is worked out again, because the virtual counts have
        // changed.
        if (!compacted && m_compactionHolds == 0 && (last - first) + size > MaxWindowBeforeCompact - 1) {
            compacted = true;
            Compact();
            continue;
        }
        FillRange(first, last, front);
        // A VirtualLoad handler may have changed the list; answer what stands there now.
        return IsMaterialised(Index) ? m_window[Index - m_virtualBefore] : nullptr;
    }
}

TkvDataEntity* TkvDataList::CreateEntity() {
    TkvDataEntity* entity = m_entityClass->Create();
    try {
        entity->SetOwner(this);
    } catch (...) {
        // The owner is cleared before freeing, so the failed entity is not treated as a member of
        // this list.
        entity->m_owningDataList = nullptr;
        entity->DetachAndFree();
        throw;
    }
    // Set again after SetOwner, so the entity belongs to this list whatever the subclass stored.
    entity->m_owningDataList = this;
    return entity;
}

void TkvDataList::FillRange(int First, int Last, bool Front) {
    if (m_window.empty()) {
        // An empty window restarts at First. For example, with Count 100 and First 40, there are
        // 40 before and 60 after, and one entity made below leaves 59 after.
        m_virtualAfter = Count() - First;
        m_virtualBefore = First;
    }
    std::vector<TkvDataEntity*> created;
    created.reserve(Last - First + 1);
    try {
        CompactionHold hold(*this);
        for (int c = First; c <= Last; ++c) {
            TkvDataEntity* entity = CreateEntity();
            // New entities get their index directly, so no renumbering is needed for them.
            entity->m_index = c;
            created.push_back(entity);
        }
    } catch (...) {
        // Entities made before a handler failed were never in the list.
        for (TkvDataEntity* entity : created) {
            entity->m_owningDataList = nullptr;
            entity->DetachAndFree();
        }
        throw;
    }
    int n = static_cast<int>(created.size());
    if (Front) {
        m_window.insert(m_window.begin(), created.begin(), created.end());
        m_virtualBefore = std::max(m_virtualBefore - n, 0);
    } else {
        m_window.insert(m_window.end(), created.begin(), created.end());
        m_virtualAfter = std::max(m_virtualAfter - n, 0);
    }
    ++m_changeCount;

    // VirtualLoad runs only after all entities are in the window, so a handler sees them in place.
    if (!m_controller || !m_controller->VirtualLoad) return;
    // The handler may read the list; it must not release what is still to be loaded.
    CompactionHold hold(*this);
    if (Front) {
        // Front loads start with the entity next to the old window and work outward, as back loads
        // do. The controller is checked before each call because a handler may detach the list.
        for (int i = n - 1; i >= 0 && m_controller && m_controller->VirtualLoad; --i)
            m_controller->VirtualLoad(created[i]);
    } else {
        for (int i = 0; i < n && m_controller && m_controller->VirtualLoad; ++i)
            m_controller->VirtualLoad(created[i]);
    }
}

void TkvDataList::Compact() {
    // Selections are cleared before anything is unloaded.
    ClearSelections();
    CompactionHold hold(*this);
    for (bool front : {true, false}) {
        while (!m_window.empty()) {
            bool canUnload = false;
            // canUnload starts false, so without a handler nothing is released. Each end is
            // emptied until the handler declines.
            if (m_controller && m_controller->VirtualUnLoad)
                m_controller->VirtualUnLoad(front ? m_window.front() : m_window.back(), canUnload);
            if (!canUnload || m_window.empty()) break;
            ReleaseAtEnd(front);
        }
    }
}

void TkvDataList::ReleaseAtEnd(bool Front) {
    TkvDataEntity* entity;
    if (Front) {
        entity = m_window.front();
        m_window.erase(m_window.begin());
        ++m_virtualBefore;
    } else {
        entity = m_window.back();
        m_window.pop_back();
        ++m_virtualAfter;
    }
    // The window is set straight before the entity is disposed.
    RebaseIfEmpty();
    ++m_changeCount;
    DisposeEntity(entity);
}

void TkvDataList::RebaseIfEmpty() {
    if (!m_window.empty()) return;
    // Keeps Count unchanged. For example, 5 before and 3 after with an emptied window become 0
    // before and 8 after.
    m_virtualAfter += m_virtualBefore;
    m_virtualBefore = 0;
}

void TkvDataList::MarkDirty(int Index) {
    // Keeps the lowest index across marks; the first mark after a renumber replaces the stale
    // value.
    m_lowestDirtyIndex = m_renumberPending ? std::min(m_lowestDirtyIndex, Index) : Index;
    m_renumberPending = true;
}

void TkvDataList::RenumberIfDirty() {
    if (!m_renumberPending) return;
    int size = WindowSize();
    // Virtual items carry no entity, so only window positions at or after the lowest dirty index
    // are numbered. For example, with 10 before and dirty index 12, numbering starts at position
    // 2.
    for (int p = std::max(m_lowestDirtyIndex - m_virtualBefore, 0); p < size; ++p)
        m_window[p]->m_index = m_virtualBefore + p;
    m_renumberPending = false;
    // Reset to Count, which is above every index, so the next mark always lowers it.
    m_lowestDirtyIndex = Count();
}

void TkvDataList::CheckInsertIndex(int Index) const {
    // Count itself is valid; it means appending.
    if (Index < 0 || Index > Count()) throw ListIndexError(Index);
}

int TkvDataList::PrepareInsertion(int Index) {
    // GetItem pulls Index into the window. For an append, GetItem(Count) returns nil, so the last
    // item is materialised to bring the window to the end.
    GetItem(Index);
    if (Index == Count() && Index > 0) GetItem(Index - 1);
    int position = Index - m_virtualBefore;
    bool reachable =
        position >= 0 && position <= WindowSize() && (position < WindowSize() || m_virtualAfter == 0);
    if (!reachable) throw EListError("The list changed while an item was being inserted");
    return position;
}

TkvDataEntity* TkvDataList::Insert(int Index) {
    CheckInsertIndex(Index);
    // Materialising first means a handler failure here loses no new entity.
    PrepareInsertion(Index);
    TkvDataEntity* entity = CreateEntity();
    // Any selection made during creation is held back and reapplied after InsertItem and
    // ContentChanged, so the host learns of the item before any SelectionChanged for it.
    bool selected = entity->Selected();
    int position;
    try {
        entity->SetSelected(false);
        // Checked again because the handlers run by CreateEntity and SetSelected may have changed
        // the list.
        CheckInsertIndex(Index);
        position = PrepareInsertion(Index);
    } catch (...) {
        entity->m_owningDataList = nullptr;
        entity->DetachAndFree();
        throw;
    }
    PlaceEntity(entity, position, Index);
    if (m_controller && m_controller->InsertItem) m_controller->InsertItem(entity);
    if (m_controller && m_controller->ContentChanged) m_controller->ContentChanged(this);
    entity->SetSelected(selected);
    return entity;
}

void TkvDataList::PlaceEntity(TkvDataEntity* Entity, int Position, int Index) {
    m_window.insert(m_window.begin() + Position, Entity);
    // Every item from Index on has shifted, so they are renumbered from there.
    MarkDirty(Index);
    ++m_changeCount;
}

void TkvDataList::TakeOut(TkvDataEntity* Entity) {
    // GetIndex renumbers first, so the position is computed from a current index.
    int index = Entity->GetIndex();
    int position = index - m_virtualBefore;
    if (position < 0 || position >= WindowSize() || m_window[position] != Entity)
        throw EListError("The entity is not in its list's window");
    m_window.erase(m_window.begin() + position);
    MarkDirty(index);
    RebaseIfEmpty();
    ++m_changeCount;
}

void TkvDataList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    if (IsMaterialised(Index)) {
        TkvDataEntity* entity = m_window[Index - m_virtualBefore];
        m_window.erase(m_window.begin() + (Index - m_virtualBefore));
        MarkDirty(Index);
        // An emptied window counts all its virtual items behind it, as a
        // release does; a later front fill would otherwise number wrongly.
        RebaseIfEmpty();
        ++m_changeCount;
        DisposeEntity(entity);
        return;
    }
    // A virtual item has no entity; only the count on its side shrinks. For example, deleting
    // index 2 with 5 before leaves 4 before.
    if (Index < m_virtualBefore)
        --m_virtualBefore;
    else
        --m_virtualAfter;
    MarkDirty(Index);
    ++m_changeCount;
}

void TkvDataList::Remove(TkvDataEntity* Entity) {
    if (!Entity) return;
    // GetIndex throws for a detached entity before the owner test is reached.
    int index = Entity->GetIndex();
    // An entity of another list names an unrelated item here.
    if (Entity->GetOwner() != this) return;
    Delete(index);
}

int TkvDataList::IndexOf(TkvDataEntity* Entity) {
    // Nil gives -1. A detached entity makes GetIndex throw.
    return Entity ? Entity->GetIndex() : -1;
}

void TkvDataList::Clear() {
    // Bounded by the starting size, so a handler that adds during the clear
    // cannot keep it going for ever.
    for (size_t n = m_window.size(); n > 0 && !m_window.empty(); --n)
        Delete(m_virtualBefore + WindowSize() - 1);
    // Virtual items are dropped all at once, with no notice for each.
    m_virtualBefore = m_virtualAfter = 0;
    MarkDirty(0);
    ++m_changeCount;
    if (m_controller && m_controller->CountChanged) m_controller->CountChanged(this);
}

void TkvDataList::ClearSelections() {
    // The size is read again each round because a SelectionChanged handler may change the window.
    for (size_t p = 0; p < m_window.size(); ++p)
        m_window[p]->SetSelected(false);
}

void TkvDataList::MaterialiseAll() {
    CompactionHold hold(*this);
    int count = Count();
    if (count == 0) return;
    // Materialise(0) fills the front and Materialise(count - 1) fills the back, so the whole list
    // becomes the window. For example, with 3 before, a window of 4 and 5 after, entities 0 to 2
    // and then 7 to 11 are created.
    Materialise(0, false);
    Materialise(count - 1, false);
}

void TkvDataList::Sort(bool Descending) {
    if (!m_controller || !m_controller->EntityCompare) return;
    MaterialiseAll();
    // A VirtualLoad handler may have changed the list while it was being filled.
    if (m_virtualBefore != 0 || m_virtualAfter != 0)
        throw EListError("The list changed while it was being sorted");

    std::vector<TkvDataEntity*> items = m_window;
    // The comparison is the host's: it must not free what is being sorted.
    std::vector<ComPtr<TkvDataEntity>> held;
    held.reserve(items.size());
    for (TkvDataEntity* entity : items)
        held.emplace_back(entity);
    // A snapshot of the change counter; any change made during the comparisons shows up as a
    // difference.
    uint64_t changeCount = m_changeCount;
    auto less = [this](TkvDataEntity* a, TkvDataEntity* b) {
        // Checked on every comparison because the host may let the list go in the middle of
        // sorting.
        if (!m_controller || !m_controller->EntityCompare)
            throw EListError("The list changed while it was being sorted");
        return m_controller->EntityCompare(a, b) < 0;
    };
    std::vector<TkvDataEntity*> buffer(items.size());
    MergeSort(items, buffer, 0, items.size(), less);
    // A detected change aborts the sort before the window is rewritten, so the old order stays.
    if (changeCount != m_changeCount || m_virtualBefore != 0 || m_virtualAfter != 0 ||
        m_window.size() != items.size())
        throw EListError("The list changed while it was being sorted");

    size_t n = items.size();
    for (size_t i = 0; i < n; ++i)
        m_window[i] = Descending ? items[n - 1 - i] : items[i];
    MarkDirty(0);
    ++m_changeCount;
    // The held references are let go only after the window is rewritten.
    held.clear();
    if (m_controller && m_controller->ContentChanged) m_controller->ContentChanged(this);
}

void TkvDataList::MoveEntity(TkvDataEntity* Entity, int NewIndex) {
    // Unlike insertion, Count is not a valid target here.
    if (NewIndex < 0 || NewIndex >= Count()) throw ListIndexError(NewIndex);
    int oldIndex = Entity->GetIndex();
    {
        // Reaching the target must not release the entity being moved.
        CompactionHold hold(*this);
        GetItem(NewIndex);
    }
    int from = oldIndex - m_virtualBefore;
    int to = NewIndex - m_virtualBefore;
    // Reaching the target may have created or shifted entities, so both positions are checked
    // against the window.
    if (from < 0 || from >= WindowSize() || to < 0 || to >= WindowSize() || m_window[from] != Entity)
        throw EListError("The entity is not in its list's window");
    if (from < to)
        std::rotate(m_window.begin() + from, m_window.begin() + from + 1, m_window.begin() + to + 1);
    else if (to < from)
        std::rotate(m_window.begin() + to, m_window.begin() + from, m_window.begin() + from + 1);
    // Renumbering starts at the lower end, the first index whose item changed.
    MarkDirty(std::min(oldIndex, NewIndex));
    ++m_changeCount;
    if (m_controller && m_controller->ItemMoved) m_controller->ItemMoved(Entity, oldIndex, NewIndex);
}

void TkvDataList::Move(int OldIndex, int NewIndex) {
    if (OldIndex < 0 || OldIndex >= Count()) throw ListIndexError(OldIndex);
    if (NewIndex < 0 || NewIndex >= Count()) throw ListIndexError(NewIndex);
    TkvDataEntity* entity = GetItem(OldIndex);
    // Nil here means a handler changed the list while the item was being materialised.
    if (!entity) throw ListIndexError(OldIndex);
    entity->MoveTo(NewIndex);
    if (m_controller && m_controller->ItemMoved) {
        if (TkvDataEntity* successor = GetItem(OldIndex))
            m_controller->ItemMoved(successor, OldIndex, NewIndex);
    }
}

TkvDataEntity* TkvDataList::FindFromUserReference(IDispatch* Obj) {
    // Each item is materialised on the way, which may run VirtualLoad and compaction; Count is
    // read again each round.
    for (int i = 0; i < Count(); ++i)
        if (TkvDataEntity* entity = GetItem(i); entity && entity->UserReference().Get() == Obj) return entity;
    return nullptr;
}

TkvDataEntity* TkvDataList::FindFromUserIntegerReference(int32_t Value) {
    for (int i = 0; i < Count(); ++i)
        if (TkvDataEntity* entity = GetItem(i); entity && entity->UserIntegerReference() == Value)
            return entity;
    return nullptr;
}

TkvDataEntity* TkvDataList::FindFromUserVariantReference(const TUserVariant& Value) {
    for (int i = 0; i < Count(); ++i) {
        TkvDataEntity* entity = GetItem(i);
        // Entities without a value are skipped before the Equals comparison.
        if (!entity || entity->UserVariantReference().IsEmpty()) continue;
        if (entity->UserVariantReference().Equals(Value)) return entity;
    }
    return nullptr;
}

} // namespace kv
