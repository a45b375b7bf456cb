#pragma once
// Strings and numbers: Format, integer and floating-point conversions, case
// mapping and trimming. All text is UTF-8.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/FormatSettings.h"

namespace kv {

// ---------------------------------------------------------------------------
// Format

// One argument of Format, with the kind of value it carries so that a
// specifier that does not fit it is an error instead of undefined behaviour.
struct FormatArg {
    enum class Kind : uint8_t { Integer, Unsigned, Float, String, Pointer };
    Kind kind = Kind::Integer;
    uint8_t size = 8; // bytes of an integer argument: %u and %x show negatives in that width
    int64_t integer = 0;
    uint64_t unsignedValue = 0;
    double floating = 0;
    std::string_view text;
    const void* pointer = nullptr;
};

template <class T> FormatArg MakeFormatArg(const T& value);

// The engine behind Format, for callers that build argument lists at run time.
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args,
                       const TFormatSettings& settings = FormatSettings());

// Specifiers: %[index:][-][width][.precision]type, where index, width and
// precision may be * (taken from the next argument) and type is
//   d  integer; precision is the minimum number of digits ("%.3d" 7 -> "007")
//   u  integer as unsigned     x X  integer in upper-case hex
//   e  scientific, precision significant digits (default 15): 1.50000000000000E+003
//   f  fixed, precision decimals (default 2)     n  like f with thousand separators
//   g  the shorter of fixed and scientific, precision significant digits (default 15)
//   m  money in the locale's currency layout, precision decimals (default CurrencyDecimals)
//   s  string; precision is the maximum number of characters
//   p  pointer, 16 hex digits
// %% is a percent sign. Width pads with blanks, on the right with "-".
// Integers are accepted where a floating-point value is expected; any other
// mismatch, a missing argument or a malformed specifier is an EConvertError.
// Arguments may be any integer, floating-point, string or pointer type.
template <class... Args> std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{MakeFormatArg(args)...};
    return FormatArgs(format, list, FormatSettings());
}

template <class... Args>
std::string Format(const TFormatSettings& settings, std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{MakeFormatArg(args)...};
    return FormatArgs(format, list, settings);
}

// ---------------------------------------------------------------------------
// Numbers

std::string IntToStr(int64_t value);
std::string UIntToStr(uint64_t value);
// Upper-case hex with at least `digits` digits; a negative value shows its
// two's complement in the width of its type (IntToHex(-1) is "FFFFFFFF").
template <std::integral T> std::string IntToHex(T value, int digits = 0);
std::string IntToHexBits(uint64_t bits, int digits);

// Decimal, or hex after "$" or "0x"; an optional sign; blanks before the
// number. Anything else, or a value outside the type, is EConvertError
// "'abc' is not a valid integer value".
int StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
int StrToIntDef(std::string_view text, int fallback);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Shortest form with up to 15 significant digits: 0.1 + 0.2 is "0.3",
// 1e20 is "1E20", 1.5e-10 is "1.5E-10". NaN and infinities are "NAN", "INF", "-INF".
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
// precision: significant digits (1..18; past the 17th they are zeros); digits: exponent digits for
// ffGeneral/ffExponent, decimals for ffFixed/ffNumber/ffCurrency (0..18).
// Halves round away from zero on the decimal digits, as the original does.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings = FormatSettings());

// An optional sign, digits with the locale's DecimalSeparator, an optional
// exponent; blanks around it. Overflow is an error, underflow gives zero.
// EConvertError "'abc' is not a valid floating point value".
double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings = FormatSettings());

// ---------------------------------------------------------------------------
// Text

// Case mapping of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic,
// character by character: "åäö" <-> "ÅÄÖ", "ß" stays "ß" (no one-to-two
// mappings, so the length in characters never changes). Bytes that are not
// valid UTF-8 are copied unchanged.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
char32_t UpperCaseChar(char32_t c);
char32_t LowerCaseChar(char32_t c);
bool AnsiSameText(std::string_view a, std::string_view b);
// ASCII letters only.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);

// Without leading and trailing blanks and control characters (<= ' ').
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Characters (code points) in UTF-8 text; an invalid byte counts as one.
size_t Utf8Length(std::string_view text);

// ---------------------------------------------------------------------------

template <class> inline constexpr bool kUnsupportedFormatArg = false;

template <class T> FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    FormatArg arg;
    if constexpr (std::is_same_v<U, bool>) {
        arg.integer = value ? 1 : 0;
        arg.size = 1;
    } else if constexpr (std::is_same_v<U, char>) {
        arg.kind = FormatArg::Kind::String;
        arg.text = std::string_view(&value, 1);
    } else if constexpr (std::is_enum_v<U>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        arg.integer = value;
        arg.size = sizeof(U);
    } else if constexpr (std::is_integral_v<U>) {
        arg.kind = FormatArg::Kind::Unsigned;
        arg.unsignedValue = value;
        arg.size = sizeof(U);
    } else if constexpr (std::is_floating_point_v<U>) {
        arg.kind = FormatArg::Kind::Float;
        arg.floating = static_cast<double>(value);
    } else if constexpr (std::is_null_pointer_v<U>) {
        arg.kind = FormatArg::Kind::Pointer;
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        arg.kind = FormatArg::Kind::String;
        if (value) arg.text = std::string_view(value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        arg.kind = FormatArg::Kind::String;
        arg.text = std::string_view(value);
    } else if constexpr (std::is_pointer_v<U>) {
        arg.kind = FormatArg::Kind::Pointer;
        arg.pointer = static_cast<const void*>(value);
    } else {
        static_assert(kUnsupportedFormatArg<U>, "Format: unsupported argument type");
    }
    return arg;
}

template <std::integral T> std::string IntToHex(T value, int digits) {
    using Unsigned = std::make_unsigned_t<T>;
    return IntToHexBits(static_cast<uint64_t>(static_cast<Unsigned>(value)), digits);
}

} // namespace kv
