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

// A first-in first-out chain of rows, linked through the rows themselves, so
// that a row leaves it in constant time however long it is.
class TGantRowChain {
public:
    explicit TGantRowChain(TGantRowLink TGantRow::*Link) : m_link(Link) {}
    void PushBack(TGantRow* Row);
    void Remove(TGantRow* Row);
    TGantRow* PopFront();
    bool Contains(const TGantRow* Row) const;
    bool Empty() const { return !m_first; }
    int Count() const { return m_count; }

private:
    TGantRowLink TGantRow::*m_link;
    TGantRow* m_first = nullptr;
    TGantRow* m_last = nullptr;
    int m_count = 0;
};

} // namespace kv
