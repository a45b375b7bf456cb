/*
 * Tests date formatting and parsing in both directions. FormatDateTime expands format tokens
 * against a TFormatSettings, taken either from a named locale or from the process-wide current
 * locale. StrToDate, StrToTime and StrToDateTime read text back in a locale's field order and
 * separators, and throw EConvertError on anything that does not parse. The parsing tests run under
 * a VirtualClock, so inputs without a year take one from a fixed day. The last test ties both
 * halves together: it writes a value with DateTimeToStr and reads it back in each supported
 * locale.
 */
#include "platform/rtl/DateFormat.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// One format string and the exact text it must produce for kSample; the format is streamed as the
// failure message, so a broken case names itself.
struct FormatCase {
    const char* format;
    const char* expected;
};

// Sunday 2023-03-05 14:07:09.045, formatted in en-US unless a case says otherwise.
const TDateTime kSample = EncodeDate(2023, 3, 5) + EncodeTime(14, 7, 9, 45);

// Upper-case tokens act like their lower-case forms here. "YYMMDD" gives 230305 because that MM is
// a month, while in "HH:MM:SS" the same MM follows HH and gives minutes, 07.
TEST(FormatDateTime, ScaleAndHintFormats) {
    const FormatCase cases[] = {
        {"SS", "09"},
        {"NN", "07"},
        {"HH", "14"},
        {"ddd", "Sun"},
        {"mmm", "Mar"},
        {"yy", "23"},
        {"yyyy", "2023"},
        {"yyyy mmm", "2023 Mar"},
        {"mmmm YYYY", "March 2023"},
        {"dddddd", "Sunday, March 5, 2023"},
        {"HH:MM:SS", "14:07:09"},
        {"YYMMDD", "230305"},
    };
    const TFormatSettings us = LocaleFormatSettings(LOCALE_EN_US);
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, kSample, us), c.expected) << c.format;
}

// With no settings argument the current locale applies. 0.5 is day 0, 1899-12-30, plus half a day,
// so the short year, month and day read 99, 12, 30 and the clock reads noon.
TEST(FormatDateTime, HalfADayIsNoonOnTheEpoch) {
    EXPECT_EQ(FormatDateTime("YYMMDD HH:MM:SS", 0.5), "991230 12:00:00");
}

TEST(FormatDateTime, EveryToken) {
    // An empty format gives the same text as c, that is the short date followed by the long time.
    const FormatCase cases[] = {
        {"d dd", "5 05"},
        {"dddd", "Sunday"},
        {"ddddd", "3/5/2023"},
        {"m mm mmmm", "3 03 March"},
        {"y yyy", "23 2023"},
        {"h hh hhh", "14 14 14"},
        {"n nn", "7 07"},
        {"s ss", "9 09"},
        {"z zzz zzzz", "45 045 045"},
        {"t", "2:07 PM"},
        {"tt", "2:07:09 PM"},
        {"c", "3/5/2023 2:07:09 PM"},
        {"", "3/5/2023 2:07:09 PM"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h:nn a/p", "2:07 p"},
        {"hh ampm", "02 PM"},
        {"aaa aaaa", "Sun Sunday"},
        {"d/m/y", "5/3/23"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"hh:mm", "14:07"},    // m straight after h means minutes
        {"mm:hh", "03:14"},    // ... but not before it
        {"h 'x' m", "14 x 7"}, // quotes do not end the hour's claim on m
        {"h x m", "14 x 3"},   // another letter does
        {"'yyyy' \"mm\" yyyy", "yyyy mm 2023"},
        {"dd-mm-yyyy", "05-03-2023"},
        {"[yyyy]", "[2023]"},
        {"hh 'am/pm' nn", "14 am/pm 07"}, // a quoted am/pm is not a 12-hour clock
        {"yyyy \xC3\xA5r", "2023 \xC3\xA5r"},
    };
    const TFormatSettings us = LocaleFormatSettings(LOCALE_EN_US);
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, kSample, us), c.expected) << c.format;
}

// Times are parsed with en-GB settings and formatted with the default settings, so hour 0 shows as
// 12 am and hour 12 as 12 pm: 0:30 becomes 12:30 am and 23:05 becomes 11:05 pm.
TEST(FormatDateTime, TwelveHourClockAroundMidnightAndNoon) {
    const FormatCase cases[] = {
        {"0:30", "12:30 am"}, {"11:59", "11:59 am"}, {"12:00", "12:00 pm"}, {"23:05", "11:05 pm"}};
    for (const auto& c : cases) {
        TDateTime t = StrToTime(c.format, LocaleFormatSettings(LOCALE_EN_GB));
        EXPECT_EQ(FormatDateTime("h:nn am/pm", t), c.expected) << c.format;
    }
}

// Each case builds its own settings from the locale, so names, short date order and separators all
// follow it: "d/m/yy" in de-DE prints 5.3.23 because / stands for the locale's date separator.
TEST(FormatDateTime, LocalesSupplyNamesFormatsAndSeparators) {
    struct LocaleCase {
        LCID locale;
        const char* format;
        const char* expected;
    };
    const LocaleCase cases[] = {
        {LOCALE_DE_DE, "dddddd", "Sonntag, 5. M\xC3\xA4rz 2023"},
        {LOCALE_DE_DE, "ddd mmm", "So M\xC3\xA4r"},
        {LOCALE_DE_DE, "c", "05.03.2023 14:07:09"},
        {LOCALE_DE_DE, "d/m/yy", "5.3.23"},
        {LOCALE_EN_GB, "c", "05/03/2023 14:07:09"},
        {LOCALE_EN_GB, "dddddd", "05 March 2023"},
        {LOCALE_FR_FR, "dddddd", "dimanche 5 mars 2023"},
        {LOCALE_FR_FR, "mmm yyyy", "mars 2023"},
        {LOCALE_SV_SE, "ddddd", "2023-03-05"},
        {LOCALE_SV_SE, "dddd d mmmm", "s\xC3\xB6ndag 5 mars"},
        {LOCALE_SV_SE, "h:nn ampm", "2:07 em"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, kSample, LocaleFormatSettings(c.locale)), c.expected) << c.format;
}

TEST(FormatDateTime, UsesTheCurrentLocaleByDefault) {
    SetLocale(LOCALE_DE_DE);
    std::string german = FormatDateTime("ddddd mmmm", kSample);
    // The locale is restored before the first expectation, so a failure here cannot leave de-DE in
    // place for later tests that assume en-US.
    SetLocale(LOCALE_EN_US);
    EXPECT_EQ(german, "05.03.2023 M\xC3\xA4rz");
    EXPECT_EQ(FormatDateTime("ddddd mmmm", kSample), "3/5/2023 March");
}

// c leaves out the time when the time part is exactly zero, so a bare date formats as the short
// date alone; DateToStr and TimeToStr keep only their own half of kSample.
TEST(FormatDateTime, MidnightOmitsTheTimeInC) {
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2023, 3, 5)), "3/5/2023");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2023, 3, 5)), "3/5/2023");
    EXPECT_EQ(DateToStr(kSample), "3/5/2023");
    EXPECT_EQ(TimeToStr(kSample), "2:07:09 PM");
}

// -1.25 has date part -1, 1899-12-29, truncated toward zero, and its time 0.25, 06:00, is taken as
// an absolute value; EncodeDate(1, 1, 1) is the first day of the calendar.
TEST(FormatDateTime, NegativeValuesUseTheAbsoluteTime) {
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", EncodeDate(1, 1, 1)), "0001-01-01 00:00");
}

TEST(FormatDateTime, SelfReferencingLocaleFormatsStop) {
    TFormatSettings fs;
    // ShortDateFormat refers back to itself through ddddd, and through c to the short date again,
    // so expanding it without a depth limit would never finish.
    fs.ShortDateFormat = "ddddd|c";
    fs.LongTimeFormat = "tt";
    // One level of nesting is expanded; deeper references produce nothing.
    EXPECT_EQ(FormatDateTime("ddddd", kSample, fs), "| ");
    EXPECT_EQ(FormatDateTime("c", kSample, fs), "|  ");
}

TEST(FormatDateTime, BadInputIsAClearError) {
    try {
        FormatDateTime("yyyy 'abc", kSample);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Unterminated quote in date format 'yyyy 'abc'");
    }
    EXPECT_THROW(FormatDateTime("hh \"", kSample), EConvertError);
    // 1e300 and NaN have no calendar date, so any date token throws EConvertError instead of
    // printing.
    EXPECT_THROW(FormatDateTime("yyyy", 1e300), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", std::nan("")), EConvertError);
    // Text-only formats need no date.
    EXPECT_EQ(FormatDateTime("'-'", 1e300), "-");
}

// DateTimeToString writes into an existing string and replaces its previous contents rather than
// appending to them.
TEST(FormatDateTime, DateTimeToStringReusesTheResult) {
    std::string out = "left over";
    DateTimeToString(out, "yyyy", kSample);
    EXPECT_EQ(out, "2023");
}

class StrToDateTest : public testing::Test {
protected:
    // m_clock is declared before m_scope, so it is built before ScopedClock installs it and
    // destroyed only after the scope is gone; inputs with no year take 2023 from this 2023-06-01
    // clock.
    VirtualClock m_clock{EncodeDate(2023, 6, 1)};
    ScopedClock m_scope{m_clock};
    TFormatSettings m_us = LocaleFormatSettings(LOCALE_EN_US);
};

TEST_F(StrToDateTest, ReadsDatesInTheLocalesOrder) {
    struct Case {
        LCID locale;
        const char* text;
        TDateTime expected;
    };
    // Two-digit years are placed in a window: 23 gives 2023, 73 gives 1973 and 72 gives 2072. A
    // four-digit "0023" is taken literally as year 23, and spaces around numbers and separators
    // are ignored.
    const Case cases[] = {
        {LOCALE_EN_US, "3/15/2023", EncodeDate(2023, 3, 15)},
        {LOCALE_EN_US, " 3 / 15 / 2023 ", EncodeDate(2023, 3, 15)},
        {LOCALE_EN_US, "3/15", EncodeDate(2023, 3, 15)},
        {LOCALE_EN_US, "03/15/0023", EncodeDate(23, 3, 15)},
        {LOCALE_EN_US, "3/15/23", EncodeDate(2023, 3, 15)},
        {LOCALE_EN_US, "3/15/73", EncodeDate(1973, 3, 15)},
        {LOCALE_EN_US, "3/15/72", EncodeDate(2072, 3, 15)},
        {LOCALE_EN_GB, "15/03/2023", EncodeDate(2023, 3, 15)},
        {LOCALE_EN_GB, "15/3", EncodeDate(2023, 3, 15)},
        {LOCALE_DE_DE, "15.03.2023", EncodeDate(2023, 3, 15)},
        {LOCALE_FR_FR, "15/03/2023", EncodeDate(2023, 3, 15)},
        {LOCALE_SV_SE, "2023-03-15", EncodeDate(2023, 3, 15)},
        {LOCALE_SV_SE, "3-15", EncodeDate(2023, 3, 15)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDate(c.text, LocaleFormatSettings(c.locale)), c.expected) << c.text;
}

TEST_F(StrToDateTest, RejectsTextThatIsNotADate) {
    // The inputs cover empty text, missing fields, an impossible date, a trailing character, an
    // added time, an overlong year, the wrong separator for en-US, an empty field and a sign.
    for (const char* text : {"", "abc", "3", "3/", "3/15/", "2/29/2023", "13/1/2023", "3/15/2023x",
                             "3/15/2023 10:00", "12345/1/1", "3.15.2023", "3//15/2023", "-3/15/2023"}) {
        // out starts at 7, so the check below proves that a failed TryStrToDate leaves its output
        // untouched.
        TDateTime out = 7;
        EXPECT_FALSE(TryStrToDate(text, out, m_us)) << text;
        EXPECT_EQ(out, 7);
        EXPECT_THROW(StrToDate(text, m_us), EConvertError) << text;
    }
    try {
        StrToDate("abc", m_us);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid date");
    }
}

TEST_F(StrToDateTest, ErrorMessagesQuoteAtMostAShortPrefix) {
    // 100000 sevens make an input far longer than any message; the test only bounds the message
    // length at 200 characters, not its exact form.
    std::string huge(100000, '7');
    try {
        StrToDate(huge, m_us);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_LT(std::string(e.what()).size(), 200u);
    }
}

TEST_F(StrToDateTest, ReadsTimes) {
    struct Case {
        const char* text;
        int h, n, s, ms;
    };
    // Fractional seconds are read as a decimal fraction, not as a count: ".5" is 500 ms and ".25"
    // is 250 ms. AM/PM may come before or after the time, with or without a space, and 12 AM is
    // hour 0.
    const Case cases[] = {
        {"14:07:09", 14, 7, 9, 0},
        {"14:07", 14, 7, 0, 0},
        {"14", 14, 0, 0, 0},
        {"2:07 PM", 14, 7, 0, 0},
        {"2:07pm", 14, 7, 0, 0},
        {"PM 2:07", 14, 7, 0, 0},
        {"12:00 AM", 0, 0, 0, 0},
        {"12:30 pm", 12, 30, 0, 0},
        {"10:30:15.5", 10, 30, 15, 500},
        {"10:30:15.25", 10, 30, 15, 250},
        {"10:30:15.125", 10, 30, 15, 125},
        {" 9 : 05 ", 9, 5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToTime(c.text, m_us), EncodeTime(c.h, c.n, c.s, c.ms)) << c.text;
    // de-DE uses a comma as its decimal separator, so ",5" is half a second there.
    TFormatSettings german = LocaleFormatSettings(LOCALE_DE_DE);
    EXPECT_EQ(StrToTime("10:30:15,5", german), EncodeTime(10, 30, 15, 500));
}

TEST_F(StrToDateTest, RejectsTextThatIsNotATime) {
    // Hours past 23, 12-hour values of 0 or above 12, minute 60, a fourth fraction digit, a
    // dangling colon and trailing text are all refused.
    for (const char* text :
         {"", "abc", "25:00", "13:00 PM", "0:30 AM", "10:60", "10:30:15.1234", "10:", "10:30 x"}) {
        EXPECT_THROW(StrToTime(text, m_us), EConvertError) << text;
    }
    try {
        StrToTime("noon", m_us);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'noon' is not a valid time");
    }
}

// A date alone gives a whole number and a time alone gives only a fraction. "12/29/1899 6:00"
// gives -1.25 because the time is added away from zero for dates before the epoch.
TEST_F(StrToDateTest, ReadsDatesWithTimesAndTimesAlone) {
    EXPECT_EQ(StrToDateTime("3/15/2023 14:30", m_us), EncodeDate(2023, 3, 15) + EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(StrToDateTime("3/15/2023", m_us), EncodeDate(2023, 3, 15));
    EXPECT_EQ(StrToDateTime("2:30 PM", m_us), EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(StrToDateTime("12/29/1899 6:00", m_us), -1.25);
    try {
        StrToDateTime("3/15/2023 xx", m_us);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'3/15/2023 xx' is not a valid date and time");
    }
}

// Written in each locale's own short date and long time, then read back with the same settings,
// the value must return to within double rounding.
TEST_F(StrToDateTest, WhatIsWrittenReadsBack) {
    const TDateTime value = EncodeDate(2023, 11, 28) + EncodeTime(16, 45, 30, 0);
    for (LCID locale : {LOCALE_EN_US, LOCALE_EN_GB, LOCALE_DE_DE, LOCALE_FR_FR, LOCALE_SV_SE}) {
        TFormatSettings fs = LocaleFormatSettings(locale);
        EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(value, fs), fs), value) << DateTimeToStr(value, fs);
    }
}

} // namespace
} // namespace kv
