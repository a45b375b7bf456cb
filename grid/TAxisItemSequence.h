#pragma once
// TAxisItemSequence: the loaded items of an axis in order, kept in blocks of
// a few hundred. Putting an item in or taking one out moves only the items
// of its block, and an item's place is its block's start plus its offset in
// the block. A grid tree that adds children in the middle of a long axis
// therefore never shifts or renumbers the whole axis; the starts of the
// blocks behind a change are brought up to date only when asked for.
#include <algorithm>
#include <memory>
#include <vector>

#include "grid/TAxisContentItem.h"

namespace kv {

struct TAxisItemBlock {
    std::vector<std::unique_ptr<TAxisContentItem>> Items;
    int Start = 0;  // the place of the first item; stale behind the sequence's first changed block
    int Number = 0; // the block's place in the sequence
};

class TAxisItemSequence {
public:
    TAxisItemSequence() = default;
    ~TAxisItemSequence();
    TAxisItemSequence(const TAxisItemSequence&) = delete;
    TAxisItemSequence& operator=(const TAxisItemSequence&) = delete;

    int Size() const { return m_size; }
    // The item at Pos, which must lie inside the sequence. Walking the
    // places in order costs constant time a step.
    TAxisContentItem* At(int Pos) const;
    // The place of an item of this sequence.
    int PosOf(const TAxisContentItem* Item) const;
    void Insert(int Pos, std::unique_ptr<TAxisContentItem> Item);
    std::unique_ptr<TAxisContentItem> Take(int Pos);
    // The items from First on take the places First + From[i]'s items had.
    void Permute(int First, const std::vector<int>& From);

private:
    // Brings the starts of the blocks up to block Number up to date.
    void EnsureStarts(int Number) const;
    int BlockOf(int Pos) const;
    // Tells the items of a block from Offset on where they are.
    static void Place(TAxisItemBlock& Block, int Offset);
    void Split(int Number);
    void RemoveBlock(int Number);
    void Stale(int Number) const { m_validStarts = std::min(m_validStarts, Number); }

    std::vector<std::unique_ptr<TAxisItemBlock>> m_blocks;
    int m_size = 0;
    mutable int m_validStarts = 0; // the blocks before this one have valid starts
    mutable int m_hint = 0;        // the block found last
};

} // namespace kv
