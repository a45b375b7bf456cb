#include "platform/com/VariantText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/Bstr.h"

namespace kv {

// Until the run-time library's locale tables serve these conversions, they use
// the English defaults: '.' as decimal separator, m/d/yyyy and h:nn:ss AM/PM.
namespace {

void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kDateEpochOffset = -25569;

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
unsigned DaysInMonth(int y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::string Ascii(std::u16string_view text, bool& ok) {
    std::string out;
    ok = true;
    for (char16_t c : text) {
        if (c >= 0x80) {
            ok = false;
            return {};
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string_view TrimAscii(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool ReadUnsigned(std::string_view s, size_t& pos, int& value, int maxDigits) {
    size_t start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < size_t(maxDigits))
        value = value * 10 + (s[pos++] - '0');
    return pos > start;
}

} // namespace

std::u16string DecimalSeparatorText() {
    return u".";
}

std::u16string FormatNumberText(double value, int significantDigits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
    std::u16string out = Utf8ToUtf16(buffer);
    std::u16string sep = DecimalSeparatorText();
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == u'.') out.replace(i, 1, sep);
    return out;
}

bool ParseNumberText(std::u16string_view text, double& value) {
    bool ok;
    std::string s(TrimAscii(Ascii(text, ok)));
    if (!ok || s.empty()) return false;
    std::u16string sepw = DecimalSeparatorText();
    char sep = sepw.size() == 1 && sepw[0] < 0x80 ? static_cast<char>(sepw[0]) : '.';
    size_t i = 0;
    std::string plain;
    if (s[i] == '+' || s[i] == '-') plain += s[i++];
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            plain += c, ++digits;
        } else if (c == sep && !point) {
            plain += '.', point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        size_t expDigits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            plain += s[i], ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    char* end = nullptr;
    double d = std::strtod(plain.c_str(), &end);
    if (!std::isfinite(d)) return false;
    value = d;
    return true;
}

std::u16string FormatDateText(DATE value) {
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    int64_t days = static_cast<int64_t>(whole);
    int64_t seconds = static_cast<int64_t>(std::nearbyint(fraction * 86400.0));
    if (seconds >= 86400) {
        seconds = 0;
        days += value < 0 ? -1 : 1;
    }
    std::string out;
    char buffer[48];
    if (days != 0 || seconds == 0) {
        int y;
        unsigned m, d;
        CivilFromDays(days + kDateEpochOffset, y, m, d);
        std::snprintf(buffer, sizeof buffer, "%u/%u/%d", m, d, y);
        out = buffer;
    }
    if (seconds != 0 || days == 0) {
        int h = static_cast<int>(seconds / 3600), n = static_cast<int>(seconds / 60 % 60),
            s = static_cast<int>(seconds % 60);
        int h12 = h % 12 == 0 ? 12 : h % 12;
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", h12, n, s, h < 12 ? "AM" : "PM");
        if (!out.empty()) out += ' ';
        out += buffer;
    }
    return Utf8ToUtf16(out);
}

bool ParseDateText(std::u16string_view text, DATE& value) {
    bool ok;
    std::string all = Ascii(text, ok);
    std::string_view s = TrimAscii(all);
    if (!ok || s.empty()) return false;
    size_t pos = 0;
    bool haveDate = false;
    double days = 0;
    int a, b, c;
    size_t save = pos;
    if (ReadUnsigned(s, pos, a, 4) && pos < s.size() && (s[pos] == '/' || s[pos] == '-')) {
        char sep = s[pos++];
        if (!ReadUnsigned(s, pos, b, 2) || pos >= s.size() || s[pos] != sep) return false;
        ++pos;
        if (!ReadUnsigned(s, pos, c, 4)) return false;
        int y;
        unsigned m, d;
        if (sep == '-' && pos - save > 0 && a >= 100) {
            y = a, m = b, d = c; // yyyy-mm-dd
        } else {
            m = a, d = b, y = c;
            if (y < 100) y += y < 30 ? 2000 : 1900;
        }
        if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
        days = static_cast<double>(DaysFromCivil(y, m, d) - kDateEpochOffset);
        haveDate = true;
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T'))
            ++pos;
    } else {
        pos = save;
    }
    double time = 0;
    if (pos < s.size()) {
        int h, n = 0, sec = 0;
        if (!ReadUnsigned(s, pos, h, 2)) return false;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!ReadUnsigned(s, pos, n, 2)) return false;
            if (pos < s.size() && s[pos] == ':') {
                ++pos;
                if (!ReadUnsigned(s, pos, sec, 2)) return false;
            }
        } else if (!haveDate && pos == s.size()) {
            return false; // a lone number is not a time
        }
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        std::string_view rest = s.substr(pos);
        auto is = [&](const char* word) {
            std::string_view w(word);
            if (rest.size() != w.size()) return false;
            for (size_t i = 0; i < w.size(); ++i)
                if ((rest[i] & ~0x20) != w[i]) return false;
            return true;
        };
        if (is("AM") || is("PM")) {
            if (h < 1 || h > 12) return false;
            h = h % 12 + (is("PM") ? 12 : 0);
        } else if (!rest.empty()) {
            return false;
        }
        if (h > 23 || n > 59 || sec > 59) return false;
        time = (h * 3600 + n * 60 + sec) / 86400.0;
    } else if (!haveDate) {
        return false;
    }
    value = days < 0 ? days - time : days + time;
    return true;
}

} // namespace kv
