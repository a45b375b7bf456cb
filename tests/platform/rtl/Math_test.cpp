#include "platform/rtl/Math.h"

#include <limits>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Round, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        int64_t expected;
    };
    for (const Case& c :
         {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4}, Case{-0.5, 0}, Case{-1.5, -2},
          Case{-2.5, -2}, Case{2.4999999, 2}, Case{2.5000001, 3}, Case{-7.6, -8}})
        EXPECT_EQ(Round(c.value), c.expected) << c.value;
}

TEST(Round, NonFiniteAndHugeValuesSaturate) {
    EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Round(1e300), INT64_MAX);
    EXPECT_EQ(Round(-std::numeric_limits<double>::infinity()), INT64_MIN);
    EXPECT_EQ(RoundPixel(1e12), INT32_MAX);
    EXPECT_EQ(RoundPixel(-1e12), INT32_MIN);
    EXPECT_EQ(RoundPixel(10.5), 10);
}

} // namespace
} // namespace kv
