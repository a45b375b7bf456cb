#pragma once
// Chooses the steps of the scaler's two rows of marks from the scale, places
// the marks of the window along the axis and makes their labels.
//
// The steps form a fixed ladder; the lower step is the shortest one longer
// than PixelsForModeSwitch pixels and the upper step the next one up, so
// zooming switches levels by itself. Month, quarter and year steps follow the
// calendar rather than their nominal length.
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"
#include "scale/ScaleTypes.h"

namespace kv {

class TimeAxis;
class TimeAxisHost;

// The ladder of steps, in days. Steps are told apart by exact equality with these values.
namespace ScaleStep {
constexpr double TenMilliseconds = 10.0 / 86400000.0;
constexpr double Second = 1.0 / 86400.0;
constexpr double TenSeconds = 10.0 / 86400.0;
constexpr double Minute = 1.0 / 1440.0;
constexpr double TenMinutes = 10.0 / 1440.0;
constexpr double Hour = 1.0 / 24.0;
constexpr double Day = 1.0;
constexpr double Week = 7.0;
constexpr double Month = 27.0;
constexpr double Quarter = 86.0;
constexpr double Year = 365.0;
constexpr double TenYears = 3652.0;
constexpr double TwentyYears = 7305.0;
constexpr double HundredYears = 36524.0;
} // namespace ScaleStep

class ScaleMarkBuilder {
public:
    // Display settings that shape the labels.
    int PixelsForModeSwitch{15};
    std::string DateFormat;
    std::string TimeFormat;
    bool WeekNumbers{false};
    std::string WeekPrefix{" w "};
    std::string WeekYearFormat{"YYYY"};
    std::string QuarterPrefix{" Q"};
    TOnUserStringEvent OnUserStringShort;
    TOnUserStringEvent OnUserStringLong;
    TOnUserStringEvent OnUserStringShortSub;
    // Called before "To small span" is raised, so that the owner can reset its window.
    std::function<void()> OnStepOverflow;

    // First day of a week (Sunday 1 .. Saturday 7); other values are clamped into that range.
    int FirstDayOfWeek() const { return m_firstDayOfWeek; }
    void SetFirstDayOfWeek(int Value);

    // Recomputes the steps, both rows of marks and FirstUpperNumber of Axis.
    void RebuildMarks(TimeAxis& Axis, TimeAxisHost& Host);

    // The first step of the ladder strictly longer than B.
    static double PickStep(double B);
    // The mark at or before D (at the nearest multiple for steps up to a day).
    TDateTime AlignToStep(double S, TDateTime D) const;
    // From the mark D to the next mark of step S.
    static double StepIncrement(double S, TDateTime D);

    TDateTime StartOfWeek(TDateTime D) const;
    TDateTime FirstWeekStart(TDateTime D, bool& StartsInYear) const;
    int WeekNumber(TDateTime D, bool& InNextYear) const;
    static int QuarterOf(TDateTime D);

    std::string WeekText(const std::string& Fmt, bool Short, TDateTime D) const;
    // The default label of a lower (Kind 0) or upper (Kind 1) mark of step S.
    std::string ShortLabel(TDateTime D, double S) const;
    std::string LongLabel(TDateTime D, double S) const;
    // The number of the period of an upper mark at D of step S.
    int UpperNumber(TDateTime D, double S) const;

private:
    int m_firstDayOfWeek{2};

    void BuildRow(TimeAxis& Axis, TimeAxisHost& Host, bool Lower);
};

} // namespace kv
