// A data list as the host sees it: both list interfaces through IDispatch by
// name, with failures coming back as automation errors carrying their message.
#include "model/DataListAutomation.h"

#include <gtest/gtest.h>

#include "model/TkvDataList.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;

namespace {

// Runs call and returns the message of an EOleException it throws, or "no error" if it returns;
// other exceptions pass through.
std::string AutomationError(const std::function<void()>& call) {
    try {
        call();
    } catch (const EOleException& e) {
        return e.Message();
    }
    return "no error";
}

class ListAutomationTest : public ::testing::Test {
protected:
    // list is declared before host, so it already exists when this initialiser asks it for
    // Interface2.
    ListAutomationTest() : host(ComPtr<IDispatch>(list->Interface2())) {}

    // Gets an entity through the Items property by index; an index outside the list gives a null
    // dispatch.
    Variant Entity(int index) { return host.Get("Items", {Variant(int32_t{index})}); }
    int Number(const Variant& entity) {
        return Dispatch(entity.ToDispatch()).Get("UserIntegerReference").ToInt();
    }
    // Each new entity gets its position as UserIntegerReference, so Order can read the arrangement
    // back as digits.
    void Fill(int n) {
        for (int i = 0; i < n; ++i)
            Dispatch(host.Call("Add").ToDispatch()).Put("UserIntegerReference", Variant(int32_t{i}));
    }
    // Concatenates the numbers in list order, which reads unambiguously only while every number
    // has one digit.
    std::string Order() {
        std::string order;
        for (int i = 0; i < host.Call("Count").ToInt(); ++i)
            order += std::to_string(Number(Entity(i)));
        return order;
    }

    RecordingController rec;
    ListHolder list{&rec.Controller};
    Dispatch host;
};

TEST_F(ListAutomationTest, MembersWorkByName) {
    Fill(4);
    EXPECT_EQ(host.Call("Count").ToInt(), 4);
    EXPECT_EQ(Order(), "0123");
    // Insert returns the new entity at index 1, tagged 9, giving 0 9 1 2 3.
    Dispatch(host.Call("Insert", {Variant(int32_t{1})}).ToDispatch())
        .Put("UserIntegerReference", Variant(int32_t{9}));
    EXPECT_EQ(Order(), "09123");
    // Moving index 1 to index 4 takes the 9 to the end.
    host.Call("Move", {Variant(int32_t{1}), Variant(int32_t{4})});
    EXPECT_EQ(Order(), "01239");
    host.Call("Delete", {Variant(int32_t{0})});
    EXPECT_EQ(Order(), "1239");
    // Remove takes an entity, not an index: Entity(1) is the entity numbered 2, leaving 1 3 9.
    host.Call("Remove", {Entity(1)});
    EXPECT_EQ(Order(), "139");
    EXPECT_EQ(host.Call("IndexOf", {Entity(2)}).ToInt(), 2);
    EXPECT_EQ(host.Call("IndexOf", {Variant(static_cast<IDispatch*>(nullptr))}).ToInt(), -1);

    // The comparison returns the difference of the numbers, negative when a sorts before b.
    rec.Controller.EntityCompare = [](TkvDataEntity* a, TkvDataEntity* b) {
        return a->UserIntegerReference() - b->UserIntegerReference();
    };
    host.Call("Sort", {Variant(int32_t{1})});
    // Sort takes one flag; 1 gives 9 3 1 and false then restores 1 3 9.
    EXPECT_EQ(Order(), "931") << "any non-zero means descending";
    host.Call("Sort", {Variant(false)});
    EXPECT_EQ(Order(), "139");

    Dispatch(Entity(0).ToDispatch()).Put("Selected", Variant(true));
    host.Call("ClearSelections");
    EXPECT_FALSE(list->GetItem(0)->Selected());
    // Index 3 in a three-item list returns nil instead of failing.
    EXPECT_EQ(Entity(3).ToDispatch().Get(), nullptr) << "outside the list: nil";
    host.Call("Clear");
    EXPECT_EQ(host.Call("Count").ToInt(), 0);
}

TEST_F(ListAutomationTest, FindsAnswerTheFirstMatchOrNil) {
    Fill(3);
    HostObject object;
    Dispatch(Entity(2).ToDispatch()).Put("UserReference", Variant(object.Dispatch()));
    // Entity 1 holds the string "7" and entity 2 the integer 7, so the search for 7.0 below shows
    // the string matching first.
    Dispatch(Entity(1).ToDispatch()).Put("UserVariantReference", Variant("7"));
    Dispatch(Entity(2).ToDispatch()).Put("UserVariantReference", Variant(int32_t{7}));
    EXPECT_EQ(Number(host.Call("FindFromUserIntegerReference", {Variant(int32_t{2})})), 2);
    EXPECT_EQ(Number(host.Call("FindFromUserReference", {Variant(object.Dispatch())})), 2);
    EXPECT_EQ(Number(host.Call("FindFromUserVariantReference", {Variant(7.0)})), 1);
    EXPECT_EQ(host.Call("FindFromUserIntegerReference", {Variant(int32_t{5})}).ToDispatch().Get(), nullptr);
    // The string "x" cannot be compared with the stored values, and the whole call fails instead
    // of skipping that entity.
    EXPECT_NE(AutomationError([&] { host.Call("FindFromUserVariantReference", {Variant("x")}); }), "no error")
        << "a pair that cannot be compared fails the whole call";
}

TEST_F(ListAutomationTest, FailuresComeBackAsAutomationErrorsWithTheirMessage) {
    Fill(2);
    // Index 3 in a two-item list is refused, and the message carries the index that was given.
    EXPECT_EQ(AutomationError([&] { host.Call("Insert", {Variant(int32_t{3})}); }),
              "List index out of bounds (3)");
    EXPECT_EQ(AutomationError([&] {
                  host.Call("Move", {Variant(int32_t{-1}), Variant(int32_t{0})});
              }),
              "List index out of bounds (-1)");
    // The variant keeps its own reference to the first entity, so it stays usable after Delete
    // takes it out of the list.
    Variant detached = Entity(0);
    host.Call("Delete", {Variant(int32_t{0})});
    EXPECT_EQ(AutomationError([&] { host.Call("IndexOf", {detached}); }), "The entity is not in a list");
    // Passing the list's own dispatch to Remove fails, and the count below shows nothing was
    // removed by it.
    EXPECT_NE(AutomationError([&] { host.Call("Remove", {Variant(list->Interface2())}); }), "no error")
        << "a list is not an entity";
    EXPECT_EQ(host.Call("Count").ToInt(), 1);
}

TEST_F(ListAutomationTest, BothInterfacesShareTheMembersUnderTheirOwnIds) {
    ComPtr<IDispatch> first;
    // The older IkvDataList interface is reached from the list's identity and has its own dispatch
    // ids for the same members.
    ASSERT_EQ(list->Identity()->QueryInterface(IkvDataList::Iid, first.OutVoid()), S_OK);
    Dispatch older(first);
    EXPECT_EQ(older.IdOf("Insert"), 201);
    EXPECT_EQ(older.IdOf("Move"), 202);
    EXPECT_EQ(host.IdOf("Insert"), 11);
    EXPECT_EQ(host.IdOf("Move"), 10);
    older.Call("Add");
    // Calls through the older interface change the same list the newer interface counts: Add plus
    // Insert gives 2.
    older.Call("Insert", {Variant(int32_t{0})});
    EXPECT_EQ(host.Call("Count").ToInt(), 2);
}

// The control lets its list go and frees the controller; the host's
// reference keeps the list usable without reaching that controller.
TEST(ListAutomationLifetime, AListHeldByTheHostOutlivesItsControl) {
    auto rec = std::make_unique<RecordingController>();
    // Created by hand instead of through ListHolder so the test can free the list and then destroy
    // its controller while the host still holds it.
    TkvDataList* list = new TkvDataList();
    list->Init(&rec->Controller);
    Dispatch host(ComPtr<IDispatch>(list->Interface2()));
    host.Call("Add");
    list->DetachAndFree();
    rec.reset();
    // The list no longer holds its items after being freed, so the host sees 0 even though one was
    // added.
    EXPECT_EQ(host.Call("Count").ToInt(), 0);
    Dispatch entity(host.Call("Add").ToDispatch());
    entity.Put("Selected", Variant(true));
    host.Call("Insert", {Variant(int32_t{0})});
    host.Call("Move", {Variant(int32_t{0}), Variant(int32_t{1})});
    host.Call("Delete", {Variant(int32_t{0})});
    host = Dispatch();
    // Dropping the host's reference ends the list, and the entity it held still reports a null
    // owner.
    EXPECT_EQ(entity.Get("OwningDataList").ToDispatch().Get(), nullptr) << "freeing the list detached it";
}

} // namespace
