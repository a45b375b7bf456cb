#pragma once
// The locale-dependent text of variant conversions: numbers and dates to and
// from strings, as VariantChangeType needs them.
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace kv {

// The locale's decimal separator.
std::u16string DecimalSeparatorText();

// Up to 15 significant digits (the shortest form), the locale's decimal separator.
std::u16string FormatNumberText(double value, int significantDigits = 15);
// Optional blanks and sign, digits with the locale's decimal separator, an
// optional exponent. Anything else (including an empty string) is refused.
bool ParseNumberText(std::u16string_view text, double& value);

// Date only when there is no time of day, time only when the date part is 0;
// the locale's short date and long time formats.
std::u16string FormatDateText(DATE value);
bool ParseDateText(std::u16string_view text, DATE& value);

// DATE values that name a real day: the years 100 to 9999.
constexpr DATE kMinVariantDate = -657434.0;
constexpr DATE kMaxVariantDate = 2958465.99999999;

} // namespace kv
