/*
 * Tests the test control as a host sees it through IDispatch and the COM interfaces: events
 * delivered to a TEventSink, connection-point rules, object and by-reference arguments, the font
 * object, lifetime, and server unloading. ControlTest connects a ControlSink to each new control.
 * Its TearDown drops the connection, control and sink in that order and pumps before checking that
 * no control remains alive. UnloadTest uses only the base fixture and follows what keeps
 * DllCanUnloadNow from returning S_OK: live objects, queued calls, held class factories, locks,
 * timers and worker threads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/com/Bstr.h"
#include "platform/com/HostHelpers.h"
#include "platform/com/OleObject.h"
#include "platform/rtl/Clock.h"
#include "platform/win/Headless.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// A host's sink for the test control's events.
class ControlSink : public TEventSink {
public:
    // Handlers are bound to event ids 1, 2, 3 and 5; id 4, the click, is not handled here.
    ControlSink() {
        On(1, this, &ControlSink::OnChange);
        On(2, this, &ControlSink::OnAsk);
        On(3, this, &ControlSink::OnItem);
        On(5, this, &ControlSink::OnThree);
    }
    void OnChange(TEventArgs& args) {
        // The value is recorded before a configured failure or callback runs, so a throwing
        // handler still leaves its value in `changes`.
        changes.push_back(args.Value(0).ToInt());
        if (!failWith.empty()) throw Exception(failWith);
        if (whileFiring) whileFiring();
    }
    void OnAsk(TEventArgs& args) {
        question = args.Value(0).ToString();
        args.SetRef(1, Variant(false));
        args.SetRef(2, Variant(args.Value(2).ToString() + " noted"));
    }
    void OnItem(TEventArgs& args) {
        Dispatch item(args.Value(0).ToDispatch());
        itemValue = item.Get("Value").ToInt();
    }
    // Counts only; FireMany raises this event many times to check that no references pile up.
    void OnThree(TEventArgs& args) { ++threes; }

    std::vector<int> changes;
    std::string question, failWith;
    int itemValue{0}, threes{0};
    std::function<void()> whileFiring;
};

class ControlTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        control = Create("kvTestServer.kvTestControl");
        ASSERT_TRUE(control);
        sink = ComPtr<ControlSink>(new ControlSink);
        // The connection is owned through unique_ptr so tests can drop it early with reset or
        // Disconnect before TearDown.
        connection = std::make_unique<TEventConnection>(control.Get(), IID_IkvTestControlEvents, sink.Get());
    }
    void TearDown() override {
        // The sink connection goes first, then the control and the sink; Pump runs deferred
        // releases so LiveControls can be checked at zero.
        connection.reset();
        control.Reset();
        sink.Reset();
        Pump();
        EXPECT_EQ(LiveControls(), 0) << "every control was freed";
        ServerFixture::TearDown();
    }
    Dispatch D() const { return Dispatch(control); }

    ComPtr<IDispatch> control;
    ComPtr<ControlSink> sink;
    std::unique_ptr<TEventConnection> connection;
};

TEST_F(ControlTest, EventsReachTheSinkAndByReferenceAnswersComeBack) {
    D().Call("FireChange", {Variant(7)});
    EXPECT_EQ(sink->changes, std::vector<int>{7});
    Variant note("draft");
    Variant answer = D().Call("Ask", {Variant("Proceed?"), Variant::ByRef(note)});
    EXPECT_EQ(sink->question, "Proceed?");
    EXPECT_FALSE(answer.ToBool());
    EXPECT_EQ(note.ToString(), "draft noted");
    D().Call("FireItem", {Variant(42)});
    EXPECT_EQ(sink->itemValue, 42);
}

TEST_F(ControlTest, ASinksFailureReturnsToTheMemberThatFired) {
    sink->failWith = "handler refused";
    try {
        D().Call("FireChange", {Variant(1)});
        FAIL() << "the member must fail";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(), "handler refused");
    }
}

TEST_F(ControlTest, FrozenEventsAndADisconnectedSinkHearNothing) {
    ComPtr<IOleControl> ole = ComPtr<IUnknown>(control.Get()).As<IOleControl>();
    ASSERT_TRUE(ole);
    // While frozen the event is dropped, not queued: only the value 2, fired between unfreezing
    // and disconnecting, arrives.
    ole->FreezeEvents(1);
    D().Call("FireChange", {Variant(1)});
    ole->FreezeEvents(0);
    D().Call("FireChange", {Variant(2)});
    connection->Disconnect();
    D().Call("FireChange", {Variant(3)});
    EXPECT_EQ(sink->changes, std::vector<int>{2});
}

TEST_F(ControlTest, TheEventPointTakesOneDispatchSink) {
    ComPtr<IConnectionPointContainer> container = ComPtr<IUnknown>(control.Get()).As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IkvTestControlEvents, point.Out()), S_OK);
    // Preset to a non-null value so the test can see that a failed lookup writes null.
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(0x1);
    EXPECT_EQ(container->FindConnectionPoint(IID_IkvTestPlain, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(container->FindConnectionPoint(IID_IkvTestPlain, nullptr), E_POINTER);

    ComPtr<ControlSink> second(new ControlSink);
    DWORD cookie = 99;
    // The point accepts one sink and already has the fixture's, so a second Advise is refused and
    // zeroes the cookie.
    EXPECT_EQ(point->Advise(second.Get(), &cookie), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(point->Advise(second.Get(), nullptr), E_POINTER);
    EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);

    connection->Disconnect();
    // An object without IDispatch cannot be a sink.
    ComPtr<IStream> notASink = CreateMemoryStream();
    // After the fixture's sink is disconnected, an object without IDispatch is refused, but the
    // second ControlSink is accepted.
    EXPECT_EQ(point->Advise(notASink.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(point->Advise(second.Get(), &cookie), S_OK);
    D().Call("FireChange", {Variant(5)});
    EXPECT_EQ(second->changes, std::vector<int>{5});
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
    CONNECTDATA data[2];
    ULONG fetched = 0;
    // Asking for two connections when one exists returns S_FALSE with one fetched; the enumerated
    // IUnknown belongs to the caller, who must release it.
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    data[0].pUnk->Release();
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

TEST_F(ControlTest, ObjectArgumentsMapBackAndNilIsCheckedWhereItIsNotAllowed) {
    Variant item = D().Call("NewItem", {Variant(9)});
    EXPECT_EQ(D().Call("ItemValue", {item}).ToInt(), 9);
    // ItemOrNil accepts a null object and returns -1, while ItemValue rejects null with the
    // message checked below.
    EXPECT_EQ(D().Call("ItemOrNil", {Variant(static_cast<IDispatch*>(nullptr))}).ToInt(), -1);
    EXPECT_THROW(
        {
            try {
                D().Call("ItemValue", {Variant(static_cast<IDispatch*>(nullptr))});
            } catch (const EOleException& e) {
                EXPECT_STREQ(e.what(), "An item is required");
                throw;
            }
        },
        EOleException);
    ComPtr<IDispatch> plain = Create("kvTestServer.kvTestPlain");
    try {
        D().Call("ItemValue", {Variant(plain.Get())});
        FAIL() << "a plain object is no item";
    } catch (const EOleException& e) {
        // An object from the same server that is not an item is refused as a type mismatch.
        EXPECT_EQ(e.ErrorCode(), DISP_E_TYPEMISMATCH);
    }
}

TEST_F(ControlTest, GarbageInPureOutVariantsIsNeverFreed) {
    DISPID id = D().IdOf("Split");
    VARIANT whole, rest, value;
    // Fills the out variants with 0xA5 and tags them BSTR and DISPATCH. Clearing them before
    // writing would free pointers that do not exist, so the call passes only if the server
    // overwrites them without freeing.
    std::memset(&whole, 0xA5, sizeof whole);
    std::memset(&rest, 0xA5, sizeof rest);
    whole.vt = VT_BSTR; // garbage that looks like a string
    rest.vt = VT_DISPATCH;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = 3.25;
    VARIANT args[3];
    // DISPPARAMS lists arguments in reverse order, so args[2] is Split's first argument, 3.25, and
    // args[0] is its last.
    args[2] = value;
    args[1].vt = VT_BYREF | VT_VARIANT;
    args[1].pvarVal = &whole;
    args[0].vt = VT_BYREF | VT_VARIANT;
    args[0].pvarVal = &rest;
    DISPPARAMS params{args, nullptr, 3, 0};
    ASSERT_EQ(control->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    // 3.25 splits into the whole part 3, as VT_I4, and the rest, which must start with "0.25".
    EXPECT_EQ(whole.vt, VT_I4);
    EXPECT_EQ(whole.lVal, 3);
    EXPECT_EQ(rest.vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(rest.bstrVal).substr(0, 4), "0.25");
    VariantClear(&rest);

    // Typed by-reference storage: garbage in an [out] BSTR is not freed either.
    int32_t wholeValue = 0;
    VARIANT restAgain;
    std::memset(&restAgain, 0x5A, sizeof restAgain);
    // The same call with the whole part as a typed VT_I4 reference; params still points to args,
    // so only these two entries change.
    args[1].vt = VT_BYREF | VT_I4;
    args[1].plVal = &wholeValue;
    args[0].vt = VT_BYREF | VT_VARIANT;
    args[0].pvarVal = &restAgain;
    ASSERT_EQ(control->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(wholeValue, 3);
    VariantClear(&restAgain);
}

TEST_F(ControlTest, AHandedOutFontChangesTheControlAndAPutFontIsCopied) {
    Dispatch font(D().Get("Font").ToDispatch());
    EXPECT_EQ(font.Get("Name").ToString(), "Arial");
    font.Put("Bold", Variant(true));
    // Font sizes are currency, scaled by 10000, so 12 * 10000 means 12.
    font.Put("Size", Variant::FromCurrency(12 * 10000));
    EXPECT_EQ(D().Get("FontText").ToString(), "Arial 12 bold");
    EXPECT_THROW(font.Put("Size", Variant(0)), EOleException);
    EXPECT_EQ(D().Get("FontText").ToString(), "Arial 12 bold") << "a refused size changes nothing";

    ComPtr<IDispatch> other = Create("kvTestServer.kvTestControl");
    Dispatch otherFont(Dispatch(other).Get("Font").ToDispatch());
    otherFont.Put("Name", Variant("Times New Roman"));
    // Assigning a font copies its values: the size of 20 set on otherFont afterwards does not
    // reach this control, which keeps 8.
    D().Put("Font", Variant(otherFont.Object()));
    EXPECT_EQ(D().Get("FontText").ToString(), "Times New Roman 8");
    otherFont.Put("Size", Variant(20));
    EXPECT_EQ(D().Get("FontText").ToString(), "Times New Roman 8") << "the control copied the values";
    EXPECT_THROW(D().Put("Font", Variant(static_cast<IDispatch*>(nullptr))), EOleException);
    EXPECT_THROW(D().Put("Font", Variant(control.Get())), EOleException) << "a control is no font";
}

TEST_F(ControlTest, AKeptFontOutlivesItsControlWithItsLastValues) {
    Dispatch font(D().Get("Font").ToDispatch());
    font.Put("Italic", Variant(true));
    // Dropping the connection first releases the sink's hold, so resetting `control` destroys the
    // control while the font stays usable.
    connection.reset();
    control.Reset();
    ASSERT_EQ(LiveControls(), 0);
    EXPECT_TRUE(font.Get("Italic").ToBool());
    font.Put("Name", Variant("Courier New"));
    EXPECT_EQ(font.Get("Name").ToString(), "Courier New");
}

// Lifetime

TEST_F(ControlTest, WithoutAsyncReleaseTheLastReleaseDestroysAtOnce) {
    // Once the sink is disconnected, the host's reference is the last one, and releasing it
    // destroys the control at once.
    connection.reset();
    EXPECT_EQ(LiveControls(), 1);
    control.Reset();
    EXPECT_EQ(LiveControls(), 0);
}

TEST_F(ControlTest, WithAsyncReleaseTheControlStaysValidUntilTheLoopRuns) {
    D().Put("AsyncRelease", Variant(true));
    connection.reset();
    // The raw pointer is released by hand so the test can call Release past zero and still use the
    // object before the pump.
    IDispatch* raw = control.Detach();
    EXPECT_EQ(raw->Release(), 0u);
    EXPECT_EQ(raw->Release(), 0u) << "one release too many starts no second destruction";
    EXPECT_EQ(LiveControls(), 1);
    EXPECT_EQ(Dispatch(ComPtr<IDispatch>::Attach(raw)).Get("Count").ToInt(), 0);
    // A control awaiting deferred destruction keeps the server from unloading.
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);
    Pump();
    EXPECT_EQ(LiveControls(), 0);
}

TEST_F(ControlTest, ALastReleaseInsideAnEventIsDeferred) {
    // Runs inside the change handler, so the last reference goes while FireChange is still on the
    // stack.
    sink->whileFiring = [&] {
        connection->Disconnect(); // the sink unadvises itself while it runs
        control.Reset();          // and the host lets the control go
        EXPECT_EQ(LiveControls(), 1) << "the control still runs the member that fired";
    };
    // The host calls through its last reference and drops it in the handler.
    IDispatch* raw = control.Get();
    const DISPID fireChange = D().IdOf("FireChange");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 1;
    DISPPARAMS params{&value, nullptr, 1, 0};
    ASSERT_EQ(raw->Invoke(fireChange, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(LiveControls(), 1);
    // The deferred destruction happens only when the pump runs.
    Pump();
    EXPECT_EQ(LiveControls(), 0);
}

TEST_F(ControlTest, ManyEventsLeaveNoReferenceBehind) {
    // Ten thousand id-5 events must each be delivered, and afterwards the control must die on its
    // last release, so no event left a reference behind.
    D().Call("FireMany", {Variant(10000)});
    EXPECT_EQ(sink->threes, 10000);
    connection.reset();
    control.Reset();
    EXPECT_EQ(LiveControls(), 0);
}

// Unloading

class UnloadTest : public ServerFixture {};

TEST_F(UnloadTest, TheServerStaysWhileAnythingOfItLives) {
    // A virtual clock installed for this scope, so timers fire only when Headless::AdvanceTime
    // moves it.
    VirtualClock clock;
    ScopedClock useClock(clock);
    ComPtr<IDispatch> control = Create("kvTestServer.kvTestControl");
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE) << "a live control";
    Dispatch(control).Call("PostLater");
    Dispatch(control).Put("AsyncRelease", Variant(true));
    control.Reset();
    // Both the queued PostLater call and the deferred release keep the server loaded until the
    // pump runs them.
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE) << "a queued deferred call";
    Pump();
    EXPECT_EQ(ServerCanUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_kvTestPlain, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::Iid,
                               factory.OutVoid()),
              S_OK);
    // A held class factory keeps the server loaded, and a lock taken through it outlasts the
    // factory's release.
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE) << "a held class object";
    factory->LockServer(1);
    factory.Reset();
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE) << "LockServer";
    ASSERT_EQ(CoGetClassObject(CLSID_kvTestPlain, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::Iid,
                               factory.OutVoid()),
              S_OK);
    factory->LockServer(0);
    // Two unlocks for one lock: the test expects the second to do no harm and the server to become
    // unloadable.
    factory->LockServer(0); // unbalanced: no harm
    factory.Reset();
    EXPECT_EQ(ServerCanUnloadNow(), S_OK);

    control = Create("kvTestServer.kvTestControl");
    Dispatch(control).Call("StartTimer", {Variant(10), Variant(2)});
    Dispatch(control).Call("StartWorker");
    control.Reset();
    // The timer and the worker were started by a control already released, and both still keep the
    // server loaded.
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE) << "a timer and a worker outlive their control";
    Headless::AdvanceTime(10);
    Pump();
    Headless::AdvanceTime(10);
    Pump();
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE) << "the worker still runs";
    ServerExport<void (*)()>("kvTestServerFinishWorkers")();
    // The worker stops on another thread, so this polls for up to 500 × 2 ms, about one second.
    for (int i = 0; i < 500 && ServerCanUnloadNow() != S_OK; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ServerCanUnloadNow(), S_OK);
}

TEST_F(UnloadTest, FreeingUnusedLibrariesUnloadsAndTheNextCreateReloads) {
    ComPtr<IDispatch> plain = Create("kvTestServer.kvTestPlain");
    EXPECT_EQ(LoadedServerCount(), 1);
    CoFreeUnusedLibraries();
    // CoFreeUnusedLibraries leaves the library mapped while an object lives and unloads it once
    // none do; the next Create maps it again and it works.
    EXPECT_EQ(LoadedServerCount(), 1) << "a live object keeps its server";
    plain.Reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 0);
    plain = Create("kvTestServer.kvTestPlain");
    EXPECT_EQ(LoadedServerCount(), 1);
    EXPECT_EQ(Dispatch(plain).Call("Add", {Variant(1), Variant(2)}).ToInt(), 3);
}

} // namespace
