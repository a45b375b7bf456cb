#pragma once
// Dates and times to text and back.
//
// Format tokens (letters in any case):
//   d dd          day of month, 1 or 2 digits        ddd dddd  short/long day name
//   ddddd         ShortDateFormat                   dddddd    LongDateFormat
//   m mm          month, 1 or 2 digits              mmm mmmm  short/long month name
//   yy yyyy       two- or four-digit year
//   h hh          hour (12-hour when an am/pm token follows in the format)
//   n nn          minute; m or mm straight after an h token means minutes too
//   s ss          second                            z zzz     millisecond
//   t tt          ShortTimeFormat / LongTimeFormat
//   c             ShortDateFormat, then LongTimeFormat unless the time is midnight
//   am/pm a/p     the literal am/pm or a/p in the case written
//   ampm          TimeAMString / TimePMString
//   /  :          DateSeparator / TimeSeparator
//   "..." '...'   literal text
// Anything else is copied. An empty format means "c". A quote without its
// closing partner is an EConvertError.
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace kv {

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
// Like FormatDateTime, reusing result's storage.
void DateTimeToString(std::string& result, std::string_view format, TDateTime value,
                      const TFormatSettings& settings = FormatSettings());

std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Reading follows the order of day, month and year in ShortDateFormat and
// the locale's separators: "3/15/2023" in en-US, "15.03.2023" in de-DE. Two
// numbers are day and month of the current year; a two-digit year falls in
// TwoDigitYearCenturyWindow. A time is h[:n[:s[.fraction]]] with an optional
// AM/PM (the locale's strings or "AM"/"PM") before or after it. Blanks
// around the parts are allowed; anything else left over is an error.
// Errors are EConvertError: "'abc' is not a valid date".
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
// A date, a date followed by a time, or a time alone.
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());

bool TryStrToDate(std::string_view text, TDateTime& value,
                  const TFormatSettings& settings = FormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& value,
                  const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& value,
                      const TFormatSettings& settings = FormatSettings());

} // namespace kv
