#include "gantt/RoundToSecond.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace kv {

bool TryRoundToSecond(TDateTime T, TDateTime& Result) {
    if (!(T >= MinDateTime && T < MaxDateTime + 1)) return false;
    constexpr double second = 1.0 / SecsPerDay;
    if (T >= 0) {
        // From 1899-12-30 on, the date part is the whole days: no need to
        // take the date apart and put it together again, which costs more
        // than the rest when a load rounds the times of many items.
        TDateTime date = std::floor(T);
        Result = date + std::nearbyint((T - date) / second) * second;
        return true;
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(T, year, month, day);
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return false;
    Result = date + std::nearbyint((T - date) / second) * second;
    return true;
}

TDateTime RoundToSecond(TDateTime T) {
    TDateTime result = 0;
    if (!TryRoundToSecond(T, result)) throw EConvertError("Invalid date: not a calendar date");
    return result;
}

} // namespace kv
