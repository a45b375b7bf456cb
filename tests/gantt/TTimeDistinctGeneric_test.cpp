// The fast lane computation against a plain pair-by-pair transcription of
// the lane rule, on chosen cases and on random rows.
#include "gantt/TTimeDistinctGeneric.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "gantt/RoundToSecond.h"
#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// The plain rule: every ordered pair, from the last holder, first fit over
// the lanes.
std::vector<int> Oracle(const TDistinctTimeHolderList& Source) {
    // columns[c] holds the holders already placed in lane c+1; lanes are numbered from 1, and a
    // lane of 0 means the holder collided with nothing.
    std::vector<std::vector<const TDistinctTimeHolder*>> columns;
    std::vector<int> lane(static_cast<size_t>(Source.Count()), 0);
    // First fit: take the lowest lane in which no placed holder overlaps h, or open a new lane
    // after the last. For {8,10},{9,11}: 9-11 is placed first and takes lane 1, and 8-10 overlaps
    // it and so opens lane 2.
    auto assign = [&](int k) {
        const TDistinctTimeHolder* h = Source[k];
        for (size_t c = 0; c < columns.size(); ++c) {
            bool free = true;
            for (const TDistinctTimeHolder* other : columns[c]) free = free && !TTimeDistinctGeneric::Overlaps(other, h);
            if (free) {
                columns[c].push_back(h);
                lane[static_cast<size_t>(k)] = static_cast<int>(c + 1);
                return;
            }
        }
        columns.push_back({h});
        lane[static_cast<size_t>(k)] = static_cast<int>(columns.size());
    };
    // Walking i and j down from the last holder makes later holders claim the low lanes first. A
    // holder that overlaps none of the others is never assigned and keeps 0. For
    // {8,10},{9,11},{12,13}: i=2 meets nothing, and i=1 with j=0 assigns 1 then 0, giving {2,1,0}.
    for (int i = Source.Count() - 1; i >= 0; --i)
        for (int j = Source.Count() - 1; j >= 0; --j) {
            if (j == i || !TTimeDistinctGeneric::Overlaps(Source[i], Source[j])) continue;
            if (lane[static_cast<size_t>(i)] == 0) assign(i);
            if (lane[static_cast<size_t>(j)] == 0) assign(j);
        }
    return lane;
}

// Compute writes each holder's lane into its SubCol. Reading them in list order gives a vector in
// the same layout as Oracle's.
std::vector<int> Fast(TDistinctTimeHolderList& Source) {
    TTimeDistinctGeneric computation(&Source);
    computation.Compute();
    std::vector<int> lane;
    for (int i = 0; i < Source.Count(); ++i) lane.push_back(Source[i]->SubCol);
    return lane;
}

// Times are in days, so slots given in hours are scaled by this; 8 hours becomes 8/24 of a day.
constexpr double Hour = 1.0 / 24;

struct Slot {
    double From, To; // hours
    // Slots that name no group all share one group name, so they can collide with each other.
    const char* Group = "";
};

struct LaneCase {
    const char* Name;
    std::vector<Slot> Slots;
    // The expected lane of each slot, in slot order, under both computations.
    std::vector<int> Lanes;
};

class LaneRule : public ::testing::TestWithParam<LaneCase> {};

TEST_P(LaneRule, PlacesAsTheRuleSays) {
    TDistinctTimeHolderList holders;
    // Refs run 1, 2, 3… in slot order, so every holder has its own ref.
    uint64_t ref = 1;
    for (const Slot& s : GetParam().Slots) holders.AddHolder(s.Group, ref++, s.From * Hour, s.To * Hour);
    // Checking the plain rule as well keeps each hand-written expectation tied to the rule itself,
    // not only to the fast code.
    EXPECT_EQ(Oracle(holders), GetParam().Lanes);
    EXPECT_EQ(Fast(holders), GetParam().Lanes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaneRule,
    ::testing::Values(
        LaneCase{"OverlapGivesTheLaterItemTheFirstLane", {{8, 10}, {9, 11}, {12, 13}}, {2, 1, 0}},
        LaneCase{"TouchingItemsDoNotCollide", {{8, 9}, {9, 10}}, {0, 0}},
        LaneCase{"GroupsDoNotCollide", {{8, 10, "a"}, {9, 11, "b"}}, {0, 0}},
        LaneCase{"ZeroLengthCollidesWithWhatCoversIt", {{8, 10}, {9, 9}}, {2, 1}},
        LaneCase{"ZeroLengthAtTheStartCollides", {{9, 10}, {9, 9}}, {2, 1}},
        LaneCase{"AGroupMayShareALaneWithAnOverlappingGroup",
                 {{8, 10, "a"}, {9, 11, "a"}, {8, 10, "b"}, {9, 11, "b"}},
                 {2, 1, 2, 1}},
        LaneCase{"ItemsApartShareALane", {{8, 12}, {9, 10}, {11, 12}}, {2, 1, 1}},
        LaneCase{"ReversedTimeCollidesByItsEnds", {{8, 10}, {11, 9}}, {2, 1}},
        LaneCase{"ReversedTimesNeverMeetEachOther", {{11, 9}, {12, 8}}, {0, 0}},
        LaneCase{"FirstFitFillsAroundPlacedItems", {{1, 20}, {2, 3}, {6, 7}, {4, 5}, {2, 7}}, {3, 2, 2, 2, 1}},
        LaneCase{"FirstFitTakesAnInnerGap", {{0, 20}, {5, 6}, {7, 8}, {0, 3}, {2, 5}, {8, 10}, {6, 7}}, {2, 1, 1, 3, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The first item ends 0.4 s after nine and rounds to nine exactly, so it only touches the second
// item. Touching items do not collide, so both stay in lane 0.
TEST(LaneRule, SubSecondDifferencesRoundAway) {
    const TDateTime nine = EncodeDate(2024, 3, 4) + 9 * Hour;
    TDistinctTimeHolderList holders;
    holders.AddHolder("", 1, RoundToSecond(nine - Hour), RoundToSecond(nine + 0.4 / SecsPerDay));
    holders.AddHolder("", 2, RoundToSecond(nine), RoundToSecond(nine + Hour));
    EXPECT_EQ(Fast(holders), (std::vector<int>{0, 0}));
}

TEST(LaneRule, LanesListTheirHolders) {
    TDistinctTimeHolderList holders;
    holders.AddHolder("", 1, 8 * Hour, 10 * Hour);
    holders.AddHolder("", 2, 9 * Hour, 11 * Hour);
    TTimeDistinctGeneric computation(&holders);
    computation.Compute();
    ASSERT_EQ(computation.Columns().size(), 2u);
    // Lane 1 is Columns()[0], and under the rule its first item is the later holder. The lane
    // lists borrow holders that the source list owns.
    EXPECT_EQ(computation.Columns()[0]->Items(0), holders[1]);
    EXPECT_FALSE(computation.Columns()[0]->OwnsHolders());
}

// Random rows with several groups and touching, equal, zero-length and
// reversed times, on a coarse grid so that ties are common.
TEST(LaneRule, FastEqualsThePlainRuleOnRandomRows) {
    // A fixed seed makes any failing round repeatable, and the round number is reported with the
    // failure.
    std::mt19937 random(17);
    for (int round = 0; round < 400; ++round) {
        // A count of 0 is possible, so the empty list is compared too.
        const int count = std::uniform_int_distribution<int>(0, 200)(random);
        const int groups = std::uniform_int_distribution<int>(1, 3)(random);
        const int span = std::uniform_int_distribution<int>(4, 400)(random);
        TDistinctTimeHolderList holders;
        for (int k = 0; k < count; ++k) {
            double from = std::uniform_int_distribution<int>(0, span)(random) * Hour;
            // Lengths from -3 to 30 hours give reversed times; one draw in ten is forced to zero
            // length.
            double length = std::uniform_int_distribution<int>(-3, 30)(random) * Hour;
            if (std::uniform_int_distribution<int>(0, 9)(random) == 0) length = 0;
            std::string group(1, static_cast<char>('a' + std::uniform_int_distribution<int>(0, groups - 1)(random)));
            holders.AddHolder(group, static_cast<uint64_t>(k + 1), from, from + length);
        }
        std::vector<int> expected = Oracle(holders);
        ASSERT_EQ(Fast(holders), expected) << "round " << round;
    }
}

TEST(LaneRule, MutuallyOverlappingItemsTakeOneLaneEach) {
    TDistinctTimeHolderList holders;
    const int n = 2000;
    // Each item starts one minute (1/1440 day) after the one before and all end on day 31, so
    // every pair overlaps. Item i then gets lane n-i: item 0 gets 2000 and item 1999 gets 1.
    for (int i = 0; i < n; ++i) holders.AddHolder("", static_cast<uint64_t>(i + 1), i / 1440.0, 31);
    std::vector<int> lanes = Fast(holders);
    for (int i = 0; i < n; ++i) ASSERT_EQ(lanes[static_cast<size_t>(i)], n - i);
}

TEST(LaneRule, AFailureIsReportedAsTheConflictLoop) {
    // The hook throws from inside Compute. The expected text shows that the failure is rethrown
    // with "ConflictLoop:" in front of its message.
    TTimeDistinctGeneric::TestHookCompute = [] { throw Exception("boom"); };
    TDistinctTimeHolderList holders;
    holders.AddHolder("", 1, 0, 1);
    TTimeDistinctGeneric computation(&holders);
    try {
        computation.Compute();
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ConflictLoop:boom");
    }
    // The hook is static, so it is cleared here to keep it out of later tests.
    TTimeDistinctGeneric::TestHookCompute = nullptr;
}

TEST(DistinctTimeHolderList, OwnsOnlyWhatItAdded) {
    TDistinctTimeHolderList holders;
    EXPECT_FALSE(holders.OwnsHolders());
    TDistinctTimeHolder* h = holders.AddHolder("g", 7, 1.0, 1.0);
    EXPECT_TRUE(holders.OwnsHolders());
    // A holder added with equal start and stop is stored with its stop one second after the start.
    EXPECT_DOUBLE_EQ(h->Stop, 1.0 + 1.0 / SecsPerDay);
    EXPECT_EQ(holders.FindByRef(7), h);
    EXPECT_EQ(holders.FindByRef(8), nullptr);
    // With one holder, index 1 is out of range and raises EListError.
    EXPECT_THROW(holders.Items(1), EListError);
    // Add only borrows h. Reading h->Ref after Clear shows that the holder owned by the first list
    // is still alive.
    TDistinctTimeHolderList lane;
    lane.Add(h);
    lane.Clear(); // must not free h
    EXPECT_EQ(h->Ref, 7u);
}

} // namespace
} // namespace kv
