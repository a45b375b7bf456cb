/*
 * Tests TkvBeginUpdate, a scope guard that calls its begin handler on the first BeginOnce and its
 * end handler on destruction only if it was begun.
 */
#include "model/TkvBeginUpdate.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(BeginUpdate, OpensTheBracketOnlyWhenBegunAndOnlyOnce) {
    struct Case {
        int beginOnceCalls;
        int expectedBegins, expectedEnds;
    };
    // Zero BeginOnce calls run neither handler; one call or three calls run each handler exactly
    // once.
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{3, 1, 1}}) {
        int begins = 0, ends = 0;
        {
            TkvBeginUpdate guard([&] { ++begins; }, [&] { ++ends; });
            for (int i = 0; i < c.beginOnceCalls; ++i)
                guard.BeginOnce();
            EXPECT_EQ(ends, 0);
        }
        EXPECT_EQ(begins, c.expectedBegins) << c.beginOnceCalls;
        EXPECT_EQ(ends, c.expectedEnds) << c.beginOnceCalls;
    }
}

TEST(BeginUpdate, UnassignedHandlersAreSkipped) {
    TkvBeginUpdate guard(nullptr, nullptr);
    guard.BeginOnce();
    EXPECT_TRUE(guard.Begun());
}
