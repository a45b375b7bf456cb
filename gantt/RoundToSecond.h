#pragma once
// Times rounded to the whole second before lanes are computed, so that
// items a fraction of a second apart do not collide.
#include "platform/rtl/DateTime.h"

namespace kv {

// T rounded to the nearest second of its day (halves to even). False, and
// Result untouched, when T is not a calendar date (NaN, infinite, or outside
// the years 1..9999).
bool TryRoundToSecond(TDateTime T, TDateTime& Result);
// Throws EConvertError where TryRoundToSecond answers false.
TDateTime RoundToSecond(TDateTime T);

} // namespace kv
