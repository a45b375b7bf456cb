#pragma once
// TComponent: the owner relation. An owner frees what it owns, newest first,
// and components that asked for it are told when another one goes away, so
// that no reference to a freed component stays behind.
#include <memory>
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

    // component will be told (Notification opRemove) when this one is freed.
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
    TComponent* m_owner = nullptr; // not owned
    std::string m_name;
    TComponentState m_componentState;
    std::vector<TComponent*> m_components;   // owned, in creation order
    std::vector<TComponent*> m_freeNotifies; // not owned; told when this one is freed
    std::vector<TComponent*> m_watching;     // not owned; those whose m_freeNotifies hold this one
    // Made when a TAliveGuard first asks; gone with the component.
    mutable std::shared_ptr<char> m_aliveToken;

    friend class TAliveGuard;
};

// Whether a component still exists after a call that may have freed it: an
// event handler may free the control that raised the event, or its parent,
// and the code that raised it must not touch it afterwards.
class TAliveGuard {
public:
    explicit TAliveGuard(const TComponent* component);
    bool Alive() const { return !m_token.expired(); }

private:
    std::weak_ptr<char> m_token;
};

} // namespace kv
