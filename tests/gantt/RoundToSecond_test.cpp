/*
 * Checks rounding of a date-time to the nearest whole second. Ties go to the even second. Values
 * that are no calendar date are refused by both the try form and the throwing form. Random dates
 * across the whole range agree with rounding only the time of day.
 */
#include "gantt/RoundToSecond.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

TEST(RoundToSecond, RoundsToTheNearestSecondHalvesToEven) {
    const TDateTime day = EncodeDate(2024, 3, 4);
    const double s = 1.0 / SecsPerDay;
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 10 * s + 0.4 * s), day + 10 * s);
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 10 * s + 0.6 * s), day + 11 * s);
    // Half a second after midnight rounds down to the even second 0, while 1.5 s rounds up to 2.
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 0.5 * s), day);
    EXPECT_DOUBLE_EQ(RoundToSecond(day + 1.5 * s), day + 2 * s);
}

TEST(RoundToSecond, RejectsWhatIsNoCalendarDate) {
    TDateTime out = 42;
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), MinDateTime - 1, MaxDateTime + 1}) {
        EXPECT_FALSE(TryRoundToSecond(bad, out)) << bad;
        EXPECT_THROW(RoundToSecond(bad), EConvertError);
    }
    // The failed tries leave the out value as it was.
    EXPECT_EQ(out, 42);
    // Half a day past the last date is still accepted.
    EXPECT_TRUE(TryRoundToSecond(MaxDateTime + 0.5, out));
}

// The date part taken apart and put together again, as the rule says, gives
// what the shortcut for dates from 1899-12-30 on gives.
TEST(RoundToSecond, AgreesWithTheDateTakenApartAcrossTheCalendar) {
    const double s = 1.0 / SecsPerDay;
    uint64_t draw = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        // A xorshift step, so the draws are the same on every run.
        draw ^= draw << 13, draw ^= draw >> 7, draw ^= draw << 17;
        // The 53 bits kept after the shift, divided by the constant, give a fraction below 1 that
        // spreads t over the whole date range.
        const double t = MinDateTime + (MaxDateTime + 1 - MinDateTime) *
                                           (static_cast<double>(draw >> 11) / 9007199254740992.0);
        int y = 0, m = 0, d = 0;
        DecodeDate(t, y, m, d);
        const TDateTime date = EncodeDate(y, m, d);
        ASSERT_EQ(RoundToSecond(t), date + std::nearbyint((t - date) / s) * s) << t;
    }
}

} // namespace
} // namespace kv
