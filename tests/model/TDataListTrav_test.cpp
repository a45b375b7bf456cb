/*
 * Checks TDataListTrav, a cursor over the entities of every list in a two-level list. The cursor
 * can walk in plain list order, rotate to begin at a given list, follow an explicit order of list
 * indexes, or span each two-level list of a three-level list. The fixture builds lettered lists,
 * adds them to lists2 and names each entity through the recording controller, so a walk can be
 * spelled out as a string. Forward and Backward drive the cursor with First/Next/AtEnd and
 * Last/Prev/BeforeStart. The tests compare those strings for empty lists, lists emptied mid-walk
 * and lists an owner creates on demand.
 */
#include "model/TDataListTrav.h"

#include <gtest/gtest.h>

#include "model/TkvDataList2lev.h"
#include "model/TkvDataList3lev.h"
#include "platform/rtl/Exceptions.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;

namespace {

// Lists A, B, C, ... whose entities are named by their list's letter and
// their index ("A0", "A1").
class TravTest : public ::testing::Test {
protected:
    TravTest() : lists2(new TkvDataList2lev()), all(new TkvDataList3lev()) {
        lists2->Init();
        all->Init();
    }
    // The three-level list is freed before the two-level list it may hold. The ListHolders in
    // lists go afterwards, when the members are destroyed.
    ~TravTest() override {
        all->DetachAndFree();
        lists2->DetachAndFree();
    }
    void Build(std::vector<int> sizes) {
        for (int size : sizes) {
            // The letter follows the number of lists already built, so a second Build call
            // continues at the next letter instead of restarting at A.
            char letter = static_cast<char>('A' + lists.size());
            lists.push_back(std::make_unique<ListHolder>(&rec.Controller));
            for (int i = 0; i < size; ++i) {
                std::string name(1, letter);
                name += std::to_string(i);
                rec.Name((*lists.back())->Add(), name);
            }
            lists2->Add(lists.back()->Get());
        }
    }
    std::string Name(TkvDataEntity* e) {
        // The recording controller knows the names; ask it through a log line.
        rec.Reset();
        rec.Controller.InfoPush(e);
        std::string line = rec.Log().front();
        // Keeps what lies between the first nine characters and the last one. For a 12-character
        // log line that is substr(9, 2), a two-character name such as A0.
        return line.substr(9, line.size() - 10);
    }
    // Takes the cursor by value, so each walk starts from a fresh copy and leaves the caller's
    // cursor untouched.
    std::string Forward(TDataListTrav trav) {
        std::string walked;
        for (trav.First(); !trav.AtEnd(); trav.Next())
            walked += Name(trav.Current()) + " ";
        return walked;
    }
    std::string Backward(TDataListTrav trav) {
        std::string walked;
        for (trav.Last(); !trav.BeforeStart(); trav.Prev())
            walked += Name(trav.Current()) + " ";
        return walked;
    }

    RecordingController rec;
    std::vector<std::unique_ptr<ListHolder>> lists;
    TkvDataList2lev* lists2;
    TkvDataList3lev* all;
};

TEST_F(TravTest, WalksInListOrderSkippingEmptyLists) {
    // Lists A, B and C hold 2, 0 and 1 entities, so B adds nothing in either direction.
    Build({2, 0, 1});
    EXPECT_EQ(Forward(TDataListTrav(lists2)), "A0 A1 C0 ");
    EXPECT_EQ(Backward(TDataListTrav(lists2)), "C0 A1 A0 ");
}

TEST_F(TravTest, AWalkOverEmptyListsIsAtBothEndsAtOnce) {
    Build({0, 0});
    TDataListTrav trav(lists2);
    trav.First();
    EXPECT_TRUE(trav.AtEnd());
    trav.Last();
    EXPECT_TRUE(trav.BeforeStart());
}

TEST_F(TravTest, ARotatedWalkBeginsAtItsStartListAndWraps) {
    Build({1, 1, 1, 1});
    // Starting at list 2 of 4 gives C and D, then wraps to A and B; backward is the exact reverse.
    EXPECT_EQ(Forward(TDataListTrav::CreateRotated(lists2, 2)), "C0 D0 A0 B0 ");
    EXPECT_EQ(Backward(TDataListTrav::CreateRotated(lists2, 2)), "B0 A0 D0 C0 ");
}

TEST_F(TravTest, ARotatedWalkBeyondTheEndLetsTheOwnerCreateTheMissingLists) {
    Build({1, 1});
    // The handler appends empty lists until the index exists, so a start at 4 with 2 lists grows
    // lists2 to 5.
    lists2->OnNeedDataList = [this](TkvDataList2lev* owner, int index, bool& supplied) {
        while (owner->Count() <= index) {
            lists.push_back(std::make_unique<ListHolder>(&rec.Controller));
            owner->Add(lists.back()->Get());
        }
        supplied = true;
    };
    EXPECT_EQ(Forward(TDataListTrav::CreateRotated(lists2, 4)), "A0 B0 ");
    EXPECT_EQ(lists2->Count(), 5);
}

TEST_F(TravTest, AWalkWhoseOwnerClaimsListsItNeverMadeStillEnds) {
    Build({1, 1});
    lists2->OnNeedDataList = [](TkvDataList2lev*, int, bool& supplied) { supplied = true; };
    EXPECT_EQ(Forward(TDataListTrav::CreateRotated(lists2, 4)), "A0 ");
}

TEST_F(TravTest, AnOrderedWalkFollowsItsOrderOfAnyLength) {
    Build({1, 0, 1, 1});
    // The -1 entry is passed over. In the second order, list 1 is the empty B, which leaves only
    // D0.
    EXPECT_EQ(Forward(TDataListTrav::CreateOrdered(lists2, {2, -1, 0})), "C0 A0 ");
    EXPECT_EQ(Forward(TDataListTrav::CreateOrdered(lists2, {1, 3})), "D0 ");

    Build(std::vector<int>(12, 1)); // 16 lists: more than the 11 of a schema's layers
    std::vector<int> order;
    for (int i = 15; i >= 0; --i)
        order.push_back(i);
    std::string walked = Forward(TDataListTrav::CreateOrdered(lists2, order));
    // The 16 lists, walked from index 15 down, start with P, O and N. B is empty, so the tail is
    // D, C, A.
    EXPECT_EQ(walked.substr(0, 8), "P0 O0 N0");
    EXPECT_EQ(walked.substr(walked.size() - 9), "D0 C0 A0 ") << walked;
}

TEST_F(TravTest, AStepMeetingAListEmptiedSinceTheStartGoesOnToTheNext) {
    for (bool forward : {true, false}) {
        // Both containers are emptied, so Build's letters restart at A on each pass.
        lists.clear();
        lists2->Clear();
        Build({1, 2, 1});
        TDataListTrav trav(lists2);
        std::string walked;
        if (forward)
            trav.First();
        else
            trav.Last();
        walked += Name(trav.Current()) + " ";
        (*lists[1])->Clear();
        for (forward ? trav.Next() : trav.Prev(); forward ? !trav.AtEnd() : !trav.BeforeStart();
             forward ? trav.Next() : trav.Prev())
            walked += Name(trav.Current()) + " ";
        EXPECT_EQ(walked, forward ? "A0 C0 " : "C0 A0 ");
    }
}

TEST_F(TravTest, AWalkOverAThreeLevelListCoversEveryListOfEveryTwoLevelList) {
    Build({1, 2});
    all->Add(lists2);
    all->Add(lists2);
    // lists2 appears twice in all, so its three entities are walked twice in turn.
    EXPECT_EQ(Forward(TDataListTrav::CreateAll(all)), "A0 B0 B1 A0 B0 B1 ");
}

} // namespace
