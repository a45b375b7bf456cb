/*
 * Tests locale settings. FormatSettings returns the current locale's names and separators, and
 * SetLocale changes that locale process-wide while refusing unknown ids. LocaleFormatSettings
 * returns a separate copy for one locale. Day names are indexed 1 to 7 starting from Sunday, and
 * month names 1 to 12.
 */
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

TEST(FormatSettings, EnglishIsTheDefault) {
    EXPECT_EQ(CurrentLocale(), LOCALE_EN_US);
    EXPECT_EQ(FormatSettings().LongMonthNames[1], "January");
    EXPECT_EQ(FormatSettings().ShortDayNames[1], "Sun");
    EXPECT_EQ(FormatSettings().ShortDayNames[7], "Sat");
}

TEST(FormatSettings, SetLocaleSwitchesAndRefusesUnknownLocales) {
    SetLocale(LOCALE_SV_SE);
    EXPECT_EQ(FormatSettings().LongDayNames[2], "m\xC3\xA5ndag");
    EXPECT_EQ(CurrentLocale(), LOCALE_SV_SE);
    EXPECT_THROW(SetLocale(0x411), EInvalidArgument);
    EXPECT_EQ(CurrentLocale(), LOCALE_SV_SE); // a refused locale changes nothing
    // The locale is restored before the remaining checks, since other tests expect en-US as the
    // current locale.
    SetLocale(LOCALE_EN_US);
    EXPECT_THROW(LocaleFormatSettings(0), EInvalidArgument);
    EXPECT_FALSE(IsLocaleSupported(0x411));
}

TEST(FormatSettings, EveryLocaleIsComplete) {
    for (LCID locale : {LOCALE_EN_US, LOCALE_EN_GB, LOCALE_DE_DE, LOCALE_FR_FR, LOCALE_SV_SE}) {
        TFormatSettings fs = LocaleFormatSettings(locale);
        EXPECT_EQ(fs.Locale, locale);
        for (int i = 1; i <= 7; ++i) {
            EXPECT_FALSE(fs.ShortDayNames[i].empty()) << locale << " " << i;
            EXPECT_FALSE(fs.LongDayNames[i].empty()) << locale << " " << i;
        }
        for (int i = 1; i <= 12; ++i) {
            EXPECT_FALSE(fs.ShortMonthNames[i].empty()) << locale << " " << i;
            EXPECT_FALSE(fs.LongMonthNames[i].empty()) << locale << " " << i;
        }
        EXPECT_FALSE(fs.DateSeparator.empty());
        EXPECT_FALSE(fs.DecimalSeparator.empty());
    }
}

TEST(FormatSettings, NameIndexesOutsideTheCalendarAreListErrors) {
    const TFormatSettings& fs = FormatSettings();
    // Index 0, and any index past the last day or month, throws EListError rather than reading out
    // of range.
    EXPECT_THROW(fs.ShortDayNames[0], EListError);
    EXPECT_THROW(fs.ShortDayNames[8], EListError);
    EXPECT_THROW(fs.LongMonthNames[13], EListError);
}

TEST(FormatSettings, ACopyCanBeChangedWithoutTouchingTheLocale) {
    TFormatSettings fs = LocaleFormatSettings(LOCALE_DE_DE);
    // Changing the copy must leave the stored locale data as it was.
    fs.LongMonthNames[3] = "Lenzing";
    EXPECT_EQ(LocaleFormatSettings(LOCALE_DE_DE).LongMonthNames[3], "M\xC3\xA4rz");
}

} // namespace
} // namespace kv
