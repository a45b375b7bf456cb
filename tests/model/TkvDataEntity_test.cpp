/*
 * Tests the lifetime and ownership of TkvDataEntity. Entities are reference counted through
 * ComPtr, and a list's deletion detaches an entity that is still held instead of freeing it. A
 * detached entity, or a freed list, stays usable without reaching its controller. The ChangeOwner
 * tests move an entity between lists and check the controller log, the state that is kept,
 * refusals that change nothing, a handler that deletes the entity midway and a virtual target
 * list. ListInvariantsHold checks each list's bookkeeping after the moves.
 */
#include "model/TkvDataEntity.h"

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

// Counts its living instances, so a test can see exactly when one is freed.
class CountedEntity : public TkvDataEntity {
public:
    CountedEntity() { ++Alive; }
    static inline int Alive = 0;

protected:
    // The destructor is protected, so nothing outside the class hierarchy can delete one directly.
    // The counter shows when the entity frees itself.
    ~CountedEntity() override { --Alive; }
};

class OtherEntity : public TkvDataEntity {};

class EntityTest : public ::testing::Test {
protected:
    EntityTest() {
        CountedEntity::Alive = 0;
        rec.Name(a.Get(), "A");
        rec.Name(b.Get(), "B");
    }

    RecordingController rec;
    // Both lists create a CountedEntity for each added item, which the Alive counts below rely on.
    ListHolder a{&rec.Controller, EntityClassOf<CountedEntity>()};
    ListHolder b{&rec.Controller, EntityClassOf<CountedEntity>()};
};

TEST_F(EntityTest, AHeldEntityOutlivesItsDeletionDetachedAndUsable) {
    ComPtr<TkvDataEntity> held(a->Add());
    HostObject object;
    // Attaching a host object shows whether detaching releases the entity's reference to it.
    held->SetUserReference(TUserReference(object.Dispatch()));
    a->Delete(0);
    EXPECT_EQ(CountedEntity::Alive, 1);
    EXPECT_EQ(held->OwningDataList(), nullptr);
    EXPECT_TRUE(held->FreePending());
    EXPECT_EQ(object.References(), 0) << "the host's object is let go on detaching";
    rec.Reset();
    held->SetSelected(true);
    held->SetVisible(false);
    held->SetCanEdit(true);
    EXPECT_TRUE(held->GetCanEdit());
    held->DoInfoPush();
    // Every call here on the detached entity must leave the log empty and b unchanged.
    held->ChangeOwner(b.Get(), 0);
    EXPECT_EQ(b->Count(), 0) << "a detached entity has no list to leave";
    EXPECT_TRUE(rec.Log().empty()) << "a detached entity reaches no controller";
    held.Reset();
    EXPECT_EQ(CountedEntity::Alive, 0);
}

TEST_F(EntityTest, AnUnheldEntityIsFreedAtOnceAndAHeldOneWithoutDeletionIsNot) {
    // This first entity is not held, so deleting index 0 frees it at once. The held second entity
    // then sits at index 0.
    a->Add();
    ComPtr<TkvDataEntity> held(a->Add());
    a->Delete(0);
    EXPECT_EQ(CountedEntity::Alive, 1);
    held.Reset();
    EXPECT_EQ(CountedEntity::Alive, 1) << "a count of 0 frees nothing while the list holds the entity";
    EXPECT_EQ(a->Count(), 1);
}

// The control frees its controller after letting its lists go; whatever the
// host still holds must never reach it again.
TEST(EntityLifetime, ObjectsKeptByTheHostNeverReachTheFreedController) {
    auto controller = std::make_unique<RecordingController>();
    TkvDataList* list = new TkvDataList();
    list->Init(&controller->Controller);
    ComPtr<TkvDataList> heldList(list);
    ComPtr<TkvDataEntity> heldEntity(list->Add());
    list->AddVirtual(3);
    // Only the one materialised entity is reported as deleted; the three virtual items produce no
    // DeleteItem.
    list->DetachAndFree();
    EXPECT_EQ(controller->Only("DeleteItem").size(), 1u);
    // From here on, every call on the held list and entity runs after the controller is gone. The
    // test passes by completing without reaching it.
    controller.reset();

    EXPECT_EQ(heldEntity->OwningDataList(), nullptr);
    heldEntity->SetSelected(true);
    heldEntity->DoInfoPush();
    EXPECT_EQ(heldList->Count(), 0);
    TkvDataEntity* late = heldList->Add();
    late->SetSelected(true);
    late->DoInfoPush();
    heldList->AddVirtual(2);
    heldList->GetItem(2);
    heldList->Delete(0);
    heldList->Clear();
    heldList->Add();
    heldList.Reset();
    heldEntity.Reset();
}

TEST_F(EntityTest, ChangeOwnerMovesTheEntityWithItsStateAndReportsToBothLists) {
    a->Add();
    TkvDataEntity* e = a->Add();
    a->Add();
    b->Add();
    rec.Name(e, "E");
    e->SetSelected(true);
    e->SetUserIntegerReference(42);
    rec.Reset();
    e->ChangeOwner(b.Get(), 0);
    // The entity leaves A before it arrives in B, and B reports its change before A does.
    EXPECT_EQ(rec.Log(), (Log{"ItemLeaving(E)", "ItemArrived(E)", "ContentChanged(B)", "ContentChanged(A)"}));
    EXPECT_EQ(e->OwningDataList(), b.Get());
    EXPECT_EQ(e->GetIndex(), 0);
    EXPECT_TRUE(e->Selected());
    EXPECT_EQ(e->UserIntegerReference(), 42);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(b->Count(), 2);
    EXPECT_TRUE(ListInvariantsHold(a.Get()));
    EXPECT_TRUE(ListInvariantsHold(b.Get()));
}

TEST_F(EntityTest, ChangeOwnerThatCannotHappenLeavesEverythingAsItWas) {
    RecordingController otherRec;
    ListHolder foreignClass(&otherRec.Controller, EntityClassOf<OtherEntity>());
    TkvDataEntity* e = a->Add();
    a->Add();
    rec.Reset();
    e->ChangeOwner(nullptr, 0);
    e->ChangeOwner(a.Get(), 1);
    // A null target, the entity's own list, and a list whose entity class differs are each refused
    // with no notice.
    e->ChangeOwner(foreignClass.Get(), 0);
    EXPECT_TRUE(rec.Log().empty());
    EXPECT_TRUE(otherRec.Log().empty());

    // A bad index is found before the entity leaves its list, so nothing is lost.
    for (int bad : {-1, 2, 1000}) {
        // b holds one entity during each attempt, so 0 and 1 are valid and -1, 2 and 1000 are all
        // out of range.
        b->Add();
        EXPECT_THROW(e->ChangeOwner(b.Get(), bad), EListError) << bad;
        b->Delete(0);
    }
    rec.Reset();
    EXPECT_EQ(e->OwningDataList(), a.Get());
    EXPECT_EQ(e->GetIndex(), 0);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(b->Count(), 0);
}

TEST_F(EntityTest, ChangeOwnerSurvivesALeavingHandlerThatDeletesTheEntity) {
    TkvDataEntity* e = a->Add();
    // The leaving handler deletes the entity from a before ChangeOwner can insert it into b.
    rec.Controller.ItemLeaving = [&](TkvDataEntity* leaving) { a->Remove(leaving); };
    e->ChangeOwner(b.Get(), 0);
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(CountedEntity::Alive, 0);
}

TEST_F(EntityTest, ChangeOwnerIntoAVirtualListMaterialisesThePlace) {
    b->AddVirtual(20);
    TkvDataEntity* e = a->Add();
    // Index 20 is the end of a 20-item virtual list, so the count becomes 21. Inserting f at 7
    // then pushes e to 21.
    e->ChangeOwner(b.Get(), 20);
    EXPECT_EQ(e->GetIndex(), 20);
    EXPECT_EQ(b->Count(), 21);
    EXPECT_TRUE(ListInvariantsHold(b.Get()));
    TkvDataEntity* f = a->Add();
    f->ChangeOwner(b.Get(), 7);
    EXPECT_EQ(f->GetIndex(), 7);
    EXPECT_EQ(e->GetIndex(), 21);
    EXPECT_TRUE(ListInvariantsHold(b.Get()));
}

} // namespace
