// Virtual lists: the window of materialised entities, its fills, its
// compaction and its re-basing.
#include <gtest/gtest.h>

#include "model/TkvDataList.h"
#include "platform/com/ComPtr.h"
#include "platform/rtl/Exceptions.h"
#include "tests/model/ListInvariants.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;
using Log = std::vector<std::string>;

namespace {

class VirtualListTest : public ::testing::Test {
protected:
    // The loader sets each virtual entity's number from data at its index, so a correct entity at
    // index i carries data[i].
    VirtualListTest() {
        rec.Name(list.Get(), "L");
        // The application's data for an item is its original number.
        rec.OnVirtualLoad = [this](TkvDataEntity* e) { e->SetUserIntegerReference(data.at(e->Index())); };
    }
    // The log is reset after creation, so each test sees only its own notices.
    void MakeVirtual(int n) {
        for (int i = 0; i < n; ++i)
            data.push_back(i);
        list->AddVirtual(n);
        rec.Reset();
    }
    // Reads from first to last inclusive, materialising each item.
    void ReadRange(int first, int last) {
        for (int i = first; i <= last; ++i)
            list->GetItem(i);
    }

    RecordingController rec;
    ListHolder list{&rec.Controller};
    std::vector<int> data;
};

TEST_F(VirtualListTest, ReadingFarIntoAnEmptyWindowRebasesItThere) {
    // Reading 7000 of 10000 moves the empty window there, with 7000 items before it and 10000 -
    // 7000 - 1 = 2999 after.
    MakeVirtual(10000);
    TkvDataEntity* e = list->GetItem(7000);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetIndex(), 7000);
    EXPECT_EQ(list->VirtualBefore(), 7000);
    EXPECT_EQ(list->VirtualAfter(), 2999);
    EXPECT_EQ(list->WindowSize(), 1);
    EXPECT_EQ(rec.Only("VirtualLoad"), (Log{"VirtualLoad(@7000)"}));
    EXPECT_TRUE(rec.Only("InsertItem").empty() && rec.Only("ContentChanged").empty())
        << "materialising changes neither the items nor the count";
    EXPECT_EQ(list->Count(), 10000);
    EXPECT_EQ(list->GetItem(10000), nullptr);
    EXPECT_EQ(list->GetItem(-1), nullptr);
}

TEST_F(VirtualListTest, AFrontFillCreatesInIndexOrderAndLoadsDescending) {
    MakeVirtual(30);
    // Reading 10, then 11 to 20, leaves a window of 11 entities from 10 to 20.
    list->GetItem(10);
    ReadRange(11, 20);
    ASSERT_EQ(list->VirtualBefore(), 10);
    ASSERT_EQ(list->WindowSize(), 11);
    rec.Reset();
    // Index 3 lies before the window, so entities 3 to 9 are created, seven in all, and they are
    // loaded from 9 down to 3.
    TkvDataEntity* e = list->GetItem(3);
    EXPECT_EQ(e->UserIntegerReference(), 3);
    EXPECT_EQ(list->VirtualBefore(), 3);
    EXPECT_EQ(rec.Only("VirtualLoad"),
              (Log{"VirtualLoad(@9)", "VirtualLoad(@8)", "VirtualLoad(@7)", "VirtualLoad(@6)",
                   "VirtualLoad(@5)", "VirtualLoad(@4)", "VirtualLoad(@3)"}));
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
    for (int i = 3; i <= 20; ++i)
        EXPECT_EQ(list->GetItem(i)->UserIntegerReference(), i);
}

TEST_F(VirtualListTest, TheWindowIsCompactedWhenItWouldPass501) {
    MakeVirtual(1000);
    // Reading 0 to 499 holds 500 entities; reading 500 makes 501, which is still allowed.
    ReadRange(0, 499);
    list->GetItem(7)->SetSelected(true);
    rec.Reset();
    list->GetItem(500);
    EXPECT_EQ(list->WindowSize(), 501);
    EXPECT_TRUE(rec.Only("VirtualUnLoad").empty()) << "501 entities need no compaction yet";

    list->GetItem(501);
    // Compaction offers the window's two ends, 0 and 500, for unloading, and it clears the
    // selection of entity 7.
    EXPECT_EQ(rec.Only("VirtualUnLoad"), (Log{"VirtualUnLoad(@0)", "VirtualUnLoad(@500)"}));
    EXPECT_EQ(rec.Only("SelectionChanged"), (Log{"SelectionChanged(L,@7)"}))
        << "compaction clears selections";
    EXPECT_EQ(list->WindowSize(), 502) << "a controller that releases nothing lets the window grow";
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
}

TEST_F(VirtualListTest, AReleasingControllerKeepsTheWindowSmall) {
    MakeVirtual(5000);
    // With unloading allowed, the window stays within MaxWindowBeforeCompact while every one of
    // the 5000 items is read.
    rec.AllowUnload = true;
    for (int i = 0; i < 5000; ++i) {
        TkvDataEntity* e = list->GetItem(i);
        ASSERT_EQ(e->UserIntegerReference(), i);
        ASSERT_LE(list->WindowSize(), TkvDataList::MaxWindowBeforeCompact);
    }
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
    // Records the window's first index, so the release expected on the next read can be named.
    std::string first = std::to_string(list->VirtualBefore());
    rec.Reset();
    // Index 0 lies far before the window, and the window ends holding only entity 0.
    list->GetItem(0);
    // Released entities leave like deleted ones: DeleteItem, then ContentChanged.
    Log log = rec.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "VirtualUnLoad(@" + first + ")");
    EXPECT_EQ(log[1], "DeleteItem(@" + first + ")");
    EXPECT_EQ(log[2], "ContentChanged(L)");
    EXPECT_EQ(list->VirtualBefore(), 0);
    EXPECT_EQ(list->WindowSize(), 1);
}

TEST_F(VirtualListTest, DeletingAVirtualItemShrinksTheCountSilently) {
    MakeVirtual(100);
    ReadRange(40, 45);
    rec.Reset();
    // Index 10 lies before the window of 40 to 45, and index 90, after the first deletion, lies
    // after it. Both are virtual, so no notice is sent.
    list->Delete(10);
    data.erase(data.begin() + 10);
    list->Delete(90);
    data.erase(data.begin() + 90);
    EXPECT_TRUE(rec.Log().empty());
    EXPECT_EQ(list->Count(), 98);
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
    // The entity with data 40 moved down one place because of the deletion at 10.
    EXPECT_EQ(list->GetItem(39)->UserIntegerReference(), 40);
    EXPECT_EQ(list->GetItem(39)->GetIndex(), 39);
}

// An emptied window must count all its virtual items behind it: otherwise a
// later front fill numbers the new entities from a stale base.
TEST_F(VirtualListTest, ARemovalThatEmptiesTheWindowRebasesIt) {
    for (bool byChangeOwner : {false, true}) {
        SCOPED_TRACE(byChangeOwner ? "ChangeOwner" : "Delete");
        RecordingController otherRec;
        ListHolder other(&otherRec.Controller);
        ListHolder l(&rec.Controller);
        // Ten virtual items; reading 5 makes a one-entity window, which the removal then empties.
        l->AddVirtual(10);
        data.assign({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        TkvDataEntity* e = l->GetItem(5);
        if (byChangeOwner)
            e->ChangeOwner(other.Get(), 0);
        else
            l->Delete(5);
        data.erase(data.begin() + 5);
        EXPECT_EQ(l->WindowSize(), 0);
        EXPECT_TRUE(ListInvariantsHold(l.Get()));
        // After the removal nine items remain, and index 7 now holds what was item 8. Reading 2
        // after 7 then needs a front fill from the rebased window.
        l->GetItem(7);
        l->GetItem(2);
        EXPECT_TRUE(ListInvariantsHold(l.Get()));
        EXPECT_EQ(l->GetItem(2)->UserIntegerReference(), 2);
        EXPECT_EQ(l->GetItem(7)->UserIntegerReference(), 8);
    }
}

TEST_F(VirtualListTest, SortAndMoveKeepWhatTheyHoldWhenTheWindowOverflows) {
    MakeVirtual(1200);
    rec.AllowUnload = true;
    // Subtracting a from b orders by descending number, so the sorted list starts at 1199.
    rec.Controller.EntityCompare = [](TkvDataEntity* a, TkvDataEntity* b) {
        return b->UserIntegerReference() - a->UserIntegerReference();
    };
    // 301 entities are materialised before the 1200 items are sorted, with unloading allowed.
    ReadRange(0, 300);
    list->Sort(false);
    ASSERT_EQ(list->Count(), 1200);
    EXPECT_EQ(list->GetItem(0)->UserIntegerReference(), 1199);
    EXPECT_EQ(list->GetItem(1199)->UserIntegerReference(), 0);
    EXPECT_TRUE(ListInvariantsHold(list.Get()));

    list->Clear();
    data.clear();
    MakeVirtual(2000);
    TkvDataEntity* e = list->GetItem(0);
    // Moving entity 0 to 1500 shifts items 1 to 1500 down by one, so index 1499 holds 1500.
    e->MoveTo(1500);
    EXPECT_EQ(e->GetIndex(), 1500);
    EXPECT_EQ(e->UserIntegerReference(), 0);
    EXPECT_EQ(list->GetItem(1499)->UserIntegerReference(), 1500);
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
}

TEST_F(VirtualListTest, InsertAndAddReachThePlaceOfInsertion) {
    MakeVirtual(100);
    // The window is at 10 when Add appends index 100. A VirtualAfter of 0 then shows that no
    // virtual item remains past the window.
    list->GetItem(10);
    TkvDataEntity* added = list->Add();
    EXPECT_EQ(added->GetIndex(), 100);
    EXPECT_EQ(list->VirtualAfter(), 0);
    TkvDataEntity* inserted = list->Insert(50);
    EXPECT_EQ(inserted->GetIndex(), 50);
    EXPECT_EQ(list->Count(), 102);
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
}

TEST_F(VirtualListTest, AHandlerFailingDuringAFillLeavesTheListAsItWas) {
    MakeVirtual(20);
    list->GetItem(10);
    int made = 0;
    // VisibleChanged throws on its third call, and the read of index 2 must raise that failure.
    rec.Controller.VisibleChanged = [&](TkvDataEntity*) {
        if (++made == 3) throw Exception("handler failed");
    };
    EXPECT_THROW(list->GetItem(2), Exception);
    // The window is back to its single entity at 10. Once the handler is removed, reading 2
    // succeeds.
    EXPECT_EQ(list->WindowSize(), 1);
    EXPECT_EQ(list->VirtualBefore(), 10);
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
    rec.Controller.VisibleChanged = nullptr;
    EXPECT_EQ(list->GetItem(2)->UserIntegerReference(), 2);
}

TEST_F(VirtualListTest, ClearDropsVirtualItemsWithoutNotice) {
    MakeVirtual(50);
    list->GetItem(20);
    rec.Reset();
    // Only the materialised entity at 20 gets a DeleteItem. The 49 virtual items go unannounced,
    // and then the content and count changes are reported.
    list->Clear();
    EXPECT_EQ(rec.Log(), (Log{"DeleteItem(@20)", "ContentChanged(L)", "CountChanged(L)"}));
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(ListInvariantsHold(list.Get()));
}

} // namespace
