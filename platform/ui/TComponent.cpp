#include "platform/ui/TComponent.h"

#include <algorithm>

namespace kv {

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Whoever asked is told first, so that they drop their references now.
    while (!m_freeNotifies.empty()) {
        TComponent* other = m_freeNotifies.back();
        m_freeNotifies.pop_back();
        auto& back = other->m_freeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (m_owner) m_owner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    CheckListIndex(index, ComponentCount());
    return m_components[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : m_components)
        if (c->m_name == name) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->m_owner == this) return;
    if (component->m_owner) component->m_owner->RemoveComponent(component);
    m_components.push_back(component);
    component->m_owner = this;
    if (m_componentState.Contains(csDesigning)) component->SetDesigning(true);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->m_owner != this) return;
    Remove(component);
    component->m_owner = nullptr;
    Notification(component, opRemove);
}

void TComponent::Remove(TComponent* component) {
    m_components.erase(std::remove(m_components.begin(), m_components.end(), component), m_components.end());
}

void TComponent::DestroyComponents() {
    while (!m_components.empty()) {
        TComponent* c = m_components.back();
        m_components.pop_back();
        c->m_owner = nullptr;
        delete c;
    }
}

void TComponent::Destroying() {
    if (m_componentState.Contains(csDestroying)) return;
    m_componentState += csDestroying;
    for (TComponent* c : m_components)
        c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), component) == m_freeNotifies.end()) {
        m_freeNotifies.push_back(component);
        component->m_freeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    m_freeNotifies.erase(std::remove(m_freeNotifies.begin(), m_freeNotifies.end(), component),
                         m_freeNotifies.end());
    auto& back = component->m_freeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    m_componentState.Include(csDesigning, value);
    if (setChildren)
        for (TComponent* c : m_components)
            c->SetDesigning(value, true);
}

void TComponent::BeginLoading() {
    m_componentState += csLoading;
}

void TComponent::EndLoading() {
    if (!m_componentState.Contains(csLoading)) return;
    m_componentState -= csLoading;
    Loaded();
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::Loaded() {}

} // namespace kv
