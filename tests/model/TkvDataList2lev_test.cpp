/*
 * Tests TkvDataList2lev, a list of TkvDataList that keeps each list once, and TkvDataList3lev, a
 * list of two-level lists that allows repeats and nil entries. The fixture builds lists whose
 * entities carry running numbers as their user integer reference. Entity finds an entity by that
 * number, and SelectedNumbers reports selections in list order. The tests cover index errors, the
 * OnNeedDataList handler that may create missing lists, and finding, clearing and stepping
 * selections across lists. They also cover host access by name through IDispatch, and removals
 * from a three-level list checked against a vector after each step.
 */
#include "model/TkvDataList2lev.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/TkvDataList3lev.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "platform/rtl/Exceptions.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;

namespace {

// Four lists of entities numbered 0.. across all lists in list order, with
// the given sizes, inside a two-level list.
class TwoLevelTest : public ::testing::Test {
protected:
    // Numbers run on across lists: sizes {2, 0, 3} give 0 and 1 in the first list, none in the
    // second, and 2, 3 and 4 in the third.
    void Build(std::vector<int> sizes) {
        int number = 0;
        for (int size : sizes) {
            lists.push_back(std::make_unique<ListHolder>(&rec.Controller));
            for (int i = 0; i < size; ++i)
                (*lists.back())->Add()->SetUserIntegerReference(number++);
            lists2->Add(lists.back()->Get());
        }
    }
    TkvDataEntity* Entity(int number) {
        for (auto& list : lists)
            if (TkvDataEntity* e = (*list)->FindFromUserIntegerReference(number)) return e;
        return nullptr;
    }
    std::vector<int> SelectedNumbers() {
        std::vector<int> numbers;
        for (auto& list : lists)
            for (int i = 0; i < (*list)->Count(); ++i)
                if ((*list)->GetItem(i)->Selected())
                    numbers.push_back((*list)->GetItem(i)->UserIntegerReference());
        return numbers;
    }

    // Owns a two-level list: Init on construction, DetachAndFree on destruction.
    struct Owned2lev {
        Owned2lev() : Lists(new TkvDataList2lev()) { Lists->Init(); }
        ~Owned2lev() { Lists->DetachAndFree(); }
        TkvDataList2lev* operator->() const { return Lists; }
        TkvDataList2lev* Lists;
    };

    RecordingController rec;
    std::vector<std::unique_ptr<ListHolder>> lists;
    // Declared after lists, so lists2 is freed before the ListHolders it refers to.
    Owned2lev lists2;
};

TEST_F(TwoLevelTest, AddKeepsEachListOnceAndIndexErrorsAreListErrors) {
    Build({1, 1});
    // lists[0] is already there, so the count stays 2.
    lists2->Add(lists[0]->Get());
    EXPECT_EQ(lists2->Count(), 2);
    EXPECT_EQ(lists2->IndexOf(lists[1]->Get()), 1);
    EXPECT_THROW(lists2->DataList(2), EListError);
    EXPECT_THROW(lists2->DataList(-1), EListError);
    EXPECT_THROW(lists2->Delete(2), EListError);
    lists2->Remove(lists[0]->Get());
    // Removing a list that is no longer present does nothing.
    lists2->Remove(lists[0]->Get());
    EXPECT_EQ(lists2->Count(), 1);
    EXPECT_EQ(lists2->DataList(0), lists[1]->Get());
}

TEST_F(TwoLevelTest, TheNeedHandlerSuppliesMissingListsAndAFalseClaimEnds) {
    Build({1, 1, 1});
    // The handler appends lists until the requested index exists, then reports that it supplied
    // one. Asking for index 5 with 3 lists therefore creates three more.
    lists2->OnNeedDataList = [this](TkvDataList2lev* owner, int index, bool& supplied) {
        while (owner->Count() <= index) {
            lists.push_back(std::make_unique<ListHolder>(&rec.Controller));
            owner->Add(lists.back()->Get());
        }
        supplied = true;
    };
    TkvDataList* supplied = lists2->DataList(5);
    EXPECT_EQ(supplied, lists[5]->Get());
    EXPECT_EQ(lists2->Count(), 6);

    // This handler claims success without adding a list. DataList must answer nil instead of
    // asking again.
    lists2->OnNeedDataList = [](TkvDataList2lev*, int, bool& supplied) { supplied = true; };
    EXPECT_EQ(lists2->DataList(9), nullptr)
        << "claims to have grown, has not: nil instead of asking for ever";
    // A handler that leaves supplied false also gets nil.
    lists2->OnNeedDataList = [](TkvDataList2lev*, int, bool&) {};
    EXPECT_EQ(lists2->DataList(9), nullptr);
}

TEST_F(TwoLevelTest, FindSelectedAnswersTheFirstSelectedOrNil) {
    Build({0, 2, 3});
    EXPECT_EQ(lists2->FindSelected(), nullptr) << "entities, but none selected";
    // Selecting 3 before 1 shows that FindSelected goes by list order, not by the order of
    // selection.
    Entity(3)->SetSelected(true);
    Entity(1)->SetSelected(true);
    EXPECT_EQ(lists2->FindSelected(), Entity(1));
    lists2->ClearSelections();
    EXPECT_TRUE(SelectedNumbers().empty());
}

TEST_F(TwoLevelTest, SelectNextAndPrevLeaveOneNeighbourSelectedAndWrap) {
    Build({2, 0, 3, 1}); // numbers 0 1 | | 2 3 4 | 5
    struct Case {
        std::vector<int> selected;
        bool next;
        int expected;
    };
    // The cases expect each step to start from the first selected entity in list order and to skip
    // empty lists. {2, 5} next gives 3, {3, 4} prev gives 2, and {1} next crosses the empty list
    // to 2. The ends wrap from 5 to 0 and from 0 to 5; with nothing selected, next gives 0 and
    // prev gives 5.
    for (const Case& c : std::vector<Case>{{{}, true, 0},
                                           {{}, false, 5},
                                           {{5}, true, 0},
                                           {{0}, false, 5},
                                           {{2, 5}, true, 3},
                                           {{1}, true, 2},
                                           {{2}, false, 1},
                                           {{3, 4}, false, 2}}) {
        lists2->ClearSelections();
        for (int n : c.selected)
            Entity(n)->SetSelected(true);
        if (c.next)
            lists2->SelectNext();
        else
            lists2->SelectPrev();
        EXPECT_EQ(SelectedNumbers(), std::vector<int>{c.expected})
            << (c.next ? "next" : "prev") << " from " << ::testing::PrintToString(c.selected);
    }
}

TEST_F(TwoLevelTest, ASingleEntityIsDeselectedAndSelectedAgain) {
    Build({1});
    Entity(0)->SetSelected(true);
    rec.Reset();
    lists2->SelectNext();
    // With one entity the neighbour is itself, so it is deselected and then selected again, giving
    // two notices.
    EXPECT_EQ(rec.Only("SelectionChanged").size(), 2u);
    EXPECT_TRUE(Entity(0)->Selected());
}

TEST_F(TwoLevelTest, ClearSelectionsReachesEveryItemOfAVirtualList) {
    Build({1});
    ListHolder virtualList(&rec.Controller);
    virtualList->AddVirtual(30);
    lists2->Add(virtualList.Get());
    rec.Reset();
    lists2->ClearSelections();
    // Clearing selections loads each of the 30 virtual items, one VirtualLoad apiece.
    EXPECT_EQ(rec.Only("VirtualLoad").size(), 30u);
}

// A two-level list whose owner lets the host change it: lists go in, are
// replaced and go out by name; a plain entity is selected but never handed
// out by FindSelected; an object of the wrong class is refused.
TEST_F(TwoLevelTest, ByNameAHostChangesTheListsAndSearchesThem) {
    Build({2, 0, 1});
    // The host sees the two-level list only through its dispatch interface and calls its methods
    // and properties by name.
    Dispatch host(ComPtr<IDispatch>(lists2->Interface()));
    auto list = [&](size_t i) { return Variant(static_cast<IDispatch*>((*lists[i])->Interface())); };
    EXPECT_EQ(host.Call("Count").ToInt(), 3);
    // Removing list 1 leaves lists 0 and 2, so list 2 now stands at index 1.
    host.Call("Remove", {list(1)});
    EXPECT_EQ(host.Call("IndexOf", {list(2)}).ToInt(), 1);
    // Putting DataList at index 0 replaces list 0 with list 1.
    host.Put("DataList", list(1), {Variant(int32_t{0})});
    EXPECT_EQ(lists2->DataList(0), lists[1]->Get());
    host.Call("Add", {list(0)});
    host.Call("Add", {list(0)}); // already there
    EXPECT_EQ(host.Call("Count").ToInt(), 3);
    // After the add, index 2 holds list 0, the one with two entities.
    Dispatch third(host.Get("DataList", {Variant(int32_t{2})}).ToDispatch());
    EXPECT_EQ(third.Call("Count").ToInt(), 2);
    // Numbers 0 and 1 are in list 0, number 2 in list 2: list 2 stands first now.
    Dispatch found(host.Call("FindFromUserIntegerReference", {Variant(int32_t{2})}).ToDispatch());
    EXPECT_EQ(found.Get("UserIntegerReference").ToInt(), 2);
    Entity(1)->SetSelected(true);
    // Either an empty result or a null dispatch counts as nil.
    EXPECT_TRUE(host.Call("FindSelected").IsEmpty() || !host.Call("FindSelected").ToDispatch());
    // An entity passed where a list is expected is refused with an OLE error, as is a read of
    // index 3 when there are three lists.
    EXPECT_THROW(host.Call("Add", {Variant(static_cast<IDispatch*>(Entity(0)->Interface()))}), EOleException);
    EXPECT_THROW(host.Get("DataList", {Variant(int32_t{3})}), EOleException);
    host.Call("Delete", {Variant(int32_t{0})});
    host.Call("Clear");
    EXPECT_EQ(lists2->Count(), 0);
}

TEST(ThreeLevel, AddAllowsDuplicatesAndIndexErrorsAreListErrors) {
    TkvDataList3lev* all = new TkvDataList3lev();
    all->Init();
    TkvDataList2lev* lists2 = new TkvDataList2lev();
    lists2->Init();
    // The same two-level list goes in twice, and both entries are kept.
    all->Add(lists2);
    all->Add(lists2);
    EXPECT_EQ(all->Count(), 2);
    EXPECT_EQ(all->DataList2Lev(1), lists2);
    EXPECT_THROW(all->DataList2Lev(2), EListError);
    EXPECT_THROW(all->Delete(-1), EListError);
    // Remove takes one of the two entries, leaving one at index 0.
    all->Remove(lists2);
    EXPECT_EQ(all->Count(), 1);
    EXPECT_EQ(all->IndexOf(lists2), 0);
    // all is freed before the list it holds.
    all->DetachAndFree();
    lists2->DetachAndFree();
}

// Lists leave one by one from the front, the middle and the end, with nil
// entries a host stored among them, lists added between the removals, and
// every read by index and by search in between: the others keep their order.
TEST(ThreeLevel, SingleRemovalsFromAnywhereKeepTheOrder) {
    TkvDataList3lev* all = new TkvDataList3lev();
    all->Init();
    std::vector<TkvDataList2lev*> owned;
    std::vector<TkvDataList2lev*> expected;
    auto add = [&](bool nil) {
        TkvDataList2lev* lists2 = nullptr;
        if (!nil) {
            lists2 = new TkvDataList2lev();
            lists2->Init();
            owned.push_back(lists2);
        }
        all->Add(lists2);
        expected.push_back(lists2);
    };
    // Every fifth entry, at indexes 4 and 9, is nil; the other twelve are new lists.
    for (int i = 0; i < 14; ++i)
        add(i % 5 == 4);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(all->Count(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(all->DataList2Lev(static_cast<int>(i)), expected[i]) << "index " << i;
    };
    // Each removal drops the entry from expected by position and from all by pointer, so a nil
    // entry is removed by passing nil.
    auto remove = [&](size_t at) {
        TkvDataList2lev* lists2 = expected[at];
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        all->RemoveSingle(lists2);
    };
    remove(0);
    remove(0);
    remove(1);
    // 14 entries less three removals leave 11.
    EXPECT_EQ(all->Count(), 11);
    remove(5);
    remove(expected.size() - 1);
    check("front, middle and end");
    add(false);
    remove(7);
    remove(2);
    EXPECT_EQ(all->IndexOf(expected[2]), 2);
    remove(0);
    check("after an addition and a search");
    // The second-to-last entry goes three times over; the third of these removals takes the nil
    // that was stored at index 9.
    for (int i = 0; i < 3; ++i)
        remove(expected.size() - 2);
    check("backwards over the end");
    all->RemoveSingle(owned.front()); // already gone: nothing happens
    check("a list no longer there");
    while (expected.size() > 1)
        remove(expected[0] ? 0 : 1);
    check("all but one");
    // The three-level list is freed first, then every list the test created.
    all->DetachAndFree();
    for (TkvDataList2lev* lists2 : owned)
        lists2->DetachAndFree();
}

} // namespace
