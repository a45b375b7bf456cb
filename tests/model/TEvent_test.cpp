/*
 * Tests TEvent and TSingleEventListener. A listener built on an event subscribes to it, and Fire
 * calls each listener's handler once, in subscription order. Fire also records sender, event and
 * data even on a listener without a handler. Destroying an event frees the listeners it owns and
 * detaches the others, whose Event then answers nil.
 */
#include "model/TEvent.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Used only as a sender value that the test compares against.
TBabGridCell* const someCell = reinterpret_cast<TBabGridCell*>(0x1000);

TEST(Event, FireDeliversToEachListenerInOrderAndRemembersTheData) {
    TEvent event(someCell);
    std::vector<int> calls;
    TSingleEventListener first(&event, [&](TSingleEventListener*) { calls.push_back(1); });
    TSingleEventListener second(&event, [&](TSingleEventListener*) { calls.push_back(2); });
    TSingleEventListener silent(&event, nullptr);
    // first is already subscribed by its constructor, so this second add must not make it fire
    // twice.
    event.AddListener(&first);
    int data = 0;
    event.Fire(&data);
    EXPECT_EQ(calls, (std::vector<int>{1, 2})) << "a listener added twice is called once";
    EXPECT_EQ(silent.LastSender(), someCell);
    EXPECT_EQ(silent.LastEvent(), &event);
    EXPECT_EQ(silent.LastData(), &data);
}

TEST(Event, AListenerThatLeavesDuringFireIsNotCalledAgain) {
    TEvent event(someCell);
    std::vector<int> calls;
    std::unique_ptr<TSingleEventListener> later;
    TSingleEventListener first(&event, [&](TSingleEventListener* self) {
        calls.push_back(1);
        // The handler destroys the later listener and unsubscribes itself while Fire is running.
        // Neither may be called again on either Fire.
        later.reset();
        event.RemoveListener(self);
    });
    later =
        std::make_unique<TSingleEventListener>(&event, [&](TSingleEventListener*) { calls.push_back(2); });
    event.Fire(nullptr);
    event.Fire(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(first.Event(), nullptr);
}

TEST(Event, DestructionFreesOwnedListenersAndCutsTheOthersLoose) {
    bool ownedGone = false;
    struct Flag {
        bool* gone;
        ~Flag() { *gone = true; }
    };
    auto event = std::make_unique<TEvent>(someCell);
    auto flag = std::make_shared<Flag>(Flag{&ownedGone});
    // After the reset, the handler lambda holds the only remaining reference to flag. Flag's
    // destructor therefore runs exactly when the owned listener is freed.
    TSingleEventListener::CreateOwned(*event, [flag](TSingleEventListener*) {});
    flag.reset();
    TSingleEventListener kept(event.get(), nullptr);
    event.reset();
    EXPECT_TRUE(ownedGone);
    EXPECT_EQ(kept.Event(), nullptr) << "its own destruction later touches no freed event";
}

} // namespace
