/*
 * Checks the runtime library's text conversions: Format with its integer, floating-point, string
 * and pointer specifiers, FloatToStr and FloatToStrF, the StrToInt and StrToFloat parsers with
 * their Try and Def forms, IntToStr and IntToHex, case mapping over UTF-8, and Trim. Most tests
 * build a list of TextCase rows and hand it to ExpectAll, which compares each produced string with
 * its expected literal and names the failing row. Locale rows pass a TFormatSettings from
 * LocaleFormatSettings; the other rows pass none. Bad input is checked as EConvertError, often
 * with its exact message.
 */
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// One row of a table. actual is computed when the initializer list is built, so every call in a
// table runs before the first comparison, and a throw in any row ends the whole test.
struct TextCase {
    std::string actual;
    const char* expected;
};

// Compares the rows in order and goes on after a mismatch. The streamed row index, counted from
// zero, tells which entry failed, since expected literals can repeat.
void ExpectAll(std::initializer_list<TextCase> cases) {
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << "row " << row;
        ++row;
    }
}

// Hex digits are uppercase, and with no precision %x prints the argument's own width in two's
// complement: -1 gives 8 digits as int, 16 as int64_t and 4 as short. %u of -1 reads the int bits
// as unsigned. A precision on an integer pads with zeros after the sign, so %.5d of -42 is -00042.
// A bool is printed as 1.
TEST(Format, Integers) {
    ExpectAll({
        {Format("%d", 42), "42"},
        {Format("%5d|%-5d|", 42, 42), "   42|42   |"},
        {Format("%.5d", -42), "-00042"},
        {Format("%d", INT64_MIN), "-9223372036854775808"},
        {Format("%d", UINT64_MAX), "18446744073709551615"},
        {Format("%u", -1), "4294967295"},
        {Format("%x %X %.4x", 255, 255, 255), "FF FF 00FF"},
        {Format("%x", -1), "FFFFFFFF"},
        {Format("%x", int64_t{-1}), "FFFFFFFFFFFFFFFF"},
        {Format("%x", static_cast<short>(-1)), "FFFF"},
        {Format("%d", true), "1"},
    });
}

// With no precision %f keeps two decimals, so 3.14159 gives 3.14 and an int argument gives 5.00.
// Rounding works on the exact double: 2.5 and 0.125 are exact halves and go away from zero. A
// result that rounds to zero loses its sign (-0.001 gives 0.00). By default %e keeps 15
// significant digits and a three-digit exponent. %g gives the shortest form, %n adds thousands
// separators, and %m writes negatives in parentheses. NaN and infinity print in capitals.
TEST(Format, FloatingPoint) {
    ExpectAll({
        {Format("%f", 3.14159), "3.14"},
        {Format("%.3f", 2.0), "2.000"},
        {Format("%.0f", 2.5), "3"},      // decimal halves round away from zero
        {Format("%.2f", 0.125), "0.13"}, //
        {Format("%.2f", 2.675), "2.67"}, // the double is just below the half
        {Format("%.2f", -0.001), "0.00"},
        {Format("%.1f", -0.25), "-0.3"},
        {Format("%f", 5), "5.00"}, // an integer where a float is expected
        {Format("%.2f", 1e17), "100000000000000000.00"},
        {Format("%.2f", 1e20), "1E20"}, // more integer digits than the 18 of the precision
        {Format("%e", 1234.5), "1.23450000000000E+003"},
        {Format("%.3e", -0.00012345), "-1.23E-004"},
        {Format("%g", 0.1 + 0.2), "0.3"},
        {Format("%g", 1e20), "1E20"},
        {Format("%g", 1234.5), "1234.5"},
        {Format("%.3g", 1234.5), "1.23E3"},
        {Format("%n", 1234567.891), "1,234,567.89"},
        {Format("%.0n", 999.5), "1,000"},
        {Format("%m|%m", 1234.5, -1234.5), "$1,234.50|($1,234.50)"},
        {Format("%8.1f|", 2.25), "     2.3|"},
        {Format("%f %f", std::nan(""), -std::numeric_limits<double>::infinity()), "NAN -INF"},
    });
}

// Each locale brings its own decimal separator, thousands separator and currency layout. Bytes
// outside ASCII appear as UTF-8 escapes, so the results are compared byte for byte. The German %m
// puts the minus sign in front and the currency bytes after the number, not the parentheses of the
// default %m.
TEST(Format, FloatingPointFollowsTheLocale) {
    const TFormatSettings german = LocaleFormatSettings(LOCALE_DE_DE);
    const TFormatSettings french = LocaleFormatSettings(LOCALE_FR_FR);
    ExpectAll({
        {Format(german, "%n", 1234.5), "1.234,50"},
        {Format(german, "%m", -1234.5), "-1.234,50 \xE2\x82\xAC"},
        {Format(german, "%g", 0.5), "0,5"},
        {Format(french, "%n", 1234567.0), "1\xC2\xA0"
                                          "234\xC2\xA0"
                                          "567,00"},
        {Format(LocaleFormatSettings(LOCALE_EN_GB), "%m", 3.0), "\xC2\xA3"
                                                                "3.00"},
    });
}

// %s takes C strings, std::string, string_view and single chars, and a null char pointer prints as
// nothing. An index such as %1: sets the argument position, and a later plain specifier goes on
// from the next index: in "%1:s %0:s %s" with a and b the last %s takes index 1, giving "b a b". A
// * reads the width or precision from the arguments, and a negative width left-justifies, so -3
// with 7 gives "7  ". Unused arguments are ignored.
TEST(Format, StringsPointersAndLayout) {
    std::string owned = "owned";
    ExpectAll({
        {Format("%s-%s-%s", "lit", owned, std::string_view("view")), "lit-owned-view"},
        {Format("%5s|%-5s|", "ab", "ab"), "   ab|ab   |"},
        {Format("%.2s", "abcdef"), "ab"},
        {Format("%.2s|%4s", "\xC3\xA5\xC3\xA4\xC3\xB6", "\xC3\xA5\xC3\xA4"),
         "\xC3\xA5\xC3\xA4|  \xC3\xA5\xC3\xA4"}, // counted in characters, not bytes
        {Format("%s", static_cast<const char*>(nullptr)), ""},
        {Format("%s%s", 'x', 'y'), "xy"},
        {Format("%p", nullptr), "0000000000000000"},
        {Format("100%% of %d", 3), "100% of 3"},
        {Format("%1:s %0:s %s", "a", "b"), "b a b"},
        {Format("%0:s %s", "a", "b"), "a b"},
        {Format("%*d|%-*d|%*d|", 4, 7, 3, 7, -3, 7), "   7|7  |7  |"},
        {Format("%.*f", 1, 2.25), "2.3"},
        {Format("no specifiers", 1, 2), "no specifiers"},
    });
}

TEST(Format, MismatchesAreErrorsNotUndefinedBehaviour) {
    struct Bad {
        std::function<std::string()> call;
        const char* message;
    };
    // Each call is wrapped in a lambda so that it throws inside the loop's try rather than while
    // the array is being built. Both a missing argument and an index past the last argument give
    // "No argument for format". A specifier with no type letter is reported as invalid.
    const Bad cases[] = {
        {[] { return Format("%d", 1.5); }, "Format '%d' invalid or incompatible with argument"},
        {[] { return Format("%s", 5); }, "Format '%s' invalid or incompatible with argument"},
        {[] { return Format("%f", "x"); }, "Format '%f' invalid or incompatible with argument"},
        {[] { return Format("%p", 5); }, "Format '%p' invalid or incompatible with argument"},
        {[] { return Format("%d %d", 1); }, "No argument for format '%d'"},
        {[] { return Format("%3:d", 1); }, "No argument for format '%3:d'"},
        {[] { return Format("%q", 1); }, "Format '%q' invalid or incompatible with argument"},
        {[] { return Format("abc %", 1); }, "Format '%' invalid or incompatible with argument"},
        {[] { return Format("%5", 1); }, "Format '%5' invalid or incompatible with argument"},
        {[] { return Format("%*d", "x", 5); }, "Format '%*d' invalid or incompatible with argument"},
        {[] { return Format("%999999999d", 1); }, nullptr},
        {[] { return Format("%*d", 1 << 30, 1); }, nullptr},
    };
    for (const Bad& b : cases) {
        try {
            std::string result = b.call();
            ADD_FAILURE() << "no error, got " << result;
        } catch (const EConvertError& e) {
            // A null message marks a row where only the exception type is checked, as for the huge
            // widths whether written in the format or passed through *.
            if (b.message) {
                EXPECT_STREQ(e.what(), b.message);
            }
        }
    }
}

TEST(FloatToStr, ShortestWithFifteenSignificantDigits) {
    ExpectAll({
        {FloatToStr(0.1 + 0.2), "0.3"},
        {FloatToStr(1e20), "1E20"},
        {FloatToStr(1.5e-10), "1.5E-10"},
        {FloatToStr(123456789012345678.0), "1.23456789012346E17"},
        {FloatToStr(999999999999999.0), "999999999999999"},
        {FloatToStr(1e15), "1E15"},
        {FloatToStr(0.0001), "0.0001"},
        {FloatToStr(0.00001), "1E-5"},
        {FloatToStr(-2.5), "-2.5"},
        {FloatToStr(0.0), "0"},
        {FloatToStr(-0.0), "0"},
        {FloatToStr(100.0), "100"},
        {FloatToStr(2.0 / 3.0), "0.666666666666667"},
        {FloatToStr(0.9999999999999999), "1"},
        {FloatToStr(std::nan("")), "NAN"},
        {FloatToStr(std::numeric_limits<double>::infinity()), "INF"},
        {FloatToStr(1.5, LocaleFormatSettings(LOCALE_SV_SE)), "1,5"},
        {FloatToStr(std::numeric_limits<double>::max()), "1.79769313486232E308"},
        {FloatToStr(std::numeric_limits<double>::denorm_min()), "4.94065645841247E-324"},
    });
}

// The third argument counts significant digits and the fourth counts decimals. For ffExponent the
// fourth is instead the minimum number of exponent digits: 1234.5 with 4 and 2 gives 1.235E+03.
// ffGeneral and ffFixed switch to the exponent form when the integer digits exceed the precision,
// so 1234.5 at 3 gives 1.23E3. Rounding can carry into the integer part, so 99.996 gives 100.00.
TEST(FloatToStr, FloatToStrFFormats) {
    ExpectAll({
        {FloatToStrF(1234.5, ffFixed, 15, 2), "1234.50"},
        {FloatToStrF(1234.5, ffNumber, 15, 2), "1,234.50"},
        {FloatToStrF(1234.5, ffExponent, 4, 2), "1.235E+03"},
        {FloatToStrF(0.0, ffExponent, 3, 2), "0.00E+00"},
        {FloatToStrF(1234.5, ffGeneral, 3, 0), "1.23E3"},
        {FloatToStrF(1e20, ffFixed, 15, 2), "1E20"},
        {FloatToStrF(99.996, ffFixed, 15, 2), "100.00"},
        {FloatToStrF(1.005, ffFixed, 15, 2), "1.00"}, // the double lies below the half
        {FloatToStrF(1234.5, ffCurrency, 15, 2, LocaleFormatSettings(LOCALE_EN_GB)), "\xC2\xA3"
                                                                                     "1,234.50"},
        {FloatToStrF(-5, ffCurrency, 15, 0, LocaleFormatSettings(LOCALE_EN_GB)), "-\xC2\xA3"
                                                                                 "5"},
    });
}

// Accepts leading blanks, one sign, decimal digits, or hex after $ or 0x. Leading zeros stay
// decimal ("007" is 7). For the 32-bit form, hex is read as a bit pattern, so $FFFFFFFF is -1.
// Decimal input outside the int range is refused.
TEST(StrToInt, ReadsDecimalAndHexAndRefusesTheRest) {
    struct Case {
        const char* text;
        int64_t value;
    };
    for (const Case& c : {Case{"42", 42}, Case{" -17", -17}, Case{"+5", 5}, Case{"$FF", 255},
                          Case{"0x10", 16}, Case{"2147483647", INT32_MAX}, Case{"-2147483648", INT32_MIN},
                          Case{"$FFFFFFFF", -1}, Case{"007", 7}})
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    // Trailing blanks, decimal points, a bare prefix and doubled signs are refused as well.
    // TryStrToInt must then return false and leave out at its earlier value 3, while StrToInt
    // throws.
    for (const char* text : {"2147483648", "-2147483649", "", " ", "abc", "12a", "1 ", "--1", "0x", "$",
                             "1.5", "99999999999999999999999"}) {
        int out = 3;
        EXPECT_FALSE(TryStrToInt(text, out)) << text;
        EXPECT_EQ(out, 3);
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
    }
    // The 64-bit form covers the full int64 range and refuses one past it.
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

// The decimal separator comes from the settings: "1,5" parses under German but not under US, and
// "1.5" throws under German. Blanks are allowed on both sides here, unlike StrToInt. Underflow
// gives 0, as for 1e-400, and a zero mantissa with a huge exponent is 0. Overflow such as 1e400 is
// refused. An exponent letter needs digits after it, and nan and inf are not read as numbers.
TEST(StrToFloat, ReadsTheLocalesNumbersAndRefusesTheRest) {
    const TFormatSettings us = LocaleFormatSettings(LOCALE_EN_US);
    const TFormatSettings german = LocaleFormatSettings(LOCALE_DE_DE);
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"1.5", 1.5}, Case{" -2.25e3 ", -2250}, Case{"+3", 3}, Case{".5", 0.5},
                          Case{"5.", 5}, Case{"1E-2", 0.01}, Case{"1e-400", 0}, Case{"0e999999", 0}})
        EXPECT_EQ(StrToFloat(c.text, us), c.value) << c.text;
    EXPECT_EQ(StrToFloat("1,5", german), 1.5);
    for (const char* text :
         {"", "abc", "1,5", "1e", "1e+", "1e400", "-1e400", "1.5.5", "1 5", "nan", "inf", "."}) {
        // Each refused text must leave out at 9.
        double out = 9;
        EXPECT_FALSE(TryStrToFloat(text, out, us)) << text;
        EXPECT_EQ(out, 9);
    }
    EXPECT_THROW(StrToFloat("1.5", german), EConvertError);
    try {
        StrToFloat("abc", us);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

// IntToHex pads to the digit count it is given. Without a count the width follows the argument's
// type: 8 digits for int, 16 for int64_t, and 2 for an unsigned char (200 gives C8).
TEST(IntToStr, DecimalAndHex) {
    ExpectAll({
        {IntToStr(0), "0"},
        {IntToStr(-42), "-42"},
        {IntToStr(INT64_MIN), "-9223372036854775808"},
        {IntToHex(255, 4), "00FF"},
        {IntToHex(-1), "FFFFFFFF"},
        {IntToHex(int64_t{-1}), "FFFFFFFFFFFFFFFF"},
        {IntToHex(static_cast<unsigned char>(200)), "C8"},
    });
}

// AnsiUpperCase and AnsiLowerCase map each UTF-8 character in Latin, Greek and Cyrillic, and the
// listed pairs must round-trip. AnsiSameText compares with the same folding. UpperCase and
// LowerCase change only ASCII letters. CompareText ignores case ("apple" sorts before "Banana"),
// and a prefix sorts before the longer string.
TEST(CaseMapping, UpperAndLowerCaseAcrossScripts) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case pairs[] = {
        {"hello, world 1", "HELLO, WORLD 1"},
        {"\xC3\xA5\xC3\xA4\xC3\xB6", "\xC3\x85\xC3\x84\xC3\x96"},     // åäö
        {"\xC3\xA9t\xC3\xA9 \xC3\xBF", "\xC3\x89T\xC3\x89 \xC5\xB8"}, // été ÿ
        {"\xC5\x82\xC3\xB3\x64\xC5\xBA \xC4\x8D\xC5\x91",
         "\xC5\x81\xC3\x93\x44\xC5\xB9 \xC4\x8C\xC5\x90"}, // łódź čő
        {"\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xAC\xCE\xAD\xCF\x8E",
         "\xCE\x91\xCE\x92\xCE\x93 \xCE\x86\xCE\x88\xCE\x8F"}, // αβγ άέώ
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD1\x97",
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\x81\xD0\x87"}, // привет ёї
        {"\xD2\x91 \xD3\x82", "\xD2\x90 \xD3\x81"},                            // ґ ӂ
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(AnsiUpperCase(c.lower), c.upper) << c.lower;
        EXPECT_EQ(AnsiLowerCase(c.upper), c.lower) << c.upper;
        EXPECT_TRUE(AnsiSameText(c.lower, c.upper));
    }
    // One-way and unchanged characters.
    ExpectAll({
        {AnsiUpperCase("stra\xC3\x9F"
                       "e"),
         "STRA\xC3\x9F"
         "E"},                                                   // ß stays
        {AnsiUpperCase("\xCF\x82\xCF\x83"), "\xCE\xA3\xCE\xA3"}, // ς σ -> Σ Σ
        {AnsiUpperCase("\xC4\xB1"), "I"},                        // dotless i
        {AnsiLowerCase("\xC4\xB0"), "i"},                        // dotted I
        {AnsiUpperCase("\xC3\x97\xC3\xB7 \xE2\x82\xAC \xE4\xB8\xAD"),
         "\xC3\x97\xC3\xB7 \xE2\x82\xAC \xE4\xB8\xAD"},
        {AnsiUpperCase("a\xFF"
                       "b\xC3"),
         "A\xFF"
         "B\xC3"}, // invalid bytes pass through
        {UpperCase("\xC3\xA5x"), "\xC3\xA5X"},
        {LowerCase("\xC3\x85X"), "\xC3\x85x"},
    });
    EXPECT_FALSE(AnsiSameText("a", "b"));
    EXPECT_TRUE(SameText("Gantt", "gANTT"));
    EXPECT_LT(CompareText("apple", "Banana"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
}

// Walks the code points 0x100 to 0x17F. Any character that one mapping changes must come back
// through the other mapping. The three excluded code points are one-way: the character they map to
// maps on to a different one.
TEST(CaseMapping, LatinExtendedARoundTrips) {
    for (char32_t c = 0x100; c < 0x180; ++c) {
        char32_t upper = UpperCaseChar(c);
        char32_t lower = LowerCaseChar(c);
        // Every letter that has a partner maps back to itself through it.
        const auto code = static_cast<uint32_t>(c);
        if (upper != c && c != 0x131 && c != 0x17F) {
            EXPECT_EQ(LowerCaseChar(upper), c) << std::hex << code;
        }
        if (lower != c && c != 0x130) {
            EXPECT_EQ(UpperCaseChar(lower), c) << std::hex << code;
        }
        // No character may be changed by both mappings at once; at least one of them must leave it
        // as it is.
        EXPECT_TRUE(upper == c || lower == c) << std::hex << code;
    }
}

// Blanks and control characters are stripped only when they are single-byte ASCII. TrimLeft and
// TrimRight each touch one end only, and all-blank or empty input gives an empty string.
TEST(Trim, RemovesBlanksAndControlCharacters) {
    ExpectAll({
        {Trim("  a b \t\r\n"), "a b"},
        {TrimLeft("  a "), "a "},
        {TrimRight("  a "), "  a"},
        {Trim(" \t "), ""},
        {Trim(""), ""},
        {Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0"}, // no-break spaces are text
    });
}

} // namespace
} // namespace kv
