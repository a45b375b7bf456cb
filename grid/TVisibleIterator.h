#pragma once
// Walks the indexes of one axis in display order: the fixed items, then the
// items from the scroll origin to the end.
namespace kv {

class TVisibleIterator {
public:
    TVisibleIterator(int FixedCount, int Start, int Total)
        : FixedCount(FixedCount), Start(Start), Total(Total) {}

    void Reset() { Current = FixedCount > 0 ? 0 : Start; }
    void Next() {
        ++Current;
        if (Current >= FixedCount && Current < Start) Current = Start;
    }
    bool Done() const { return Current >= Total; }

    int FixedCount;
    int Start;
    int Total;
    int Current = 0;
};

} // namespace kv
