#include "gantt/RoundToSecond.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

TEST(RoundToSecond, RoundsToTheNearestSecondHalvesToEven) {
    const TDateTime day = EncodeDate(2024, 3, 4);
    const double s = 1.0 / SecsPerDay;
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 10 * s + 0.4 * s), day + 10 * s);
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 10 * s + 0.6 * s), day + 11 * s);
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 0.5 * s), day);
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 1.5 * s), day + 2 * s);
}

TEST(RoundToSecond, RejectsWhatIsNoCalendarDate) {
    TDateTime out = 42;
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), MinDateTime - 1, MaxDateTime + 1}) {
        EXPECT_FALSE(TryRoundToSecond(bad, out)) << bad;
        EXPECT_THROW(RoundToSecond(bad), EConvertError);
    }
    EXPECT_EQ(out, 42);
    EXPECT_TRUE(TryRoundToSecond(MaxDateTime + 0.5, out));
}

} // namespace
} // namespace kv
