#pragma once
// An ordered list of data entities that reports every change through its
// controller. A list may be virtual: it counts more items than it holds
// objects for, and holds entities only for one contiguous stretch of its items
// (the window). Reading outside the window materialises entities; once the
// window would grow beyond 501 entities the list asks its controller which
// entities at the window's ends it may release.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/DataListAutomation.h"
#include "model/TkvDataEntity.h"
#include "model/TkvExposable.h"

namespace kv {

class TkvListController;

class TkvDataList : public TkvExposable {
public:
    // A window grows to at most this many entities before a compaction is tried.
    static constexpr int MaxWindowBeforeCompact = 501;

    TkvDataList() = default;

    // Disposes every entity (each sends DeleteItem and ContentChanged) and
    // from then on reaches the controller no more: the control that owns the
    // controller is going away.
    void Detach() override;
    // Every removal of a materialised entity goes through here.
    virtual void DisposeEntity(TkvDataEntity* Entity);
    // Not owned: the control frees the controller after its lists.
    virtual void Init(TkvListController* Controller,
                      const TkvEntityClass* EntityClass = EntityClassOf<TkvDataEntity>());
    // Tells the list that it has N more items than objects, behind the window.
    virtual void AddVirtual(int N);

    int Count() const { return m_virtualBefore + WindowSize() + m_virtualAfter; }
    // Materialising access; nil outside 0..Count-1.
    TkvDataEntity* GetItem(int Index);
    TkvDataEntity* Items(int Index) { return GetItem(Index); }
    bool IsMaterialised(int Index) const;

    TkvDataEntity* Add() { return Insert(Count()); }
    // An index outside 0..Count is an EListError.
    TkvDataEntity* Insert(int Index);
    // Nothing happens outside 0..Count-1.
    void Delete(int Index);
    // Ignores nil and entities of other lists; a detached entity is an error.
    void Remove(TkvDataEntity* Entity);
    // The entity's index in its own list; -1 for nil.
    int IndexOf(TkvDataEntity* Entity);
    void Clear();
    void ClearSelections();
    void Sort(bool Descending);
    // Both indexes must lie in the list; otherwise an EListError and nothing changes.
    void Move(int OldIndex, int NewIndex);

    // The very pointer given, with no interface query.
    TkvDataEntity* FindFromUserReference(IDispatch* Obj);
    TkvDataEntity* FindFromUserIntegerReference(int32_t Value);
    TkvDataEntity* FindFromUserVariantReference(const TUserVariant& Value);

    void Compact();
    void MarkDirty(int Index);
    void RenumberIfDirty();

    TkvListController* Controller() const { return m_controller; }
    const TkvEntityClass* EntityClass() const { return m_entityClass; }
    int VirtualBefore() const { return m_virtualBefore; }
    int VirtualAfter() const { return m_virtualAfter; }
    int WindowSize() const { return static_cast<int>(m_window.size()); }

    // The list's interfaces, without a reference added.
    IkvDataList* Interface() { return &Automated(); }
    IkvDataList2* Interface2() { return &Automated(); }
    IUnknown* Identity() override { return static_cast<IkvDataList2*>(&Automated()); }

protected:
    ~TkvDataList() override;
    void* FindInterface(REFIID iid) override;

private:
    friend class TkvDataEntity;
    class CompactionHold;

    TkvDataEntity* CreateEntity();
    TkvDataEntity* Materialise(int Index, bool MayCompact);
    void FillRange(int First, int Last, bool Front);
    void ReleaseAtEnd(bool Front);
    void RebaseIfEmpty();
    void MaterialiseAll();
    void CheckInsertIndex(int Index) const;
    // Materialises up to the place of list index Index and returns the window
    // position at which an entity is to be put in.
    int PrepareInsertion(int Index);
    // Puts an entity in at a window position that PrepareInsertion gave.
    void PlaceEntity(TkvDataEntity* Entity, int Position, int Index);
    void TakeOut(TkvDataEntity* Entity);
    void MoveEntity(TkvDataEntity* Entity, int NewIndex);

    // Owned: every entity here is freed through DisposeEntity.
    std::vector<TkvDataEntity*> m_window;
    TkvListController* m_controller{nullptr};
    const TkvEntityClass* m_entityClass{EntityClassOf<TkvDataEntity>()};
    bool m_renumberPending{true};
    int32_t m_lowestDirtyIndex{0};
    int32_t m_virtualBefore{0};
    int32_t m_virtualAfter{0};
    // While held, reads never release entities (the holder still uses them).
    int m_compactionHolds{0};
    // Counts every change of the window, so that a sort notices a handler
    // that changed the list under it.
    uint64_t m_changeCount{0};
    // Made when a host first asks: a chart holds a layer list per row.
    DataListAutomation& Automated();
    std::unique_ptr<DataListAutomation> m_automation;
};

} // namespace kv
