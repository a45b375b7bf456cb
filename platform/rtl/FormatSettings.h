#pragma once
// Locale tables for dates, times and numbers. All text is UTF-8.
//
// The current settings are one of the built-in locale tables; SetLocale swaps
// which one is current. A caller that needs different settings (another
// separator, its own date format) copies a TFormatSettings, changes the copy
// and passes it to the formatting functions explicitly. That keeps
// FormatSettings() a cheap reference that is safe to read from any thread.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kv {

using LCID = uint32_t;

constexpr LCID LOCALE_EN_US = 0x409;
constexpr LCID LOCALE_EN_GB = 0x809;
constexpr LCID LOCALE_DE_DE = 0x407;
constexpr LCID LOCALE_FR_FR = 0x40C;
constexpr LCID LOCALE_SV_SE = 0x41D;

// Names indexed as the calendar counts them: days 1 (Sunday) .. 7, months 1
// (January) .. 12. An index outside that range is an EListError.
template <int N> class TNameArray {
public:
    TNameArray() = default;
    TNameArray(std::initializer_list<const char*> names);

    const std::string& operator[](int index) const { return m_names[Slot(index)]; }
    std::string& operator[](int index) { return m_names[Slot(index)]; }
    static constexpr int Count() { return N; }

private:
    static size_t Slot(int index);
    std::array<std::string, N> m_names;
};

using TDayNames = TNameArray<7>;
using TMonthNames = TNameArray<12>;

// Default-constructed, the settings are en-US.
struct TFormatSettings {
    TDayNames ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    TDayNames LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    TMonthNames ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    TMonthNames LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

    // Format strings in FormatDateTime's tokens. In a format '/' and ':'
    // stand for DateSeparator and TimeSeparator; the built-in tables write
    // the separator itself, as the locales define them.
    std::string ShortDateFormat = "M/d/yyyy";
    std::string LongDateFormat = "dddd, MMMM d, yyyy";
    std::string ShortTimeFormat = "h:mm AMPM";
    std::string LongTimeFormat = "h:mm:ss AMPM";

    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";

    // Money, for Format's %m: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $";
    // NegCurrFormat 0..15 the sixteen classic negative layouts, 0 "($1)".
    std::string CurrencyString = "$";
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;

    // Two-digit years read by StrToDate fall within this many years before
    // the current year and 100 minus it after (2026 with 50: 1976 .. 2075).
    int TwoDigitYearCenturyWindow = 50;

    LCID Locale = LOCALE_EN_US;
};

// The settings in force (en-US until SetLocale chooses another).
const TFormatSettings& FormatSettings();
// Makes a built-in locale current; EInvalidArgument for one we do not have.
void SetLocale(LCID locale);
LCID CurrentLocale();
// A copy of a built-in locale's settings; EInvalidArgument for one we do not have.
TFormatSettings LocaleFormatSettings(LCID locale);
bool IsLocaleSupported(LCID locale);

// ---------------------------------------------------------------------------

template <int N> TNameArray<N>::TNameArray(std::initializer_list<const char*> names) {
    size_t i = 0;
    for (const char* name : names)
        if (i < N) m_names[i++] = std::string(name);
}

void ThrowNameIndexError(int index, int count);

template <int N> size_t TNameArray<N>::Slot(int index) {
    if (index < 1 || index > N) ThrowNameIndexError(index, N);
    return static_cast<size_t>(index - 1);
}

} // namespace kv
