/*
 * Keeps one entity's own state and reports each change of it to the controller of its owning list.
 * The automation object that answers interface queries is created on first need. Moving an entity
 * into another list follows a fixed order with the lists' CheckInsertIndex, PrepareInsertion,
 * TakeOut and PlaceEntity, so that a failure leaves the entity where it was.
 */
#include "model/TkvDataEntity.h"

#include <string>

#include "model/TkvDataList.h"
#include "model/TkvListController.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

TkvDataEntity::~TkvDataEntity() = default;

DataEntityAutomation& TkvDataEntity::Automated() {
    // Created on first request and kept for the entity's lifetime.
    if (!m_automation) m_automation = std::make_unique<DataEntityAutomation>(*this);
    return *m_automation;
}

void* TkvDataEntity::FindInterface(REFIID iid) {
    // IDispatch resolves to the IkvDataEntity side of the automation object.
    if (iid == IkvDataEntity::Iid || iid == IDispatch::Iid) return static_cast<IkvDataEntity*>(&Automated());
    if (iid == IDataObject::Iid) return static_cast<IDataObject*>(&Automated());
    if (iid == IkvExposable::Iid) return static_cast<IkvExposable*>(&Automated());
    return nullptr;
}

const TUserVariant& TkvDataEntity::UserVariantReference() const {
    static const TUserVariant empty;
    // A static empty value lets callers always receive a reference, even when nothing was ever
    // set.
    return m_userVariantReference ? *m_userVariantReference : empty;
}

void TkvDataEntity::SetUserVariantReference(const TUserVariant& Value) {
    // Setting an empty value when none exists allocates nothing. Once storage exists, every later
    // value, an empty one included, is written into it.
    if (m_userVariantReference)
        *m_userVariantReference = Value;
    else if (!Value.IsEmpty())
        m_userVariantReference = std::make_unique<TUserVariant>(Value);
}

TkvListController* TkvDataEntity::Controller() const {
    return m_owningDataList ? m_owningDataList->Controller() : nullptr;
}

void TkvDataEntity::Detach() {
    if (TkvDataList* list = m_owningDataList) {
        if (TkvListController* controller = list->Controller(); controller && controller->DeleteItem)
            controller->DeleteItem(this);
        // The controller is read again rather than kept from the DeleteItem step, because the
        // handler may have changed it.
        if (TkvListController* controller = list->Controller(); controller && controller->ContentChanged)
            controller->ContentChanged(list);
    }
    SetUserReference(nullptr);
    m_owningDataList = nullptr;
}

void TkvDataEntity::SetVisible(bool Value) {
    if (Value == m_visible) return;
    m_visible = Value;
    if (TkvListController* controller = Controller(); controller && controller->VisibleChanged)
        controller->VisibleChanged(this);
}

void TkvDataEntity::SetOwner(TkvDataList* List) {
    m_owningDataList = List;
    // A new entity starts invisible, so this sends VisibleChanged once the owner is known.
    SetVisible(true);
}

int TkvDataEntity::GetIndex() {
    if (!m_owningDataList) throw EListError("The entity is not in a list");
    // Indexes are renumbered lazily, so a read first brings the stored number up to date.
    m_owningDataList->RenumberIfDirty();
    return m_index;
}

void TkvDataEntity::SetSelected(bool Value) {
    if (Value == m_selected) return;
    m_selected = Value;
    if (TkvListController* controller = Controller(); controller && controller->SelectionChanged)
        controller->SelectionChanged(m_owningDataList, this);
}

bool TkvDataEntity::GetCanEdit() {
    // The handler may call SetCanEdit before the stored value is read.
    if (TkvListController* controller = Controller(); controller && controller->BeforeCanEditItem)
        controller->BeforeCanEditItem(this);
    return m_canEdit;
}

void TkvDataEntity::DoInfoPush() {
    if (TkvListController* controller = Controller(); controller && controller->InfoPush)
        controller->InfoPush(this);
}

void TkvDataEntity::MoveTo(int NewIndex) {
    TkvDataList* list = m_owningDataList;
    if (!list) throw EListError("The entity is not in a list");
    list->MoveEntity(this, NewIndex);
}

void TkvDataEntity::ChangeOwner(TkvDataList* NewList, int NewIndex) {
    TkvDataList* oldList = m_owningDataList;
    // Each of these cases returns silently without moving anything.
    if (!NewList || !oldList || NewList == oldList || !NewList->EntityClass()->IsInstance(this)) return;
    // Checked before the entity leaves its list, so that a bad index loses nothing.
    NewList->CheckInsertIndex(NewIndex);

    // A handler may delete the entity while it travels.
    ComPtr<TkvDataEntity> keepAlive(this);
    if (TkvListController* controller = oldList->Controller(); controller && controller->ItemLeaving)
        controller->ItemLeaving(this);
    // The ItemLeaving handler may have moved or detached the entity; if so, the move stops here.
    if (m_owningDataList != oldList) return;
    // Checked again because the handler may have changed the new list's count.
    NewList->CheckInsertIndex(NewIndex);

    // The new place is reached before the entity leaves, so that a failure
    // there leaves it where it was.
    int position = NewList->PrepareInsertion(NewIndex);
    oldList->TakeOut(this);
    m_owningDataList = NewList;
    // The position was computed before TakeOut. Because the two lists differ, removing the entity
    // from the old list does not shift the new list's window.
    NewList->PlaceEntity(this, position, NewIndex);

    // ItemArrived goes out first, then ContentChanged for the new list and then for the old one.
    if (TkvListController* controller = NewList->Controller(); controller && controller->ItemArrived)
        controller->ItemArrived(this);
    if (TkvListController* controller = NewList->Controller(); controller && controller->ContentChanged)
        controller->ContentChanged(NewList);
    if (TkvListController* controller = oldList->Controller(); controller && controller->ContentChanged)
        controller->ContentChanged(oldList);
}

void TkvDataEntity::SetUserReference(TUserReference Obj) {
    // The new object is counted before the old one is let go, so setting the
    // same object again never frees it in between.
    TUserReference old = std::move(m_userReference);
    m_userReference = std::move(Obj);
    // The old object is released only after the new one is in place.
    old.Reset();
}

} // namespace kv
