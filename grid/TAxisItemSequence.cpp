/*
 * Keeps an axis's loaded items in a vector of blocks. Each block owns its items, and each item
 * records its block and its offset in it, so an item's place is its block's start plus its offset.
 * Starts are brought up to date lazily: every edit calls Stale with the first block whose start
 * may have moved, and EnsureStarts walks forward from m_validStarts only as far as a lookup needs.
 * BlockOf tries the last block it found and the block after it before searching. Insert splits a
 * block that grows past kMaxBlock, and Take drops an emptied block or merges a small one with its
 * neighbour.
 */
#include "grid/TAxisItemSequence.h"

#include <algorithm>
#include <iterator>

namespace kv {

namespace {

// A block splits in two above this many items, and a small block takes in
// its neighbour when both fit in half of it.
constexpr int kMaxBlock = 512;
// With kMaxBlock at 512 this is 64. A block left with fewer than 64 items takes in the next block
// only when together they hold at most 256 items, so the merged block stays far below the split
// limit.
constexpr int kMergeBelow = kMaxBlock / 8;

} // namespace

TAxisItemSequence::~TAxisItemSequence() {
    // Last first, as a plain list of items would free them.
    while (!m_blocks.empty()) {
        // Popping each unique_ptr destroys its item, so a block's items are freed before the block
        // itself.
        auto& items = m_blocks.back()->Items;
        while (!items.empty())
            items.pop_back();
        m_blocks.pop_back();
    }
}

// Each start is the previous block's start plus that block's size, so the walk must go in order
// from the first stale block. It stops at the last block even when Number lies past it. Example:
// blocks of 3 and 5 items get starts 0 and 3, and a third block gets 8.
void TAxisItemSequence::EnsureStarts(int Number) const {
    for (int k = m_validStarts; k <= Number && k < static_cast<int>(m_blocks.size()); ++k) {
        const TAxisItemBlock* before = k > 0 ? m_blocks[k - 1].get() : nullptr;
        m_blocks[k]->Start = before ? before->Start + static_cast<int>(before->Items.size()) : 0;
        m_validStarts = k + 1;
    }
}

int TAxisItemSequence::BlockOf(int Pos) const {
    auto holds = [&](int k) {
        if (k < 0 || k >= static_cast<int>(m_blocks.size())) return false;
        EnsureStarts(k);
        const TAxisItemBlock& b = *m_blocks[k];
        return Pos >= b.Start && Pos < b.Start + static_cast<int>(b.Items.size());
    };
    // The hint and the block after it cover walks in order: stepping from the last item of block k
    // to the first of block k+1 needs no search.
    if (holds(m_hint)) return m_hint;
    if (holds(m_hint + 1)) return ++m_hint;
    // The binary search reads every start, so all of them must be valid first.
    EnsureStarts(static_cast<int>(m_blocks.size()) - 1);
    // upper_bound finds the first block that starts after Pos, and the block before it holds Pos.
    // Example: with starts 0, 3 and 8, Pos 5 finds the block at 8, which gives block 1.
    auto it =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), Pos,
                         [](int pos, const std::unique_ptr<TAxisItemBlock>& b) { return pos < b->Start; });
    m_hint = static_cast<int>(it - m_blocks.begin()) - 1;
    return m_hint;
}

TAxisContentItem* TAxisItemSequence::At(int Pos) const {
    const TAxisItemBlock& b = *m_blocks[BlockOf(Pos)];
    return b.Items[Pos - b.Start].get();
}

int TAxisItemSequence::PosOf(const TAxisContentItem* Item) const {
    const TAxisItemBlock* b = Item->m_block;
    // Place keeps the item's block pointer and offset current, so only the starts up to its block
    // need to be valid.
    EnsureStarts(b->Number);
    return b->Start + Item->m_offset;
}

void TAxisItemSequence::Place(TAxisItemBlock& Block, int Offset) {
    for (int i = Offset; i < static_cast<int>(Block.Items.size()); ++i) {
        Block.Items[i]->m_block = &Block;
        Block.Items[i]->m_offset = i;
    }
}

void TAxisItemSequence::Insert(int Pos, std::unique_ptr<TAxisContentItem> Item) {
    int k;
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<TAxisItemBlock>());
        k = 0;
    } else if (Pos >= m_size) {
        k = static_cast<int>(m_blocks.size()) - 1;
        EnsureStarts(k);
    } else {
        k = BlockOf(Pos);
    }
    TAxisItemBlock& b = *m_blocks[k];
    // The clamp keeps the offset inside the block, so Pos equal to m_size lands at the end of the
    // last block.
    const int offset = std::clamp(Pos - b.Start, 0, static_cast<int>(b.Items.size()));
    b.Items.insert(b.Items.begin() + offset, std::move(Item));
    // The items behind the new one move up one place in their block, so their offsets are
    // rewritten. The later blocks keep their items, but their starts are now one too low, which is
    // why Stale(k + 1) follows.
    Place(b, offset);
    ++m_size;
    Stale(k + 1);
    if (static_cast<int>(b.Items.size()) > kMaxBlock) Split(k);
}

// Moves the upper half into a new block placed after Number, so 513 items become blocks of 256 and
// 257. The numbers of the later blocks go up by one, and their starts become stale.
void TAxisItemSequence::Split(int Number) {
    TAxisItemBlock& b = *m_blocks[Number];
    auto next = std::make_unique<TAxisItemBlock>();
    const int half = static_cast<int>(b.Items.size()) / 2;
    next->Items.reserve(kMaxBlock);
    std::move(b.Items.begin() + half, b.Items.end(), std::back_inserter(next->Items));
    b.Items.erase(b.Items.begin() + half, b.Items.end());
    Place(*next, 0);
    m_blocks.insert(m_blocks.begin() + Number + 1, std::move(next));
    for (int k = Number + 1; k < static_cast<int>(m_blocks.size()); ++k)
        m_blocks[k]->Number = k;
    Stale(Number + 1);
}

void TAxisItemSequence::RemoveBlock(int Number) {
    m_blocks.erase(m_blocks.begin() + Number);
    for (int k = Number; k < static_cast<int>(m_blocks.size()); ++k)
        m_blocks[k]->Number = k;
    Stale(Number);
    // The hint is reset because the blocks behind the removed one now have new numbers.
    m_hint = 0;
}

std::unique_ptr<TAxisContentItem> TAxisItemSequence::Take(int Pos) {
    const int k = BlockOf(Pos);
    TAxisItemBlock& b = *m_blocks[k];
    const int offset = Pos - b.Start;
    std::unique_ptr<TAxisContentItem> item = std::move(b.Items[offset]);
    b.Items.erase(b.Items.begin() + offset);
    Place(b, offset);
    // The taken item no longer belongs to any block, so its block pointer and offset are cleared.
    item->m_block = nullptr;
    item->m_offset = 0;
    --m_size;
    Stale(k + 1);
    // An emptied block is dropped. Otherwise a small block takes in the next block when both fit,
    // and the moved items get new block pointers and offsets from the old end of the block onward.
    if (b.Items.empty()) {
        RemoveBlock(k);
    } else if (static_cast<int>(b.Items.size()) < kMergeBelow && k + 1 < static_cast<int>(m_blocks.size()) &&
               static_cast<int>(b.Items.size() + m_blocks[k + 1]->Items.size()) <= kMaxBlock / 2) {
        TAxisItemBlock& next = *m_blocks[k + 1];
        const int from = static_cast<int>(b.Items.size());
        std::move(next.Items.begin(), next.Items.end(), std::back_inserter(b.Items));
        next.Items.clear();
        Place(b, from);
        RemoveBlock(k + 1);
    }
    return item;
}

// Works in two passes: first all n items are moved out, then each place First + i receives
// old[From[i]], so From must list each of 0..n-1 once. Example: From {2, 0, 1} puts the third item
// first. Block sizes and starts stay unchanged, and only the pointers and offsets of the moved
// items are rewritten.
void TAxisItemSequence::Permute(int First, const std::vector<int>& From) {
    const int n = static_cast<int>(From.size());
    std::vector<std::unique_ptr<TAxisContentItem>> old(n);
    auto slot = [&](int pos) -> std::unique_ptr<TAxisContentItem>& {
        TAxisItemBlock& b = *m_blocks[BlockOf(pos)];
        return b.Items[pos - b.Start];
    };
    for (int i = 0; i < n; ++i)
        old[i] = std::move(slot(First + i));
    for (int i = 0; i < n; ++i) {
        TAxisItemBlock& b = *m_blocks[BlockOf(First + i)];
        const int offset = First + i - b.Start;
        b.Items[offset] = std::move(old[From[i]]);
        b.Items[offset]->m_block = &b;
        b.Items[offset]->m_offset = offset;
    }
}

} // namespace kv
