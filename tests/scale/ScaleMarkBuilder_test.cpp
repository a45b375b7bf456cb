/*
 * Drives ScaleMarkBuilder through AxisFixture and checks its results. It picks lower and upper
 * step levels from the pixels a window gets, places marks on calendar boundaries, formats period,
 * quarter and week labels, marks hidden days, and lets user hooks replace texts and fonts. Each
 * axis case builds a fixture of a given pixel length and calls Show, which rebuilds the marks. The
 * test then reads LowerStep, UpperStep, LowerMarks and UpperMarks from the axis. The label and
 * week tests call the builder directly, without an axis.
 */
#include "scale/ScaleMarkBuilder.h"

#include <gtest/gtest.h>

#include "tests/scale/AxisFixture.h"

using namespace kv;

// Each case gives a length and a window, the steps expected for both rows, and the first lower
// label.
TEST(ScaleMarkBuilder, TheScaleChoosesTheLevels) {
    struct Case {
        int length;
        TDateTime start, stop;
        double lower, upper;
        const char* firstLowerText;
    };
    const TDateTime d0 = Day(2024, 1, 1); // a Monday
    const Case cases[] = {
        {700, d0, d0 + 7, ScaleStep::Day, ScaleStep::Week, "Mon"},
        {700, d0, d0 + 1, ScaleStep::Hour, ScaleStep::Day, "00"},
        {700, d0, d0 + 365, ScaleStep::Month, ScaleStep::Quarter, "Jan"},
        {700, d0, d0 + 700.0 / 15 / 24, ScaleStep::Day, ScaleStep::Week, "Mon"}, // 15 px = one hour exactly
        {1920, d0, d0 + 1.0 / 24, ScaleStep::Minute, ScaleStep::TenMinutes, "00"},
        {300, d0, d0 + 3650, ScaleStep::Year, ScaleStep::TenYears, "24"},
        {300, d0, d0 + 200000, ScaleStep::HundredYears, ScaleStep::HundredYears, "00"},
    };
    for (const Case& c : cases) {
        AxisFixture f(c.length);
        f.Show(c.start, c.stop);
        EXPECT_EQ(f.Axis.LowerStep, c.lower) << c.length << " " << c.stop - c.start;
        EXPECT_EQ(f.Axis.UpperStep, c.upper) << c.length << " " << c.stop - c.start;
        ASSERT_FALSE(f.Axis.LowerMarks.empty());
        EXPECT_EQ(f.Axis.LowerMarks.front().Text, c.firstLowerText);
        // The first lower mark lies at or before pixel 0.5, and the last marks of both rows lie at
        // or past the length, so the marks cover the whole axis.
        EXPECT_LE(f.Axis.LowerMarks.front().Position, 0.5);
        EXPECT_GE(f.Axis.LowerMarks.back().Position, c.length);
        EXPECT_GE(f.Axis.UpperMarks.back().Position, c.length);
    }
}

TEST(ScaleMarkBuilder, CalendarStepsFollowTheCalendar) {
    AxisFixture months(120);
    // 120 pixels from January 1 to noon on April 30 choose months. There are five lower marks, the
    // last one being May 1 just past the window.
    months.Show(Day(2024, 1, 1), Day(2024, 5, 1) - 0.5);
    ASSERT_EQ(months.Axis.LowerStep, ScaleStep::Month);
    const std::vector<TDateTime> firsts{Day(2024, 1, 1), Day(2024, 2, 1), Day(2024, 3, 1), Day(2024, 4, 1),
                                        Day(2024, 5, 1)};
    ASSERT_EQ(months.Axis.LowerMarks.size(), firsts.size());
    for (size_t i = 0; i < firsts.size(); ++i)
        EXPECT_EQ(months.Axis.LowerMarks[i].Date, firsts[i]) << i;
    ASSERT_EQ(months.Axis.UpperStep, ScaleStep::Quarter);
    EXPECT_EQ(months.Axis.UpperMarks[0].Text, "2024 Q1");
    EXPECT_EQ(months.Axis.UpperMarks[1].Text, "2024 Q2");
    EXPECT_EQ(months.Axis.UpperMarks[1].Date, Day(2024, 4, 1));
    // FirstUpperNumber is the quarter's number (1) for quarters and the year (2024) for years.
    EXPECT_EQ(months.Axis.FirstUpperNumber, 1);

    AxisFixture quarters(200);
    // Two years on 200 pixels choose quarters below and years above.
    quarters.Show(Day(2024, 1, 1), Day(2026, 1, 1));
    ASSERT_EQ(quarters.Axis.LowerStep, ScaleStep::Quarter);
    ASSERT_EQ(quarters.Axis.UpperStep, ScaleStep::Year);
    std::vector<TDateTime> expected;
    for (int y : {2024, 2025})
        for (int m : {1, 4, 7, 10})
            expected.push_back(Day(y, m, 1));
    expected.push_back(Day(2026, 1, 1));
    std::vector<TDateTime> dates;
    for (const TScaleMark& m : quarters.Axis.LowerMarks)
        dates.push_back(m.Date);
    dates.resize(expected.size()); // the row may end one mark beyond the far end
    EXPECT_EQ(dates, expected);
    EXPECT_EQ(quarters.Axis.UpperMarks[1].Text, "2025");
    EXPECT_EQ(quarters.Axis.FirstUpperNumber, 2024);
}

TEST(ScaleMarkBuilder, PeriodsOfYearsEndOnTheirOwnLastYear) {
    ScaleMarkBuilder b;
    struct Case {
        TDateTime date;
        double step;
        const char* text;
    };
    // Ten, twenty and hundred-year periods end on their own last year, for example 2000 to 2009.
    for (Case c : {Case{Day(2000, 1, 1), ScaleStep::TenYears, "2000 - 2009"},
                   Case{Day(1990, 1, 1), ScaleStep::TenYears, "1990 - 1999"},
                   Case{Day(2000, 1, 1), ScaleStep::TwentyYears, "2000 - 2019"},
                   Case{Day(1900, 1, 1), ScaleStep::HundredYears, "1900 - 1999"}})
        EXPECT_EQ(b.LongLabel(c.date, c.step), c.text);
}

TEST(ScaleMarkBuilder, WeekNumbersFollowTheFirstWeekRule) {
    ScaleMarkBuilder b; // weeks start on Monday
    struct Case {
        TDateTime date;
        int week;
        bool inNextYear;
    };
    // 2004-12-27 still counts as week 53 of 2004. 2008-12-29 is week 1 of the next year, so inNext
    // must come back true.
    for (Case c : {Case{Day(2005, 1, 3), 1, false}, Case{Day(2004, 12, 27), 53, false},
                   Case{Day(2008, 12, 29), 1, true}, Case{Day(2005, 6, 6), 23, false},
                   Case{Day(2024, 1, 1), 1, false}}) {
        // inNext starts as the opposite of the expected value, so the check proves that WeekNumber
        // writes it.
        bool inNext = !c.inNextYear;
        EXPECT_EQ(b.WeekNumber(c.date, inNext), c.week) << c.date;
        EXPECT_EQ(inNext, c.inNextYear) << c.date;
    }
    b.WeekNumbers = true;
    // With true the year is left out, giving " w 23". With false the year is prefixed, and for
    // 2008-12-29 that is the week's year, 2009, not the date's year.
    EXPECT_EQ(b.WeekText("", true, Day(2005, 6, 6)), " w 23");
    EXPECT_EQ(b.WeekText("", false, Day(2005, 6, 6)), "2005 w 23");
    EXPECT_EQ(b.WeekText("", false, Day(2008, 12, 29)), "2009 w 1");
}

TEST(ScaleMarkBuilder, FirstDayOfWeekOutsideTheWeekIsClamped) {
    ScaleMarkBuilder b;
    // Values below 1 clamp to 1 and values above 7 clamp to 7. StartOfWeek then returns that
    // weekday within the six days up to and including January 3.
    for (int value : {0, -3, 8, 1000}) {
        b.SetFirstDayOfWeek(value);
        EXPECT_EQ(b.FirstDayOfWeek(), value < 1 ? 1 : 7);
        const TDateTime start = b.StartOfWeek(Day(2024, 1, 3));
        EXPECT_EQ(DayOfWeek(start), b.FirstDayOfWeek());
        EXPECT_LE(Day(2024, 1, 3) - start, 6);
    }
}

// In a week with Saturday and Sunday hidden, those marks stay in the row but are flagged Hidden.
// DayOfWeek gives them 7 and 1, and the Monday at the end stays shown.
TEST(ScaleMarkBuilder, HiddenWeekendMarksKeepTheirPlaceButAreHidden) {
    AxisFixture f(700);
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Axis.SetHiddenDays(DayBit(thdSAT) | DayBit(thdSUN));
    ASSERT_EQ(f.Axis.LowerStep, ScaleStep::Day);
    int hidden = 0;
    for (const TScaleMark& m : f.Axis.LowerMarks) {
        const int dow = DayOfWeek(m.Date);
        EXPECT_EQ(m.Hidden, dow == 1 || dow == 7) << m.Date;
        hidden += m.Hidden;
    }
    EXPECT_EQ(hidden, 2);
}

// 1920 pixels over ten hours choose ten-minute steps. Hiding all hours but 9 and 10 stretches the
// window over about five days, yet the hidden nights must not each get a row of marks.
TEST(ScaleMarkBuilder, LongHiddenStretchesAreCrossedInAJump) {
    AxisFixture f(1920);
    f.Show(At(2024, 1, 1, 8), At(2024, 1, 1, 18));
    f.Axis.SetHiddenHours(0xFFFFFFu & ~((1u << 9) | (1u << 10))); // only 09:00-11:00 visible
    ASSERT_EQ(f.Axis.LowerStep, ScaleStep::TenMinutes);
    // Five days of ten-minute marks would be 720; each night is crossed three steps before its end.
    EXPECT_LT(f.Axis.LowerMarks.size(), 200u);
}

TEST(ScaleMarkBuilder, HooksReplaceTextsAndFonts) {
    AxisFixture f(700);
    // The short hook wraps the text and swaps the font. The sub hook writes DayOfWeek, which is 2
    // for Monday January 1. The long hook receives the step and names the week.
    f.Marks.OnUserStringShort =
        TOnUserStringEvent::Closure([](TDateTime, TDateTime, std::string& s, TScalerFont& font) {
            s = "<" + s + ">";
            font = sTextFont2;
        });
    f.Marks.OnUserStringShortSub = TOnUserStringEvent::Closure(
        [](TDateTime d, TDateTime, std::string& s, TScalerFont&) { s = std::to_string(DayOfWeek(d)); });
    f.Marks.OnUserStringLong =
        TOnUserStringEvent::Closure([](TDateTime, TDateTime step, std::string& s, TScalerFont& font) {
            s = step == ScaleStep::Week ? "week" : "?";
            font = sTextFont3;
        });
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    EXPECT_EQ(f.Axis.LowerMarks[0].Text, "<Mon>");
    EXPECT_EQ(f.Axis.LowerMarks[0].TextFont, sTextFont2);
    EXPECT_EQ(f.Axis.LowerMarks[0].SubText, "2");
    EXPECT_EQ(f.Axis.UpperMarks[0].Text, "week");
    EXPECT_EQ(f.Axis.UpperMarks[0].TextFont, sTextFont3);
}

// With PixelsForModeSwitch at zero no level can be chosen, so both rows stay empty.
TEST(ScaleMarkBuilder, NoPixelsGiveNoMarks) {
    AxisFixture f(700);
    f.Marks.PixelsForModeSwitch = 0;
    f.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    EXPECT_TRUE(f.Axis.LowerMarks.empty());
    EXPECT_TRUE(f.Axis.UpperMarks.empty());
}
