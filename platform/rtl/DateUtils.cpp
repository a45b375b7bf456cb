/*
 * Maps each TDateTime to a straight millisecond count from 1899-12-30 00:00, does integer
 * arithmetic on it and maps the result back through ComposeDateTime. That round trip keeps results
 * right on both sides of the epoch. The conversions check 0001-01-01 .. 9999-12-31 on the way in
 * and out. Step and UnixToDateTime bound their counts before multiplying, so int64 cannot
 * overflow.
 */
#include "platform/rtl/DateUtils.h"

#include <string>

#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

constexpr int64_t MsPerDay = MSecsPerDay;
// The straight line's bounds: 0001-01-01 00:00 and the last millisecond of 9999-12-31.
constexpr int64_t MinMilliseconds = (1 - static_cast<int64_t>(DateDelta)) * MsPerDay;
constexpr int64_t MaxMilliseconds = (static_cast<int64_t>(MaxDateTime) + 1) * MsPerDay - 1;

// Adds count * unit milliseconds without overflowing on absurd counts.
TDateTime Step(TDateTime value, int64_t count, int64_t unit) {
    int64_t start = DateTimeToMilliseconds(value);
    // No larger count can land in range from any start. A smaller one keeps count * unit near
    // ±3.2e17, well inside int64.
    int64_t limit = (MaxMilliseconds - MinMilliseconds) / unit + 1;
    if (count > limit || count < -limit)
        throw EConvertError("Date arithmetic leaves 0001-01-01 .. 9999-12-31 (step of " +
                            std::to_string(count) + ")");
    return MillisecondsToDateTime(start + count * unit);
}

} // namespace

int64_t DateTimeToMilliseconds(TDateTime value) {
    TTimeStamp stamp = DateTimeToTimeStamp(value);
    // -1.25 gives stamp day 693593 and 21600000 ms, so -86400000 + 21600000 = -64800000, a quarter
    // day past the previous midnight.
    return (static_cast<int64_t>(stamp.Date) - DateDelta) * MsPerDay + stamp.Time;
}

TDateTime MillisecondsToDateTime(int64_t milliseconds) {
    if (milliseconds < MinMilliseconds || milliseconds > MaxMilliseconds)
        throw EConvertError("Date arithmetic leaves 0001-01-01 .. 9999-12-31 (" +
                            std::to_string(milliseconds) + " ms from 1899-12-30)");
    int64_t days = milliseconds / MsPerDay;
    int64_t time = milliseconds % MsPerDay;
    // Division truncates toward zero; this floors so time is 0..MsPerDay-1. -64800000 becomes days
    // -1 and time 21600000, composed back to -1.25.
    if (time < 0) {
        time += MsPerDay;
        --days;
    }
    return ComposeDateTime(static_cast<double>(days), static_cast<double>(time) / MsPerDay);
}

TDateTime IncMilliSecond(TDateTime value, int64_t count) {
    return Step(value, count, 1);
}
TDateTime IncSecond(TDateTime value, int64_t count) {
    return Step(value, count, 1000);
}
TDateTime IncMinute(TDateTime value, int64_t count) {
    return Step(value, count, 60 * 1000);
}
TDateTime IncHour(TDateTime value, int64_t count) {
    return Step(value, count, 3600 * 1000);
}
TDateTime IncDay(TDateTime value, int64_t count) {
    return Step(value, count, MsPerDay);
}
TDateTime IncWeek(TDateTime value, int64_t count) {
    return Step(value, count, 7 * MsPerDay);
}

TDateTime IncYear(TDateTime value, int count) {
    // Keeps count * 12 small; IncMonth makes the exact range check.
    if (count > 10000 || count < -10000)
        throw EConvertError("IncYear: moving by " + std::to_string(count) +
                            " years leaves 0001-01-01 .. 9999-12-31");
    return IncMonth(value, count * 12);
}

int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    int64_t span = DateTimeToMilliseconds(a) - DateTimeToMilliseconds(b);
    return span < 0 ? -span : span;
}

int64_t DaysBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / MsPerDay;
}

int DayOfTheYear(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Both operands are whole days, so the difference is exact before and after 1899-12-30.
    return static_cast<int>(DateOf(value) - EncodeDate(y, 1, 1)) + 1;
}

int WeekOfTheYear(TDateTime value, int& weekYear) {
    TDateTime day = DateOf(value);
    int isoDay = (DayOfWeek(day) + 5) % 7 + 1; // Monday 1 .. Sunday 7
    // A week belongs to the year of its Thursday. 2021-01-01 is a Friday (isoDay 5), so its
    // Thursday is 2020-12-31, 365 days into 2020, making week 365 / 7 + 1 = 53.
    TDateTime thursday = day - isoDay + 4;
    int m, d;
    DecodeDate(thursday, weekYear, m, d);
    return static_cast<int>(thursday - EncodeDate(weekYear, 1, 1)) / 7 + 1;
}

int WeekOfTheYear(TDateTime value) {
    int weekYear;
    return WeekOfTheYear(value, weekYear);
}

int64_t DateTimeToUnix(TDateTime value) {
    // -500 ms gives -((500 + 999) / 1000) = -1, where plain division would give 0.
    int64_t ms = DateTimeToMilliseconds(value) - static_cast<int64_t>(UnixDateDelta) * MsPerDay;
    // Whole seconds, toward the past, so that 23:59:59.5 is still 23:59:59.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

TDateTime UnixToDateTime(int64_t seconds) {
    const int64_t offset = static_cast<int64_t>(UnixDateDelta) * MsPerDay;
    // MillisecondsToDateTime makes the exact check after this bound keeps seconds * 1000 from
    // overflowing.
    const int64_t limit = (MaxMilliseconds - MinMilliseconds) / 1000 + 1;
    if (seconds > limit || seconds < -limit)
        throw EConvertError("Unix time " + std::to_string(seconds) +
                            " lies outside 0001-01-01 .. 9999-12-31");
    return MillisecondsToDateTime(seconds * 1000 + offset);
}

} // namespace kv
