#pragma once
// TDateTime: days since 1899-12-30, the time of day as the fraction.
//
// Values before 1899-12-30 are negative and keep the original convention: the
// date part truncates toward zero and the time of day is the absolute
// fraction, so -1.25 is 1899-12-29 06:00 (not 1899-12-28 18:00). Every
// conversion rounds the value to the nearest millisecond first; a time that
// rounds up to midnight belongs to the next day.
//
// The calendar is the proleptic Gregorian one from 0001-01-01 to 9999-12-31.
// Anything outside it (or NaN and infinities) is an EConvertError, never a
// made-up date.
#include <cmath>
#include <cstdint>

namespace kv {

using TDateTime = double;

// 1970-01-01 as a TDateTime.
constexpr TDateTime UnixDateDelta = 25569.0;
// Days from 0001-01-01 (day 1 of the time stamp) to 1899-12-30.
constexpr int DateDelta = 693594;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;

// 0001-01-01 00:00 and 9999-12-31 (the last day; its time of day is allowed).
constexpr TDateTime MinDateTime = -693593.0;
constexpr TDateTime MaxDateTime = 2958465.0;

// A TDateTime split into whole days and milliseconds: Date counts days with
// 0001-01-01 as day 1, Time the milliseconds since midnight.
struct TTimeStamp {
    int32_t Time = 0;
    int32_t Date = 0;
};

// Throws EConvertError for values outside 0001-01-01 .. 9999-12-31.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);

bool IsLeapYear(int year);
// Days in a month of a year; EConvertError for a month outside 1..12.
int DaysInMonth(int year, int month);
int DaysInMonth(TDateTime value);

bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// EConvertError "Invalid argument to date encode ..." for a day that does not exist.
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// DecodeDate plus the day of the week (Sunday 1); returns whether the year is a leap year.
bool DecodeDateFully(TDateTime value, int& year, int& month, int& day, int& dayOfWeek);

// 0..23, 0..59, 0..59, 0..999.
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
// Any finite value has a time of day, even one whose date is out of range.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);

// Sunday 1 .. Saturday 7.
int DayOfWeek(TDateTime value);

// Toward zero. NaN gives 0 and values beyond the 64-bit range saturate, as Round does.
// Inline: the time axis runs it several times for every date it maps.
inline int64_t Trunc(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}
// The fractional part, with the sign of the value.
inline double Frac(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? value : 0.0;
    return value - std::trunc(value);
}

// Joins a date (whole days) and a time of day under the negative-date
// convention. Before 1899-12-30 "date + time" is wrong (-1 + 0.25 reads as
// 1899-12-30 18:00); this is the way to put the two together.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
// The date part (time of day cleared) and the time-of-day part.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Moves by whole months, keeping the time of day; the day is clamped to the
// length of the target month (Jan 31 + 1 month = Feb 28/29).
TDateTime IncMonth(TDateTime value, int months = 1);

// The current local date and time, read from CurrentClock().
TDateTime Now();
// Today at midnight.
TDateTime Date();
// The current time of day.
TDateTime Time();

} // namespace kv
