/*
 * Converts TDateTime values to and from the civil calendar by way of TTimeStamp, a day count from
 * 0001-01-01 plus milliseconds of the day. The decoders first go through SplitMilliseconds. It
 * rounds to the millisecond, truncates the day toward zero and keeps the time of day positive, so
 * DecodeDate and DecodeTime agree on one value even when the time rounds into the next day. The
 * encoders validate first and join parts with ComposeDateTime, which keeps the negative-date
 * convention.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// Time stamp day of 9999-12-31.
constexpr int32_t MaxStampDate = 3652059;
// Beyond this many days the millisecond count no longer fits comfortably in 64 bits.
constexpr double TimeStampLimit = 1e9;

// %.17g prints enough digits to tell any two doubles apart, so the message shows the value
// exactly.
[[noreturn]] void ThrowOutOfRange(TDateTime value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    throw EConvertError(std::string("Invalid date: ") + text + " lies outside 0001-01-01 .. 9999-12-31");
}

// Days since 0001-01-01 (which is day 1), from the civil date. Valid for 1..9999.
int32_t StampDateFromCivil(int year, int month, int day) {
    // Counting from March keeps the leap day at the end of the counted year.
    unsigned y = static_cast<unsigned>(year) - (month <= 2 ? 1u : 0u);
    unsigned m = static_cast<unsigned>(month);
    // Each 400-year era holds the same number of days, so the era is split off and the rest works
    // on years 0..399.
    unsigned era = y / 400;
    unsigned yoe = y - era * 400;
    // doy is the day of the March-based year: 0001-01-01 has y 0 and month index 10, giving doy
    // 306 and a result of 306 - 305 = 1.
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(day) - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Day 0 of this count is 0000-03-01, which is 305 days before 0001-01-01 (day 1).
    return static_cast<int32_t>(era * 146097 + doe) - 305;
}

void CivilFromStampDate(int32_t stampDate, int& year, int& month, int& day) {
    // Callers pass only stamp days 1..MaxStampDate, the range that DateTimeToTimeStamp checks.
    unsigned z = static_cast<unsigned>(stampDate + 305);
    unsigned era = z / 146097;
    unsigned doe = z - era * 146097;
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 is March, 11 is February) and inverts the doy formula; stamp
    // day 1 traces to z 306, mp 10, month 1, day 1, year 1.
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1u : 0u));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// The rounded millisecond split shared by the date and the time decoders.
// Returns false when the value is beyond the range the split handles.
bool SplitMilliseconds(TDateTime value, int64_t& days, int32_t& msOfDay) {
    // ±1e9 days times MSecsPerDay is at most 8.64e16, which fits in int64 before the cast.
    if (!(value > -TimeStampLimit && value < TimeStampLimit)) return false; // also NaN
    auto ms = static_cast<int64_t>(std::nearbyint(value * MSecsPerDay));
    // Splitting the magnitude keeps the time of day positive: -1.25 gives -108000000 ms, days -1
    // and msOfDay 21600000 (06:00).
    int64_t magnitude = ms < 0 ? -ms : ms;
    days = magnitude / MSecsPerDay;
    if (ms < 0) days = -days;
    // A time that rounds up to midnight has already carried into days: 0.99999999999 gives days 1
    // and msOfDay 0.
    msOfDay = static_cast<int32_t>(magnitude % MSecsPerDay);
    return true;
}

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

} // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
    int64_t days;
    int32_t ms;
    if (!SplitMilliseconds(value, days, ms)) ThrowOutOfRange(value);
    int64_t date = days + DateDelta;
    // DateDelta makes MinDateTime -693593 stamp day 1, so this check rejects anything outside
    // 0001-01-01 .. 9999-12-31.
    if (date < 1 || date > MaxStampDate) ThrowOutOfRange(value);
    return TTimeStamp{ms, static_cast<int32_t>(date)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
    if (stamp.Date < 1 || stamp.Date > MaxStampDate || stamp.Time < 0 || stamp.Time >= MSecsPerDay)
        throw EConvertError("Invalid time stamp: date " + std::to_string(stamp.Date) + ", time " +
                            std::to_string(stamp.Time));
    // Stamp day 693593 at 21600000 ms becomes date -1 and time 0.25, joined as -1.25.
    return ComposeDateTime(static_cast<double>(stamp.Date - DateDelta),
                           static_cast<double>(stamp.Time) / MSecsPerDay);
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw EConvertError("Invalid month: " + std::to_string(month));
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

int DaysInMonth(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return DaysInMonth(y, m);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // The range checks above come first because month - 1 indexes the table; 0001-01-01 encodes to
    // 1 - 693594 = -693593.
    if (day > kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1]) return false;
    date = static_cast<double>(StampDateFromCivil(year, month, day) - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode: year " + std::to_string(year) + ", month " +
                            std::to_string(month) + ", day " + std::to_string(day) + " is not a date");
    return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    CivilFromStampDate(DateTimeToTimeStamp(value).Date, year, month, day);
}

bool DecodeDateFully(TDateTime value, int& year, int& month, int& day, int& dayOfWeek) {
    int32_t stampDate = DateTimeToTimeStamp(value).Date;
    CivilFromStampDate(stampDate, year, month, day);
    // Stamp days are positive here, so % 7 gives 0..6; stamp day 1 gives 2, Monday.
    dayOfWeek = stampDate % 7 + 1;
    return IsLeapYear(year);
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time) {
    if (hour < 0 || hour >= HoursPerDay || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
        msec < 0 || msec >= 1000)
        return false;
    time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError("Invalid argument to time encode: " + std::to_string(hour) + ":" +
                            std::to_string(minute) + ":" + std::to_string(second) + "." +
                            std::to_string(msec) + " is not a time of day");
    return result;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    int64_t days;
    int32_t ms;
    if (!SplitMilliseconds(value, days, ms)) {
        // The fallback below serves only finite values beyond ±1e9 days.
        if (!std::isfinite(value)) ThrowOutOfRange(value);
        // Far outside the calendar a double has no millisecond resolution left;
        // the fraction is still the honest time of day.
        ms = static_cast<int32_t>(std::nearbyint(std::fabs(Frac(value)) * MSecsPerDay)) % MSecsPerDay;
    }
    // ms is below MSecsPerDay on both paths, so peeling off milliseconds, seconds and minutes
    // leaves hour in 0..23.
    msec = ms % 1000;
    ms /= 1000;
    second = ms % 60;
    ms /= 60;
    minute = ms % 60;
    hour = ms / 60;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
    // Both halves use the same rounding, so 0.99999999999 decodes to 1899-12-31 00:00:00.000. An
    // out-of-range value throws in the date half first.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime value) {
    return DateTimeToTimeStamp(value).Date % 7 + 1;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    double day = std::trunc(date);
    double fraction = std::fabs(Frac(time));
    // Date -1 and time 0.25 give -1.25; adding would give -0.75, which reads as 1899-12-30 18:00.
    return day < 0 ? day - fraction : day + fraction;
}

TDateTime DateOf(TDateTime value) {
    // 23:59:59.9996 rounds up in the stamp, so the result is the next day.
    TTimeStamp stamp = DateTimeToTimeStamp(value);
    return static_cast<double>(stamp.Date - DateDelta);
}

TDateTime TimeOf(TDateTime value) {
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    // Rebuilt from the decoded parts, so the result is millisecond-rounded, unsigned and below 1,
    // even for negative values.
    return static_cast<double>(((h * 60 + n) * 60 + s) * 1000 + ms) / MSecsPerDay;
}

TDateTime IncMonth(TDateTime value, int months) {
    int year, month, day;
    DecodeDate(value, year, month, day);
    // int64 keeps a months value near the int limits from overflowing. For a negative total,
    // (total - 11) / 12 floors instead of truncating.
    int64_t total = static_cast<int64_t>(year) * 12 + (month - 1) + months;
    int64_t newYear = total >= 0 ? total / 12 : (total - 11) / 12;
    // 2023-01-31 plus 1: total 24277, newYear 2023, newMonth 2; the day is then clamped to 28.
    int newMonth = static_cast<int>(total - newYear * 12) + 1;
    if (newYear < 1 || newYear > 9999)
        throw EConvertError("IncMonth: moving by " + std::to_string(months) +
                            " months leaves 0001-01-01 .. 9999-12-31");
    int y = static_cast<int>(newYear);
    int lastDay = DaysInMonth(y, newMonth);
    return ComposeDateTime(EncodeDate(y, newMonth, day > lastDay ? lastDay : day), TimeOf(value));
}

TDateTime Now() {
    return CurrentClock().Now();
}

// Date and Time each read the clock on their own, so calling both around midnight can pair
// different days.
TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

} // namespace kv
