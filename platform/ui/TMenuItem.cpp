/*
 * Keeps a tree of menu items. Each item holds its sub-items in order and a back pointer to its
 * parent, while ownership goes through the component list that Add joins. Add, Remove, the
 * destructor and opRemove notifications each keep the list and the back pointer in step.
 */
#include "platform/ui/TMenuItem.h"

#include <algorithm>

namespace kv {

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    Destroying();
    Clear();
    // Unlinks itself from the parent, so the parent's list never holds a freed pointer.
    if (m_parentItem) m_parentItem->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const {
    CheckListIndex(index, Count());
    return m_items[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    // Null, the item itself or an item already listed here is ignored, so no item is listed twice.
    if (!item || item == this || item->m_parentItem == this) return;
    InsertComponent(item); // refuses an item that holds this one, changing nothing
    // The item leaves its old parent's list before joining this one.
    if (item->m_parentItem) item->m_parentItem->Remove(item);
    m_items.push_back(item);
    item->m_parentItem = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end()) return;
    m_items.erase(it);
    item->m_parentItem = nullptr;
}

void TMenuItem::Clear() {
    while (!m_items.empty())
        delete m_items.back(); // its destructor takes it out of the list
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove) {
        auto it = std::find(m_items.begin(), m_items.end(), component);
        if (it != m_items.end()) {
            (*it)->m_parentItem = nullptr;
            m_items.erase(it);
        }
    }
}

void TMenuItem::Click() {
    // A disabled item ignores a click, even one made directly from code.
    if (m_enabled && OnClick) OnClick(this);
}

} // namespace kv
