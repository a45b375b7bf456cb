/*
 * Checks TimeAxis through AxisFixture, whose Show sets the window and rebuilds the marks. The
 * tests cover how dates map to pixels and back, how hidden weekdays and hours take no pixels, how
 * setters clamp or refuse a window, and how zoom and resize keep a date or the scale. Hiding time
 * keeps Start and Scale, moves Stop and sets ChangePending. Two tests draw random windows and
 * hidden sets from fixed seeds and check properties of the mapping against plain sums.
 */
#include "scale/TimeAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/scale/AxisFixture.h"

using namespace kv;

namespace {

// Day bits for Saturday and Sunday.
constexpr TkvHiddenDays Weekend = DayBit(thdSAT) | DayBit(thdSUN);

// Sets hour bits from and to inclusive; Hours(0, 7) hides midnight to 08:00.
TkvHiddenHours Hours(int from, int to) {
    TkvHiddenHours set = 0;
    for (int h = from; h <= to; ++h)
        set |= TkvHiddenHours{1} << h;
    return set;
}

} // namespace

// Scale is days per pixel, for example 7 / 700 = 0.01. Each whole multiple of it maps back to its
// exact pixel, even 20 pixels outside the window.
TEST(TimeAxis, WithoutHiddenTimeEveryScaleStepIsOnePixel) {
    struct Case {
        int length;
        TDateTime start, stop;
    };
    for (Case c :
         {Case{700, Day(2024, 1, 1), Day(2024, 1, 8)}, Case{1920, Day(2024, 3, 1), Day(2025, 3, 1)},
          Case{333, At(2024, 5, 5, 10), At(2024, 5, 5, 11)}, Case{45, Day(1950, 1, 1), Day(2050, 1, 1)}}) {
        AxisFixture f(c.length);
        f.Show(c.start, c.stop);
        const double scale = f.Axis.Scale();
        EXPECT_DOUBLE_EQ(scale, (c.stop - c.start) / c.length);
        for (int k = -20; k <= c.length + 20; k += 7)
            ASSERT_EQ(f.Axis.DateToPixel(c.start + k * scale), k) << c.length << " k=" << k;
    }
}

TEST(TimeAxis, HiddenNightMakesAnOvernightItemTwoVisibleHoursLong) {
    AxisFixture f(1000);
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    // Visible time runs 08:00 to 18:00. From 17:00 to 09:00 the next day, one hour shows on each
    // side, two hours in all, and pixel rounding allows a difference of one.
    f.Axis.SetHiddenHours(Hours(0, 7) | Hours(18, 23));
    EXPECT_NEAR(f.Axis.VisibleDuration(At(2024, 1, 2, 17), At(2024, 1, 3, 9)), 2.0 / 24, 1e-12);
    const int overnight = f.Axis.DateToPixel(At(2024, 1, 3, 9)) - f.Axis.DateToPixel(At(2024, 1, 2, 17));
    const int twoHours = f.Axis.DateToPixel(At(2024, 1, 2, 12)) - f.Axis.DateToPixel(At(2024, 1, 2, 10));
    EXPECT_NEAR(overnight, twoHours, 1);
    EXPECT_GT(overnight, 0);
}

TEST(TimeAxis, HidingEveryDayOrEveryHourLeavesTheSetEmpty) {
    AxisFixture f;
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Axis.SetHiddenDays(Weekend);
    // Hiding all seven days (0x7F) or all 24 hours empties the set instead of leaving no visible
    // time.
    f.Axis.SetHiddenDays(0x7F);
    EXPECT_EQ(f.Axis.HiddenDays(), 0);
    EXPECT_EQ(f.Axis.HiddenDayCount(), 0);
    f.Axis.SetHiddenHours(Hours(0, 23));
    EXPECT_EQ(f.Axis.HiddenHours(), 0u);
    EXPECT_EQ(f.Axis.HiddenHourCount(), 0);
    EXPECT_NEAR(f.Axis.VisibleSpan(), f.Axis.Stop() - f.Axis.Start(), 1e-9);
}

TEST(TimeAxis, HidingTheWeekendKeepsStartAndScaleAndMovesStop) {
    AxisFixture f(700);
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    ASSERT_DOUBLE_EQ(f.Axis.Scale(), 0.01);
    // 700 pixels at 0.01 still hold seven visible days. With the weekend hidden, those run to
    // January 10, and Saturday and Sunday share one pixel.
    f.Axis.SetHiddenDays(Weekend);
    EXPECT_EQ(f.Axis.Start(), Day(2024, 1, 1));
    EXPECT_NEAR(f.Axis.Stop(), Day(2024, 1, 10), 0.01);
    EXPECT_NEAR(f.Axis.Scale(), 0.01, 1e-6);
    EXPECT_EQ(f.Axis.DateToPixel(Day(2024, 1, 6)), f.Axis.DateToPixel(Day(2024, 1, 8)))
        << "the weekend takes no pixels";
    EXPECT_TRUE(f.Axis.ChangePending);
}

TEST(TimeAxis, PixelOnALowerMarkAnswersThatMarksDate) {
    AxisFixture f(700);
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    // A pixel on a lower mark answers that mark's date exactly: pixel 100 × k gives January 1 + k.
    for (int k = 0; k <= 7; ++k)
        EXPECT_DOUBLE_EQ(f.Axis.PixelToDate(100 * k), Day(2024, 1, 1) + k) << k;
}

TEST(TimeAxis, PixelsOutsideTheMarksExtrapolateFromStartAndStop) {
    for (int length : {700, 480}) {
        AxisFixture f(length);
        // Midnight marks put the first mark before pixel 0. Pixels before the first mark
        // extrapolate from Start and pixels after the last extrapolate from Stop.
        f.Show(At(2024, 1, 1, 6), At(2024, 1, 8, 6)); // marks at midnight: the first one lies before 0
        const double scale = f.Axis.Scale();
        const int beforeFirst = static_cast<int>(std::floor(f.Axis.LowerMarks.front().Position)) - 5;
        EXPECT_DOUBLE_EQ(f.Axis.PixelToDate(beforeFirst), f.Axis.Start() + beforeFirst * scale);
        const int afterLast = static_cast<int>(std::ceil(f.Axis.LowerMarks.back().Position)) + 5;
        EXPECT_DOUBLE_EQ(f.Axis.PixelToDate(afterLast), f.Axis.Stop() + (afterLast - length) * scale);
    }
}

TEST(TimeAxis, SettersClampTheWindow) {
    struct Case {
        const char* what;
        TDateTime minStart, maxStop;
        void (*change)(TimeAxis&);
        // NAN marks a case whose stop is not checked.
        TDateTime expectStart, expectStop; // NAN: unchecked
    };
    const TDateTime s0 = Day(2024, 1, 1), s1 = Day(2024, 1, 8);
    const Case cases[] = {
        {"negative start", 0, ScalerLastDate, [](TimeAxis& a) { a.SetStart(-5); }, 0, NAN},
        {"start below the lower limit", Day(2023, 1, 1), ScalerLastDate,
         [](TimeAxis& a) { a.SetStart(Day(2000, 1, 1)); }, Day(2023, 1, 1) - 3.5, NAN},
        {"stop beyond 4000-01-01", 0, ScalerLastDate, [](TimeAxis& a) { a.SetStop(800000); }, s0,
         ScalerLastDate},
        {"stop beyond the upper limit", 0, Day(2024, 2, 1), [](TimeAxis& a) { a.SetStop(Day(2025, 1, 1)); },
         s0, Day(2024, 2, 1) + 3.5},
        {"a five-second window is refused", 0, ScalerLastDate,
         [](TimeAxis& a) { a.SetScale(5.0 / 86400 / 700); }, s0, s1},
        {"a negative scale is refused", 0, ScalerLastDate, [](TimeAxis& a) { a.SetScale(-1); }, s0, s1},
    };
    for (const Case& c : cases) {
        AxisFixture f(700);
        f.Show(s0, s1);
        f.Axis.SetMinStart(c.minStart);
        f.Axis.SetMaxStop(c.maxStop);
        c.change(f.Axis);
        EXPECT_NEAR(f.Axis.Start(), c.expectStart, 1e-6) << c.what;
        if (!std::isnan(c.expectStop)) {
            EXPECT_NEAR(f.Axis.Stop(), c.expectStop, 1e-6) << c.what;
        }
    }
}

TEST(TimeAxis, StartKeepsTheSpanAndAnUnchangedStartOwesNothing) {
    AxisFixture f(700);
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    // Setting the same start marks no change and invalidates nothing. A new start keeps the
    // seven-day span, so stop moves along with it.
    f.Axis.SetStart(Day(2024, 1, 1));
    EXPECT_FALSE(f.Axis.ChangePending);
    EXPECT_EQ(f.Invalidations, 0);
    f.Axis.SetStart(Day(2024, 2, 1));
    EXPECT_DOUBLE_EQ(f.Axis.Stop(), Day(2024, 2, 8));
    EXPECT_TRUE(f.Axis.ChangePending);
}

TEST(TimeAxis, ZoomKeepsTheDateUnderThePixelUnlessRefused) {
    AxisFixture f(700);
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    const TDateTime pressed = Day(2024, 1, 4);
    // Zooming to 0.02 at pixel 300 keeps January 4 under that pixel. When AxisLimitScaling
    // refuses, start and scale stay as they were.
    f.Axis.ZoomAt(300, 0.02, pressed);
    EXPECT_NEAR(f.Axis.Scale(), 0.02, 1e-9);
    EXPECT_EQ(f.Axis.DateToPixel(pressed), 300);

    f.RefuseZoom = true;
    const TDateTime start = f.Axis.Start();
    f.Axis.ZoomAt(300, 0.005, pressed);
    EXPECT_DOUBLE_EQ(f.Axis.Start(), start);
    EXPECT_NEAR(f.Axis.Scale(), 0.02, 1e-9);
}

TEST(TimeAxis, ResizeKeepsTheScaleUnlessStopWasSet) {
    for (bool stopSet : {false, true}) {
        AxisFixture f(500);
        f.Show(Day(2024, 1, 1), Day(2024, 1, 6));
        f.Axis.ResizePending = true;
        // The first paint applies the resize and records the stop it painted.
        f.Axis.ApplyPendingResize(); // the first paint
        f.Axis.StopAtLastPaint = f.Axis.Stop();
        if (stopSet) f.Axis.SetStop(Day(2024, 1, 11));
        const TDateTime stop = f.Axis.Stop();
        // 500 pixels over five days give 0.01. Doubling to 1000 keeps 0.01 and stretches the stop
        // to January 11, unless SetStop moved the stop after the paint; then that stop is kept.
        f.Length = 1000;
        f.Axis.ResizePending = true;
        f.Axis.ApplyPendingResize();
        if (stopSet)
            EXPECT_DOUBLE_EQ(f.Axis.Stop(), stop);
        else {
            EXPECT_NEAR(f.Axis.Scale(), 0.01, 1e-12);
            EXPECT_NEAR(f.Axis.Stop(), Day(2024, 1, 11), 1e-9);
        }
    }
}

TEST(TimeAxis, ResizeOfAWindowPaintedWithoutPixelsKeepsItsDates) {
    AxisFixture f(0);
    // A window first painted at zero length keeps its dates when pixels appear: seven days on 700
    // pixels give 0.01.
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Axis.ResizePending = true;
    f.Axis.ApplyPendingResize();
    f.Axis.StopAtLastPaint = f.Axis.Stop();
    f.Length = 700;
    f.Axis.ResizePending = true;
    f.Axis.ApplyPendingResize();
    EXPECT_DOUBLE_EQ(f.Axis.Stop(), Day(2024, 1, 8));
    EXPECT_DOUBLE_EQ(f.Axis.Scale(), 0.01);
}

TEST(TimeAxis, EmptyOrInvertedWindowsHaveNoScaleAndNoMarks) {
    AxisFixture f(700);
    // An inverted window has scale 0, so every date maps to pixel 0 and no marks are built. A zero
    // length behaves the same.
    f.Show(Day(2024, 1, 8), Day(2024, 1, 1));
    EXPECT_EQ(f.Axis.Scale(), 0);
    EXPECT_EQ(f.Axis.DateToPixel(Day(2024, 1, 3)), 0);
    EXPECT_TRUE(f.Axis.LowerMarks.empty());
    AxisFixture none(0);
    none.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    EXPECT_EQ(none.Axis.Scale(), 0);
    EXPECT_TRUE(none.Axis.UpperMarks.empty());
}

// Random windows, lengths and hidden time: the mapping is monotone, hidden
// time takes no pixels and a pixel's date maps back to that pixel's time.
TEST(TimeAxis, MappingPropertiesHoldForRandomWindows) {
    // A fixed seed makes the random rounds repeat exactly.
    std::mt19937 rng(20240101);
    std::uniform_real_distribution<double> startDist(Day(1990, 1, 1), Day(2030, 1, 1));
    std::uniform_real_distribution<double> spanDist(-2, 3.5); // 10^x days: 15 min .. 8 years
    for (int round = 0; round < 60; ++round) {
        // Lengths range from 200 to 1999 pixels.
        AxisFixture f(200 + static_cast<int>(rng() % 1800));
        const TDateTime start = startDist(rng);
        f.Show(start, start + std::pow(10.0, spanDist(rng)));
        const bool withHours = rng() % 2, withDays = rng() % 2;
        // rng() % 0x7F gives 0 to 126, so all seven days are never hidden at once.
        if (withDays) f.Axis.SetHiddenDays(static_cast<TkvHiddenDays>(rng() % 0x7F));
        if (withHours) f.Axis.SetHiddenHours(Hours(0, 6) | Hours(19, 23));
        const double scale = f.Axis.Scale();
        ASSERT_GT(scale, 0);
        // The first comparison value lies one scale step before the sampled range, which starts
        // four steps before Start.
        int previous = f.Axis.DateToPixel(f.Axis.Start() - 5 * scale);
        // About a thousand samples cross the window, plus four pixels on each side.
        const double step = (f.Axis.Stop() - f.Axis.Start()) / 997;
        for (TDateTime d = f.Axis.Start() - 4 * scale; d < f.Axis.Stop() + 4 * scale; d += step) {
            const int p = f.Axis.DateToPixel(d);
            ASSERT_GE(p, previous) << "monotone, round " << round;
            previous = p;
            const bool hidden =
                f.Axis.IsHiddenWeekday(d) || f.Axis.IsHiddenHour(static_cast<unsigned>(Frac(d) * 24));
            if (hidden) {
                // A hidden moment must share the pixel of the next visible moment.
                EXPECT_EQ(p, f.Axis.DateToPixel(f.Axis.SkipHiddenForward(d)))
                    << "hidden time takes no pixels";
                continue;
            }
            // Only pixels inside the axis are mapped back.
            if (p < 0 || p >= f.Length) continue;
            const TDateTime back = f.Axis.PixelToDate(p);
            // Going from a date to its pixel and back may move the date by at most one pixel's
            // worth of visible time, with 1% and 2e-8 of slack.
            EXPECT_LE(std::fabs(f.Axis.VisibleDuration(d, back)), scale * 1.01 + 2e-8)
                << "round " << round << " pixel " << p;
        }
    }
}

// The visible part of a stretch of one day against a plain sum over its hours,
// for random hidden hours: the per-day count that every conversion runs.
TEST(TimeAxis, VisibleInDayMatchesASumOverTheHours) {
    AxisFixture f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const TDateTime monday = Day(2024, 1, 1), sunday = Day(2024, 1, 7);
    for (int round = 0; round < 2000; ++round) {
        // A random 24-bit mask of hidden hours, with Sunday always hidden.
        const TkvHiddenHours hidden = rng() & 0xFFFFFFu;
        f.Axis.SetHiddenHours(hidden);
        f.Axis.SetHiddenDays(DayBit(thdSUN));
        // Whole hours now and then: the edges of the hour arithmetic.
        const double S = round % 4 == 0 ? (rng() % 24) / 24.0 : unit(rng);
        // L is the length: a whole number of hours every third round, otherwise at most 1 − S.
        const double L = round % 3 == 0 ? (rng() % 24) / 24.0 : unit(rng) * (1 - S);
        double expected = 0;
        for (int h = 0; h < 24; ++h)
            if (!f.Axis.IsHiddenHour(h))
                expected += std::max(0.0, std::min(S + L, (h + 1) / 24.0) - std::max(S, h / 24.0));
        // A mask of no hours or all 24 leaves the set empty, so the whole length is visible.
        if (f.Axis.HiddenHourCount() == 0) expected = L;
        SCOPED_TRACE(testing::Message() << "hidden " << std::hex << f.Axis.HiddenHours() << std::dec << " S "
                                        << S << " L " << L);
        // Allows two milliseconds of rounding.
        EXPECT_NEAR(f.Axis.VisibleInDay(monday + S, S, L), expected, 2 * OneMillisecond);
        // On the hidden Sunday nothing is visible, whatever the hours.
        EXPECT_EQ(f.Axis.VisibleInDay(sunday + S, S, L), 0) << "a hidden weekday";
    }
}
