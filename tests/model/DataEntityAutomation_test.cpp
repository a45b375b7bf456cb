// A data entity as the host sees it: through IDispatch by name, and as the
// data object that drag and drop hands around.
#include "model/DataEntityAutomation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/TkvDataEntity.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;
using Log = std::vector<std::string>;

namespace {

// Counts how many of these entities exist at once; the destructor is protected, so the object
// cannot be deleted directly from outside its class hierarchy.
class CountedEntity : public TkvDataEntity {
public:
    CountedEntity() { ++Alive; }
    static inline int Alive = 0;

protected:
    ~CountedEntity() override { --Alive; }
};

// Asking for IUnknown gives an object's COM identity, so two interface pointers belong to the same
// object exactly when these are equal.
ComPtr<IUnknown> IdentityOf(IUnknown* object) {
    ComPtr<IUnknown> identity;
    object->QueryInterface(IUnknown::Iid, identity.OutVoid());
    return identity;
}

class EntityAutomationTest : public ::testing::Test {
protected:
    // The list is named L and its single entity E, then the log is cleared, so each test sees only
    // the notifications its own calls cause.
    EntityAutomationTest() {
        rec.Name(list.Get(), "L");
        entity = list->Add();
        rec.Name(entity, "E");
        rec.Reset();
        host = Dispatch(ComPtr<IDispatch>(entity->Interface()));
    }

    RecordingController rec;
    ListHolder list{&rec.Controller};
    TkvDataEntity* entity;
    Dispatch host;
};

TEST_F(EntityAutomationTest, BooleansAreMinusOneAndZeroAndAnyNonZeroIsTrue) {
    EXPECT_EQ(host.Get("Selected").Raw().vt, VT_BOOL);
    EXPECT_EQ(host.Get("Selected").Raw().boolVal, VARIANT_FALSE);
    // Any non-zero integer makes Selected true, and reading it back gives VARIANT_TRUE, the
    // automation value for true.
    host.Put("Selected", Variant(int32_t{5}));
    EXPECT_TRUE(entity->Selected());
    EXPECT_EQ(host.Get("Selected").Raw().boolVal, VARIANT_TRUE);
    host.Put("Visible", Variant(false));
    EXPECT_EQ(host.Get("Visible").Raw().boolVal, VARIANT_FALSE);
    // The two Puts yield one notification each, SelectionChanged with the list and the entity and
    // VisibleChanged with the entity; the Gets add nothing.
    EXPECT_EQ(rec.Log(), (Log{"SelectionChanged(L,E)", "VisibleChanged(E)"}));
}

TEST_F(EntityAutomationTest, CanEditAsksTheControllerOnReadAndStoresSilentlyOnWrite) {
    // GrantEdit makes the BeforeCanEditItem slot call SetCanEdit(true), so reading CanEdit returns
    // the controller's answer.
    rec.GrantEdit = true;
    EXPECT_EQ(host.Get("CanEdit").Raw().boolVal, VARIANT_TRUE);
    rec.GrantEdit = false;
    host.Put("CanEdit", Variant(false));
    // The Put produced no line of its own: the single entry comes from the read above.
    EXPECT_EQ(rec.Log(), (Log{"BeforeCanEditItem(E)"}));
    host.Call("DoInfoPush");
    EXPECT_EQ(rec.Only("InfoPush"), (Log{"InfoPush(E)"}));
}

TEST_F(EntityAutomationTest, ReferencesAndValuesTravelThroughVariants) {
    HostObject object;
    host.Put("UserReference", Variant(object.Dispatch()));
    // Storing the host object's IDispatch in the entity raises that object's external reference
    // count to 1.
    EXPECT_EQ(object.References(), 1);
    EXPECT_EQ(host.Get("UserReference").ToDispatch().Get(), object.Dispatch());
    host.Put("UserIntegerReference", Variant(int32_t{-17}));
    EXPECT_EQ(host.Get("UserIntegerReference").ToInt(), -17);
    host.Put("UserVariantReference", Variant("due Friday"));
    EXPECT_EQ(host.Get("UserVariantReference").ToString(), "due Friday");
    EXPECT_TRUE(host.Get("UserVariantReference").Equals(Variant("due Friday")));

    Variant owner = host.Get("OwningDataList");
    ASSERT_EQ(owner.Type(), VT_DISPATCH);
    // Identities are compared because the dispatch returned for the owner may be a different
    // interface of the same list.
    EXPECT_EQ(IdentityOf(owner.Raw().pdispVal), IdentityOf(list->Identity()));
}

TEST_F(EntityAutomationTest, ChangeOwnerTakesAListAndReportsFailuresAsAutomationErrors) {
    RecordingController otherRec;
    ListHolder other(&otherRec.Controller);
    // ChangeOwner takes the new list's dispatch and the index in it; 0 is valid in the empty
    // second list.
    host.Call("ChangeOwner", {Variant(other->Interface2()), Variant(int32_t{0})});
    EXPECT_EQ(entity->OwningDataList(), other.Get());

    try {
        // The original list is empty now that the entity moved out, so index 7 is out of range and
        // the message gives that index.
        host.Call("ChangeOwner", {Variant(list->Interface2()), Variant(int32_t{7})});
        FAIL() << "an index outside the new list is an error";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (7)");
    }
    EXPECT_EQ(entity->OwningDataList(), other.Get()) << "and nothing was lost";

    HostObject notAList;
    EXPECT_THROW(host.Call("ChangeOwner", {Variant(notAList.Dispatch()), Variant(int32_t{0})}),
                 EOleException);
    // A null list is accepted without an error and leaves the owner as it was.
    host.Call("ChangeOwner", {Variant(static_cast<IDispatch*>(nullptr)), Variant(int32_t{0})});
    EXPECT_EQ(entity->OwningDataList(), other.Get()) << "no new owner, nothing happens";
}

TEST(EntityAutomationLifetime, AnEntityHeldThroughItsInterfaceOutlivesItsDeletion) {
    // Alive is reset because earlier tests in the same process may have left it non-zero.
    CountedEntity::Alive = 0;
    RecordingController rec;
    // The list creates CountedEntity objects, so Alive tracks the one entity added below.
    ListHolder list(&rec.Controller, EntityClassOf<CountedEntity>());
    Dispatch host(ComPtr<IDispatch>(list->Add()->Interface()));
    // Deleting the entity from the list does not destroy it while the Dispatch still holds its
    // interface.
    list->Delete(0);
    ASSERT_EQ(CountedEntity::Alive, 1);
    rec.Reset();
    host.Put("Selected", Variant(true));
    host.Put("UserIntegerReference", Variant(int32_t{3}));
    EXPECT_EQ(host.Get("UserIntegerReference").ToInt(), 3);
    EXPECT_EQ(host.Get("OwningDataList").ToDispatch().Get(), nullptr);
    host.Call("DoInfoPush");
    // Once detached, the entity stores values and answers a null owner, but reaches no controller:
    // DoInfoPush and Selected log nothing.
    EXPECT_TRUE(rec.Log().empty());
    // Releasing the last interface reference is what finally destroys the entity.
    host = Dispatch();
    EXPECT_EQ(CountedEntity::Alive, 0);
}

// Moving from the dispatch to IDataObject to IkvExposable must always reach the same COM identity,
// and GetExposable gives the entity's own TkvExposable base.
TEST_F(EntityAutomationTest, EveryInterfaceAnswersWithOneIdentity) {
    ComPtr<IDataObject> data;
    ComPtr<IkvExposable> identity;
    ASSERT_EQ(entity->Interface()->QueryInterface(IDataObject::Iid, data.OutVoid()), S_OK);
    ASSERT_EQ(data->QueryInterface(IkvExposable::Iid, identity.OutVoid()), S_OK);
    EXPECT_EQ(IdentityOf(data.Get()), IdentityOf(entity->Interface()));
    EXPECT_EQ(IdentityOf(identity.Get()), IdentityOf(host.Object()));
    void* behind = nullptr;
    identity->GetExposable(&behind);
    EXPECT_EQ(behind, static_cast<TkvExposable*>(entity));
}

TEST_F(EntityAutomationTest, AsADataObjectItOffersOnlyAnEmptyText) {
    ComPtr<IDataObject> data;
    ASSERT_EQ(entity->Interface()->QueryInterface(IDataObject::Iid, data.OutVoid()), S_OK);
    // CF_TEXT is the one format accepted; format 2 stands for any other one.
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC other{2, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    for (bool here : {false, true}) {
        STGMEDIUM medium{};
        // Both GetData and GetDataHere fill the medium with an HGLOBAL that points at an empty
        // string, which the test releases with std::free.
        ASSERT_EQ(here ? data->GetDataHere(&text, &medium) : data->GetData(&text, &medium), S_OK);
        EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
        ASSERT_NE(medium.hGlobal, nullptr);
        EXPECT_EQ(*static_cast<char*>(medium.hGlobal), '\0');
        std::free(medium.hGlobal);
        // The same medium is reused for the rejected format, where only the returned code is
        // checked.
        EXPECT_EQ(here ? data->GetDataHere(&other, &medium) : data->GetData(&other, &medium), DV_E_FORMATETC);
    }
    EXPECT_EQ(data->QueryGetData(&text), S_OK);
    EXPECT_EQ(data->QueryGetData(&other), DV_E_FORMATETC);
    EXPECT_EQ(data->GetData(nullptr, nullptr), E_INVALIDARG);

    FORMATETC canonical{};
    // Any format asked about is answered with CF_TEXT, no target device and lindex -1.
    EXPECT_EQ(data->GetCanonicalFormatEtc(&other, &canonical), S_OK);
    EXPECT_EQ(canonical.cfFormat, CF_TEXT);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(canonical.lindex, -1);

    DWORD connection = 0;
    // Advising succeeds and hands back connection -1, which DUnadvise later accepts.
    EXPECT_EQ(data->DAdvise(&text, 0, nullptr, &connection), S_OK);
    EXPECT_EQ(connection, static_cast<DWORD>(-1));
    // The enumerator pointer starts non-null so the check below proves EnumFormatEtc really writes
    // nullptr into it.
    IEnumFORMATETC* formats = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    EXPECT_EQ(formats, nullptr);
    EXPECT_EQ(data->SetData(&text, nullptr, 0), S_OK);
    EXPECT_EQ(data->DUnadvise(connection), S_OK);
}

} // namespace
