/*
 * Formats TDateTime values through format strings and parses date and time text back, both driven
 * by a TFormatSettings that supplies separators, names and the short and long formats. DateWriter
 * walks a format once. It decodes the date and time fields only when a token first needs them, and
 * it expands tokens that name other formats by recursing under a depth limit. Scanner is a cursor
 * over input text; ScanDate and ScanTime consume fields in the order the settings imply. The Try
 * functions fail unless the whole text is consumed, and the StrTo functions throw EConvertError
 * where the Try ones return false.
 */
#include "platform/rtl/DateFormat.h"

#include "platform/rtl/ErrorText.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// True when text at pos starts with word, ignoring ASCII case.
bool MatchesAt(std::string_view text, size_t pos, std::string_view word) {
    // An empty word never matches, and the size test keeps every read inside text.
    if (word.empty() || text.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (AsciiUpper(text[pos + i]) != AsciiUpper(word[i])) return false;
    return true;
}

// Formats stay nested at most one level deep (a format naming ShortDateFormat
// inside LongDateFormat inside ...), so a locale format that names itself
// cannot recurse forever.
constexpr int MaxFormatDepth = 2;

// Appends one value formatted by a format string to a caller's string. The decoded fields are
// cached per writer, so nested formats share a single decode.
class DateWriter {
public:
    DateWriter(std::string& out, TDateTime value, const TFormatSettings& settings)
        : m_out(out), m_value(value), m_fs(settings) {}

    void Append(std::string_view format, int level);

private:
    void GetDate() {
        if (m_dateDecoded) return;
        DecodeDateFully(m_value, m_year, m_month, m_day, m_dayOfWeek);
        m_dateDecoded = true;
    }
    void GetTime() {
        if (m_timeDecoded) return;
        DecodeTime(m_value, m_hour, m_minute, m_second, m_msec);
        m_timeDecoded = true;
    }
    // Pads with zeros up to minDigits but never truncates: (7, 2) gives "07" and (2024, 2) gives
    // "2024". digits has room for every digit of an int.
    void AppendNumber(int value, int minDigits) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < minDigits; ++i)
            m_out += '0';
        while (n > 0)
            m_out += digits[--n];
    }

    std::string& m_out;
    TDateTime m_value;
    const TFormatSettings& m_fs;
    bool m_dateDecoded = false;
    bool m_timeDecoded = false;
    int m_year = 0, m_month = 0, m_day = 0, m_dayOfWeek = 0;
    int m_hour = 0, m_minute = 0, m_second = 0, m_msec = 0;
};

void DateWriter::Append(std::string_view f, int level) {
    // The top call is level 0 and named formats run at level 1. Anything they name in turn is
    // dropped: "c" expands ShortDateFormat, and a "ddddd" inside it writes nothing.
    if (level >= MaxFormatDepth) return;
    const size_t n = f.size();
    size_t i = 0;
    // Only letters update this, so an m after an h reads as minutes even with separators or quoted
    // text between them.
    char lastToken = ' ';
    // Once an am/pm token sets this, it stays set for every later hour in this call.
    bool use12HourClock = false;
    // Consumes the run of the character just read; returns its length.
    auto runLength = [&](char starter) {
        // The starter is already consumed, so the run starts one character back.
        size_t start = i - 1;
        while (i < n && f[i] == starter)
            ++i;
        return static_cast<int>(i - start);
    };

    while (i < n) {
        const char starter = f[i++];
        char token = AsciiUpper(starter);
        if (token >= 'A' && token <= 'Z') {
            // "hh:mm" means minutes: an m right after an h is read as n.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            int count = runLength(starter);
            GetDate();
            // One or two y give the year modulo 100 in two digits (2005 gives "05"); three or more
            // give at least four digits.
            if (count <= 2)
                AppendNumber(m_year % 100, 2);
            else
                AppendNumber(m_year, 4);
            break;
        }
        case 'M': {
            int count = runLength(starter);
            GetDate();
            // m and mm are numeric; mmm and mmmm or longer index the short and long name arrays
            // directly by month.
            if (count <= 2)
                AppendNumber(m_month, count);
            else if (count == 3)
                m_out += m_fs.ShortMonthNames[m_month];
            else
                m_out += m_fs.LongMonthNames[m_month];
            break;
        }
        case 'D': {
            int count = runLength(starter);
            // The run length picks the output: 1–2 the day number, 3 the short day name, 4 the
            // long one, 5 ShortDateFormat, 6 or more LongDateFormat.
            if (count <= 2) {
                GetDate();
                AppendNumber(m_day, count);
            } else if (count == 3) {
                GetDate();
                m_out += m_fs.ShortDayNames[m_dayOfWeek];
            } else if (count == 4) {
                GetDate();
                m_out += m_fs.LongDayNames[m_dayOfWeek];
            } else if (count == 5) {
                Append(m_fs.ShortDateFormat, level + 1);
            } else {
                Append(m_fs.LongDateFormat, level + 1);
            }
            break;
        }
        case 'H': {
            int count = runLength(starter);
            GetTime();
            // A 12-hour clock when an am/pm token follows before the next hour token.
            bool betweenQuotes = false;
            // Looks ahead only up to the first a or A outside quotes or the next h. For example,
            // "h:nn AM/PM" turns on the 12-hour clock, while "h 'am'" does not.
            for (size_t p = i; p < n; ++p) {
                char c = f[p];
                if ((c == 'A' || c == 'a') && !betweenQuotes) {
                    if (MatchesAt(f, p, "AM/PM") || MatchesAt(f, p, "A/P") || MatchesAt(f, p, "AMPM"))
                        use12HourClock = true;
                    break;
                }
                if (c == 'H' || c == 'h') break;
                if (c == '\'' || c == '"') betweenQuotes = !betweenQuotes;
            }
            int hour = m_hour;
            if (use12HourClock) {
                // Hour 0 becomes 12 and hours 13–23 become 1–11, so 15:00 shows as 3. Hour 12 is
                // left as it is.
                if (hour == 0)
                    hour = 12;
                else if (hour > 12)
                    hour -= 12;
            }
            // Runs longer than two digits still pad to only two.
            AppendNumber(hour, count > 2 ? 2 : count);
            break;
        }
        case 'N': {
            int count = runLength(starter);
            GetTime();
            AppendNumber(m_minute, count > 2 ? 2 : count);
            break;
        }
        case 'S': {
            int count = runLength(starter);
            GetTime();
            AppendNumber(m_second, count > 2 ? 2 : count);
            break;
        }
        case 'Z': {
            int count = runLength(starter);
            GetTime();
            // z writes at least one digit and zzz three, so 5 ms gives "5" or "005".
            AppendNumber(m_msec, count > 3 ? 3 : count);
            break;
        }
        case 'T': {
            int count = runLength(starter);
            // A single t names ShortTimeFormat; tt or longer names LongTimeFormat.
            Append(count == 1 ? m_fs.ShortTimeFormat : m_fs.LongTimeFormat, level + 1);
            break;
        }
        case 'C': {
            runLength(starter);
            Append(m_fs.ShortDateFormat, level + 1);
            GetTime();
            // The time is appended only when it is not midnight to the second, so 45000.0 gives
            // the date alone and 45000.5 adds the time. Milliseconds are ignored here.
            if (m_hour != 0 || m_minute != 0 || m_second != 0) {
                m_out += ' ';
                Append(m_fs.LongTimeFormat, level + 1);
            }
            break;
        }
        case 'A': {
            size_t p = i - 1;
            // AM/PM and A/P copy the format's own letters and take the second half from hour 12
            // on, so "am/pm" at 15:00 writes "pm". AMPM uses the settings' strings instead. AM/PM
            // is tested before AMPM, and AAAA before AAA, so the longer token wins.
            if (MatchesAt(f, p, "AM/PM")) {
                GetTime();
                m_out += f.substr(p + (m_hour >= 12 ? 3 : 0), 2);
                i = p + 5;
                use12HourClock = true;
            } else if (MatchesAt(f, p, "A/P")) {
                GetTime();
                m_out += f[p + (m_hour >= 12 ? 2 : 0)];
                i = p + 3;
                use12HourClock = true;
            } else if (MatchesAt(f, p, "AMPM")) {
                GetTime();
                m_out += m_hour < 12 ? m_fs.TimeAMString : m_fs.TimePMString;
                i = p + 4;
                use12HourClock = true;
            } else if (MatchesAt(f, p, "AAAA")) {
                GetDate();
                m_out += m_fs.LongDayNames[m_dayOfWeek];
                i = p + 4;
            } else if (MatchesAt(f, p, "AAA")) {
                GetDate();
                m_out += m_fs.ShortDayNames[m_dayOfWeek];
                i = p + 3;
            } else {
                m_out += starter;
            }
            break;
        }
        // The separator characters in a format stand for the settings' separators, whatever those
        // are.
        case '/':
            m_out += m_fs.DateSeparator;
            break;
        case ':':
            m_out += m_fs.TimeSeparator;
            break;
        // Text between matching quotes is copied without the quotes, and it may contain the other
        // quote kind. A doubled quote writes nothing.
        case '\'':
        case '"': {
            size_t close = f.find(starter, i);
            if (close == std::string_view::npos)
                throw EConvertError("Unterminated quote in date format " + QuoteText(f));
            m_out.append(f.substr(i, close - i));
            i = close + 1;
            break;
        }
        // Every other character, including letters that are not tokens, is copied as it is.
        default:
            m_out += starter;
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    // Only spaces are skipped, not tabs.
    void Blanks() {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
    }
    // Up to four significant digits, so a year fits and a run-on number fails.
    bool Number(int& value, int& length) {
        Blanks();
        size_t i = m_pos;
        int v = 0;
        // The loop stops once the value reaches 1000. "12345" therefore reads as 1234 and leaves
        // the 5 to fail the next step, while leading zeros still count toward length ("05" has
        // length 2).
        while (i < m_text.size() && m_text[i] >= '0' && m_text[i] <= '9' && v < 1000) {
            v = v * 10 + (m_text[i] - '0');
            ++i;
        }
        // Skipped blanks stay consumed even when no digit follows.
        if (i == m_pos) return false;
        length = static_cast<int>(i - m_pos);
        value = v;
        m_pos = i;
        return true;
    }
    bool Symbol(std::string_view symbol) {
        Blanks();
        // The match is exact and case-sensitive, and an empty separator never matches, so date
        // parsing then fails.
        if (symbol.empty() || m_text.substr(m_pos).substr(0, symbol.size()) != symbol) return false;
        m_pos += symbol.size();
        return true;
    }
    bool Word(std::string_view word) {
        Blanks();
        if (!MatchesAt(m_text, m_pos, word)) return false;
        m_pos += word.size();
        return true;
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

enum class DateOrder { MDY, DMY, YMD };

// The first y, m or d in the format decides the order, so "dd/mm/yyyy" gives DMY. A format with
// none of these letters gives MDY.
DateOrder GetDateOrder(std::string_view format) {
    for (char c : format) {
        switch (AsciiUpper(c)) {
        case 'Y':
            return DateOrder::YMD;
        case 'M':
            return DateOrder::MDY;
        case 'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

int CurrentYear() {
    int y, m, d;
    DecodeDate(Now(), y, m, d);
    return y;
}

bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& date) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.Number(n1, l1) && sc.Symbol(fs.DateSeparator) && sc.Number(n2, l2))) return false;
    DateOrder order = GetDateOrder(fs.ShortDateFormat);
    int y = 0, m = 0, d = 0;
    // With three numbers the order decides which one is the year. With two, the year is the
    // current one, and the day comes first only for DMY.
    if (sc.Symbol(fs.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        int yearLength = 0;
        switch (order) {
        case DateOrder::MDY:
            y = n3, yearLength = l3, m = n1, d = n2;
            break;
        case DateOrder::DMY:
            y = n3, yearLength = l3, m = n2, d = n1;
            break;
        default:
            y = n1, yearLength = l1, m = n2, d = n3;
            break;
        }
        // Years of one or two digits are placed by the window. With window 50 and centuryBase
        // 1980, 30 becomes 1930, which is below the base, so it becomes 2030; 85 becomes 1985. A
        // window of 0 adds the base's century with no adjustment.
        if (yearLength <= 2) {
            int window = fs.TwoDigitYearCenturyWindow;
            int centuryBase = CurrentYear() - window;
            y += centuryBase / 100 * 100;
            if (window > 0 && y < centuryBase) y += 100;
        }
    } else {
        y = CurrentYear();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // A trailing separator is accepted, and blanks are skipped so a time can follow.
    sc.Symbol(fs.DateSeparator);
    sc.Blanks();
    // Range checking is left to TryEncodeDate, so a date such as month 2, day 30 fails there.
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& time) {
    auto scanAmPm = [&]() -> int {
        if (sc.Word(fs.TimeAMString) || sc.Word("AM")) return 0;
        if (sc.Word(fs.TimePMString) || sc.Word("PM")) return 12;
        return -1;
    };
    // An am or pm marker may come before the hour; it matches the settings' strings or plain AM
    // and PM, ignoring ASCII case.
    int baseHour = scanAmPm();
    int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
    if (!sc.Number(hour, length)) return false;
    if (sc.Symbol(fs.TimeSeparator)) {
        if (!sc.Number(minute, length)) return false;
        if (sc.Symbol(fs.TimeSeparator)) {
            if (!sc.Number(second, length)) return false;
            if (sc.Symbol(fs.DecimalSeparator)) {
                // A decimal fraction of the second: ".5" is 500 ms.
                if (!sc.Number(msec, length) || length > 3) return false;
                // Scales the fraction to milliseconds: ".5" becomes 500 and ".05" becomes 50.
                for (int i = length; i < 3; ++i)
                    msec *= 10;
            }
        }
    }
    // If no marker came first, one may still follow the numbers.
    if (baseHour < 0) baseHour = scanAmPm();
    if (baseHour >= 0) {
        // With a marker, the hour must be 1–12: "12:30 AM" becomes 0:30, "12 PM" becomes 12 and "3
        // PM" becomes 15.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    sc.Blanks();
    return TryEncodeTime(hour, minute, second, msec, time);
}

} // namespace

void DateTimeToString(std::string& result, std::string_view format, TDateTime value,
                      const TFormatSettings& settings) {
    result.clear();
    DateWriter writer(result, value, settings);
    // An empty format behaves like "c", giving the short date plus the long time when the time is
    // not midnight.
    writer.Append(format.empty() ? std::string_view("C") : format, 0);
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
    std::string result;
    DateTimeToString(result, format, value, settings);
    return result;
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
    // "ddddd" expands to ShortDateFormat at level 1.
    return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc(text);
    TDateTime date;
    if (!ScanDate(sc, settings, date) || !sc.AtEnd()) return false;
    value = date;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc(text);
    TDateTime time;
    if (!ScanTime(sc, settings, time) || !sc.AtEnd()) return false;
    value = time;
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc(text);
    TDateTime date, time = 0;
    // A date may stand alone, with time 0, or be followed by a time that ends the text. Otherwise
    // the whole text is retried as a time alone.
    if (ScanDate(sc, settings, date) && (sc.AtEnd() || (ScanTime(sc, settings, time) && sc.AtEnd()))) {
        value = ComposeDateTime(date, time);
        return true;
    }
    return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
    TDateTime value;
    // The error message quotes the rejected text.
    if (!TryStrToDate(text, value, settings)) throw EConvertError(QuoteText(text) + " is not a valid date");
    return value;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime value;
    if (!TryStrToTime(text, value, settings)) throw EConvertError(QuoteText(text) + " is not a valid time");
    return value;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime value;
    if (!TryStrToDateTime(text, value, settings))
        throw EConvertError(QuoteText(text) + " is not a valid date and time");
    return value;
}

} // namespace kv
