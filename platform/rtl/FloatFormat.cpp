// Floating-point text: FloatToStr, FloatToStrF, StrToFloat.
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/rtl/ErrorText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

// Enough significant digits to tell every double apart; rounding to fewer
// happens on these decimal digits, halves away from zero.
constexpr int MaxSignificant = 17;
// Precision may ask for one digit more; it reads as zero.
constexpr int MaxPrecision = 18;

// value = 0.d1d2d3... * 10^exponent; no digits means zero.
struct Decimal {
    // ASCII digits without a terminator; only the first count are meaningful. ToDecimal and
    // RoundTo trim trailing zeros, so zero has count 0.
    char digits[MaxSignificant + 1];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    char buffer[40];
    // 16 digits after the point give 17 significant digits in a fixed layout: one digit, '.', 16
    // digits, 'e' and the exponent.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                std::chars_format::scientific, MaxSignificant - 1);
    *result.ptr = '\0';
    // "d.dddddddddddddddde+XX"
    d.digits[0] = buffer[0];
    std::memcpy(d.digits + 1, buffer + 2, MaxSignificant - 1);
    d.count = MaxSignificant;
    // buffer + 19 is the exponent's sign, and the terminator above stops atoi. Adding 1 turns
    // d.ddd × 10^e into 0.dddd × 10^(e+1): 1234.5 gives exponent 4 and digits 12345.
    d.exponent = std::atoi(buffer + 2 + MaxSignificant) + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    // -0.0 keeps negative set but, like 0.0, gets count 0 and exponent 0.
    if (d.count == 0) d.exponent = 0;
    return d;
}

// Keeps at most `keep` significant digits (none or fewer when keep <= 0).
void RoundTo(Decimal& d, int keep) {
    if (keep >= d.count) return;
    if (keep < 0) {
        d.count = 0;
    } else {
        // Looks only at the first dropped digit, halves up on the magnitude. With keep 0, 0.006
        // (digit 6, exponent -2) still rounds up to 0.1 × 10^-1 = 0.01.
        bool up = d.digits[keep] >= '5';
        d.count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[i] == '9')
                --i;
            // All kept digits were 9: 0.9996 kept to 3 becomes 0.1 × 10^1 = 1.
            if (i < 0) {
                d.digits[0] = '1';
                d.count = 1;
                ++d.exponent;
            } else {
                ++d.digits[i];
                d.count = i + 1;
            }
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    if (d.count == 0) d.exponent = 0;
}

char DigitAt(const Decimal& d, int index) {
    // Positions before or after the stored digits read as '0', padding integer parts and leading
    // fraction zeros.
    return index >= 0 && index < d.count ? d.digits[index] : '0';
}

void AppendExponent(std::string& out, int exponent, int minDigits, bool alwaysSign) {
    out += 'E';
    if (exponent < 0)
        out += '-';
    else if (alwaysSign)
        out += '+';
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    for (int i = static_cast<int>(digits.size()); i < minDigits; ++i)
        out += '0';
    out += digits;
}

std::string FormatGeneral(Decimal d, int precision, int expDigits, const TFormatSettings& fs) {
    RoundTo(d, precision);
    // A value rounded to nothing prints without a sign, so -0.0 gives 0.
    if (d.count == 0) return "0";
    std::string out = d.negative ? "-" : "";
    // Scientific when integer digits exceed the precision or the value is below 0.0001: 0.00001
    // has exponent -4 and prints 1E-5 with expDigits 0.
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits[0];
        if (d.count > 1) {
            out += fs.DecimalSeparator;
            out.append(d.digits + 1, d.count - 1);
        }
        AppendExponent(out, d.exponent - 1, expDigits, false);
        return out;
    }
    if (d.exponent <= 0) {
        out += '0';
        out += fs.DecimalSeparator;
        // 0.0001 (exponent -3) prints 0., three zeros, then 1.
        out.append(-d.exponent, '0');
        out.append(d.digits, d.count);
        return out;
    }
    for (int i = 0; i < d.exponent; ++i)
        out += DigitAt(d, i);
    if (d.count > d.exponent) {
        out += fs.DecimalSeparator;
        out.append(d.digits + d.exponent, d.count - d.exponent);
    }
    return out;
}

std::string FormatExponent(Decimal d, int precision, int expDigits, const TFormatSettings& fs) {
    RoundTo(d, precision);
    std::string out = d.negative && d.count > 0 ? "-" : "";
    out += DigitAt(d, 0);
    // The mantissa always shows precision digits: 1234.5 at precision 3 with two exponent digits
    // gives 1.23E+03.
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += DigitAt(d, i);
    }
    AppendExponent(out, d.count == 0 ? 0 : d.exponent - 1, expDigits, true);
    return out;
}

// The unsigned fixed-point text, with or without thousand separators.
std::string FixedDigits(Decimal& d, int decimals, bool thousands, const TFormatSettings& fs) {
    std::string out;
    if (d.exponent <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < d.exponent; ++i) {
            // A separator goes before each digit that starts a group of three from the right, so
            // exponent 7 gives 1,234,567.
            if (thousands && i > 0 && (d.exponent - i) % 3 == 0) out += fs.ThousandSeparator;
            out += DigitAt(d, i);
        }
    }
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        for (int k = 0; k < decimals; ++k)
            out += DigitAt(d, d.exponent + k);
    }
    return out;
}

std::string Currency(const std::string& number, bool negative, const TFormatSettings& fs) {
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const negatives[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                            "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    int index = negative ? fs.NegCurrFormat : fs.CurrencyFormat;
    // An index outside the tables uses the first layout. Only layout characters are replaced, so
    // digits of the number are never taken for '1'.
    const char* layout = negative ? negatives[(index >= 0 && index < 16) ? index : 0]
                                  : positive[(index >= 0 && index < 4) ? index : 0];
    std::string out;
    for (const char* p = layout; *p; ++p) {
        if (*p == '$')
            out += fs.CurrencyString;
        else if (*p == '1')
            out += number;
        else
            out += *p;
    }
    return out;
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

} // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    precision = Clamp(precision, 1, MaxPrecision);
    Decimal d = ToDecimal(value);
    switch (format) {
    case ffGeneral:
        // For these two formats digits is the minimum count of exponent digits; for the others it
        // is the count of decimals.
        return FormatGeneral(d, precision, Clamp(digits, 0, 4), settings);
    case ffExponent:
        return FormatExponent(d, precision, Clamp(digits, 0, 4), settings);
    default:
        break;
    }
    int decimals = Clamp(digits, 0, 18);
    // Too many integer digits for the precision: fall back to scientific form.
    if (d.exponent > precision) return FormatGeneral(d, precision, 0, settings);
    // 1234.5678 with 2 decimals keeps 6 digits, 123457, printed as 1234.57.
    RoundTo(d, d.exponent + decimals < precision ? d.exponent + decimals : precision);
    // The sign is taken after rounding, so -0.001 with 2 decimals prints 0.00.
    bool negative = d.negative && d.count > 0;
    // Every format except ffFixed gets thousand separators, ffCurrency included.
    std::string number = FixedDigits(d, decimals, format != ffFixed, settings);
    if (format == ffCurrency) return Currency(number, negative, settings);
    return negative ? "-" + number : number;
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    // Rewritten in the C locale's form for from_chars, which never reads a '+'.
    std::string plain;
    plain.reserve(n - i);
    // from_chars reads no '+', so a plus is dropped and a minus copied.
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    // The decimal magnitude of the mantissa (digits before the point from the
    // first non-zero one, or minus the zeros after the point), to tell
    // underflow from overflow.
    int digitCount = 0;
    int magnitude = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    while (i < n) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (c != '0') seenNonZero = true;
            // 123.45 gives magnitude 3 and 0.001 gives -2; zeros before the first nonzero digit
            // ahead of the point count nothing.
            if (!afterPoint && seenNonZero) ++magnitude;
            if (afterPoint && !seenNonZero) --magnitude;
            plain += c;
            ++digitCount;
            ++i;
        } else if (!afterPoint && !settings.DecimalSeparator.empty() &&
                   text.substr(i, settings.DecimalSeparator.size()) == settings.DecimalSeparator) {
            afterPoint = true;
            plain += '.';
            i += settings.DecimalSeparator.size();
        } else {
            break;
        }
    }
    if (digitCount == 0) return false;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            if (negativeExponent) plain += '-';
            ++i;
        }
        size_t expStart = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            // Growth stops past 100000 so a long exponent cannot overflow, while every digit still
            // goes to plain.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            plain += text[i++];
        }
        if (i == expStart) return false;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) return false;
    double result = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (end != plain.data() + plain.size()) return false;
    // On a range error from_chars leaves result as it was. 1e400 has 1 + 400 > 0 and fails; 1e-400
    // has 1 - 400 and becomes a zero keeping the text's sign.
    if (error == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is an error.
        if (seenNonZero && magnitude + exponent > 0) return false;
        result = plain[0] == '-' ? -0.0 : 0.0;
    } else if (error != std::errc()) {
        return false;
    }
    value = result;
    return true;
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
    double value;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(QuoteText(text) + " is not a valid floating point value");
    return value;
}

} // namespace kv
