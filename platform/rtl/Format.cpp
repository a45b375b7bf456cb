// Format and the integer conversions.
#include <charconv>

#include "platform/rtl/ErrorText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"

namespace kv {

namespace {

// Widths and precisions beyond this are refused rather than allocated.
constexpr int64_t MaxFieldWidth = 1 << 20;

// Turns an integer argument into the raw bits of its declared size, so negatives print as their
// two's-complement pattern at that width. An Integer -1 with size 4 gives 0xFFFFFFFF; with size 8,
// all 64 bits are set. Unsigned arguments are returned as they stand, unmasked.
uint64_t BitsOf(const FormatArg& arg) {
    if (arg.kind == FormatArg::Kind::Unsigned) return arg.unsignedValue;
    auto bits = static_cast<uint64_t>(arg.integer);
    // The size >= 8 test is needed because shifting a 64-bit value by 64 is undefined in C++.
    return arg.size >= 8 ? bits : bits & ((uint64_t{1} << (arg.size * 8)) - 1);
}

// Writes the sign, then zero padding, then the digits, so the padding sits between sign and
// number. Magnitude 5, negative, minDigits 3 gives "-005". minDigits counts digits only, not the
// sign.
std::string Decimal(uint64_t magnitude, bool negative, int minDigits) {
    char buffer[24];
    // 24 bytes hold the 20 decimal digits of the largest uint64_t, so to_chars cannot run out of
    // room here.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    std::string out = negative ? "-" : "";
    for (int i = static_cast<int>(end - buffer); i < minDigits; ++i)
        out += '0';
    out.append(buffer, end);
    return out;
}

// Gives uppercase hexadecimal of the bits, left-padded with zeros to minDigits, with no prefix or
// sign. 255 with minDigits 4 gives "00FF".
std::string Hex(uint64_t bits, int minDigits) {
    char buffer[20];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, bits, 16).ptr;
    std::string out;
    for (int i = static_cast<int>(end - buffer); i < minDigits; ++i)
        out += '0';
    for (char* p = buffer; p != end; ++p)
        out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 32) : *p;
    return out;
}

// The first `count` characters of UTF-8 text.
std::string_view Prefix(std::string_view text, size_t count) {
    // Counts characters, not bytes. pos advances by each code point utf8::Next reads. When Next
    // reports failure, the loop steps over a single byte and counts it as one character.
    size_t pos = 0;
    char32_t cp;
    for (size_t i = 0; i < count && pos < text.size(); ++i)
        if (!utf8::Next(text, pos, cp)) ++pos;
    return text.substr(0, pos);
}

// Holds the parse state for one FormatArgs call. m_pos walks the format, m_directiveStart marks
// the '%' of the directive being parsed for error messages, and m_argIndex is the next argument to
// consume. An object serves a single Run, since Run moves m_out out.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args, const TFormatSettings& fs)
        : m_format(format), m_args(args), m_fs(fs) {}

    std::string Run();

private:
    // Invalid and Missing both quote the directive from its '%' up to and including the character
    // at m_pos, e.g. "%5q" when the type letter is rejected.
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format " + QuoteText(Directive()) + " invalid or incompatible with argument");
    }
    [[noreturn]] void Missing() const {
        throw EConvertError("No argument for format " + QuoteText(Directive()));
    }
    std::string_view Directive() const {
        // When parsing ran off the end, m_pos equals the size, and the clamp keeps the substring
        // inside the format.
        size_t end = m_pos < m_format.size() ? m_pos + 1 : m_format.size();
        return m_format.substr(m_directiveStart, end - m_directiveStart);
    }
    // Consumes arguments in order. An explicit "index:" resets m_argIndex, so later directives
    // continue from there.
    const FormatArg& NextArg() {
        if (m_argIndex >= m_args.size()) Missing();
        return m_args[m_argIndex++];
    }
    // A number or '*' at the current position; false when there is neither.
    bool ReadNumber(int64_t& value);
    void FormatOne();
    std::string Convert(char type, int64_t precision);

    std::string_view m_format;
    std::span<const FormatArg> m_args;
    const TFormatSettings& m_fs;
    std::string m_out;
    size_t m_pos = 0;
    size_t m_directiveStart = 0;
    size_t m_argIndex = 0;
};

// Copies literal text between directives and hands each directive after its '%' to FormatOne,
// which advances m_pos past the type letter. "%%" emits one '%' and consumes no argument. A lone
// '%' at the end reaches FormatOne, which throws Invalid.
std::string Formatter::Run() {
    m_out.reserve(m_format.size() + 16);
    while (m_pos < m_format.size()) {
        size_t percent = m_format.find('%', m_pos);
        if (percent == std::string_view::npos) {
            m_out.append(m_format.substr(m_pos));
            break;
        }
        m_out.append(m_format.substr(m_pos, percent - m_pos));
        m_directiveStart = percent;
        m_pos = percent + 1;
        if (m_pos < m_format.size() && m_format[m_pos] == '%') {
            m_out += '%';
            ++m_pos;
            continue;
        }
        FormatOne();
    }
    return std::move(m_out);
}

// A '*' takes the value from the next argument instead of the format. An Integer may be negative,
// which FormatOne reads as left justification. Digits are checked after each step, so
// "99999999999" fails once it passes MaxFieldWidth rather than overflowing int64_t.
bool Formatter::ReadNumber(int64_t& value) {
    if (m_pos >= m_format.size()) return false;
    if (m_format[m_pos] == '*') {
        ++m_pos;
        const FormatArg& arg = NextArg();
        if (arg.kind == FormatArg::Kind::Integer)
            value = arg.integer;
        else if (arg.kind == FormatArg::Kind::Unsigned && arg.unsignedValue <= MaxFieldWidth)
            value = static_cast<int64_t>(arg.unsignedValue);
        else
            Invalid();
        if (value > MaxFieldWidth || value < -MaxFieldWidth) Invalid();
        return true;
    }
    size_t start = m_pos;
    value = 0;
    while (m_pos < m_format.size() && m_format[m_pos] >= '0' && m_format[m_pos] <= '9') {
        value = value * 10 + (m_format[m_pos] - '0');
        if (value > MaxFieldWidth) Invalid();
        ++m_pos;
    }
    return m_pos > start;
}

// Parses "[index:][-][width][.precision]type". A first number followed by ':' is a zero-based
// argument index, so "%1:d" prints the second argument; otherwise that number is the width and no
// '-' is read after it. Example: "%-8.3s" with "abcdef" cuts to "abc" and appends five spaces.
void Formatter::FormatOne() {
    int64_t number = 0;
    bool haveNumber = ReadNumber(number);
    if (haveNumber && m_pos < m_format.size() && m_format[m_pos] == ':') {
        if (number < 0) Invalid();
        m_argIndex = static_cast<size_t>(number);
        ++m_pos;
        haveNumber = false;
    }
    bool leftJustify = false;
    if (!haveNumber) {
        if (m_pos < m_format.size() && m_format[m_pos] == '-') {
            leftJustify = true;
            ++m_pos;
        }
        haveNumber = ReadNumber(number);
    }
    int64_t width = haveNumber ? number : 0;
    // A negative '*' width, e.g. -6, means left-justify in 6 columns.
    if (width < 0) {
        leftJustify = true;
        width = -width;
    }
    int64_t precision = -1;
    if (m_pos < m_format.size() && m_format[m_pos] == '.') {
        ++m_pos;
        // A "." with no number means precision 0; a negative '*' precision counts as none (-1).
        if (!ReadNumber(precision)) precision = 0;
        if (precision < 0) precision = -1;
    }
    if (m_pos >= m_format.size()) Invalid();
    char type = m_format[m_pos];
    // Type letters match case-insensitively, because ASCII 'a'..'z' is uppercased before Convert.
    std::string text = Convert(type >= 'a' && type <= 'z' ? static_cast<char>(type - 32) : type, precision);
    ++m_pos;
    // Width counts characters as Utf8Length reports them, not bytes. Text already at or over the
    // width is never truncated.
    auto length = static_cast<int64_t>(Utf8Length(text));
    if (length >= width) {
        m_out += text;
    } else if (leftJustify) {
        m_out += text;
        m_out.append(static_cast<size_t>(width - length), ' ');
    } else {
        m_out.append(static_cast<size_t>(width - length), ' ');
        m_out += text;
    }
}

// Consumes one argument per conversion (a '*' earlier may already have consumed others) and throws
// Invalid when the argument's kind does not fit the type letter.
std::string Formatter::Convert(char type, int64_t precision) {
    using Kind = FormatArg::Kind;
    switch (type) {
    case 'D':
    case 'U':
    case 'X': {
        const FormatArg& arg = NextArg();
        if (arg.kind != Kind::Integer && arg.kind != Kind::Unsigned) Invalid();
        // For integers, the precision is a minimum digit count, padded with zeros.
        int minDigits = precision < 0 ? 0 : static_cast<int>(precision);
        if (type == 'X') return Hex(BitsOf(arg), minDigits);
        // 'U' prints the masked bits, so Integer -1 of size 4 prints 4294967295. 'D' of an
        // Unsigned argument also prints it unsigned.
        if (type == 'U' || arg.kind == Kind::Unsigned) return Decimal(BitsOf(arg), false, minDigits);
        bool negative = arg.integer < 0;
        // Negating in uint64_t handles INT64_MIN, whose magnitude 9223372036854775808 does not fit
        // in int64_t.
        uint64_t magnitude =
            negative ? uint64_t{0} - static_cast<uint64_t>(arg.integer) : static_cast<uint64_t>(arg.integer);
        return Decimal(magnitude, negative, minDigits);
    }
    case 'E':
    case 'F':
    case 'G':
    case 'N':
    case 'M': {
        const FormatArg& arg = NextArg();
        double value;
        if (arg.kind == Kind::Float)
            value = arg.floating;
        else if (arg.kind == Kind::Integer)
            value = static_cast<double>(arg.integer);
        else if (arg.kind == Kind::Unsigned)
            value = static_cast<double>(arg.unsignedValue);
        else
            Invalid();
        // 'E' and 'G' read the precision as significant digits (default 15). 'F', 'N' and 'M' pass
        // 18 and read it as decimals, defaulting to 2, or to CurrencyDecimals for 'M'. All use the
        // settings given to FormatArgs.
        int p = static_cast<int>(precision);
        switch (type) {
        case 'E':
            return FloatToStrF(value, ffExponent, precision < 0 ? 15 : p, 3, m_fs);
        case 'G':
            return FloatToStrF(value, ffGeneral, precision < 0 ? 15 : p, 0, m_fs);
        case 'F':
            return FloatToStrF(value, ffFixed, 18, precision < 0 ? 2 : p, m_fs);
        case 'N':
            return FloatToStrF(value, ffNumber, 18, precision < 0 ? 2 : p, m_fs);
        default:
            return FloatToStrF(value, ffCurrency, 18, precision < 0 ? m_fs.CurrencyDecimals : p, m_fs);
        }
    }
    case 'S': {
        const FormatArg& arg = NextArg();
        if (arg.kind != Kind::String) Invalid();
        // A precision cuts strings by characters through Prefix; without one, the whole text is
        // copied.
        return std::string(precision < 0 ? arg.text : Prefix(arg.text, static_cast<size_t>(precision)));
    }
    case 'P': {
        const FormatArg& arg = NextArg();
        if (arg.kind != Kind::Pointer) Invalid();
        // Pointers print as at least 16 uppercase hex digits, with no prefix.
        return Hex(reinterpret_cast<uintptr_t>(arg.pointer), 16);
    }
    default:
        Invalid();
    }
}

// Digits of an integer in the given base; false on a non-digit or overflow past `limit`.
bool ParseDigits(std::string_view text, int base, uint64_t limit, uint64_t& value) {
    // Empty text is refused, so a lone sign or a bare hex prefix fails.
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Checks before multiplying so value never wraps. With limit 255 and base 10, value 25 and
        // digit 6 give (255-6)/10 = 24, so "256" is refused while "255" passes.
        if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return true;
}

// bits: 32 or 64. Hex may use the whole unsigned range and wraps into the
// negative values ("$FFFFFFFF" is -1), as the original reads it.
bool ParseInteger(std::string_view text, int bits, int64_t& value) {
    // Accepts leading ' ' blanks, an optional sign, then decimal digits or hex after '$', "0x" or
    // "0X". Anything after the digits fails, trailing blanks included. Any bits value other than
    // 32 is treated as 64.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view rest = text.substr(i);
    const uint64_t unsignedMax = bits == 32 ? 0xFFFFFFFFull : ~uint64_t{0};
    const uint64_t signedMax = unsignedMax >> 1;
    uint64_t magnitude;
    if (rest.starts_with('$') || rest.starts_with("0x") || rest.starts_with("0X")) {
        if (!ParseDigits(rest.substr(rest[0] == '$' ? 1 : 2), 16, unsignedMax, magnitude)) return false;
        // For 32 bits, hex takes the low 32 bits as int32_t, then applies the sign. "-$80000000"
        // wraps to INT32_MIN, the negation gives +2147483648, and the range check below refuses
        // it.
        int64_t wrapped = bits == 32 ? static_cast<int32_t>(static_cast<uint32_t>(magnitude))
                                     : static_cast<int64_t>(magnitude);
        value = negative ? static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(wrapped)) : wrapped;
        if (bits == 32 && (value > INT32_MAX || value < INT32_MIN)) return false;
        return true;
    }
    // Decimal input allows one more in magnitude when negative, so the minimum is reachable: with
    // 32 bits, "-2147483648" passes and "2147483648" fails.
    if (!ParseDigits(rest, 10, negative ? signedMax + 1 : signedMax, magnitude)) return false;
    value = negative ? static_cast<int64_t>(uint64_t{0} - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

} // namespace

// A fresh Formatter per call keeps the parse state local; the settings come from the caller, not
// from FormatSettings().
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args,
                       const TFormatSettings& settings) {
    return Formatter(format, args, settings).Run();
}

// 24 bytes fit the 20 characters of INT64_MIN with its sign.
std::string IntToStr(int64_t value) {
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string UIntToStr(uint64_t value) {
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Digit counts over 32 are capped at 32. A count below the value's own length keeps all of its
// digits.
std::string IntToHexBits(uint64_t bits, int digits) {
    return Hex(bits, digits > 32 ? 32 : digits);
}

// value is written only on success; on failure, the caller's variable keeps its old contents.
bool TryStrToInt64(std::string_view text, int64_t& value) {
    int64_t result;
    if (!ParseInteger(text, 64, result)) return false;
    value = result;
    return true;
}

// ParseInteger with 32 bits has already checked the range, so the narrowing cast keeps the value.
bool TryStrToInt(std::string_view text, int& value) {
    int64_t result;
    if (!ParseInteger(text, 32, result)) return false;
    value = static_cast<int>(result);
    return true;
}

int64_t StrToInt64(std::string_view text) {
    int64_t value;
    if (!TryStrToInt64(text, value)) throw EConvertError(QuoteText(text) + " is not a valid integer value");
    return value;
}

int StrToInt(std::string_view text) {
    int value;
    if (!TryStrToInt(text, value)) throw EConvertError(QuoteText(text) + " is not a valid integer value");
    return value;
}

// Returns fallback for any input TryStrToInt refuses, out-of-range numbers included.
int StrToIntDef(std::string_view text, int fallback) {
    int value;
    return TryStrToInt(text, value) ? value : fallback;
}

} // namespace kv
