#include "grid/TAxisContentItem.h"

#include "grid/TAxisContentList.h"

namespace kv {

int TAxisContentItem::Index() const {
    if (List->RenumberPending) List->Renumber();
    return m_index;
}

void TAxisContentItem::SetHidden(bool value) {
    if (m_hidden == value) return;
    m_hidden = value;
    List->HiddenChanged(this);
}

void TAxisContentItem::SetUserSize(int value) {
    m_userSize = value;
    List->ItemSizeChanged(this);
}

} // namespace kv
