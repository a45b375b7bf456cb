/*
 * Tests a data list of entities through a recording controller that logs each notification by the
 * name given to the list or entity, so each test can assert both the list's resulting order and
 * the exact sequence of notifications. AddNamed gives each entity its zero-based creation position
 * as its integer reference, and Order() reads those references back as letters. As a result,
 * reorderings show up as strings such as "ABDEFCG". Setup notifications are cleared before the
 * operation under test, so each log holds only what that operation reported.
 */
#include "model/TkvDataList.h"

#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"
#include "platform/com/OleException.h"
#include "platform/rtl/Exceptions.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;
using Log = std::vector<std::string>;

namespace {

class DataListTest : public ::testing::Test {
protected:
    // The list is named before any test adds to it, so notifications about the list itself appear
    // as (L).
    DataListTest() { rec.Name(list.Get(), "L"); }

    // Adds n entities named A, B, C, ... and forgets what they reported.
    std::vector<TkvDataEntity*> AddNamed(int n) {
        std::vector<TkvDataEntity*> added;
        for (int i = 0; i < n; ++i) {
            added.push_back(list->Add());
            rec.Name(added.back(), std::string(1, static_cast<char>('A' + i)));
            // Order() turns this number back into the entity's letter, so it must stay unique and
            // within the letters added.
            added.back()->SetUserIntegerReference(i);
        }
        rec.Reset();
        return added;
    }
    // Reads each entity's integer reference as an offset from 'A': three entities with the first
    // two swapped give "BAC".
    std::string Order() {
        std::string order;
        for (int i = 0; i < list->Count(); ++i)
            order += static_cast<char>('A' + list->GetItem(i)->UserIntegerReference());
        return order;
    }

    RecordingController rec;
    // Declared after rec, so the controller is built before the list and destroyed after it,
    // because members are destroyed in reverse order.
    ListHolder list{&rec.Controller};
};

TEST_F(DataListTest, AddOnAnEmptyListReportsVisibleThenInsertThenContent) {
    TkvDataEntity* e = list->Add();
    rec.Name(e, "E");
    EXPECT_EQ(e->GetIndex(), 0);
    EXPECT_TRUE(e->GetVisible());
    EXPECT_EQ(e->OwningDataList(), list.Get());
    // The order is part of the contract: visibility is reported before the insert, and the list's
    // content notice comes last.
    EXPECT_EQ(rec.Log(), (Log{"VisibleChanged(E)", "InsertItem(E)", "ContentChanged(L)"}));
}

TEST_F(DataListTest, InsertRenumbersLazilyAndRejectsIndexesOutsideTheList) {
    auto e = AddNamed(3);
    // Inserting at 0 moves each older entity up by one, so e[2] reads 3 afterwards.
    TkvDataEntity* front = list->Insert(0);
    EXPECT_EQ(front->GetIndex(), 0);
    EXPECT_EQ(e[0]->GetIndex(), 1);
    EXPECT_EQ(e[2]->GetIndex(), 3);
    TkvDataEntity* middle = list->Insert(2);
    EXPECT_EQ(middle->GetIndex(), 2);
    EXPECT_EQ(e[1]->GetIndex(), 3);
    rec.Reset();
    // With five entities, -1, 6 and 1000 are refused, and a refused insert changes neither the
    // count nor the log.
    for (int bad : {-1, 6, 1000}) {
        EXPECT_THROW(list->Insert(bad), EListError) << bad;
    }
    EXPECT_EQ(list->Count(), 5);
    EXPECT_TRUE(rec.Log().empty());
}

TEST_F(DataListTest, DeleteReportsWithTheEntityOutOfTheWindowButStillOwned) {
    auto e = AddNamed(3);
    int countSeen = -1;
    TkvDataList* ownerSeen = nullptr;
    // The hook runs inside Delete and sees the count already down to two while the entity still
    // names this list as its owner.
    rec.Controller.DeleteItem = [&](TkvDataEntity* d) {
        countSeen = list->Count();
        ownerSeen = d->OwningDataList();
    };
    list->Delete(1);
    EXPECT_EQ(countSeen, 2);
    EXPECT_EQ(ownerSeen, list.Get());
    // Assigning DeleteItem replaced the recorder's own logging of deletes, so only the list's
    // content notice is logged.
    EXPECT_EQ(rec.Log(), (Log{"ContentChanged(L)"}));
    EXPECT_EQ(e[2]->GetIndex(), 1);
    rec.Reset();
    list->Delete(2);
    // Unlike Insert, Delete treats an index outside the list as a no-op rather than an error.
    list->Delete(-1);
    EXPECT_EQ(list->Count(), 2) << "indexes outside the list delete nothing";
    EXPECT_TRUE(rec.Log().empty());
}

TEST_F(DataListTest, ClearOfThreeSendsThreePairsLastFirstAndOneCountChanged) {
    AddNamed(3);
    list->Clear();
    // Clear deletes from the end, pairs each DeleteItem with a ContentChanged, and reports the
    // count once at the end.
    EXPECT_EQ(rec.Log(), (Log{"DeleteItem(C)", "ContentChanged(L)", "DeleteItem(B)", "ContentChanged(L)",
                              "DeleteItem(A)", "ContentChanged(L)", "CountChanged(L)"}));
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(DataListTest, MoveReportsTheMovedEntityAndTheOneTakingItsPlace) {
    AddNamed(7);
    // Moving C from 2 to 5 shifts D, E and F down by one; both C and D, which now sits at index 2,
    // are reported with the same pair.
    list->Move(2, 5);
    EXPECT_EQ(rec.Log(), (Log{"ItemMoved(C,2,5)", "ItemMoved(D,2,5)"}));
    EXPECT_EQ(Order(), "ABDEFCG");
    // Moving backwards: C goes from index 5 to the front, and the entities before it shift right.
    list->Move(5, 0);
    EXPECT_EQ(Order(), "CABDEFG");
    // Every index is renumbered, not just those of the two reported entities.
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(list->GetItem(i)->GetIndex(), i);
}

TEST_F(DataListTest, MoveWithAnIndexOutsideTheListIsAnErrorThatChangesNothing) {
    AddNamed(3);
    // Both source and destination must lie in 0..Count()-1, so 3 is refused even as a destination.
    for (auto [from, to] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 3}, {1, -1}, {99, 99}}) {
        EXPECT_THROW(list->Move(from, to), EListError) << from << "->" << to;
    }
    EXPECT_EQ(Order(), "ABC");
    EXPECT_TRUE(rec.Log().empty());
}

TEST_F(DataListTest, MoveToOfADetachedEntityIsAnError) {
    auto e = AddNamed(2);
    // The ComPtr keeps the entity alive after Delete, so calls on the detached entity can be
    // tried.
    ComPtr<TkvDataEntity> held(e[0]);
    list->Delete(0);
    EXPECT_THROW(held->MoveTo(0), EListError);
    EXPECT_THROW(held->GetIndex(), EListError);
    // Lookups of a detached entity throw, while a null pointer is simply not found.
    EXPECT_THROW(list->Remove(held.Get()), EListError);
    EXPECT_THROW(list->IndexOf(held.Get()), EListError);
    EXPECT_EQ(list->IndexOf(nullptr), -1);
}

TEST_F(DataListTest, RemoveOfAnotherListsEntityLeavesThisListAlone) {
    AddNamed(3);
    RecordingController otherRec;
    ListHolder other(&otherRec.Controller);
    other->Add();
    TkvDataEntity* foreign = other->Add();
    // Remove ignores an entity owned by another list, and it ignores null.
    list->Remove(foreign);
    list->Remove(nullptr);
    EXPECT_EQ(Order(), "ABC");
    EXPECT_EQ(other->Count(), 2);
    // IndexOf does not check that the entity belongs to this list.
    EXPECT_EQ(list->IndexOf(foreign), 1) << "IndexOf answers the index in the entity's own list";
    list->Remove(list->GetItem(1));
    EXPECT_EQ(Order(), "AC");
}

TEST_F(DataListTest, SortNeedsAComparisonAndDescendingIsTheExactReverse) {
    AddNamed(6);
    const int keys[] = {3, 1, 4, 1, 5, 9};
    for (int i = 0; i < 6; ++i)
        list->GetItem(i)->SetUserVariantReference(keys[i]);
    // Without an EntityCompare handler, Sort does nothing.
    list->Sort(false);
    EXPECT_EQ(Order(), "ABCDEF");
    EXPECT_TRUE(rec.Log().empty()) << "no comparison, no sort, no notification";

    rec.Controller.EntityCompare = [](TkvDataEntity* a, TkvDataEntity* b) {
        int ka = a->UserVariantReference().ToInt(), kb = b->UserVariantReference().ToInt();
        // The keys 3,1,4,1,5,9 tie at 1 for B and D; the integer reference breaks the tie, which
        // gives BDACEF.
        if (ka != kb) return ka - kb;
        return a->UserIntegerReference() - b->UserIntegerReference();
    };
    list->Sort(false);
    EXPECT_EQ(Order(), "BDACEF");
    EXPECT_EQ(rec.Log(), (Log{"ContentChanged(L)"}));
    list->Sort(true);
    // Descending reverses the whole ascending order, the tied pair included, so D now comes before
    // B.
    EXPECT_EQ(Order(), "FECADB");
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(list->GetItem(i)->GetIndex(), i);
}

TEST_F(DataListTest, SortSurvivesAComparisonThatChangesTheList) {
    AddNamed(5);
    bool deleted = false;
    rec.Controller.EntityCompare = [&](TkvDataEntity* a, TkvDataEntity* b) {
        if (!deleted) {
            deleted = true;
            // The deletion during the first comparison makes Sort throw; the four remaining
            // entities keep their original order.
            list->Delete(0);
        }
        return a->UserIntegerReference() - b->UserIntegerReference();
    };
    EXPECT_THROW(list->Sort(false), EListError);
    EXPECT_EQ(Order(), "BCDE");
}

TEST_F(DataListTest, SortWithAnInconsistentComparisonKeepsEveryEntity) {
    AddNamed(40);
    unsigned state = 7;
    rec.Controller.EntityCompare = [&](TkvDataEntity*, TkvDataEntity*) {
        // A pseudo-random result of -1, 0 or 1 that ignores its arguments breaks transitivity;
        // Sort must still neither lose nor duplicate entities.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % 3) - 1;
    };
    list->Sort(false);
    std::string order = Order(), expected;
    // Sorting the letters discards the order, so only which entities are present is compared.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 40; ++i)
        expected += static_cast<char>('A' + i);
    EXPECT_EQ(order, expected) << "the same entities, in some order";
}

TEST_F(DataListTest, SelectionAndVisibilityReportOnlyChanges) {
    auto e = AddNamed(2);
    // Entities start unselected and visible, so these setters change nothing and report nothing.
    e[0]->SetSelected(false);
    e[0]->SetVisible(true);
    EXPECT_TRUE(rec.Log().empty());
    e[0]->SetSelected(true);
    e[0]->SetVisible(false);
    e[1]->SetSelected(true);
    // ClearSelections reports each selected entity, here A then B.
    list->ClearSelections();
    EXPECT_EQ(rec.Log(), (Log{"SelectionChanged(L,A)", "VisibleChanged(A)", "SelectionChanged(L,B)",
                              "SelectionChanged(L,A)", "SelectionChanged(L,B)"}));
}

TEST_F(DataListTest, CanEditAsksTheControllerEveryTime) {
    auto e = AddNamed(1);
    // The recorder's GrantEdit flag decides the answer, and each GetCanEdit call logs a fresh
    // BeforeCanEditItem.
    EXPECT_FALSE(e[0]->GetCanEdit());
    rec.GrantEdit = true;
    EXPECT_TRUE(e[0]->GetCanEdit());
    e[0]->DoInfoPush();
    EXPECT_EQ(rec.Log(), (Log{"BeforeCanEditItem(A)", "BeforeCanEditItem(A)", "InfoPush(A)"}));
}

TEST_F(DataListTest, FindsReturnTheFirstMatchInIndexOrder) {
    auto e = AddNamed(4);
    HostObject object, other;
    e[2]->SetUserReference(TUserReference(object.Dispatch()));
    e[3]->SetUserReference(TUserReference(object.Dispatch()));
    e[1]->SetUserVariantReference(std::string("12"));
    e[3]->SetUserVariantReference(12);
    EXPECT_EQ(list->FindFromUserIntegerReference(2), e[2]);
    EXPECT_EQ(list->FindFromUserIntegerReference(99), nullptr);
    EXPECT_EQ(list->FindFromUserReference(object.Dispatch()), e[2]);
    EXPECT_EQ(list->FindFromUserReference(other.Dispatch()), nullptr);
    // Entities without a user reference hold null, so A, the first in index order, is found.
    EXPECT_EQ(list->FindFromUserReference(nullptr), e[0]) << "identity of the pointer, nil included";
    // B holds the text "12" and D the integer 12; B wins because it comes first.
    EXPECT_EQ(list->FindFromUserVariantReference(12.0), e[1]) << "text converts for the comparison";
    EXPECT_EQ(list->FindFromUserVariantReference(TUserVariant{}), nullptr) << "Empty never matches";
    // A search text that cannot be compared raises EOleException instead of returning null.
    EXPECT_THROW(list->FindFromUserVariantReference(std::string("x")), EOleException);
}

TEST_F(DataListTest, UserReferenceIsReleasedWhenTheEntityLeaves) {
    auto e = AddNamed(1);
    HostObject object;
    e[0]->SetUserReference(TUserReference(object.Dispatch()));
    // Setting the same reference again must not add a hold, so the count stays at one.
    e[0]->SetUserReference(e[0]->UserReference());
    EXPECT_EQ(object.References(), 1);
    list->Delete(0);
    // Deleting the entity releases its hold on the object.
    EXPECT_EQ(object.References(), 0);
}

TEST_F(DataListTest, AddVirtualReportsContentAndCountAndRefusesNonsense) {
    // AddVirtual reports content and count once for the whole batch.
    list->AddVirtual(5);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(rec.Log(), (Log{"ContentChanged(L)", "CountChanged(L)"}));
    EXPECT_THROW(list->AddVirtual(-1), EInvalidArgument);
    // INT32_MAX plus the existing five would overflow int; like a negative count, it is refused
    // without a change.
    EXPECT_THROW(list->AddVirtual(INT32_MAX), EInvalidArgument);
    EXPECT_EQ(list->Count(), 5);
}

} // namespace
