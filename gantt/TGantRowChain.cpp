#include "gantt/TGantRowChain.h"

#include "gantt/TGantRow.h"

namespace kv {

void TGantRowChain::PushBack(TGantRow* Row) {
    TGantRowLink& link = Row->*m_link;
    if (link.Linked) return;
    link.Linked = true;
    link.Prev = m_last;
    link.Next = nullptr;
    (m_last ? (m_last->*m_link).Next : m_first) = Row;
    m_last = Row;
    ++m_count;
}

void TGantRowChain::Remove(TGantRow* Row) {
    TGantRowLink& link = Row->*m_link;
    if (!link.Linked) return;
    (link.Prev ? (link.Prev->*m_link).Next : m_first) = link.Next;
    (link.Next ? (link.Next->*m_link).Prev : m_last) = link.Prev;
    link = TGantRowLink{};
    --m_count;
}

TGantRow* TGantRowChain::PopFront() {
    TGantRow* row = m_first;
    if (row) Remove(row);
    return row;
}

bool TGantRowChain::Contains(const TGantRow* Row) const {
    return (Row->*m_link).Linked;
}

} // namespace kv
