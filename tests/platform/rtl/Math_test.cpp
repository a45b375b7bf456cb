/*
 * Tests Round, which sends halves to the even neighbour and saturates NaN, infinities and huge
 * values, and RoundPixel, which does the same within 32-bit limits.
 */
#include "platform/rtl/Math.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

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

TEST(Round, AgreesWithTheLibraryAcrossTheFastRangeAndItsEdge) {
    // The edge values sit around 2^51 and 2^52, where doubles of magnitude 2^52 and above hold no
    // fraction; 0.49999999999999994, the largest double below 0.5, must round to 0.
    std::vector<double> values = {2251799813685247.5, -2251799813685247.5, 2251799813685248.0,
                                  2251799813685249.0, 4503599627370495.5,  -4503599627370495.5,
                                  1e15 + 0.5,         -1e15 - 0.5,         0.49999999999999994};
    // The fixed seed gives the same values on every run; odd i add exactly 0.5, and even i add a
    // fraction in [-1, 1).
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e7, 1e7);
    for (int i = 0; i < 10000; ++i)
        values.push_back(std::trunc(spread(random)) + (i % 2 ? 0.5 : spread(random) / 1e7));
    for (double v : values)
        EXPECT_EQ(Round(v), static_cast<int64_t>(std::nearbyint(v))) << std::setprecision(17) << v;
}

TEST(Round, NonFiniteAndHugeValuesSaturate) {
    EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Round(1e300), INT64_MAX);
    EXPECT_EQ(Round(-std::numeric_limits<double>::infinity()), INT64_MIN);
    EXPECT_EQ(RoundPixel(1e12), INT32_MAX);
    EXPECT_EQ(RoundPixel(-1e12), INT32_MIN);
    // A pixel half also goes to the even side: 10.5 becomes 10.
    EXPECT_EQ(RoundPixel(10.5), 10);
}

} // namespace
} // namespace kv
