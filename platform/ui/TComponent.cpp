/*
 * Keeps owner lists and two-way free-notification links between components. An owner keeps what it
 * owns in creation order and deletes it newest first. m_freeNotifies and m_watching mirror each
 * other, so whichever side goes first unlinks itself from the other. The destructor drops the
 * alive token, marks destroying, tells watchers, unlinks from watched components, frees what it
 * owns and then leaves its owner.
 */
#include "platform/ui/TComponent.h"

#include <algorithm>

namespace kv {

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

namespace {
void Erase(std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
} // namespace

TComponent::~TComponent() {
    // Done before any notification, so a guard taken earlier reports the component gone while the
    // watchers' handlers run.
    m_aliveToken.reset();
    Destroying();
    // Whoever asked is told first, so that they drop their references now.
    while (!m_freeNotifies.empty()) {
        TComponent* other = m_freeNotifies.back();
        // Popped before the call, so each watcher is told once even if its Notification changes
        // this list.
        m_freeNotifies.pop_back();
        Erase(other->m_watching, this);
        other->Notification(this, opRemove);
    }
    // Components this one watched drop it from their lists, so they do not notify it once it is
    // freed.
    for (TComponent* watched : m_watching)
        Erase(watched->m_freeNotifies, this);
    m_watching.clear();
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
    // A component already owned here is left alone. Otherwise the owner chain is walked up from
    // this: if A owns B, B->InsertComponent(A) meets A and throws.
    if (!component || component->m_owner == this) return;
    // An owner frees what it owns: a ring of owners would free itself without end.
    for (const TComponent* o = this; o; o = o->m_owner)
        if (o == component) throw EInvalidOperation("A component cannot own its own owner");
    if (component->m_owner) component->m_owner->RemoveComponent(component);
    m_components.push_back(component);
    component->m_owner = this;
    if (m_componentState.Contains(csDesigning)) component->SetDesigning(true);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->m_owner != this) return;
    Erase(m_components, component);
    component->m_owner = nullptr;
    Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
    while (!m_components.empty()) {
        TComponent* c = m_components.back();
        m_components.pop_back();
        // Clearing the owner before delete keeps the child's destructor from calling
        // RemoveComponent on this list in the middle of the loop.
        c->m_owner = nullptr;
        delete c;
    }
}

void TComponent::Destroying() {
    // If this one is already marked, its subtree was marked too, so repeated calls stop here.
    if (m_componentState.Contains(csDestroying)) return;
    m_componentState += csDestroying;
    for (TComponent* c : m_components)
        c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Duplicate requests are ignored, so a watcher is told once.
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), component) != m_freeNotifies.end()) return;
    m_freeNotifies.push_back(component);
    component->m_watching.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    Erase(m_freeNotifies, component);
    Erase(component->m_watching, this);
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

TAliveGuard::TAliveGuard(const TComponent* component) {
    if (!component->m_aliveToken) component->m_aliveToken = std::make_shared<char>(0);
    m_token = component->m_aliveToken;
}

void TComponent::Loaded() {}

} // namespace kv
