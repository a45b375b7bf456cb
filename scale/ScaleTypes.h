#pragma once
// The value types of the date scaler: hidden-time sets, the marks of its two
// rows, its display choices and the signatures of its label hooks.
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/ui/Method.h"

namespace kv {

// Day of week, Sunday 1 .. Saturday 7, of the whole day of Day (1899-12-30,
// day 0, is a Saturday). Unlike DayOfWeek it takes any double: NaN reads as
// day 0 and far days saturate, as Trunc has it.
inline int WeekdayOf(TDateTime Day) {
    return static_cast<int>(((Trunc(Day) % 7) + 13) % 7) + 1;
}

enum TkvHiddenHoursEnum : uint8_t {
    thh00,
    thh01,
    thh02,
    thh03,
    thh04,
    thh05,
    thh06,
    thh07,
    thh08,
    thh09,
    thh10,
    thh11,
    thh12,
    thh13,
    thh14,
    thh15,
    thh16,
    thh17,
    thh18,
    thh19,
    thh20,
    thh21,
    thh22,
    thh23
};
// Bit n = hour n.
using TkvHiddenHours = uint32_t;

enum TkvHiddenDaysEnum : uint8_t { thdSUN, thdMON, thdTUE, thdWED, thdTHU, thdFRI, thdSAT };
// Bit n = the weekday whose DayOfWeek is n + 1.
using TkvHiddenDays = uint8_t;

constexpr TkvHiddenHours HourBit(TkvHiddenHoursEnum hour) {
    return TkvHiddenHours{1} << hour;
}
constexpr TkvHiddenDays DayBit(TkvHiddenDaysEnum day) {
    return static_cast<TkvHiddenDays>(1u << day);
}

enum TScalerFont : uint8_t { sTextFont1, sTextFont2, sTextFont3 };
enum TIndicatorStyle : uint8_t { isNone, isNormal, isColorfull, isSober };
enum TLookAndFeel : uint8_t { tlfClassic, tlfBoxed };
enum TScrollButtons : uint8_t { tsbClassic, tsbSmall, tsbOff };

// One mark of a row. Kind 0 is the lower row, 1 the upper row.
struct TScaleMark {
    uint8_t Kind{0};
    TDateTime Date{0};
    // Pixel offset from the start of the axis; the first mark of a row may lie at or before 0.
    double Position{0};
    std::string Text;
    TScalerFont TextFont{sTextFont1};
    // The interval from this mark to the next holds no visible time.
    bool Hidden{false};
    std::string SubText;
    TScalerFont SubTextFont{sTextFont1};
};

// Replaces the text and font of a label: (date, step, text, font).
using TOnUserStringEvent =
    TMethod<void(TDateTime theDate, TDateTime theStep, std::string& theResult, TScalerFont& theScalerFont)>;
// Replaces the text and font of the range indicator.
using TOnInfoStringEvent = TMethod<void(std::string& theResult, TScalerFont& theScalerFont)>;

} // namespace kv
