/*
 * Gives an item its index from the owning list, and reports hiding and size changes back to that
 * list, which keeps its hidden bookkeeping and notifies the root.
 */
#include "grid/TAxisContentItem.h"

#include "grid/TAxisContentList.h"
#include "grid/TBabCell.h"

namespace kv {

TAxisContentItem::TAxisContentItem(TAxisContentList* List) : List(List) {}

TAxisContentItem::~TAxisContentItem() = default;

int TAxisContentItem::Index() const {
    return List->IndexOfLoaded(this);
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
