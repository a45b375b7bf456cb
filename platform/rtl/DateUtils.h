#pragma once
// Date arithmetic on the TDateTime calendar.
//
// Adding hours or days to a TDateTime as a plain double goes wrong before
// 1899-12-30, where the time of day runs the other way (0.25 - 1 is -0.75,
// which reads as 1899-12-30 18:00, not 1899-12-29 06:00). These functions
// step along a straight millisecond line instead, so they are right on both
// sides of the epoch. Results outside 0001-01-01 .. 9999-12-31 are EConvertError.
#include <cstdint>

#include "platform/rtl/DateTime.h"

namespace kv {

// Milliseconds since 1899-12-30 00:00 on a straight line (negative before it).
int64_t DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(int64_t milliseconds);

TDateTime IncMilliSecond(TDateTime value, int64_t count = 1);
TDateTime IncSecond(TDateTime value, int64_t count = 1);
TDateTime IncMinute(TDateTime value, int64_t count = 1);
TDateTime IncHour(TDateTime value, int64_t count = 1);
TDateTime IncDay(TDateTime value, int64_t count = 1);
TDateTime IncWeek(TDateTime value, int64_t count = 1);
// Whole years, keeping month, day (Feb 29 becomes Feb 28) and time of day.
TDateTime IncYear(TDateTime value, int count = 1);

// Whole days and milliseconds between two instants, whichever comes first.
int64_t DaysBetween(TDateTime a, TDateTime b);
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);

// 1 for January 1st.
int DayOfTheYear(TDateTime value);
// The ISO 8601 week (1..53; weeks start on Monday, week 1 holds the year's
// first Thursday). weekYear receives the year the week belongs to, which
// differs from the calendar year around New Year.
int WeekOfTheYear(TDateTime value);
int WeekOfTheYear(TDateTime value, int& weekYear);

// Seconds since 1970-01-01 00:00 (no time zone involved).
int64_t DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(int64_t seconds);

} // namespace kv
