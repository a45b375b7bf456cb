/*
 * Tests TSnapHandler, which rounds times in days (TDateTime) to grids counted from each midnight.
 * EffectiveSnap widens a step to whole steps per pixel, and SnapRange snaps the start and the stop
 * by their own steps when each side is on. SnapMove moves a range and keeps its length, SnapToGrid
 * snaps one value, and SnapDays turns shifts of more than half a day into whole days. The tests
 * rely on the defaults of a start every 5 minutes and a stop every hour, with both sides on.
 * Results are compared as millisecond text, so floating error below that resolution does not fail
 * a case.
 */
#include "paint/TSnapHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/DateFormat.h"

using namespace kv;

namespace {

// Steps are fractions of a day, because TDateTime counts days.
constexpr double kMinute = 1.0 / MinsPerDay;
constexpr double kHour = 1.0 / HoursPerDay;
const TDateTime kDay = EncodeDate(2024, 3, 15);

TDateTime At(int hour, int minute, int second = 0) {
    // Seconds since midnight divided by the seconds in a day; for example At(8, 7) is kDay + 29220
    // / 86400.
    return kDay + (hour * 3600 + minute * 60 + second) / double(SecsPerDay);
}

// Compared as text to the millisecond: the platform's own resolution.
std::string Text(TDateTime t) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t);
}

} // namespace

// The step becomes K whole snaps, where K is pixelSpan / snap rounded half to even and at least 1.
// For example, 12 minutes per pixel over 5-minute snaps is 2.4, so K = 2 and the step is 10
// minutes. A pixel span of zero, below zero or NaN leaves the snap as it is.
TEST(SnapHandler, EffectiveSnapCoarsensToWholeStepsPerPixel) {
    struct Case {
        double pixelSpan, snap, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Case c : {
             Case{25 * kMinute, 5 * kMinute, 25 * kMinute},   // K = 5
             Case{12 * kMinute, 5 * kMinute, 10 * kMinute},   // 2.4 rounds to 2
             Case{12.5 * kMinute, 5 * kMinute, 10 * kMinute}, // 2.5 goes to the even 2
             Case{17.5 * kMinute, 5 * kMinute, 20 * kMinute}, // 3.5 goes to the even 4
             Case{1 * kMinute, 5 * kMinute, 5 * kMinute},
             Case{0, 5 * kMinute, 5 * kMinute},
             Case{-30 * kMinute, 5 * kMinute, 5 * kMinute},
             Case{nan, 5 * kMinute, 5 * kMinute},
         }) {
        TSnapHandler snap;
        snap.PixelSpan = c.pixelSpan;
        // The failure message gives the pixel span in minutes.
        EXPECT_NEAR(snap.EffectiveSnap(c.snap), c.expected, 1e-12) << c.pixelSpan / kMinute;
    }
}

// Halves go to the even grid point. 10:30 on the hourly grid is 10.5 hours, which goes to 10, and
// 11:30 goes to 12. 08:07:30 is 97.5 five-minute steps and goes to 98, which is 08:10; 08:02:30 is
// 96.5 and goes to 96, which is 08:00. A stop at 23:31 reaches the next day's midnight.
TEST(SnapHandler, SnapRangeAnchorsBothGridsAtMidnightWithHalvesToEven) {
    struct Case {
        TDateTime start, stop;
        std::string expectedStart, expectedStop;
    };
    TSnapHandler snap; // start every 5 minutes, stop every hour
    for (Case c : {
             Case{At(8, 0), At(10, 29), "2024-03-15 08:00:00.000", "2024-03-15 10:00:00.000"},
             Case{At(8, 0), At(10, 31), "2024-03-15 08:00:00.000", "2024-03-15 11:00:00.000"},
             Case{At(8, 0), At(10, 30), "2024-03-15 08:00:00.000", "2024-03-15 10:00:00.000"},
             Case{At(8, 0), At(11, 30), "2024-03-15 08:00:00.000", "2024-03-15 12:00:00.000"},
             Case{At(8, 7, 30), At(23, 31), "2024-03-15 08:10:00.000", "2024-03-16 00:00:00.000"},
             Case{At(8, 2, 30), At(0, 29), "2024-03-15 08:00:00.000", "2024-03-15 00:00:00.000"},
         }) {
        TDateTime start = c.start, stop = c.stop;
        snap.SnapRange(start, stop);
        EXPECT_EQ(Text(start), c.expectedStart) << Text(c.start);
        EXPECT_EQ(Text(stop), c.expectedStop) << Text(c.stop);
    }
}

// A 7-minute step does not divide a 1440-minute day, so only a grid counted from midnight gives
// the same point every day. 10:00 is 85.7 steps and rounds to 86, which is 602 minutes, 10:02.
TEST(SnapHandler, GridCountsFromMidnightOfEachDayNotFromTheEpoch) {
    TSnapHandler snap;
    snap.LengthSnapONOFF = false;
    snap.StartSnap = 7 * kMinute; // 1440 is no multiple of 7
    for (int dayOffset : {0, 1, 2, 365}) {
        TDateTime start = At(10, 0) + dayOffset, stop = At(11, 0);
        snap.SnapRange(start, stop);
        // The day offset is taken off again, so one expected text serves every day.
        EXPECT_EQ(Text(start - dayOffset), "2024-03-15 10:02:00.000") << dayOffset; // 86 x 7 minutes
        EXPECT_EQ(Text(stop), "2024-03-15 11:00:00.000") << "the stop side is off";
    }
}

// StartSnapONOFF and LengthSnapONOFF each switch only their own side: 08:07 goes to 08:05 on the
// 5-minute grid, and 10:29 goes to 10:00 on the hourly grid.
TEST(SnapHandler, EachSideSnapsOnlyWhenSwitchedOn) {
    struct Case {
        bool startOn, stopOn;
        std::string expectedStart, expectedStop;
    };
    for (Case c : {Case{false, false, "2024-03-15 08:07:00.000", "2024-03-15 10:29:00.000"},
                   Case{true, false, "2024-03-15 08:05:00.000", "2024-03-15 10:29:00.000"},
                   Case{false, true, "2024-03-15 08:07:00.000", "2024-03-15 10:00:00.000"}}) {
        TSnapHandler snap;
        snap.StartSnapONOFF = c.startOn;
        snap.LengthSnapONOFF = c.stopOn;
        TDateTime start = At(8, 7), stop = At(10, 29);
        snap.SnapRange(start, stop);
        EXPECT_EQ(Text(start), c.expectedStart);
        EXPECT_EQ(Text(stop), c.expectedStop);
    }
}

// Steps of zero, below zero, NaN or infinity leave both results exactly as they were, even with a
// pixel span that would widen a valid step.
TEST(SnapHandler, ZeroNegativeOrUndefinedStepsMeanNoSnapping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double step : {0.0, -5 * kMinute, nan, inf}) {
        TSnapHandler snap;
        snap.StartSnap = snap.LengthSnap = step;
        snap.PixelSpan = 25 * kMinute;
        TDateTime start = At(8, 7), stop = At(10, 29);
        snap.SnapRange(start, stop);
        EXPECT_EQ(start, At(8, 7)) << step;
        EXPECT_EQ(stop, At(10, 29)) << step;
        snap.SnapMove(start, stop);
        EXPECT_EQ(start, At(8, 7)) << step;
        EXPECT_EQ(stop, At(10, 29)) << step;
    }
}

// Dates far outside the calendar and steps too fine to count in stay where
// they are or land on a finite grid point near them; nothing becomes infinite.
TEST(SnapHandler, FarDatesAndVanishingStepsStayFinite) {
    // The smallest subnormal double, a step so fine that a count of such steps overflows.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        TDateTime value;
        TDateTime step;
    } cases[] = {{1e300, 5 * kMinute}, {-1e300, 5 * kMinute}, {3e15 + 0.25, kHour}, {-2e6 - 0.3, kHour},
                 {At(8, 7), tiny},     {At(8, 7), 1e-310},    {-1e300, tiny},       {At(8, 7), 1e300}};
    for (const auto& c : cases) {
        const TDateTime snapped = TSnapHandler::SnapToGrid(c.value, c.step);
        EXPECT_TRUE(std::isfinite(snapped)) << c.value << " on " << c.step;
        // The snapped value stays within one step of the input, or within one day when the step is
        // shorter than a day.
        EXPECT_LE(std::fabs(snapped - c.value), std::max(c.step, 1.0)) << c.value << " on " << c.step;
    }
}

// 08:07-09:00 moved by two minutes gives 08:09-09:02. The start snaps to 08:10, and the stop
// follows by the same 3 minutes to 09:03, unless LengthSnapOnMoveONOFF also snaps the stop to
// 09:00 on the hourly grid.
TEST(SnapHandler, SnapMoveKeepsTheLengthUnlessTheStopSnapsToo) {
    struct Case {
        bool lengthSnapOnMove;
        std::string expectedStart, expectedStop;
    };
    for (Case c : {Case{false, "2024-03-15 08:10:00.000", "2024-03-15 09:03:00.000"},
                   Case{true, "2024-03-15 08:10:00.000", "2024-03-15 09:00:00.000"}}) {
        TSnapHandler snap;
        snap.LengthSnapOnMoveONOFF = c.lengthSnapOnMove;
        // 08:07-09:00 moved by two minutes.
        TDateTime start = At(8, 9), stop = At(9, 2);
        snap.SnapMove(start, stop);
        EXPECT_EQ(Text(start), c.expectedStart) << c.lengthSnapOnMove;
        EXPECT_EQ(Text(stop), c.expectedStop) << c.lengthSnapOnMove;
    }
}

// Each side is compared with its old value. When both sides move by more than 12 hours, they move
// by the nearest whole number of days instead: 13:10 becomes 1 day and 1.6 days becomes 2. Shifts
// of 11 hours or exactly 12 hours stay as they were, and a shift of the start alone, as in a
// resize, is left as it is.
TEST(SnapHandler, SnapDaysTurnsMovesOverHalfADayIntoWholeDays) {
    struct Case {
        double startShift, stopShift, expectedStartShift, expectedStopShift;
    };
    const double move = 13 * kHour + 10 * kMinute;
    for (Case c : {
             Case{move, move, 1, 1}, Case{-move, -move, -1, -1}, Case{1.6, 1.6, 2, 2},
             Case{11 * kHour, 11 * kHour, 11 * kHour, 11 * kHour}, // within half a day: as it was
             Case{12 * kHour, 12 * kHour, 12 * kHour, 12 * kHour}, // exactly half a day is not more
             Case{move, 0, move, 0},                               // a resize at the start only
         }) {
        TSnapHandler snap;
        const TDateTime oldStart = At(8, 7), oldStop = At(9, 0);
        TDateTime start = oldStart + c.startShift, stop = oldStop + c.stopShift;
        snap.SnapDays(start, stop, oldStart, oldStop);
        EXPECT_EQ(Text(start), Text(oldStart + c.expectedStartShift)) << c.startShift;
        EXPECT_EQ(Text(stop), Text(oldStop + c.expectedStopShift)) << c.stopShift;
    }
}
