/*
 * Checks TNotifyEvent, a method pointer bound to an object. Two events are equal only when both
 * the object and the member match, and an empty event equals one built from nullptr. A base-class
 * member can be bound to a derived object. A copied closure equals its source, while two closures
 * built from the same lambda differ. Calling an unassigned event throws.
 */
#include "platform/ui/Method.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each member adds a different power of ten to calls, so the total shows which ones ran: 101 means
// Ping once and Own once.
struct Base : TObject {
    int calls = 0;
    void Ping(TObject*) { ++calls; }
    void Pong(TObject*) { calls += 10; }
};
struct Derived : Base {
    void Own(TObject*) { calls += 100; }
};

TEST(MethodTest, EqualWhenTheCodeAndTheObjectAreEqual) {
    Base a, b;
    const TNotifyEvent pingA(&a, &Base::Ping);
    EXPECT_EQ(pingA, TNotifyEvent(&a, &Base::Ping));
    EXPECT_NE(pingA, TNotifyEvent(&b, &Base::Ping));
    EXPECT_NE(pingA, TNotifyEvent(&a, &Base::Pong));
    EXPECT_NE(pingA, TNotifyEvent());
    EXPECT_EQ(TNotifyEvent(), TNotifyEvent(nullptr));
}

TEST(MethodTest, BindsAMemberOfABaseClassToADerivedObject) {
    Derived d;
    TNotifyEvent ping(&d, &Base::Ping), own(&d, &Derived::Own);
    ping(nullptr);
    own(nullptr);
    EXPECT_EQ(d.calls, 101);
    EXPECT_TRUE(ping.BoundTo(static_cast<Base*>(&d)));
}

TEST(MethodTest, ClosureCopiesAreEqualAndSeparateClosuresAreNot) {
    int hits = 0;
    auto f = [&](TObject*) { ++hits; };
    const TNotifyEvent one = TNotifyEvent::Closure(f);
    const TNotifyEvent copy = one;
    EXPECT_EQ(one, copy);
    EXPECT_NE(one, TNotifyEvent::Closure(f));
    copy(nullptr);
    EXPECT_EQ(hits, 1);
}

TEST(MethodTest, CallingAnUnassignedMethodIsAnError) {
    EXPECT_THROW(TNotifyEvent()(nullptr), Exception);
}

} // namespace
} // namespace kv
