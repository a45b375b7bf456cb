#pragma once
// TComponent: the owner relation. An owner frees what it owns, newest first,
// and components that asked for it are told when another one goes away, so
// that no reference to a freed component stays behind.
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

namespace kv {

class TComponent : public TObject {
public:
    // The new component joins AOwner's list (AOwner may be null: the caller owns it).
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    TComponentState ComponentState() const { return m_componentState; }
    int Tag = 0;

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const;
    // The owned component of that name, or null.
    TComponent* FindComponent(const std::string& name) const;
    // Moves a component into this one's list (out of its former owner's).
    void InsertComponent(TComponent* component);
    // Takes the component out of the list without freeing it.
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the newest first.
    void DestroyComponents();
    // Marks this component and what it owns as being destroyed.
    void Destroying();

    // Asks to be told (Notification opRemove) when component is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Design mode, set by a designer or a host in design mode; owned components follow.
    void SetDesigning(bool value, bool setChildren = true);
    // Loading brackets: csLoading is set until Loaded runs.
    void BeginLoading();
    void EndLoading();

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void Loaded();

private:
    void Remove(TComponent* component);

    TComponent* m_owner = nullptr; // not owned
    std::string m_name;
    TComponentState m_componentState;
    std::vector<TComponent*> m_components;   // owned, in creation order
    std::vector<TComponent*> m_freeNotifies; // not owned; told on destruction
};

} // namespace kv
