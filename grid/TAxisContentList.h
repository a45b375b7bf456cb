#pragma once
// TAxisContentList: the items of one axis of a grid cell. Only a window of
// them is loaded: FixedCount fixed items, then VirtualBefore unloaded items,
// the loaded ones, and VirtualAfter unloaded items. Items are loaded on
// demand and unloaded again when the host lets them go, so an axis with
// millions of rows keeps only what is near the view.
#include <memory>
#include <vector>

#include "grid/TAxisContentItem.h"
#include "grid/TAxisItemSequence.h"

namespace kv {

class TAxisContentList {
public:
    explicit TAxisContentList(TBabGridCell* OwnerCell);
    ~TAxisContentList();
    TAxisContentList(const TAxisContentList&) = delete;
    TAxisContentList& operator=(const TAxisContentList&) = delete;

    TBabGridCell* OwnerCell() const { return m_ownerCell; }
    // Whether this is the row axis of its grid cell.
    bool IsRowAxis() const;

    int Count() const { return LoadedCount() + VirtualBefore + VirtualAfter; }
    int LoadedCount() const { return m_items.Size(); }
    int HiddenCount() const { return static_cast<int>(m_hiddenItems.size()); }
    int FixedCount() const { return m_fixedCount; }
    void SetFixedCount(int value);

    int IndexToPos(int Index) const { return Index < m_fixedCount ? Index : Index - VirtualBefore; }
    int PosToIndex(int Pos) const { return Pos < m_fixedCount ? Pos : Pos + VirtualBefore; }
    // The first index of the loaded zone behind the fixed items.
    int FirstLoadedIndex() const { return m_fixedCount + VirtualBefore; }
    // True for a fixed index and one of the loaded zone.
    bool IsLoaded(int Index) const;
    // A loaded item that is hidden; an unloaded index is never hidden.
    bool IsHiddenIndex(int Index) const;

    // Loads the item when needed; null for an index outside the axis.
    TAxisContentItem* Item(int Index);
    // A loaded item, without loading; null outside the loaded list.
    TAxisContentItem* ItemAtPos(int Pos) const;

    // Inserting, deleting and moving fail with a message for an index outside
    // the axis and then change nothing.
    TAxisContentItem* Insert(int Index, TkvDataEntity* Node = nullptr);
    TAxisContentItem* Add(TObject* Data = nullptr);
    void AppendVirtual(int N);
    void Delete(int Index);
    void Move(int FromIndex, int ToIndex);
    void ClearFrom(int Pos);
    void Clear() { ClearFrom(m_fixedCount); }
    // Adds a fixed item at Index (at most FixedCount) and counts it fixed,
    // also while items at the front are unloaded.
    TAxisContentItem* InsertFixed(int Index);
    // Puts a loaded item in at Index, within the loaded zone or right behind
    // it; allowed while a load runs, for rows that belong to a loaded one.
    TAxisContentItem* InsertLoaded(int Index, TkvDataEntity* Node);
    // Counts one more unloaded item at Index, which must lie in front of or
    // behind the loaded zone.
    void InsertVirtual(int Index);
    // Deletes the last fixed item while it is still fixed, so that no
    // unloaded item takes its place first.
    void RemoveLastFixed();
    // Puts the loaded items from Index on in the order given: Items holds
    // exactly the loaded items of that stretch. Their cells go with them.
    void Reorder(int Index, const std::vector<TAxisContentItem*>& Items);

    void EnsureLoaded(int Index);
    // Unloads what the host lets go from both ends, up to the items in view,
    // the selected ones and the most recently loaded range.
    void UnloadFar();
    // Deselects everything and unloads every non-fixed item the host lets go.
    void ResetWindow();

    // The items placed by the last layout, in order; not owned.
    const std::vector<TAxisContentItem*>& VisibleItems() const { return m_visibleItems; }
    void ClearVisible();
    void AddVisible(TAxisContentItem* Item);
    const std::vector<TAxisContentItem*>& HiddenItems() const { return m_hiddenItems; }

    // The index less the hidden loaded items before it.
    int VisibleIndex(int Index) const;
    // The index of the item that shows as the V-th; counts on past the loaded
    // window, at most to the last index.
    int IndexFromVisible(int V) const;

    int VirtualBefore = 0;
    int VirtualAfter = 0;
    int LastLoadedLo = -1;
    int LastLoadedHi = -1;
    bool LastLoadAtFront = false;
    int LoadNesting = 0;
    // While above 0, loading never resets the window and nothing is
    // unloaded: a caller collects items it is about to use.
    int HoldWindow = 0;

    // The index of a loaded item of this axis.
    int IndexOfLoaded(const TAxisContentItem* Item) const { return PosToIndex(m_items.PosOf(Item)); }

private:
    friend class TAxisContentItem;

    // The indexes of the loaded items changed: the sorted hidden indexes are stale.
    void IndexesChanged() { m_sortedHiddenValid = false; }
    // Puts a new loaded item in at Index, whose place is known to be loaded.
    TAxisContentItem* PutItem(int Index, TkvDataEntity* Node, bool JoinLastLoaded);
    void EnsureLoadedImpl(int Index, bool MayReset);
    void LoadRange(int Lo, int Hi, bool Front);
    void UnloadInterval(TAxisContentItem* Item, int& Lo, int& Hi);
    bool CanUnload(TAxisContentItem* Item);
    void UnloadOne(bool Front);
    // Takes the item at Pos out of every list and the matrix, and frees it.
    void RemoveAt(int Pos);
    void HiddenChanged(TAxisContentItem* Item);
    // Takes an item out of the hidden list in constant time; the list keeps
    // no order.
    void ForgetHidden(TAxisContentItem* Item);
    void CheckIndex(int Index, int Limit) const;
    void StructureChanged();
    void ItemSizeChanged(TAxisContentItem* Item);

    // The indexes of the hidden items in ascending order, made when first
    // needed after a change of the hidden items or of the indexes.
    const std::vector<int>& SortedHiddenIndexes() const;

    TBabGridCell* m_ownerCell;
    int m_fixedCount = 0;
    mutable std::vector<int> m_sortedHidden;
    mutable bool m_sortedHiddenValid = false;
    TAxisItemSequence m_items;
    std::vector<TAxisContentItem*> m_visibleItems;
    std::vector<TAxisContentItem*> m_hiddenItems;
};

} // namespace kv
