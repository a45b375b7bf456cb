// A C++ host from registration to unregistration, through the host helpers
// only: the same story as the Python host's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/com/HostHelpers.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Walks one host session end to end using only the host helpers: register the test server into a
// private registry file, create a control, set nine properties, listen to its events, copy it
// through a stream and a property bag, release it asynchronously, and unregister. Handler binds
// event ids 1 and 2 to member functions and records each change value before it may throw. The
// scoped TEventConnection must end before `seen` is checked, and the message pump must run before
// the live-control count can reach zero.
class Handler : public TEventSink {
public:
    Handler() {
        On(1, this, &Handler::OnChange);
        On(2, this, &Handler::OnAsk);
    }
    void OnChange(TEventArgs& args) {
        const int value = args.Value(0).ToInt();
        seen.push_back(value);
        if (value < 0) throw Exception("negative values are not welcome");
    }
    void OnAsk(TEventArgs& args) {
        args.SetRef(1, Variant(false));
        args.SetRef(2, Variant(args.Value(2).ToString() + " (seen)"));
    }
    std::vector<int> seen;
};

TEST(HostStory, RegisterCreateListenSaveRestoreReleaseUnregister) {
    // Points KV_REGISTRY at a fresh temporary file for the test's lifetime, so registration and
    // the final registry check see only this test's keys.
    RegistryFile registry;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CallServerExport("DllRegisterServer"), S_OK);
    {
        Dispatch control(CreateObject("kvTestServer.kvTestControl"));
        const std::vector<std::pair<const char*, Variant>> values = {
            {"Count", Variant(12)},
            {"Caption", Variant("Plan")},
            {"Ratio", Variant(2.5)},
            {"Active", Variant(false)},
            {"When", Variant::FromDate(45351.25)},
            {"Price", Variant::FromCurrency(123456)},
            {"Tone", Variant(2)},
            {"Small", Variant(-7)},
            {"Color", Variant(0x123456)},
        };
        for (const auto& [name, value] : values)
            control.Put(name, value);

        ComPtr<Handler> handler(new Handler);
        {
            // The connection is scoped to this block, so the sink is unadvised before the recorded
            // values are compared and before the copies are made.
            TEventConnection connection(control.Object(), IID_IkvTestControlEvents, handler.Get());
            control.Call("FireChange", {Variant(3)});
            Variant note("draft");
            EXPECT_FALSE(control.Call("Ask", {Variant("Go?"), Variant::ByRef(note)}).ToBool());
            EXPECT_EQ(note.ToString(), "draft (seen)");
            try {
                // The handler pushes -1 into `seen` before throwing, so the expected history at
                // the end is {3, -1}, not {3}.
                control.Call("FireChange", {Variant(-1)});
                ADD_FAILURE() << "the raising handler's failure must come back";
            } catch (const EOleException& e) {
                EXPECT_STREQ(e.what(), "negative values are not welcome");
            }
        }
        EXPECT_EQ(handler->seen, (std::vector<int>{3, -1}));

        Dispatch copy(CreateObject("kvTestServer.kvTestControl"));
        // The same source is copied two ways, by byte stream into `copy` and by property bag into
        // `third`, and each of the nine values must match on both.
        LoadFromStream(copy.Object(), SaveToStream(control.Object()));
        Dispatch third(CreateObject("kvTestServer.kvTestControl"));
        LoadFromBag(third.Object(), SaveToBag(control.Object()).Get());
        for (const auto& [name, value] : values) {
            EXPECT_TRUE(copy.Get(name).Equals(control.Get(name))) << name;
            EXPECT_TRUE(third.Get(name).Equals(control.Get(name))) << name;
        }
        // With AsyncRelease set, the release as this block closes leaves the control alive until
        // kvPumpMessages runs the deferred destruction.
        control.Put("AsyncRelease", Variant(true));
    }
    kvPumpMessages();
    EXPECT_EQ(LiveControls(), 0);
    ASSERT_EQ(CallServerExport("DllUnregisterServer"), S_OK);
    std::ifstream in(registry.Path());
    std::stringstream text;
    text << in.rdbuf();
    // After DllUnregisterServer, the registry file must hold only its header line and the root key
    // entry.
    EXPECT_EQ(text.str(), "kvregistry 1\nK\tHKEY_CLASSES_ROOT\n") << "the registry is clean";
    CoFreeUnusedLibraries();
    CoUninitialize();
}

} // namespace
