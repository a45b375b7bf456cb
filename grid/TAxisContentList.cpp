/*
 * Keeps one grid axis as a window of loaded items between two counts of unloaded ones,
 * VirtualBefore and VirtualAfter, with the fixed items always stored and loaded at the front.
 * EnsureLoaded grows the window toward a requested index through LoadRange, which makes the items,
 * inserts their matrix slots and calls the viewer's load hook. Past kMaxLoaded it resets the
 * window instead, and UnloadFar asks the host through its unload hooks which outer items may go.
 * Hidden items sit in an unordered list with back-positions, and a lazily sorted copy of their
 * indexes maps between axis and visible indexes. Edits keep the matrix in step and shift
 * LastLoadedLo/Hi, the span of the latest load, which UnloadFar never drops.
 */
#include "grid/TAxisContentList.h"

#include <algorithm>
#include <string>

#include "grid/TBabGridCellForViewer.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// More loaded items than this make a jump reset the window instead of growing it.
constexpr int kMaxLoaded = 500;

// Raises the load nesting for the duration of a load, also when a hook fails.
class LoadGuard {
public:
    explicit LoadGuard(int& nesting) : m_nesting(nesting) { ++m_nesting; }
    ~LoadGuard() { --m_nesting; }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    int& m_nesting;
};

} // namespace

TAxisContentList::TAxisContentList(TBabGridCell* OwnerCell) : m_ownerCell(OwnerCell) {}

TAxisContentList::~TAxisContentList() = default;

bool TAxisContentList::IsRowAxis() const {
    return &m_ownerCell->YAxis() == this;
}

void TAxisContentList::SetFixedCount(int value) {
    value = std::max(0, value);
    if (value == m_fixedCount) return;
    // Fixed items come first and are loaded: nothing unloaded may lie between them.
    if (VirtualBefore > 0) throw Exception("Fixed items need the window at the start of the axis");
    if (value > Count()) throw Exception("List index out of bounds (" + std::to_string(value) + ")");
    // Growing the count loads up to value - 1 so every fixed item exists. On a decrease that index
    // is below the old fixed count, and EnsureLoadedImpl returns at once.
    if (value > 0) EnsureLoaded(value - 1);
    m_fixedCount = value;
    m_ownerCell->ClampOrigin(IsRowAxis());
    StructureChanged();
}

bool TAxisContentList::IsLoaded(int Index) const {
    if (Index < 0) return false;
    // Fixed indexes are loaded while the store holds them. Any other index must lie in the window,
    // from FirstLoadedIndex up to VirtualBefore + LoadedCount() - 1.
    if (Index < m_fixedCount) return Index < LoadedCount();
    return Index >= FirstLoadedIndex() && Index < VirtualBefore + LoadedCount();
}

bool TAxisContentList::IsHiddenIndex(int Index) const {
    if (m_hiddenItems.empty() || !IsLoaded(Index)) return false;
    return m_items.At(IndexToPos(Index))->Hidden();
}

TAxisContentItem* TAxisContentList::Item(int Index) {
    if (Index < 0 || Index >= Count()) return nullptr;
    // Loading the index may reset the window and unload other items.
    EnsureLoaded(Index);
    // A reset whose host dropped items may have moved the index out of the window.
    return IsLoaded(Index) ? ItemAtPos(IndexToPos(Index)) : nullptr;
}

TAxisContentItem* TAxisContentList::ItemAtPos(int Pos) const {
    if (Pos < 0 || Pos >= LoadedCount()) return nullptr;
    return m_items.At(Pos);
}

void TAxisContentList::CheckIndex(int Index, int Limit) const {
    // Limit is inclusive; Insert passes Count() so an append is allowed.
    if (Index < 0 || Index > Limit)
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

void TAxisContentList::StructureChanged() {
    if (TBabGridCellForViewer* root = m_ownerCell->Viewer(); root && !root->Destroying())
        root->StructureChanged.Fire(nullptr);
}

void TAxisContentList::ItemSizeChanged(TAxisContentItem* Item) {
    if (TBabGridCellForViewer* root = m_ownerCell->Viewer(); root && !root->Destroying())
        root->ItemSizeChanged.Fire(Item);
}

void TAxisContentList::HiddenChanged(TAxisContentItem* Item) {
    // The sorted cache is dropped on each change, and m_hiddenPos >= 0 keeps an item from entering
    // the list twice.
    m_sortedHiddenValid = false;
    if (Item->Hidden()) {
        if (Item->m_hiddenPos < 0) {
            Item->m_hiddenPos = static_cast<int>(m_hiddenItems.size());
            m_hiddenItems.push_back(Item);
        }
    } else {
        ForgetHidden(Item);
    }
    StructureChanged();
}

void TAxisContentList::ForgetHidden(TAxisContentItem* Item) {
    // Removes in constant time by moving the last entry into the gap: with [A, B, C], forgetting A
    // leaves [C, B] with C at place 0. Items not in the list are ignored.
    const int pos = Item->m_hiddenPos;
    if (pos < 0) return;
    TAxisContentItem* last = m_hiddenItems.back();
    m_hiddenItems[pos] = last;
    last->m_hiddenPos = pos;
    m_hiddenItems.pop_back();
    Item->m_hiddenPos = -1;
}

void TAxisContentList::ClearVisible() {
    for (TAxisContentItem* item : m_visibleItems)
        item->InView = false;
    m_visibleItems.clear();
}

void TAxisContentList::AddVisible(TAxisContentItem* Item) {
    // InView mirrors membership in the visible list, and CanUnload refuses items that have it.
    Item->InView = true;
    m_visibleItems.push_back(Item);
}

const std::vector<int>& TAxisContentList::SortedHiddenIndexes() const {
    if (!m_sortedHiddenValid) {
        m_sortedHidden.clear();
        for (const TAxisContentItem* item : m_hiddenItems)
            m_sortedHidden.push_back(item->Index());
        std::sort(m_sortedHidden.begin(), m_sortedHidden.end());
        m_sortedHiddenValid = true;
    }
    return m_sortedHidden;
}

int TAxisContentList::VisibleIndex(int Index) const {
    if (m_hiddenItems.empty()) return Index;
    const std::vector<int>& hidden = SortedHiddenIndexes();
    // Subtracts the number of hidden indexes below Index: with 2 and 5 hidden, 7 maps to 5, and
    // the hidden 5 maps to 4, the same as 6.
    return Index - static_cast<int>(std::lower_bound(hidden.begin(), hidden.end(), Index) - hidden.begin());
}

int TAxisContentList::IndexFromVisible(int V) const {
    if (V < 0) return V;
    // Unloaded items are never hidden, so past the hidden ones every index
    // shows. The k-th hidden index less k never falls along the list: the
    // hidden items at or before the result are those where it is at most V.
    int result = V;
    if (!m_hiddenItems.empty()) {
        const std::vector<int>& hidden = SortedHiddenIndexes();
        int lo = 0, hi = static_cast<int>(hidden.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            // With 2 and 5 hidden the keys are 2 and 4: V 4 passes both and gives 6, V 2 passes
            // one and gives 3, matching VisibleIndex.
            if (hidden[mid] - mid <= V)
                lo = mid + 1;
            else
                hi = mid;
        }
        result = V + lo;
    }
    // A negative V passes through unchanged, and results are capped at the last index.
    return std::min(result, std::max(Count() - 1, 0));
}

void TAxisContentList::EnsureLoaded(int Index) {
    EnsureLoadedImpl(Index, true);
}

void TAxisContentList::EnsureLoadedImpl(int Index, bool MayReset) {
    // Fixed and out-of-range indexes need nothing. Otherwise the range runs from the index to the
    // window's near edge, and an index already inside the window returns.
    if (Index < m_fixedCount || Index >= Count()) return;
    int lo, hi;
    bool front;
    if (Index < FirstLoadedIndex()) {
        lo = Index;
        hi = FirstLoadedIndex() - 1;
        front = true;
    } else if (Index >= VirtualBefore + LoadedCount()) {
        lo = VirtualBefore + LoadedCount();
        hi = Index;
        front = false;
    } else {
        return;
    }
    // A reset replaces growth when the window would pass kMaxLoaded: 100 loaded items, a window
    // ending at 300 and Index 1000 give 800. A nonzero HoldWindow blocks the reset.
    if (MayReset && HoldWindow == 0 && hi - lo + LoadedCount() > kMaxLoaded) {
        ResetWindow();
        // The host may have dropped items for good, so the index is pulled back inside the axis.
        Index = std::min(Index, Count() - 1);
        if (LoadedCount() == m_fixedCount) {
            // Move the empty window to the item, keeping the count of each side
            // non-negative also near the end of the axis.
            const int unloaded = VirtualBefore + VirtualAfter;
            VirtualBefore = std::min(Index, unloaded);
            VirtualAfter = unloaded - VirtualBefore;
            IndexesChanged();
        }
        // Items the host kept moved the window: the range is found again
        // against it, and loaded whatever its length.
        EnsureLoadedImpl(Index, false);
        return;
    }
    LoadRange(lo, hi, front);
}

void TAxisContentList::LoadRange(int Lo, int Hi, bool Front) {
    // The span is recorded as the latest load, which UnloadFar keeps. The guard makes Insert, Add
    // and InsertFixed throw while hooks run.
    LastLoadedLo = Lo;
    LastLoadedHi = Hi;
    LoadGuard guard(LoadNesting);
    const bool rows = IsRowAxis();
    std::vector<TAxisContentItem*> loaded;
    loaded.reserve(Hi - Lo + 1);
    for (int k = 0; k <= Hi - Lo; ++k) {
        auto item = std::make_unique<TAxisContentItem>(this);
        TAxisContentItem* raw = item.get();
        int pos;
        // Each front item goes right behind the fixed ones, so the last one made ends up first,
        // and loaded runs from hi down to lo. Each new item uses up one unloaded index on its
        // side.
        if (Front) {
            if (VirtualBefore > 0) --VirtualBefore;
            pos = m_fixedCount;
        } else {
            if (VirtualAfter > 0) --VirtualAfter;
            pos = LoadedCount();
        }
        m_items.Insert(pos, std::move(item));
        loaded.push_back(raw);
        m_ownerCell->Matrix().InsertItem(this, pos);
    }
    TBabGridCellForViewer* root = m_ownerCell->Viewer();
    if (root && root->OnVirtualLoadItem) {
        LastLoadAtFront = Front;
        // Front loads were made from the top down; the hook sees them so too.
        for (TAxisContentItem* item : loaded)
            root->OnVirtualLoadItem(m_ownerCell, item, rows);
    }
    StructureChanged();
}

void TAxisContentList::ResetWindow() {
    m_ownerCell->SetSelected(false);
    // Clearing InView and the latest load removes what would stop CanUnload and UnloadFar from
    // dropping items.
    ClearVisible();
    LastLoadedLo = -1;
    LastLoadedHi = -1;
    UnloadFar();
}

void TAxisContentList::UnloadInterval(TAxisContentItem* Item, int& Lo, int& Hi) {
    const int index = Item->Index();
    Lo = Hi = index;
    TBabGridCellForViewer* root = m_ownerCell->Viewer();
    if (root && root->OnGetUnloadInterval) root->OnGetUnloadInterval(m_ownerCell, Item, Lo, Hi, IsRowAxis());
    if (Hi < Lo) throw Exception("Incorrect intervall");
    // Only loaded items can be unloaded, and the interval always holds its item.
    Lo = std::max(std::min(Lo, index), FirstLoadedIndex());
    Hi = std::min(std::max(Hi, index), VirtualBefore + LoadedCount() - 1);
}

bool TAxisContentList::CanUnload(TAxisContentItem* Item) {
    if (ItemAtPos(IndexToPos(Item->Index())) != Item) throw Exception("Index fu");
    // Items in view or holding selected cells stay, as do all items when there is no unload hook.
    // Otherwise the host decides: it is asked with false here and told with true in UnloadOne.
    if (Item->InView) return false;
    TBabGridCellForViewer* root = m_ownerCell->Viewer();
    if (!root || !root->OnVirtualUnloadItem) return false;
    if (m_ownerCell->Matrix().AnySelectedIn(this, Item->Index())) return false;
    bool canUnload = false;
    root->OnVirtualUnloadItem(m_ownerCell, Item, canUnload, false, IsRowAxis());
    return canUnload;
}

void TAxisContentList::UnloadFar() {
    if (HoldWindow > 0) return;
    // Works from the front, then the back, taking the outermost loaded item each time. A side
    // stops at the latest load, at an interval with an item that may not go, or when only fixed
    // items remain.
    for (bool front : {true, false}) {
        for (;;) {
            if (LoadedCount() <= m_fixedCount) break;
            TAxisContentItem* item = m_items.At(front ? m_fixedCount : LoadedCount() - 1);
            const int index = item->Index();
            if (index >= LastLoadedLo && index <= LastLoadedHi) break;
            int lo, hi;
            UnloadInterval(item, lo, hi);
            bool allowed = true;
            for (int k = 0; k <= hi - lo && allowed; ++k) {
                const int i = front ? lo + k : hi - k;
                allowed = CanUnload(m_items.At(IndexToPos(i)));
            }
            if (!allowed) break;
            // The whole interval goes at once, one UnloadOne per item from the same side.
            for (int k = 0; k <= hi - lo; ++k)
                UnloadOne(front);
        }
    }
}

void TAxisContentList::UnloadOne(bool Front) {
    const int pos = Front ? m_fixedCount : LoadedCount() - 1;
    TAxisContentItem* item = m_items.At(pos);
    const bool rows = IsRowAxis();
    bool keep = true;
    TBabGridCellForViewer* root = m_ownerCell->Viewer();
    if (root && root->OnKeepAsVirtual) root->OnKeepAsVirtual(m_ownerCell, item, keep, rows);
    bool unused = true;
    if (root && root->OnVirtualUnloadItem) root->OnVirtualUnloadItem(m_ownerCell, item, unused, true, rows);
    const int index = item->Index();
    RemoveAt(pos);
    // Unless the host cleared keep, the item stays counted as unloaded on its side and no index
    // moves; otherwise the axis shrinks by one.
    if (keep) {
        (Front ? VirtualBefore : VirtualAfter) += 1;
    } else if (Front) {
        // Everything behind the dropped item moves down by one, the view's
        // origin and the latest load included.
        IndexesChanged();
        m_ownerCell->OriginItemRemoved(rows, index);
        if (LastLoadedLo > index) --LastLoadedLo;
        if (LastLoadedHi > index) --LastLoadedHi;
    }
    m_ownerCell->ClampOrigin(rows);
}

void TAxisContentList::RemoveAt(int Pos) {
    TAxisContentItem* item = m_items.At(Pos);
    // Before the item leaves the store, it leaves the hidden and visible lists and loses its
    // matrix slot.
    if (item->Hidden()) m_sortedHiddenValid = false;
    ForgetHidden(item);
    if (item->InView) std::erase(m_visibleItems, item);
    m_ownerCell->Matrix().DeleteItem(this, Pos);
    m_items.Take(Pos);
}

TAxisContentItem* TAxisContentList::Insert(int Index, TkvDataEntity* Node) {
    if (LoadNesting > 0) throw Exception("Not allowed to add items during load");
    CheckIndex(Index, Count());
    if (Index == Count()) {
        TAxisContentItem* item = Add(nullptr);
        item->Node = Node;
        return item;
    }
    EnsureLoaded(Index);
    // The load may have reset the window and shortened the axis, so an index now at the end is
    // appended instead.
    if (Index == Count()) return Insert(Index, Node);
    // A reset whose host dropped items may have shortened the axis.
    if (!IsLoaded(Index)) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    return PutItem(Index, Node, false);
}

TAxisContentItem* TAxisContentList::PutItem(int Index, TkvDataEntity* Node, bool JoinLastLoaded) {
    const int pos = IndexToPos(Index);
    auto item = std::make_unique<TAxisContentItem>(this);
    TAxisContentItem* raw = item.get();
    raw->Node = Node;
    m_items.Insert(pos, std::move(item));
    IndexesChanged();
    // The latest load shifts with the items behind it: with 10..20, inserting at 5 gives 11..21
    // and at 15 gives 10..21. At 21 it grows only when joining.
    if (LastLoadedLo >= Index) ++LastLoadedLo;
    // A row that belongs to the latest load, right behind it, joins it.
    if (LastLoadedLo >= 0 && LastLoadedHi >= (JoinLastLoaded ? Index - 1 : Index)) ++LastLoadedHi;
    m_ownerCell->Matrix().InsertItem(this, pos);
    return raw;
}

TAxisContentItem* TAxisContentList::Add(TObject* Data) {
    if (LoadNesting > 0) throw Exception("Not allowed to add items during load");
    // Loading the last item brings the window to the axis's end, so the new item is appended right
    // behind it.
    if (Count() > 0) EnsureLoaded(Count() - 1);
    auto item = std::make_unique<TAxisContentItem>(this);
    TAxisContentItem* raw = item.get();
    raw->Data = Data;
    m_items.Insert(LoadedCount(), std::move(item));
    const int pos = LoadedCount() - 1;
    m_ownerCell->Matrix().InsertItem(this, pos);
    return raw;
}

void TAxisContentList::AppendVirtual(int N) {
    if (N < 0) throw Exception("List index out of bounds (" + std::to_string(N) + ")");
    VirtualAfter += N;
    StructureChanged();
}

void TAxisContentList::Delete(int Index) {
    CheckIndex(Index, Count() - 1);
    // A loaded item leaves the store; an unloaded one only lowers the count on its side.
    if (IsLoaded(Index)) {
        RemoveAt(IndexToPos(Index));
        IndexesChanged();
    } else if (Index < FirstLoadedIndex()) {
        --VirtualBefore;
        // The loaded items behind it move down by one.
        IndexesChanged();
        StructureChanged();
    } else {
        --VirtualAfter;
        StructureChanged();
    }
    // With a latest load of 10..12, deleting 11 or 10 leaves 10..11. A load of 10..10 is cleared
    // when 10 is deleted.
    if (LastLoadedLo > Index) --LastLoadedLo;
    if (LastLoadedHi >= Index) --LastLoadedHi;
    if (LastLoadedHi < LastLoadedLo) LastLoadedLo = LastLoadedHi = -1;
    m_ownerCell->ClampOrigin(IsRowAxis());
}

void TAxisContentList::Move(int FromIndex, int ToIndex) {
    CheckIndex(FromIndex, Count() - 1);
    CheckIndex(ToIndex, Count() - 1);
    if (FromIndex == ToIndex) return;
    EnsureLoaded(FromIndex);
    // Growing the window instead of resetting it keeps the first item loaded.
    EnsureLoadedImpl(ToIndex, false);
    for (int index : {FromIndex, ToIndex})
        if (!IsLoaded(index)) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    const int fromPos = IndexToPos(FromIndex);
    const int toPos = IndexToPos(ToIndex);
    m_items.Insert(toPos, m_items.Take(fromPos));
    IndexesChanged();
    m_ownerCell->Matrix().MoveItem(this, fromPos, toPos);
}

void TAxisContentList::ClearFrom(int Pos) {
    Pos = std::max(Pos, 0);
    // Deleting from the highest place down keeps the lower places valid.
    for (int p = LoadedCount() - 1; p >= Pos; --p)
        Delete(PosToIndex(p));
    TBabGridCellForViewer* root = m_ownerCell->Viewer();
    const bool rows = IsRowAxis();
    // The unloaded tails are dropped next, and the host hears of each range with the high end
    // passed first.
    if (VirtualAfter > 0) {
        int lo = VirtualBefore + LoadedCount(), hi = Count() - 1;
        if (root && root->OnVirtualRangeRemoved) root->OnVirtualRangeRemoved(m_ownerCell, rows, hi, lo);
        VirtualAfter = 0;
    }
    if (VirtualBefore > 0) {
        int lo = m_fixedCount, hi = m_fixedCount + VirtualBefore - 1;
        if (root && root->OnVirtualRangeRemoved) root->OnVirtualRangeRemoved(m_ownerCell, rows, hi, lo);
        VirtualBefore = 0;
        IndexesChanged();
    }
    LastLoadedLo = LastLoadedHi = -1;
    m_ownerCell->ClampOrigin(rows);
    StructureChanged();
}

TAxisContentItem* TAxisContentList::InsertFixed(int Index) {
    if (LoadNesting > 0) throw Exception("Not allowed to add items during load");
    // Index may equal the fixed count, appending to the fixed run. Everything behind it, the
    // latest load included, moves up one.
    CheckIndex(Index, m_fixedCount);
    auto item = std::make_unique<TAxisContentItem>(this);
    TAxisContentItem* raw = item.get();
    m_items.Insert(Index, std::move(item));
    ++m_fixedCount;
    IndexesChanged();
    if (LastLoadedLo >= 0) ++LastLoadedLo, ++LastLoadedHi;
    m_ownerCell->Matrix().InsertItem(this, Index);
    m_ownerCell->ClampOrigin(IsRowAxis());
    StructureChanged();
    return raw;
}

TAxisContentItem* TAxisContentList::InsertLoaded(int Index, TkvDataEntity* Node) {
    const int pos = IndexToPos(Index);
    // Only an index inside the window or right after its end is taken, and an item put right
    // behind the latest load joins it.
    if (Index < FirstLoadedIndex() || pos > LoadedCount())
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    return PutItem(Index, Node, true);
}

void TAxisContentList::InsertVirtual(int Index) {
    CheckIndex(Index, Count());
    // An index from the fixed count up to FirstLoadedIndex adds one item before the window, except
    // at an empty window's place, which adds after it. An index past the window adds one after,
    // and one inside the window throws.
    if (Index <= FirstLoadedIndex() && Index >= m_fixedCount &&
        (Index < FirstLoadedIndex() || LoadedCount() > m_fixedCount)) {
        ++VirtualBefore;
        IndexesChanged();
        if (LastLoadedLo >= 0) ++LastLoadedLo, ++LastLoadedHi;
    } else if (Index >= VirtualBefore + LoadedCount()) {
        ++VirtualAfter;
    } else {
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    }
    StructureChanged();
}

void TAxisContentList::RemoveLastFixed() {
    if (m_fixedCount == 0) return;
    const int index = m_fixedCount - 1;
    RemoveAt(index);
    --m_fixedCount;
    IndexesChanged();
    if (LastLoadedLo > index) --LastLoadedLo;
    if (LastLoadedHi > index) --LastLoadedHi;
    if (LastLoadedHi < LastLoadedLo) LastLoadedLo = LastLoadedHi = -1;
    m_ownerCell->OriginItemRemoved(IsRowAxis(), index);
    m_ownerCell->ClampOrigin(IsRowAxis());
    StructureChanged();
}

void TAxisContentList::Reorder(int Index, const std::vector<TAxisContentItem*>& Items) {
    if (Items.empty()) return;
    const int first = IndexToPos(Index);
    const int n = static_cast<int>(Items.size());
    if (!IsLoaded(Index) || first + n > LoadedCount()) throw Exception("Reorder: items not loaded");
    // Items must be exactly the n loaded items from Index on, in their new order. from[i] is the
    // old offset of the item now at i: A, B, C reordered to C, A, B gives 2, 0, 1.
    std::vector<int> from(n);
    std::vector<char> taken(n, 0);
    for (int i = 0; i < n; ++i) {
        if (!Items[i] || Items[i]->List != this || !Items[i]->m_block)
            throw Exception("Reorder: not a permutation of the loaded items");
        const int pos = m_items.PosOf(Items[i]) - first;
        if (pos < 0 || pos >= n || taken[pos])
            throw Exception("Reorder: not a permutation of the loaded items");
        taken[pos] = 1;
        from[i] = pos;
    }
    m_items.Permute(first, from);
    m_ownerCell->Matrix().Reorder(this, first, from);
    IndexesChanged();
    StructureChanged();
}

} // namespace kv
