#include "gantt/RoundToSecond.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace kv {

bool TryRoundToSecond(TDateTime T, TDateTime& Result) {
    if (!(T >= MinDateTime && T < MaxDateTime + 1)) return false;
    int year = 0, month = 0, day = 0;
    DecodeDate(T, year, month, day);
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return false;
    constexpr double second = 1.0 / SecsPerDay;
    Result = date + std::nearbyint((T - date) / second) * second;
    return true;
}

TDateTime RoundToSecond(TDateTime T) {
    TDateTime result = 0;
    if (!TryRoundToSecond(T, result)) throw EConvertError("Invalid date: not a calendar date");
    return result;
}

} // namespace kv
