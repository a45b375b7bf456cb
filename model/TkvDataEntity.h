#pragma once
// One item of user data in a data list. Every kind of data a control shows
// derives from it; the list creates its entities and reports every change of
// them through its controller.
#include <cstdint>
#include <memory>

#include "model/DataEntityAutomation.h"
#include "model/TkvExposable.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

namespace kv {

class TkvDataEntity;
class TkvDataList;
class TkvListController;

// The object a host attaches to an entity, compared by identity, and the
// value it attaches, compared with the platform's Variant equality.
using TUserReference = ComPtr<IDispatch>;
using TUserVariant = Variant;

// The class of entity a list creates, and the test that ChangeOwner uses to
// accept an entity into a list (the class itself or a descendant).
struct TkvEntityClass {
    TkvDataEntity* (*Create)();
    bool (*IsInstance)(const TkvDataEntity* Entity);
};

template <class T> const TkvEntityClass* EntityClassOf() {
    static const TkvEntityClass entityClass{
        []() -> TkvDataEntity* { return new T(); },
        [](const TkvDataEntity* entity) { return dynamic_cast<const T*>(entity) != nullptr; }};
    return &entityClass;
}

class TkvDataEntity : public TkvExposable {
public:
    TkvDataEntity() = default;

    // Sends DeleteItem and ContentChanged while the list is still known, then
    // lets go of the host's object and of the list.
    void Detach() override;
    virtual void SetVisible(bool Value);
    virtual bool GetVisible() const { return m_visible; }
    // Called once by the list that creates the entity; subclasses initialise
    // themselves here.
    virtual void SetOwner(TkvDataList* List);
    // Whether a two-level list's automation search for the selected entity
    // hands this entity out: tree nodes and time items say yes.
    virtual bool AnswersSelectionSearch() const { return false; }

    // The position in the owning list; an error for a detached entity.
    int GetIndex();
    TkvDataList* GetOwner() const { return m_owningDataList; }
    TkvDataList* OwningDataList() const { return m_owningDataList; }
    // The index as last computed, without renumbering.
    int32_t Index() const { return m_index; }

    bool Selected() const { return m_selected; }
    void SetSelected(bool Value);

    // Asks the controller first, which may change the answer.
    bool GetCanEdit();
    // Stores only.
    void SetCanEdit(bool Value) { m_canEdit = Value; }

    void DoInfoPush();

    void MoveTo(int NewIndex);
    // Moves the entity into another list; does nothing unless NewList is
    // another list that accepts this class of entity. An index outside
    // 0..Count of NewList is an error that moves nothing.
    virtual void ChangeOwner(TkvDataList* NewList, int NewIndex);

    const TUserReference& UserReference() const { return m_userReference; }
    void SetUserReference(TUserReference Obj);
    int32_t UserIntegerReference() const { return m_userIntegerReference; }
    void SetUserIntegerReference(int32_t Value) { m_userIntegerReference = Value; }
    // Empty until a value is set.
    const TUserVariant& UserVariantReference() const;
    void SetUserVariantReference(const TUserVariant& Value);

    // The entity's interface, without a reference added.
    IkvDataEntity* Interface() { return &Automated(); }
    IUnknown* Identity() override { return static_cast<IkvDataEntity*>(&Automated()); }

protected:
    ~TkvDataEntity() override;
    void* FindInterface(REFIID iid) override;
    // The controller of the owning list; nil when detached or when the list
    // has been let go by its control.
    TkvListController* Controller() const;

private:
    friend class TkvDataList;

    bool m_selected{false};
    bool m_visible{false};
    bool m_canEdit{false};
    // The two numbers side by side: every row of a chart holds entities.
    int32_t m_userIntegerReference{0};
    int32_t m_index{0};
    TkvDataList* m_owningDataList{nullptr};
    TUserReference m_userReference;
    // Both made on first use: every row of a chart holds entities, and few
    // carry a variant or are ever handed to a host.
    std::unique_ptr<TUserVariant> m_userVariantReference;
    DataEntityAutomation& Automated();
    std::unique_ptr<DataEntityAutomation> m_automation;
};

} // namespace kv
