// An item's index of its links: held in place up to two, on the heap beyond,
// each link once, and a removal that keeps every other link.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gantt/TLinkIndex.h"

namespace kv::test {
namespace {

// Stand-ins: the index only keeps the addresses.
TkvDataEntity_Link* Fake(int i) {
    static char places[16];
    return reinterpret_cast<TkvDataEntity_Link*>(&places[i]);
}

std::vector<int> Held(const TLinkIndex& index) {
    std::vector<int> held;
    for (TkvDataEntity_Link* link : index.Links())
        for (int i = 0; i < 16; ++i)
            if (link == Fake(i)) held.push_back(i);
    std::sort(held.begin(), held.end());
    return held;
}

} // namespace

TEST(TLinkIndex, HoldsEachLinkOnceAcrossGrowthAndRemoval) {
    struct Step {
        bool add;
        int link;
        std::vector<int> held;
    } steps[] = {
        {true, 1, {1}},
        {true, 1, {1}},       // the same link again: a link to the item itself
        {true, 2, {1, 2}},    // full in place
        {true, 3, {1, 2, 3}}, // grows onto the heap
        {true, 4, {1, 2, 3, 4}},
        {true, 5, {1, 2, 3, 4, 5}},  // grows again
        {false, 9, {1, 2, 3, 4, 5}}, // not held: nothing changes
        {false, 1, {2, 3, 4, 5}},
        {false, 5, {2, 3, 4}},
        {true, 1, {1, 2, 3, 4}},
        {false, 2, {1, 3, 4}},
        {false, 3, {1, 4}},
        {false, 4, {1}},
        {false, 1, {}},
    };
    TLinkIndex index;
    EXPECT_TRUE(index.Empty());
    int n = 0;
    for (const Step& step : steps) {
        if (step.add)
            index.Add(Fake(step.link));
        else
            index.Remove(Fake(step.link));
        EXPECT_EQ(Held(index), step.held) << "step " << n++;
    }
    EXPECT_TRUE(index.Empty());
}

} // namespace kv::test
