#pragma once
// A first-in first-out chain of rows, linked through the rows themselves.
namespace kv {

class TGantRow;

// A row's place in one chain.
struct TGantRowLink {
    TGantRow* Prev = nullptr;
    TGantRow* Next = nullptr;
    bool Linked = false;
};

// A row's places in the lane scheduler's two chains, held by the row once it
// first joins one: most rows of a chart never compute lanes.
struct TGantRowLinks {
    TGantRowLink Queued;
    TGantRowLink Waiting;
};

// A first-in first-out chain of rows, linked through the rows themselves, so
// that a row leaves it in constant time however long it is.
class TGantRowChain {
public:
    explicit TGantRowChain(TGantRowLink TGantRowLinks::*Link) : m_link(Link) {}
    void PushBack(TGantRow* Row);
    void Remove(TGantRow* Row);
    TGantRow* PopFront();
    bool Contains(const TGantRow* Row) const;
    bool Empty() const { return !m_first; }
    int Count() const { return m_count; }

private:
    // The row's link in this chain; nil when the row never joined a chain.
    static TGantRowLink* LinkOf(const TGantRow* Row, TGantRowLink TGantRowLinks::*Link);
    TGantRowLink& MadeLink(TGantRow* Row) const;

    TGantRowLink TGantRowLinks::*m_link;
    TGantRow* m_first = nullptr;
    TGantRow* m_last = nullptr;
    int m_count = 0;
};

} // namespace kv
