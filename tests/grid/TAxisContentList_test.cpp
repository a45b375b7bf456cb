/*
 * Checks the loading window of a row axis one behavior at a time, on grids from GridFixture: a far
 * item loads alone, near items grow the window, and UnloadFar trims around the latest load and the
 * selection. Inserts, deletes and moves must renumber items inside and outside the window. Several
 * tests check that VirtualBefore plus LoadedCount plus VirtualAfter equals Count. Hooks on root
 * play the host: they give consent, keep or drop items, set the unload interval and report removed
 * ranges. Tests that expect a throw also check that the failed call changed no count.
 */
#include "grid/TAxisContentList.h"

#include <functional>
#include <set>

#include "platform/rtl/Exceptions.h"
#include "tests/grid/GridFixture.h"

namespace kv::test {
namespace {

using AxisTest = GridFixture;

TEST_F(AxisTest, AFarItemLoadsAloneAndKeepsTheCount) {
    // Build(2, 10000) gives a header plus 10000 rows, hence Count 10001.
    Build(2, 10000);
    RecordLoads();
    // Row 9000 is far from the header, so only it loads and the gap before and after it stays
    // virtual.
    TAxisContentItem* item = Y().Item(9000);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Index(), 9000);
    EXPECT_EQ(Y().LoadedCount(), 2) << "the header and the item";
    EXPECT_EQ(Y().Count(), 10001);
    EXPECT_EQ(Y().VirtualBefore + Y().LoadedCount() + Y().VirtualAfter, 10001);
    EXPECT_EQ(loaded, std::vector<int>{9000});
    ExpectConsistent(*root);
}

TEST_F(AxisTest, ANearItemGrowsTheWindow) {
    Build(2, 10000);
    AllowUnload();
    // The window is now the header and row 1.
    Y().Item(1);
    RecordLoads();
    // Behind the window, then in front of it after a jump.
    Y().Item(101);
    // Rows 2 to 101 load to join the window: 100 loads, 102 items loaded with the header, and the
    // latest load range is 2 to 101.
    EXPECT_EQ(Y().LoadedCount(), 102);
    EXPECT_EQ(loaded.size(), 100u);
    EXPECT_EQ(Y().LastLoadedLo, 2);
    EXPECT_EQ(Y().LastLoadedHi, 101);
    Y().Item(5000);
    loaded.clear();
    // 4990 lies ten rows in front of a window starting at 5000, so the ten rows between load.
    Y().Item(4990);
    EXPECT_EQ(loaded, (std::vector<int>{4999, 4998, 4997, 4996, 4995, 4994, 4993, 4992, 4991, 4990}))
        << "front loads are reported from the top down";
    EXPECT_TRUE(Y().LastLoadAtFront);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, ALoadHookMayNotInsert) {
    Build(1, 100);
    // The hook tries to insert while a load is running.
    root->OnVirtualLoadItem =
        TOnVirtualLoadItem::Closure([this](TBabGridCell*, TAxisContentItem*, bool) { Y().Insert(1); });
    try {
        Y().Item(5);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not allowed to add items during load");
    }
    // LoadNesting is back to 0 after the throw, so the load guard is released on the error path
    // too.
    EXPECT_EQ(Y().LoadNesting, 0);
    // The hook is cleared so the consistency check cannot load through it.
    root->OnVirtualLoadItem = nullptr;
    ExpectConsistent(*root);
}

TEST_F(AxisTest, WithoutAnUnloadHookNothingUnloads) {
    Build(1, 1000);
    // Every seventh row is near enough to grow the window, so more than 500 rows end up loaded.
    for (int r = 1; r < 1000; r += 7)
        Y().Item(r);
    const int loadedCount = Y().LoadedCount();
    Y().ResetWindow();
    Y().UnloadFar();
    EXPECT_EQ(Y().LoadedCount(), loadedCount);
    EXPECT_GT(loadedCount, 500) << "the window could not be reset either";
}

TEST_F(AxisTest, UnloadFarStopsAtTheLatestLoadAndTheSelection) {
    Build(1, 1000);
    LoadAll();
    AllowUnload();
    Cell(0, 400)->SetSelected(true);
    Y().Item(999); // already loaded: the latest load stays what it was
    // The latest load is set by hand to 700 to 710 as the back limit; the front trim is limited by
    // the selected row 400.
    Y().LastLoadedLo = 700;
    Y().LastLoadedHi = 710;
    Y().UnloadFar();
    EXPECT_EQ(Y().FirstLoadedIndex(), 400) << "a selected row is not unloaded";
    // The last loaded index is VirtualBefore + LoadedCount - 1, because the header is one of the
    // loaded items.
    EXPECT_EQ(Y().VirtualBefore + Y().LoadedCount() - 1, 710) << "the back stops at the latest load";
    EXPECT_EQ(Y().Count(), 1001);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, DroppedFrontItemsMoveEverythingBehindThemDown) {
    Build(1, 50);
    LoadAll();
    // The host lets rows 1 to 29 go for good and holds the rest.
    std::set<TAxisContentItem*> free;
    for (int r = 1; r < 30; ++r)
        free.insert(Y().Item(r));
    root->OnVirtualUnloadItem = TOnVirtualUnloadItem::Closure(
        [&](TBabGridCell*, TAxisContentItem* item, bool& can, bool perform, bool) {
            // Consent is given only for rows in free; the perform call does nothing, and keep
            // false makes the released rows leave the axis.
            if (!perform) can = free.count(item) > 0;
        });
    root->OnKeepAsVirtual =
        TOnKeepAsVirtual::Closure([](TBabGridCell*, TAxisContentItem*, bool& keep, bool) { keep = false; });
    root->SetTopRow(30);
    Y().LastLoadedLo = 30;
    Y().LastLoadedHi = 35;
    TAxisContentItem* item30 = Y().Item(30);
    Y().UnloadFar();
    // 29 rows leave, so 51 becomes 22; row 30 becomes 1, and the top row and the latest load range
    // shift down by 29 (30 to 1, 35 to 6).
    EXPECT_EQ(Y().Count(), 51 - 29);
    EXPECT_EQ(item30->Index(), 1);
    EXPECT_EQ(root->TopRow(), 1) << "the view keeps showing the same row";
    EXPECT_EQ(Y().LastLoadedLo, 1);
    EXPECT_EQ(Y().LastLoadedHi, 6);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, AnIncorrectIntervalLeavesTheWindow) {
    Build(1, 100);
    AllowUnload();
    LoadAll();
    root->OnGetUnloadInterval = TOnGetUnloadInterval::Closure(
        [](TBabGridCell*, TAxisContentItem* item, int& lo, int& hi, bool) { hi = lo - 1; });
    try {
        Y().UnloadFar();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Incorrect intervall");
    }
    // All 101 items stay loaded and the unloaded list records nothing.
    EXPECT_EQ(Y().LoadedCount(), 101);
    EXPECT_TRUE(unloaded.empty());
    ExpectConsistent(*root);
}

TEST_F(AxisTest, AnUnloadIntervalIsClampedToTheWindow) {
    Build(1, 100);
    AllowUnload();
    Y().Item(50);
    Y().Item(60);
    Y().LastLoadedLo = Y().LastLoadedHi = -1;
    root->OnGetUnloadInterval =
        TOnGetUnloadInterval::Closure([](TBabGridCell*, TAxisContentItem*, int& lo, int& hi, bool) {
            lo -= 40;
            hi += 40;
        });
    Y().UnloadFar();
    EXPECT_EQ(Y().LoadedCount(), 1);
    EXPECT_EQ(Y().Count(), 101);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, BadIndexesFailAndChangeNothing) {
    Build(2, 10);
    Y().Item(3);
    // Each case must throw and leave Count, LoadedCount and VirtualAfter as they were.
    struct Case {
        const char* name;
        std::function<void(TAxisContentList&)> op;
    };
    const Case cases[] = {
        {"insert past the end", [](TAxisContentList& a) { a.Insert(a.Count() + 1); }},
        {"insert negative", [](TAxisContentList& a) { a.Insert(-1); }},
        {"delete at the end", [](TAxisContentList& a) { a.Delete(a.Count()); }},
        {"delete negative", [](TAxisContentList& a) { a.Delete(-1); }},
        {"move from past the end", [](TAxisContentList& a) { a.Move(a.Count(), 1); }},
        {"move to negative", [](TAxisContentList& a) { a.Move(1, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = Y().Count(), loadedCount = Y().LoadedCount(), after = Y().VirtualAfter;
        EXPECT_THROW(c.op(Y()), Exception);
        EXPECT_EQ(Y().Count(), count);
        EXPECT_EQ(Y().LoadedCount(), loadedCount);
        EXPECT_EQ(Y().VirtualAfter, after);
    }
    // Out-of-range lookups return null or false instead of throwing, and EnsureLoaded out of range
    // returns without failing.
    EXPECT_EQ(Y().Item(-1), nullptr);
    EXPECT_EQ(Y().Item(Y().Count()), nullptr);
    EXPECT_EQ(Cell(-1, 1), nullptr);
    EXPECT_EQ(Cell(0, -1), nullptr);
    EXPECT_EQ(Cell(5, 1), nullptr);
    EXPECT_FALSE(root->Matrix().AnySelectedInRow(-3));
    EXPECT_FALSE(root->Matrix().AnySelectedInColumn(99));
    Y().EnsureLoaded(-5);
    Y().EnsureLoaded(500);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, DeleteInFrontOfTheWindowRenumbersIt) {
    Build(1, 1000);
    AllowUnload();
    TAxisContentItem* item = Y().Item(600);
    ASSERT_FALSE(Y().IsLoaded(10));
    // Row 10 is virtual, in front of the window at 600; deleting it shifts the window's indexes
    // down by one.
    Y().Delete(10);
    EXPECT_EQ(item->Index(), 599);
    EXPECT_EQ(Y().Count(), 1000);
    Y().Delete(999);
    EXPECT_EQ(Y().Count(), 999) << "behind the window only the count shrinks";
    ExpectConsistent(*root);
}

TEST_F(AxisTest, InsertAtTheEndBehindUnloadedItemsAppends) {
    Build(1, 100);
    Y().Item(10);
    // The item goes after the 90 virtual rows behind row 10, so it gets index 101, and the test
    // expects VirtualAfter to be 0 afterwards.
    TAxisContentItem* item = Y().Insert(Y().Count());
    EXPECT_EQ(item->Index(), 101);
    EXPECT_EQ(Y().Count(), 102);
    EXPECT_EQ(Y().VirtualAfter, 0);
    TAxisContentItem* middle = Y().Insert(50);
    EXPECT_EQ(middle->Index(), 50);
    // The insert at 50 pushes the appended item from 101 to 102.
    EXPECT_EQ(item->Index(), 102);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, MoveKeepsBothItemsLoaded) {
    Build(1, 5000);
    AllowUnload();
    TAxisContentItem* from = Y().Item(100);
    Y().Move(100, 4000);
    EXPECT_EQ(from->Index(), 4000);
    EXPECT_TRUE(Y().IsLoaded(4000));
    EXPECT_TRUE(Y().IsLoaded(100));
    ExpectConsistent(*root);
    TAxisContentItem* back = Y().Item(3999);
    Y().Move(3999, 1);
    EXPECT_EQ(back->Index(), 1);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, ClearReportsTheUnloadedRanges) {
    Build(1, 1000);
    AllowUnload();
    Y().Item(600);
    std::vector<std::pair<int, int>> removed;
    root->OnVirtualRangeRemoved =
        TOnVirtualRangeRemoved::Closure([&](TBabGridCell*, bool rows, int& hi, int& lo) {
            removed.push_back({lo, hi});
        });
    Y().Clear();
    // Expected: the range from the loaded row 600 to the end first, then the range in front of it;
    // only the header remains.
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{600, 999}, {1, 599}}));
    EXPECT_EQ(Y().Count(), 1);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, AResetNearTheEndWithTwoFixedRowsKeepsTheZones) {
    // Built by hand to get two fixed rows: rows 2 to 10001 are virtual, and Count is 10002.
    for (int c = 0; c < 2; ++c)
        X().Add();
    Y().Add();
    Y().Add();
    root->SetFixedRows(2);
    Y().AppendVirtual(10000);
    // The last row, the one before it, the middle and the first non-fixed row, with a window reset
    // after each so that every lookup starts fresh.
    for (int index : {10001, 10000, 5000, 2}) {
        SCOPED_TRACE(index);
        TAxisContentItem* item = Y().Item(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Index(), index);
        EXPECT_GE(Y().VirtualAfter, 0);
        EXPECT_EQ(Y().Count(), 10002);
        ExpectConsistent(*root);
        AllowUnload();
        Y().ResetWindow();
    }
}

TEST_F(AxisTest, ItemsTheHostKeepsThroughAResetAreLoadedOnce) {
    Build(1, 10000);
    Y().Item(1);
    AllowUnload();
    int resets = 0;
    root->OnVirtualUnloadItem = TOnVirtualUnloadItem::Closure(
        [&](TBabGridCell*, TAxisContentItem* item, bool& can, bool perform, bool) {
            // The host refuses to let row 1 go; each performed unload is counted as a reset.
            if (!perform) can = item->Index() != 1; // the host holds row 1
            if (perform) ++resets;
        });
    TAxisContentItem* item = Y().Item(900);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Index(), 900);
    // Row 1 cannot be released, so the window grows from it to 900 without a reset: 900 rows plus
    // the header give 901.
    EXPECT_EQ(Y().LoadedCount(), 901) << "the window grows from the kept row";
    EXPECT_EQ(resets, 0);
    ExpectConsistent(*root);
}

TEST_F(AxisTest, IndexFromVisibleCountsPastTheWindow) {
    Build(1, 100000);
    Y().Item(5);
    // With row 3 hidden, visible indexes skip it: row 5 is visible 4, and visible 3 is row 4.
    Y().Item(3)->SetHidden(true);
    EXPECT_EQ(Y().VisibleIndex(5), 4);
    EXPECT_EQ(Y().IndexFromVisible(4), 5);
    EXPECT_EQ(Y().IndexFromVisible(2), 2);
    EXPECT_EQ(Y().IndexFromVisible(3), 4);
    // Beyond the window each unloaded row counts as shown, so visible 50000 is row 50001; a
    // visible index past the end gives the last row, 100000.
    EXPECT_EQ(Y().IndexFromVisible(50000), 50001);
    EXPECT_EQ(Y().IndexFromVisible(200000), 100000);
}

} // namespace
} // namespace kv::test
