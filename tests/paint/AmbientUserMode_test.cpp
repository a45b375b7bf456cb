/*
 * Tests AmbientUserMode against hosts built from test doubles. It reports design mode (false) only
 * when the host is an embedded object whose client site supports IDispatch and answers the
 * user-mode property with false. Every other case, from no host to a site that does not know the
 * property, falls back to user mode.
 */
#include "paint/AmbientUserMode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/paint/TestHost.h"

using namespace kv;
using namespace kv::test;

namespace {

TEST(AmbientUserMode, OnlyAClearDesignModeAnswerIsDesignMode) {
    struct Case {
        std::string name;
        std::function<ComPtr<IUnknown>()> host;
        bool userMode;
    };
    auto hostWith = [](TestSite* site) {
        return ComPtr<IUnknown>(static_cast<IOleObject*>(new TestHostObject(site)));
    };
    // TestSite takes the user-mode answer (nullopt when the property is unknown) and whether it
    // supports IDispatch.
    const Case cases[] = {
        {"no host", [] { return ComPtr<IUnknown>(); }, true},
        {"not an embedded object", [] { return ComPtr<IUnknown>(new TestPlainObject); }, true},
        {"no client site", [&] { return hostWith(nullptr); }, true},
        {"site without IDispatch", [&] { return hostWith(new TestSite(false, false)); }, true},
        {"site that does not know the property", [&] { return hostWith(new TestSite(std::nullopt, true)); },
         true},
        {"user mode", [&] { return hostWith(new TestSite(true, true)); }, true},
        {"design mode", [&] { return hostWith(new TestSite(false, true)); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmbientUserMode(c.host().Get()), c.userMode) << c.name;
}

TEST(AmbientUserMode, IsReadFreshEveryTime) {
    // A raw pointer is kept so the answer can be changed after the host holds the site; the second
    // call must see the change.
    auto* site = new TestSite(false, true);
    ComPtr<IUnknown> host(static_cast<IOleObject*>(new TestHostObject(site)));
    EXPECT_FALSE(AmbientUserMode(host.Get()));
    site->SetUserMode(true);
    EXPECT_TRUE(AmbientUserMode(host.Get()));
}

} // namespace
