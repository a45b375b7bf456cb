/*
 * Provides the built-in locale settings (en-US, en-GB, German, French, Swedish) and the
 * process-wide choice of which one is current. The tables are built once, on first use, into a
 * heap object that is never freed. A reference from FormatSettings or Require therefore stays
 * valid for the rest of the process. SetLocale only swaps an atomic pointer to one of those
 * tables, and FormatSettings reads it without a lock, falling back to en-US while it is null.
 * Callers that need other values take a copy through LocaleFormatSettings.
 */
#include "platform/rtl/FormatSettings.h"

#include <atomic>
#include <cstdio>

#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// U+00A0 NO-BREAK SPACE: the thousand separator of the French and Swedish tables.
constexpr const char* NoBreakSpace = "\xC2\xA0";

// Starts from the en-US defaults and overrides only formats, currency and locale, so separators,
// AM/PM strings and English names stay as in the struct.
TFormatSettings MakeEnglishGB() {
    TFormatSettings fs;
    fs.ShortDateFormat = std::string("dd/MM/yyyy");
    fs.LongDateFormat = std::string("dd MMMM yyyy");
    fs.ShortTimeFormat = std::string("HH:mm");
    fs.LongTimeFormat = std::string("HH:mm:ss");
    fs.CurrencyString = std::string("\xC2\xA3"); // £
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 1;
    fs.Locale = LOCALE_EN_GB;
    return fs;
}

TFormatSettings MakeGerman() {
    TFormatSettings fs;
    // Day arrays start with Sunday, the slot TNameArray numbers 1.
    fs.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    fs.LongDayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    fs.ShortMonthNames = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                          "Jul", "Aug", "Sep",        "Okt", "Nov", "Dez"};
    fs.LongMonthNames = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                         "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
    fs.ShortDateFormat = std::string("dd.MM.yyyy");
    fs.LongDateFormat = std::string("dddd, d. MMMM yyyy");
    fs.ShortTimeFormat = std::string("HH:mm");
    fs.LongTimeFormat = std::string("HH:mm:ss");
    fs.DateSeparator = std::string(".");
    fs.DecimalSeparator = std::string(",");
    fs.ThousandSeparator = std::string(".");
    // The 24-hour "HH" formats above use no marker, and these strings are set empty.
    fs.TimeAMString = std::string("");
    fs.TimePMString = std::string("");
    fs.CurrencyString = std::string("\xE2\x82\xAC"); // €
    // Per the TFormatSettings comment, CurrencyFormat 3 puts the symbol after the amount with a
    // space, as in "1 €".
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.Locale = LOCALE_DE_DE;
    return fs;
}

TFormatSettings MakeFrench() {
    TFormatSettings fs;
    fs.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    fs.LongDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    // Literals like "d\xC3\xA9" "c." are split because a hex escape takes every following hex
    // digit. "\xA9c" would read as one escape, so the adjacent literal ends it before the 'c'.
    fs.ShortMonthNames = {"janv.",
                          "f\xC3\xA9vr.",
                          "mars",
                          "avr.",
                          "mai",
                          "juin",
                          "juil.",
                          "ao\xC3\xBBt",
                          "sept.",
                          "oct.",
                          "nov.",
                          "d\xC3\xA9"
                          "c."};
    fs.LongMonthNames = {"janvier",
                         "f\xC3\xA9vrier",
                         "mars",
                         "avril",
                         "mai",
                         "juin",
                         "juillet",
                         "ao\xC3\xBBt",
                         "septembre",
                         "octobre",
                         "novembre",
                         "d\xC3\xA9"
                         "cembre"};
    fs.ShortDateFormat = std::string("dd/MM/yyyy");
    fs.LongDateFormat = std::string("dddd d MMMM yyyy");
    fs.ShortTimeFormat = std::string("HH:mm");
    fs.LongTimeFormat = std::string("HH:mm:ss");
    fs.DecimalSeparator = std::string(",");
    // ThousandSeparator holds a two-byte UTF-8 sequence here, not a single byte.
    fs.ThousandSeparator = std::string(NoBreakSpace);
    fs.TimeAMString = std::string("");
    fs.TimePMString = std::string("");
    fs.CurrencyString = std::string("\xE2\x82\xAC"); // €
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.Locale = LOCALE_FR_FR;
    return fs;
}

TFormatSettings MakeSwedish() {
    TFormatSettings fs;
    fs.ShortDayNames = {"s\xC3\xB6", "m\xC3\xA5", "ti", "on", "to", "fr", "l\xC3\xB6"};
    fs.LongDayNames = {"s\xC3\xB6ndag", "m\xC3\xA5ndag", "tisdag",       "onsdag",
                       "torsdag",       "fredag",        "l\xC3\xB6rdag"};
    fs.ShortMonthNames = {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
    fs.LongMonthNames = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                         "juli",    "augusti",  "september", "oktober", "november", "december"};
    // The format writes '-' itself, matching the DateSeparator set below.
    fs.ShortDateFormat = std::string("yyyy-MM-dd");
    fs.LongDateFormat = std::string("d MMMM yyyy");
    fs.ShortTimeFormat = std::string("HH:mm");
    fs.LongTimeFormat = std::string("HH:mm:ss");
    fs.DateSeparator = std::string("-");
    fs.DecimalSeparator = std::string(",");
    fs.ThousandSeparator = std::string(NoBreakSpace);
    // Swedish sets AM/PM strings even though its time formats are 24-hour.
    fs.TimeAMString = std::string("fm");
    fs.TimePMString = std::string("em");
    fs.CurrencyString = std::string("kr");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.Locale = LOCALE_SV_SE;
    return fs;
}

// Holds one settings object per supported locale; english is the default-constructed en-US table.
// Find maps an LCID to the matching member and returns nullptr otherwise.
struct LocaleTables {
    TFormatSettings english{};
    TFormatSettings englishGB = MakeEnglishGB();
    TFormatSettings german = MakeGerman();
    TFormatSettings french = MakeFrench();
    TFormatSettings swedish = MakeSwedish();

    const TFormatSettings* Find(LCID locale) const {
        switch (locale) {
        case LOCALE_EN_US:
            return &english;
        case LOCALE_EN_GB:
            return &englishGB;
        case LOCALE_DE_DE:
            return &german;
        case LOCALE_FR_FR:
            return &french;
        case LOCALE_SV_SE:
            return &swedish;
        default:
            return nullptr;
        }
    }
};

// Never destroyed: formatting may run from static destructors of other modules.
const LocaleTables& Tables() {
    // A function-local static is initialized exactly once, even when first calls race, so no extra
    // locking is needed.
    static const LocaleTables* tables = new LocaleTables();
    return *tables;
}

// Null means SetLocale has not run yet, and FormatSettings then serves en-US. Non-null values
// point into the never-freed tables, so a reader still holding an old reference after a later
// SetLocale keeps a valid object.
std::atomic<const TFormatSettings*> g_current{nullptr};

const TFormatSettings& Require(LCID locale) {
    const TFormatSettings* fs = Tables().Find(locale);
    if (!fs) {
        char text[80];
        // Unknown locales are reported in hex: 0x1 gives "Unsupported locale 0x1".
        std::snprintf(text, sizeof text, "Unsupported locale 0x%X", locale);
        throw EInvalidArgument(text);
    }
    return *fs;
}

} // namespace

// Called by TNameArray::Slot in the header. Index 13 of 12 months gives "Name index out of bounds
// (13 not in 1..12)".
void ThrowNameIndexError(int index, int count) {
    throw EListError("Name index out of bounds (" + std::to_string(index) + " not in 1.." +
                     std::to_string(count) + ")");
}

const TFormatSettings& FormatSettings() {
    // The acquire load pairs with SetLocale's release store.
    const TFormatSettings* fs = g_current.load(std::memory_order_acquire);
    return fs ? *fs : Tables().english;
}

void SetLocale(LCID locale) {
    // Require throws before the store, so an unsupported locale leaves the current one unchanged.
    g_current.store(&Require(locale), std::memory_order_release);
}

LCID CurrentLocale() {
    return FormatSettings().Locale;
}

// Returns by value, so changes to the result never reach the shared table.
TFormatSettings LocaleFormatSettings(LCID locale) {
    return Require(locale);
}

// Checks for a table without throwing, unlike Require.
bool IsLocaleSupported(LCID locale) {
    return Tables().Find(locale) != nullptr;
}

} // namespace kv
