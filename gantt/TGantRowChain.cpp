/*
 * Keeps a doubly linked chain whose links live in each row's TGantRowLinks, chosen by a member
 * pointer, so one row can sit in both the Queued and the Waiting chain at once. PushBack creates
 * the links on demand. Remove, PopFront and Contains treat a row without links as outside every
 * chain.
 */
#include "gantt/TGantRowChain.h"

#include "gantt/TGantRow.h"

namespace kv {

TGantRowLink* TGantRowChain::LinkOf(const TGantRow* Row, TGantRowLink TGantRowLinks::*Link) {
    return Row->m_chainLinks ? &(Row->m_chainLinks.get()->*Link) : nullptr;
}

TGantRowLink& TGantRowChain::MadeLink(TGantRow* Row) const {
    if (!Row->m_chainLinks) Row->m_chainLinks = std::make_unique<TGantRowLinks>();
    return Row->m_chainLinks.get()->*m_link;
}

void TGantRowChain::PushBack(TGantRow* Row) {
    TGantRowLink& link = MadeLink(Row);
    // A row already in this chain keeps its place, so pushing it twice adds it only once.
    if (link.Linked) return;
    link.Linked = true;
    link.Prev = m_last;
    link.Next = nullptr;
    (m_last ? LinkOf(m_last, m_link)->Next : m_first) = Row;
    m_last = Row;
    ++m_count;
}

void TGantRowChain::Remove(TGantRow* Row) {
    TGantRowLink* link = LinkOf(Row, m_link);
    if (!link || !link->Linked) return;
    (link->Prev ? LinkOf(link->Prev, m_link)->Next : m_first) = link->Next;
    (link->Next ? LinkOf(link->Next, m_link)->Prev : m_last) = link->Prev;
    *link = TGantRowLink{};
    --m_count;
}

TGantRow* TGantRowChain::PopFront() {
    TGantRow* row = m_first;
    if (row) Remove(row);
    return row;
}

bool TGantRowChain::Contains(const TGantRow* Row) const {
    const TGantRowLink* link = LinkOf(Row, m_link);
    return link && link->Linked;
}

} // namespace kv
