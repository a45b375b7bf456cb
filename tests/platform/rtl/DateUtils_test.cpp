/*
 * Tests the stepping, span and conversion helpers built on TDateTime. Steps across 1899-12-30 must
 * land on the right negative value, as though time ran on one straight line, and any step that
 * leaves years 1 to 9999 throws EConvertError. Spans and Unix conversions are checked on both
 * sides of each epoch.
 */
#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

TEST(DateUtils, StepsAreRightOnBothSidesOfTheEpoch) {
    struct Case {
        TDateTime actual;
        TDateTime expected;
    };
    // IncMinute(-1.25, -360) takes 06:00 on 1899-12-29 back six hours to that day's midnight,
    // -1.0; IncYear from 29 February clamps to the 28th in a non-leap year.
    const Case cases[] = {
        // 1899-12-30 06:00 minus a day is 1899-12-29 06:00 (-1.25), not -0.75.
        {IncHour(0.25, -24), -1.25},
        {IncDay(0.25, -1), -1.25},
        {IncDay(-1.25, 1), 0.25},
        {IncMinute(-1.25, -6 * 60), -1.0},
        {IncSecond(-0.5, 1), 0.5 + 1.0 / SecsPerDay}, // -0.5 is noon of the epoch day itself
        {IncMilliSecond(EncodeDate(2023, 3, 15), -1),
         EncodeDate(2023, 3, 14) + (MSecsPerDay - 1.0) / MSecsPerDay},
        {IncWeek(EncodeDate(2023, 12, 28), 1), EncodeDate(2024, 1, 4)},
        {IncYear(EncodeDate(2024, 2, 29) + 0.5, 1), EncodeDate(2025, 2, 28) + 0.5},
        {IncYear(EncodeDate(2023, 6, 1), -100), EncodeDate(1923, 6, 1)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected);
}

TEST(DateUtils, TheMillisecondLineRoundTrips) {
    for (TDateTime value :
         {0.0, 0.25, -1.25, -0.5, -693593.0, 2958465.999, EncodeDate(2023, 3, 15) + 0.123}) {
        // Comparing with ComposeDateTime(DateOf, TimeOf) accepts the normalised form, since -0.5
        // and 0.5 name the same instant.
        EXPECT_DOUBLE_EQ(MillisecondsToDateTime(DateTimeToMilliseconds(value)),
                         ComposeDateTime(DateOf(value), TimeOf(value)))
            << value;
    }
    // 1899-12-29 06:00 is 18 hours before midnight at the epoch, so its millisecond value is minus
    // three quarters of a day.
    EXPECT_EQ(DateTimeToMilliseconds(-1.25), -(MSecsPerDay - MSecsPerDay / 4));
}

TEST(DateUtils, LeavingTheCalendarIsAnError) {
    EXPECT_THROW(IncDay(EncodeDate(9999, 12, 31), 1), EConvertError);
    EXPECT_THROW(IncMilliSecond(EncodeDate(1, 1, 1), -1), EConvertError);
    // Huge step counts must throw rather than wrap round to some other date.
    EXPECT_THROW(IncDay(0, INT64_MAX), EConvertError);
    EXPECT_THROW(IncWeek(0, INT64_MIN), EConvertError);
    EXPECT_THROW(IncYear(0, 1 << 30), EConvertError);
    EXPECT_THROW(UnixToDateTime(INT64_MAX), EConvertError);
    EXPECT_THROW(MillisecondsToDateTime(INT64_MIN), EConvertError);
}

TEST(DateUtils, Spans) {
    // DaysBetween counts whole days in either order: 18:00 on the 1st to noon on the 3rd is 1.75
    // days, so 1.
    EXPECT_EQ(DaysBetween(EncodeDate(2023, 1, 1) + 0.75, EncodeDate(2023, 1, 3) + 0.5), 1);
    EXPECT_EQ(DaysBetween(EncodeDate(2023, 1, 3), EncodeDate(2023, 1, 1)), 2);
    EXPECT_EQ(DaysBetween(-1.25, 0.25), 1);
    EXPECT_EQ(MilliSecondsBetween(-0.5, 0.5), 0); // the same instant under the convention
}

TEST(DateUtils, IsoWeeksAndDaysOfTheYear) {
    struct Case {
        int y, m, d;
        int week, weekYear;
    };
    const Case cases[] = {
        {2021, 1, 1, 53, 2020},  {2021, 1, 4, 1, 2021},    {2024, 12, 30, 1, 2025},
        {2023, 3, 15, 11, 2023}, {2026, 12, 31, 53, 2026}, {2023, 1, 1, 52, 2022},
    };
    for (const Case& c : cases) {
        int weekYear = 0;
        // The 0.9 time of day must not change the week; 2021-01-01 lies in week 53 of 2020 and
        // 2024-12-30 in week 1 of 2025.
        EXPECT_EQ(WeekOfTheYear(EncodeDate(c.y, c.m, c.d) + 0.9, weekYear), c.week)
            << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(weekYear, c.weekYear);
    }
    EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2023, 3, 15) + 0.5), 74);
    // -1.25 is 1899-12-29, day 363 of a 365-day year.
    EXPECT_EQ(DayOfTheYear(-1.25), 363);
}

TEST(DateUtils, UnixTime) {
    EXPECT_EQ(UnixToDateTime(0), UnixDateDelta);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1969, 12, 31) + 0.5), -43200);
    // Half a second before the Unix epoch gives -1, so seconds are floored, not truncated toward
    // zero.
    EXPECT_EQ(DateTimeToUnix(UnixDateDelta - 0.5 / SecsPerDay), -1);
    EXPECT_DOUBLE_EQ(UnixToDateTime(1700000000), EncodeDate(2023, 11, 14) + EncodeTime(22, 13, 20, 0));
}

} // namespace
} // namespace kv
