// The blocked item list behind an axis: random puts, takes, moves and
// permutations over thousands of items (so that blocks split, empty and
// merge), checked after every step against a plain vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "grid/TAxisItemSequence.h"

namespace kv::test {
namespace {

class AxisItemSequenceTest : public ::testing::TestWithParam<unsigned> {
protected:
    // The new item waits in pending while its raw pointer is returned, so Put can record the
    // pointer after ownership moves into the sequence.
    TAxisContentItem* Make() {
        auto item = std::make_unique<TAxisContentItem>(nullptr);
        TAxisContentItem* raw = item.get();
        pending = std::move(item);
        return raw;
    }
    void Put(int pos) {
        TAxisContentItem* raw = Make();
        // The sequence takes ownership; the model keeps only pointers, used for comparison.
        sequence.Insert(pos, std::move(pending));
        model.insert(model.begin() + pos, raw);
    }
    void Check() {
        ASSERT_EQ(sequence.Size(), static_cast<int>(model.size()));
        for (int pos = 0; pos < sequence.Size(); ++pos) {
            // Both directions are checked: item by position through At, and position by item
            // through PosOf.
            ASSERT_EQ(sequence.At(pos), model[pos]) << "at " << pos;
            ASSERT_EQ(sequence.PosOf(model[pos]), pos) << "place of " << pos;
        }
    }
    int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    std::mt19937 rng{GetParam()};
    TAxisItemSequence sequence;
    std::vector<TAxisContentItem*> model;
    std::unique_ptr<TAxisContentItem> pending;
};

TEST_P(AxisItemSequenceTest, AgreesWithAPlainVector) {
    for (int i = 0; i < 2000; ++i)
        Put(Random(0, static_cast<int>(model.size())));
    Check();
    for (int step = 0; step < 250; ++step) {
        const int n = static_cast<int>(model.size());
        switch (Random(0, 5)) {
        case 0: // a burst of puts at one place, as a tree adds a parent's children
            for (int pos = Random(0, n), k = Random(1, 700); k > 0; --k)
                Put(pos);
            break;
        case 1: // a run of takes from one place, as an unload from an end
            // pos is at most n - 1, or 0 when empty; the loop also stops once pos passes the end,
            // so a run may take fewer than k items.
            for (int pos = Random(0, std::max(0, n - 1)), k = Random(1, 700); k > 0 && pos < sequence.Size();
                 --k) {
                auto item = sequence.Take(pos);
                ASSERT_EQ(item.get(), model[pos]);
                model.erase(model.begin() + pos);
            }
            break;
        case 2:
        case 3:
            if (n > 1) {
                // to goes only up to n - 2, because after Take the sequence has n - 1 items and n
                // - 1 is then its end.
                const int from = Random(0, n - 1), to = Random(0, n - 2);
                sequence.Insert(to, sequence.Take(from));
                TAxisContentItem* moved = model[from];
                model.erase(model.begin() + from);
                model.insert(model.begin() + to, moved);
            }
            break;
        case 4:
            if (n > 0) {
                // len is at least 1 and never runs past the end of the sequence.
                const int first = Random(0, n - 1), len = Random(1, std::min(1500, n - first));
                std::vector<int> from(len);
                std::iota(from.begin(), from.end(), 0);
                std::shuffle(from.begin(), from.end(), rng);
                // from[i] names which old offset lands at first + i, and the model applies the
                // same rule: with from {2, 0, 1}, old items c, a, b fill the range.
                sequence.Permute(first, from);
                std::vector<TAxisContentItem*> old(model.begin() + first, model.begin() + first + len);
                for (int i = 0; i < len; ++i)
                    model[first + i] = old[from[i]];
            }
            break;
        case 5:
            Put(Random(0, n));
            break;
        }
        ASSERT_NO_FATAL_FAILURE(Check()) << "step " << step;
    }
    // Emptying in random order and then adding one item checks that a sequence emptied by takes
    // still accepts an insert.
    while (sequence.Size() > 0)
        sequence.Take(Random(0, sequence.Size() - 1));
    model.clear();
    Put(0);
    Check();
}

INSTANTIATE_TEST_SUITE_P(Seeds, AxisItemSequenceTest, ::testing::Values(1u, 2u, 3u));

} // namespace
} // namespace kv::test
