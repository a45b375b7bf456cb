/*
 * Turns a TimeAxis and its host's scale into two rows of dated, labelled marks. RebuildMarks asks
 * the host how many days PixelsForModeSwitch pixels span, takes the lower step from the ladder and
 * the upper step one rung higher, then BuildRow fills the lower row before the upper one. Each row
 * starts at AlignToStep of the axis start and advances with StepIncrement followed by AlignToStep.
 * As a result, month, quarter, year and multi-year steps land on calendar period starts, while
 * shorter steps land on multiples of their length. Week labels and numbers depend on
 * m_firstDayOfWeek, and every step is recognised by exact equality with a ScaleStep value.
 */
#include "scale/ScaleMarkBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "scale/TimeAxis.h"

namespace kv {

namespace {

// Rungs in ascending order, in days. PickStep returns the first one above its argument, so this
// order is what makes its answer the shortest fitting step.
constexpr double Ladder[] = {
    ScaleStep::TenMilliseconds, ScaleStep::Second,      ScaleStep::TenSeconds, ScaleStep::Minute,
    ScaleStep::TenMinutes,      ScaleStep::Hour,        ScaleStep::Day,        ScaleStep::Week,
    ScaleStep::Month,           ScaleStep::Quarter,     ScaleStep::Year,       ScaleStep::TenYears,
    ScaleStep::TwentyYears,     ScaleStep::HundredYears};

// A row never holds more marks than this; the loops end long before in any
// real window, the bound only keeps memory in check for absurd axes.
constexpr size_t RowLimit = 1000000;

// Length in years of the multi-year steps and 0 for every other step, so callers use n > 0 to spot
// a multi-year step.
int YearsOfStep(double S) {
    if (S == ScaleStep::TenYears) return 10;
    if (S == ScaleStep::TwentyYears) return 20;
    if (S == ScaleStep::HundredYears) return 100;
    return 0;
}

int YearOf(TDateTime D) {
    int y, m, d;
    DecodeDate(D, y, m, d);
    return y;
}

// Wraps DateTimeToString so that it returns its string.
std::string Formatted(std::string_view Fmt, TDateTime D) {
    std::string s;
    DateTimeToString(s, Fmt, D);
    return s;
}

} // namespace

// Out-of-range values are pulled to the nearest end: 0 becomes 1 (Sunday) and 9 becomes 7.
void ScaleMarkBuilder::SetFirstDayOfWeek(int Value) {
    m_firstDayOfWeek = std::clamp(Value, 1, 7);
}

// Example: B = 0.03 day (about 43 minutes) passes over the minute rungs and returns Hour (about
// 0.042). With B at or beyond HundredYears no rung is larger, so HundredYears itself comes back
// and both rows then share that step.
double ScaleMarkBuilder::PickStep(double B) {
    for (double s : Ladder)
        if (s > B) return s;
    return ScaleStep::HundredYears;
}

// Calendar steps return the first day of the week, month, quarter, year or n-year period that
// holds D. All other steps round D to the nearest multiple of S by adding 0.5 before Trunc.
TDateTime ScaleMarkBuilder::AlignToStep(double S, TDateTime D) const {
    if (S == ScaleStep::Week) return StartOfWeek(D);
    const int n = YearsOfStep(S);
    if (S == ScaleStep::Month || S == ScaleStep::Quarter || S == ScaleStep::Year || n > 0) {
        int y, m, d;
        DecodeDate(D, y, m, d);
        if (S == ScaleStep::Month) return EncodeDate(y, m, 1);
        // Month m maps to the first month of its quarter: m = 5 gives 3 * 1 + 1 = 4.
        if (S == ScaleStep::Quarter) return EncodeDate(y, 3 * ((m - 1) / 3) + 1, 1);
        if (S == ScaleStep::Year) return EncodeDate(y, 1, 1);
        // Years round down to a multiple of n, so 2013 with n = 10 gives 2010. The max keeps the
        // year at least 1 when y < n.
        return EncodeDate(std::max(1, y / n * n), 1, 1);
    }
    const double q = D / S + 0.5;
    // The quotient must fit the integer that Trunc returns. A non-finite or oversized value first
    // calls OnStepOverflow, then throws.
    if (!std::isfinite(q) || std::fabs(q) >= 9.2e18) {
        if (OnStepOverflow) OnStepOverflow();
        throw Exception("To small span");
    }
    return static_cast<double>(Trunc(q)) * S;
}

// Fixed steps return S itself. Calendar steps return the number of days from D to the first day of
// the next period, so a Month step from 1 February 2023 returns 28.
double ScaleMarkBuilder::StepIncrement(double S, TDateTime D) {
    const int n = YearsOfStep(S);
    if (S != ScaleStep::Month && S != ScaleStep::Quarter && S != ScaleStep::Year && n == 0) return S;
    int y, m, d;
    DecodeDate(D, y, m, d);
    TDateTime next;
    if (S == ScaleStep::Month)
        next = m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
    else if (S == ScaleStep::Quarter) {
        // First month of the next quarter: m = 11 gives 3 * 3 + 4 = 13, which rolls over to 1
        // January of the next year.
        const int first = 3 * ((m - 1) / 3) + 4;
        next = first > 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, first, 1);
    } else
        next = EncodeDate(y + (n > 0 ? n : 1), 1, 1);
    return next - D;
}

TDateTime ScaleMarkBuilder::StartOfWeek(TDateTime D) const {
    // Counts back from the whole day to the latest m_firstDayOfWeek. With first day 2 and a
    // Thursday (5), (5 - 2 + 7) % 7 = 3 days back; the + 7 keeps the remainder non-negative when
    // the weekday comes before the first day.
    const double day = static_cast<double>(Trunc(D));
    return day - (WeekdayOf(day) - m_firstDayOfWeek + 7) % 7;
}

TDateTime ScaleMarkBuilder::FirstWeekStart(TDateTime D, bool& StartsInYear) const {
    // Week 1 holds 1 January when that day falls 0 to 3 days after the first weekday; otherwise
    // week 1 begins at the first week start after it. Example: with Monday (2) first and 1 January
    // a Sunday (1), K = -1, so week 1 starts on Monday 2 January.
    const TDateTime J = EncodeDate(YearOf(D), 1, 1);
    const int K = WeekdayOf(J) - m_firstDayOfWeek;
    StartsInYear = 0 <= K && K <= 3;
    return StartsInYear ? StartOfWeek(J) : StartOfWeek(J + 7);
}

int ScaleMarkBuilder::WeekNumber(TDateTime D, bool& InNextYear) const {
    InNextYear = false;
    bool startsInYear;
    // Counts whole weeks since week 1 of D's year, plus one. A 53 becomes week 1 of the next year
    // when the year reached by D + 365 starts its week 1 inside that year, and InNextYear then
    // reports it.
    int N = static_cast<int>(Trunc((D - FirstWeekStart(D, startsInYear)) / 7)) + 1;
    if (N == 53) {
        FirstWeekStart(D + 365, startsInYear);
        if (startsInYear) {
            InNextYear = true;
            N = 1;
        }
    }
    return N;
}

int ScaleMarkBuilder::QuarterOf(TDateTime D) {
    int y, m, d;
    // Decodes the date 15 days later, so dates in the last 15 days of a quarter count for the next
    // one: 20 March reads as 4 April, which is quarter 2.
    DecodeDate(D + 15, y, m, d);
    return (m - 1) / 3 + 1;
}

std::string ScaleMarkBuilder::WeekText(const std::string& Fmt, bool Short, TDateTime D) const {
    // Without WeekNumbers the date is just formatted with Fmt. Otherwise the text is WeekPrefix
    // and the week number, led by the year in WeekYearFormat unless Short. A week that counts as
    // week 1 of the next year takes its year from D + 365.
    if (!WeekNumbers) return Formatted(Fmt, D);
    bool inNextYear;
    const int N = WeekNumber(D, inNextYear);
    if (inNextYear) D += 365;
    std::string result;
    if (!Short && !WeekYearFormat.empty()) result = Formatted(WeekYearFormat, D);
    result += WeekPrefix;
    result += IntToStr(N);
    return result;
}

std::string ScaleMarkBuilder::ShortLabel(TDateTime D, double S) const {
    if (S == ScaleStep::TenMilliseconds) return Formatted(DateFormat, D) + " " + Formatted(TimeFormat, D);
    if (S == ScaleStep::Second || S == ScaleStep::TenSeconds) return Formatted("SS", D);
    if (S == ScaleStep::Minute || S == ScaleStep::TenMinutes) return Formatted("NN", D);
    if (S == ScaleStep::Hour) return Formatted("HH", D);
    if (S == ScaleStep::Day) return Formatted("ddd", D);
    if (S == ScaleStep::Week) return WeekText(DateFormat, true, D);
    if (S == ScaleStep::Month) return Formatted("mmm", D);
    if (S == ScaleStep::Quarter) return QuarterPrefix + IntToStr(QuarterOf(D));
    // Year, the multi-year steps and any step value that none of the tests match all end up with
    // the two-digit year.
    return Formatted("yy", D);
}

std::string ScaleMarkBuilder::LongLabel(TDateTime D, double S) const {
    if (S == ScaleStep::TenMilliseconds) return Formatted(DateFormat, D) + " " + Formatted(TimeFormat, D);
    // Covers Second through Hour, since TenMilliseconds was handled above.
    if (S < ScaleStep::Day) return Formatted(TimeFormat, D);
    if (S == ScaleStep::Day) return Formatted("ddd", D);
    if (S == ScaleStep::Week) return WeekText(DateFormat, false, D);
    if (S == ScaleStep::Month) return Formatted("yyyy mmm", D);
    if (S == ScaleStep::Quarter) return Formatted("yyyy", D) + QuarterPrefix + IntToStr(QuarterOf(D));
    if (S == ScaleStep::Year) return Formatted("yyyy", D);
    // A period of n years ends on its own last year: 2000 - 2009.
    const int n = YearsOfStep(S);
    return Formatted("yyyy", D) + " - " + IntToStr(YearOf(D) + n - 1);
}

int ScaleMarkBuilder::UpperNumber(TDateTime D, double S) const {
    if (S == ScaleStep::TenMilliseconds) return 0;
    int h, mi, se, ms;
    DecodeTime(D, h, mi, se, ms);
    if (S == ScaleStep::Second) return se;
    if (S == ScaleStep::TenSeconds) return se / 10;
    if (S == ScaleStep::Minute) return mi;
    if (S == ScaleStep::TenMinutes) return mi / 10;
    if (S == ScaleStep::Hour) return h;
    if (S == ScaleStep::Week) {
        bool inNextYear;
        return WeekNumber(D, inNextYear);
    }
    if (S == ScaleStep::Quarter) return QuarterOf(D);
    int y, m, d;
    DecodeDate(D, y, m, d);
    // Day gives the day of the year counted from 0 on 1 January.
    if (S == ScaleStep::Day) return static_cast<int>(Round(D - EncodeDate(y, 1, 1)));
    if (S == ScaleStep::Month) return m;
    if (S == ScaleStep::Year) return y;
    // A multi-year step gives the year divided by n: 2013 with TenYears gives 201.
    return y / YearsOfStep(S);
}

void ScaleMarkBuilder::BuildRow(TimeAxis& Axis, TimeAxisHost& Host, bool Lower) {
    // Positions add up PixelDistance from each mark to the next, starting from Axis.Start() at 0,
    // so the aligned first mark may lie before 0. Because the loop tests the previous position,
    // the row ends with the first mark at or past Limit, which gives the last interval its end.
    const double Step = Lower ? Axis.LowerStep : Axis.UpperStep;
    std::vector<TScaleMark>& Row = Lower ? Axis.LowerMarks : Axis.UpperMarks;
    TDateTime PrevDate = Axis.Start();
    double PrevPos = 0;
    TDateTime D = AlignToStep(Step, Axis.Start());
    const double Limit = Host.AxisScaleLen() * Host.AxisPrintScale();
    while (PrevPos < Limit && Row.size() < RowLimit) {
        TScaleMark mark;
        mark.Kind = Lower ? 0 : 1;
        mark.Date = D;
        mark.Position = PrevPos + Axis.PixelDistance(PrevDate, D);
        if (Lower) {
            mark.Text = ShortLabel(D, Step);
            if (OnUserStringShort) OnUserStringShort(D, Step, mark.Text, mark.TextFont);
            if (OnUserStringShortSub) OnUserStringShortSub(D, Step, mark.SubText, mark.SubTextFont);
        } else {
            mark.Text = LongLabel(D, Step);
            if (OnUserStringLong) OnUserStringLong(D, Step, mark.Text, mark.TextFont);
        }
        PrevPos = mark.Position;
        PrevDate = D;
        // Realigning keeps calendar steps on period starts: from 2010, a TenYears step adds ten
        // years and aligns to 2020.
        const TDateTime next = AlignToStep(Step, D + StepIncrement(Step, D));
        mark.Hidden = Axis.VisibleDuration(mark.Date, next) == 0;
        Row.push_back(std::move(mark));
        if (!(next > D)) break; // no progress: the dates have run out of precision
        // No window reaches beyond the last date; a row laid out at a scale
        // that no longer holds (hidden time just grew) ends there too.
        if (D >= ScalerLastDate) break;
        D = next;
        if (Row.back().Hidden) {
            // Cross a long hidden stretch (a night, a weekend) in one jump
            // that stops three steps before its end.
            const int64_t N = Trunc((Axis.SkipHiddenForward(D) - D) / Step) - 3;
            if (N * Step > Step) D += N * Step;
        }
    }
}

void ScaleMarkBuilder::RebuildMarks(TimeAxis& Axis, TimeAxisHost& Host) {
    double B = 0;
    try {
        // Errors while clearing and choosing the steps come back as "Init", errors in the lower
        // row as "Middle:" followed by B, and errors in the upper row pass through unchanged.
        Axis.LowerMarks.clear();
        Axis.UpperMarks.clear();
        B = Host.AxisPixelLenToDate(PixelsForModeSwitch);
        // The negated test also returns on NaN. Both rows then stay empty and the previous steps
        // stay in place.
        if (!(B > 1e-50)) return;
        Axis.LowerStep = PickStep(B);
        Axis.UpperStep = PickStep(Axis.LowerStep);
        Axis.TenPixelDuration = Host.AxisPixelLenToDate(10);
    } catch (const std::exception&) {
        throw Exception("Init");
    }
    try {
        BuildRow(Axis, Host, true);
    } catch (const std::exception&) {
        throw Exception("Middle:" + FloatToStr(B));
    }
    BuildRow(Axis, Host, false);
    // FirstUpperNumber stays 0 unless the upper row has a mark.
    Axis.FirstUpperNumber = 0;
    if (!Axis.UpperMarks.empty())
        Axis.FirstUpperNumber = UpperNumber(Axis.UpperMarks.front().Date, Axis.UpperStep);
}

} // namespace kv
