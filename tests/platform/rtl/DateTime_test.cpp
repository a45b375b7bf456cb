/*
 * Tests the calendar core. TDateTime counts days from 1899-12-30, with the time of day as a
 * fraction, across years 1 to 9999. EncodeDate and DecodeDate convert between that count and year,
 * month and day. A negative value keeps its date in the whole part and an absolute time in the
 * fraction. Anything outside the calendar, or not finite, raises EConvertError. Month stepping,
 * timestamps and the installed clock are checked on the same encoding.
 */
#include "platform/rtl/DateTime.h"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// One known date with its serial and its weekday, where 1 is Sunday and 7 is Saturday: 1899-12-30,
// serial 0, is a Saturday, 7.
struct CalendarCase {
    int year, month, day;
    TDateTime value;
    int dayOfWeek;
};

TEST(DateTime, EncodesAndDecodesKnownDates) {
    // 1900-03-01 is 61 because 1900-01-01 is 2, January adds 31 and February adds 28, since 1900
    // is not a leap year.
    const CalendarCase cases[] = {
        {1899, 12, 30, 0, 7},       {1899, 12, 29, -1, 6},          {1900, 1, 1, 2, 2},
        {1900, 3, 1, 61, 5},        {2000, 1, 1, 36526, 7},         {2000, 2, 29, 36585, 3},
        {2023, 3, 15, 45000, 4},    {2024, 12, 31, 45657, 3},       {1, 1, 1, -693593, 2},
        {9999, 12, 31, 2958465, 6}, {1970, 1, 1, UnixDateDelta, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value);
        int y, m, d;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(DayOfWeek(c.value), c.dayOfWeek);
    }
}

// Every day of the calendar decodes to the day after its predecessor and encodes back to itself.
TEST(DateTime, RoundTripsEveryDayFromYear1To9999) {
    // Starting from a previous date of 0000-12-31 lets the first serial pass through the new-year
    // clause of nextDay.
    int py = 0, pm = 12, pd = 31;
    int pdow = 1; // 0001-01-01 is a Monday, so its predecessor is a Sunday
    for (int serial = -693593; serial <= 2958465; ++serial) {
        int y, m, d, dow;
        DecodeDateFully(serial, y, m, d, dow);
        bool nextDay = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1) ||
                       (y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31);
        ASSERT_TRUE(nextDay) << serial << " decodes to " << y << "-" << m << "-" << d;
        // pdow % 7 + 1 wraps Saturday, 7, back to Sunday, 1.
        ASSERT_EQ(dow, pdow % 7 + 1) << serial;
        ASSERT_EQ(EncodeDate(y, m, d), serial) << y << "-" << m << "-" << d;
        py = y, pm = m, pd = d, pdow = dow;
    }
    // Ending on 9999-12-31 shows that the loop covered the calendar to its last day.
    EXPECT_EQ(py, 9999);
    EXPECT_EQ(pm, 12);
    EXPECT_EQ(pd, 31);
}

TEST(DateTime, NegativeValuesTruncateTheDateAndKeepAnAbsoluteTime) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
    // -0.5 truncates to day 0, 1899-12-30, with an absolute time of 0.5, noon.
    DecodeDateTime(-0.5, y, m, d, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
    EXPECT_EQ(h, 12);
    // ComposeDateTime adds the time away from zero for a negative date and ignores the sign of the
    // time, so 2 with -0.25 gives 2.25.
    EXPECT_EQ(ComposeDateTime(-1, 0.25), -1.25);
    EXPECT_EQ(ComposeDateTime(2, -0.25), 2.25);
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateTime, TimeRoundsToTheMillisecondAndCarriesIntoTheNextDay) {
    int h, n, s, ms;
    DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
    EXPECT_EQ((std::array{h, n, s, ms}), (std::array{13, 45, 30, 250}));
    // 0.4 ms before noon rounds to the nearest millisecond, 12:00:00.000, not down to
    // 11:59:59.999.
    DecodeTime(0.5 - 0.4 / MSecsPerDay, h, n, s, ms);
    EXPECT_EQ((std::array{h, n, s, ms}), (std::array{12, 0, 0, 0}));

    // 0.3 ms before midnight rounds up into the next day, so the date carries to the 16th at hour
    // 0.
    TDateTime almostMidnight = EncodeDate(2023, 3, 15) + (MSecsPerDay - 0.3) / MSecsPerDay;
    int y, m, d;
    DecodeDateTime(almostMidnight, y, m, d, h, n, s, ms);
    EXPECT_EQ(d, 16);
    EXPECT_EQ(h, 0);
}

TEST(DateTime, RejectsDaysThatDoNotExist) {
    struct Bad {
        int y, m, d;
    };
    for (const Bad& b : {Bad{2023, 2, 29}, Bad{1900, 2, 29}, Bad{2023, 4, 31}, Bad{2023, 13, 1},
                         Bad{2023, 0, 1}, Bad{2023, 1, 0}, Bad{0, 12, 31}, Bad{10000, 1, 1}, Bad{-5, 1, 1}}) {
        // A failed TryEncodeDate must leave out at 123; years 0, 10000 and -5 fall outside 1 to
        // 9999.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, out));
        EXPECT_EQ(out, 123);
        EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EConvertError);
    }
    try {
        EncodeDate(2023, 2, 29);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument to date encode: year 2023, month 2, day 29 is not a date");
    }
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
}

TEST(DateTime, RejectsTimesOutsideTheDay) {
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
    // The largest accepted time, 23:59:59.999, is one millisecond short of a whole day.
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1.0) / MSecsPerDay);
}

TEST(DateTime, ValuesOutsideTheCalendarAreErrorsNotDates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int y, m, d, h, n, s, ms;
    // -693594 is the day before 0001-01-01 and 2958466 is the day after 9999-12-31.
    for (double v : {-693594.0, 2958466.0, 1e300, -1e300, nan, inf, -inf}) {
        EXPECT_THROW(DecodeDate(v, y, m, d), EConvertError) << v;
        EXPECT_THROW(DayOfWeek(v), EConvertError) << v;
    }
    // The first and last instants of the calendar are fine.
    EXPECT_NO_THROW(DecodeDate(-693593.999, y, m, d));
    // The fraction does not move the date, so .999 past the last serial is still 9999-12-31.
    EXPECT_NO_THROW(DecodeDate(2958465.999, y, m, d));
    // A time of day exists wherever the value is finite.
    DecodeTime(1e10 + 0.5, h, n, s, ms);
    // Only the fraction decides the time, so a finite value far past the calendar still decodes,
    // and its 0.5 gives hour 12.
    EXPECT_EQ(h, 12);
    EXPECT_THROW(DecodeTime(nan, h, n, s, ms), EConvertError);
}

TEST(DateTime, TruncAndFracFollowTheSignOfTheValue) {
    EXPECT_EQ(Trunc(2.75), 2);
    EXPECT_EQ(Trunc(-2.75), -2);
    EXPECT_EQ(Frac(2.75), 0.75);
    EXPECT_EQ(Frac(-2.75), -0.75);
    // Out-of-range inputs saturate: NaN gives 0 and ±1e300 give the int64 limits.
    EXPECT_EQ(Trunc(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Trunc(1e300), INT64_MAX);
    EXPECT_EQ(Trunc(-1e300), INT64_MIN);
}

TEST(DateTime, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(EncodeDate(2023, 12, 5)), 31);
    EXPECT_THROW(DaysInMonth(2023, 13), EConvertError);
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime) {
    struct Case {
        TDateTime from;
        int months;
        TDateTime expected;
    };
    // IncMonth clamps the day to the target month's length, so 31 January 2024 becomes 29
    // February, and it keeps the time. -1.25 plus one month is 1900-01-29 06:00, and going back
    // one month gives -1.25 again.
    const Case cases[] = {
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 3, 31), -1, EncodeDate(2023, 2, 28)},
        {EncodeDate(2023, 11, 15), 2, EncodeDate(2024, 1, 15)},
        {EncodeDate(2023, 1, 15), -13, EncodeDate(2021, 12, 15)},
        {EncodeDate(2023, 1, 15), 0, EncodeDate(2023, 1, 15)},
        {EncodeDate(2023, 1, 15) + 0.75, 12, EncodeDate(2024, 1, 15) + 0.75},
        {-1.25, 1, EncodeDate(1900, 1, 29) + 0.25},
        {EncodeDate(1900, 1, 29) + 0.25, -1, -1.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.expected) << c.from << " " << c.months;
    // Stepping past 9999-12 or before 0001-01, or by INT32_MIN months, throws.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(2023, 1, 1), INT32_MIN), EConvertError);
}

TEST(DateTime, NowAndDateReadTheInstalledClock) {
    VirtualClock clock(EncodeDate(2023, 3, 15) + 0.75);
    ScopedClock scope(clock);
    EXPECT_EQ(Now(), EncodeDate(2023, 3, 15) + 0.75);
    EXPECT_EQ(Date(), EncodeDate(2023, 3, 15));
    EXPECT_EQ(Time(), 0.75);
    // Six hours in milliseconds moves 18:00 (0.75) to midnight of the 16th.
    clock.Advance(6 * 3600 * 1000);
    EXPECT_EQ(Date(), EncodeDate(2023, 3, 16));
}

TEST(DateTime, TimeStampsRoundTrip) {
    TDateTime value = EncodeDate(2023, 3, 15) + EncodeTime(8, 30, 0, 0);
    TTimeStamp stamp = DateTimeToTimeStamp(value);
    // Time counts milliseconds since midnight, 30,600,000 for 08:30; Date is the serial 45000
    // offset by DateDelta.
    EXPECT_EQ(stamp.Time, (8 * 60 + 30) * 60 * 1000);
    EXPECT_EQ(stamp.Date, 45000 + DateDelta);
    EXPECT_DOUBLE_EQ(TimeStampToDateTime(stamp), value);
    // A stamp with a negative field, or with both fields 0, is refused.
    EXPECT_THROW(TimeStampToDateTime(TTimeStamp{-1, 5}), EConvertError);
    EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
}

} // namespace
} // namespace kv
