/*
 * Keeps a link's two end items and their link indexes in step. Every change to the ends or the
 * style bumps the shared s_changes count, so an index of link spans can tell when it is out of
 * date.
 */
#include "gantt/TkvDataEntity_Link.h"

#include "gantt/TkvDataEntity_GantTime.h"
#include "gantt/TkvLinkList.h"

namespace kv {

TkvDataEntity_Link::~TkvDataEntity_Link() {
    // Clearing both ends through SetEnd takes the link out of the index of each item it still
    // names.
    SetLinkOwner(nullptr);
    SetLinkedTo(nullptr);
}

void TkvDataEntity_Link::SetEnd(TkvDataEntity_GantTime*& End, TkvDataEntity_GantTime* Item) {
    if (End == Item) return;
    ++s_changes;
    TkvDataEntity_GantTime* old = End;
    End = Item;
    // The old item stays indexed while the other end still names it.
    if (old && m_linkOwner != old && m_linkedTo != old) old->Links.Remove(this);
    if (Item) Item->Links.Add(this);
}

// Touches no item's index, since it is called from the item's own destructor.
void TkvDataEntity_Link::ForgetEnd(TkvDataEntity_GantTime* Item) {
    if (m_linkOwner == Item) m_linkOwner = nullptr;
    if (m_linkedTo == Item) m_linkedTo = nullptr;
    ++s_changes;
}

void TkvDataEntity_Link::SetLinkStyle(TLinkStyle Value) {
    if (Value == m_linkStyle) return;
    m_linkStyle = Value;
    ++s_changes;
}

TkvGant_ComBasic* TkvDataEntity_Link::Gant() const {
    auto* list = dynamic_cast<TkvLinkList*>(GetOwner());
    return list ? list->Gant : nullptr;
}

void* TkvDataEntity_Link::FindInterface(REFIID iid) {
    if (iid == IkvDataEntity_Link::Iid || iid == IDispatch::Iid)
        return static_cast<IkvDataEntity_Link*>(&m_automation);
    return TkvDataEntity::FindInterface(iid);
}

} // namespace kv
