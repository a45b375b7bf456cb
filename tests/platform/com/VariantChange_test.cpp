/*
 * Checks VariantChangeType and VariantCompare against tables of cases: text to and from numbers,
 * rounding, range limits, booleans, dates, currency, and empty, null, error and object values.
 * Outcome reduces each conversion to one string, so a row states its whole result. Further tests
 * cover the current locale, by-reference sources, converting in place, an object's default value
 * and comparison after conversion.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/platform/com/TestObject.h"

using namespace kv;

namespace {

// Builds a VARIANT with any type tag and raw 64-bit payload, even a tag the runtime refuses,
// without converting anything.
Variant Raw(VARTYPE vt, int64_t bits) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.llVal = bits;
    return Variant::Adopt(v);
}
Variant R8(double d) {
    return Variant(d);
}
Variant Date(double d) {
    return Variant::FromDate(d);
}
Variant Str(const char* s) {
    return Variant(s);
}
Variant Bool(bool b) {
    return Variant(b);
}
// The argument is in ten-thousandths: Cy(25000) is 2.5 and Cy(12345) is 1.2345.
Variant Cy(int64_t scaled) {
    return Variant::FromCurrency(scaled);
}

// What a conversion gives, as text: the value through BSTR, or the failure.
std::string Outcome(const Variant& source, VARTYPE vt, USHORT flags = 0) {
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = VariantChangeType(&out, &source.Raw(), flags, vt);
    // The expected failure codes become words; any other failure is failed.
    if (hr == DISP_E_TYPEMISMATCH) return "mismatch";
    if (hr == DISP_E_OVERFLOW) return "overflow";
    if (hr == DISP_E_BADVARTYPE) return "badvartype";
    if (FAILED(hr)) return "failed";
    // Adopt makes result own out, so a converted string is freed when result goes.
    Variant result = Variant::Adopt(out);
    // Success must also give the type asked for.
    if (result.Type() != vt) return "wrong type";
    switch (vt) {
    case VT_I2:
        return std::to_string(result.Raw().iVal);
    case VT_I4:
        return std::to_string(result.Raw().lVal);
    case VT_UI4:
        return std::to_string(result.Raw().ulVal);
    case VT_I8:
        return std::to_string(result.Raw().llVal);
    case VT_UI8:
        return std::to_string(result.Raw().ullVal);
    case VT_BOOL:
        return std::to_string(result.Raw().boolVal);
    case VT_R8:
    case VT_DATE: {
        char buffer[40];
        // %.10g drops trailing zeros, so 45000 prints without a decimal point and 45000.75 as
        // written.
        std::snprintf(buffer, sizeof buffer, "%.10g", result.Raw().dblVal);
        return buffer;
    }
    case VT_CY:
        // Currency prints its scaled integer: 1.23456 rounds to 12346 ten-thousandths.
        return std::string("cy").append(std::to_string(result.Raw().cyVal.int64));
    case VT_BSTR:
        // Quotes keep the empty string visible as ''.
        return std::string(1, '\'').append(Utf8FromBstr(result.Raw().bstrVal)).append(1, '\'');
    case VT_EMPTY:
        return "empty";
    case VT_NULL:
        return "null";
    default:
        return "?";
    }
}

} // namespace

// Limits worked from the table: 2147483647.5 rounds half to even up to 2147483648, one past the
// int32 maximum, so it overflows. 2^63 overflows I8 but fits UI8, -2^63 fits I8, and 2^64
// overflows UI8. NaN converts to no integer and is an overflow, not a mismatch.
TEST(VariantChangeType, FollowsTheConversionRules) {
    struct Case {
        Variant source;
        VARTYPE vt;
        USHORT flags;
        std::string expected;
    } cases[] = {
        // numbers and text
        {Variant(5), VT_BSTR, 0, "'5'"},
        {Str("5"), VT_I4, 0, "5"},
        {Str("  42 "), VT_I4, 0, "42"},
        {Str("-1.5e2"), VT_R8, 0, "-150"},
        {Str("abc"), VT_I4, 0, "mismatch"},
        {Str(""), VT_I4, 0, "mismatch"},
        {Str("1,5"), VT_R8, 0, "mismatch"},
        {Str("0x10"), VT_I4, 0, "mismatch"},
        {R8(0.1), VT_BSTR, 0, "'0.1'"},
        {R8(1e20), VT_BSTR, 0, "'1E20'"},
        {R8(1.0 / 3.0), VT_BSTR, 0, "'0.333333333333333'"},
        // floats to integers round half to even
        {R8(2.5), VT_I4, 0, "2"},
        {R8(3.5), VT_I4, 0, "4"},
        {R8(-2.5), VT_I4, 0, "-2"},
        {Str("2.5"), VT_I4, 0, "2"},
        {Cy(25000), VT_I4, 0, "2"},
        {Cy(35000), VT_I4, 0, "4"},
        // ranges
        {R8(1e10), VT_I4, 0, "overflow"},
        {R8(std::nan("")), VT_I4, 0, "overflow"},
        {Variant(-1), VT_UI4, 0, "overflow"},
        {Variant(70000), VT_I2, 0, "overflow"},
        {Variant(-32768), VT_I2, 0, "-32768"},
        {R8(9223372036854775808.0), VT_I8, 0, "overflow"},
        {R8(-9223372036854775808.0), VT_I8, 0, "-9223372036854775808"},
        {R8(18446744073709551616.0), VT_UI8, 0, "overflow"},
        {R8(9223372036854775808.0), VT_UI8, 0, "9223372036854775808"},
        {R8(2147483647.5), VT_I4, 0, "overflow"},
        {Str("4294967295"), VT_UI4, 0, "4294967295"},
        {Str("99999999999"), VT_I4, 0, "overflow"},
        // booleans are -1 and 0; any non-zero is true
        {Variant(7), VT_BOOL, 0, "-1"},
        {Variant(0), VT_BOOL, 0, "0"},
        {Bool(true), VT_I4, 0, "-1"},
        {Str("True"), VT_BOOL, 0, "-1"},
        {Str(" false "), VT_BOOL, 0, "0"},
        {Str("0.5"), VT_BOOL, 0, "-1"},
        {Str("yes"), VT_BOOL, 0, "mismatch"},
        {Bool(true), VT_BSTR, 0, "'-1'"},
        {Bool(true), VT_BSTR, VARIANT_ALPHABOOL, "'True'"},
        {Bool(false), VT_BSTR, VARIANT_ALPHABOOL, "'False'"},
        // dates
        {Date(45000), VT_BSTR, 0, "'3/15/2023'"},
        {Date(45000.75), VT_BSTR, 0, "'3/15/2023 6:00:00 PM'"},
        {Date(0.25), VT_BSTR, 0, "'6:00:00 AM'"},
        {Str("3/15/2023"), VT_DATE, 0, "45000"},
        {Str("3/15/2023 6:00 PM"), VT_DATE, 0, "45000.75"},
        {Str("12:00:00 PM"), VT_DATE, 0, "0.5"},
        {Str("2/30/2023"), VT_DATE, 0, "mismatch"},
        {Str("25:00"), VT_DATE, 0, "mismatch"},
        {R8(45000.5), VT_DATE, 0, "45000.5"},
        {R8(1e7), VT_DATE, 0, "overflow"},
        {Date(45000.5), VT_R8, 0, "45000.5"},
        // currency: four decimals
        {R8(1.23456), VT_CY, 0, "cy12346"},
        {Cy(12345), VT_BSTR, 0, "'1.2345'"},
        {Cy(-15000), VT_BSTR, 0, "'-1.5'"},
        {R8(1e300), VT_CY, 0, "overflow"},
        // empty, null, error
        {Variant(), VT_I4, 0, "0"},
        {Variant(), VT_BSTR, 0, "''"},
        {Variant::Null(), VT_I4, 0, "mismatch"},
        {Variant::Null(), VT_NULL, 0, "null"},
        {Variant::FromError(DISP_E_PARAMNOTFOUND), VT_I4, 0, "mismatch"},
        {Variant(5), VT_DISPATCH, 0, "mismatch"},
        // types this runtime does not hold
        {Raw(0x7F, 0), VT_I4, 0, "badvartype"},
        {Variant(5), VT_BYREF | VT_I4, 0, "badvartype"},
        {Variant(5), VT_ARRAY | VT_I4, 0, "badvartype"},
        {Variant(5), 0x7F, 0, "badvartype"},
    };
    // The message names both type numbers so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.source, c.vt, c.flags), c.expected)
            << "from vt " << c.source.Type() << " to vt " << c.vt;
}

// Every outcome is taken under de-DE, and the locale is restored to en-US before any check, so
// later tests run under en-US whatever these results are.
TEST(VariantChangeType, FollowsTheCurrentLocale) {
    SetLocale(LOCALE_DE_DE);
    std::string number = Outcome(R8(1.5), VT_BSTR), parsed = Outcome(Str("1,5"), VT_R8),
                day = Outcome(Date(45000), VT_BSTR), read = Outcome(Str("15.03.2023"), VT_DATE),
                currency = Outcome(Cy(15000), VT_BSTR);
    SetLocale(LOCALE_EN_US);
    EXPECT_EQ(number, "'1,5'");
    EXPECT_EQ(parsed, "1.5");
    // de-DE writes 45000 as 15.03.2023 and reads it back; currency uses the same comma.
    EXPECT_EQ(day, "'15.03.2023'");
    EXPECT_EQ(read, "45000");
    EXPECT_EQ(currency, "'1,5'");
    EXPECT_EQ(Outcome(Str("1,5"), VT_R8), "mismatch") << "not a number in en-US";
}

TEST(VariantChangeType, ReadsThroughReferencesAndConvertsInPlace) {
    int32_t value = 12;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &value;
    VARIANT out;
    VariantInit(&out);
    // A by-reference source is read through its pointer; the result is a plain VT_BSTR, not a
    // reference.
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Utf8FromBstr(out.bstrVal), "12");

    // In place: the string is read before it is released.
    ASSERT_EQ(VariantChangeType(&out, &out, 0, VT_I4), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 12);

    ref.plVal = nullptr;
    // A null pointer behind VT_BYREF is refused, as is a null destination.
    EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_I4), E_INVALIDARG) << "a reference to nothing";
    EXPECT_EQ(VariantChangeType(nullptr, &ref, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChangeType, TakesAnObjectsDefaultValue) {
    Dispatch object(ComPtr<IDispatch>::Attach(kvTestCreateObject()));
    // Putting Count to 7 sets the value the object converts to: its default value reads the same
    // number as Count.
    object.Put("Count", Variant(7));
    Variant v(object.Object());
    EXPECT_EQ(Outcome(v, VT_I4), "7");
    EXPECT_EQ(Outcome(v, VT_BSTR), "'7'");
    // VARIANT_NOVALUEPROP forbids reading the default value, so the object cannot convert; a null
    // object has none to read.
    EXPECT_EQ(Outcome(v, VT_I4, VARIANT_NOVALUEPROP), "mismatch");
    EXPECT_EQ(Outcome(Variant(static_cast<IDispatch*>(nullptr)), VT_I4), "mismatch");
}

// VariantCompare converts before comparing. Number against text compares as numbers, and two
// strings compare as text with case counted. Null against a value gives VARCMP_NULL, empty is
// below zero, and an object equals only itself. Pairs that cannot be converted, and NaN against a
// number, give DISP_E_TYPEMISMATCH.
TEST(VariantCompare, EqualsAfterConversion) {
    Dispatch object(ComPtr<IDispatch>::Attach(kvTestCreateObject()));
    Dispatch other(ComPtr<IDispatch>::Attach(kvTestCreateObject()));
    Variant self(object.Object());
    const HRESULT LT = VARCMP_LT, EQ = VARCMP_EQ, GT = VARCMP_GT, NUL = VARCMP_NULL,
                  ERR = DISP_E_TYPEMISMATCH;
    struct Case {
        Variant left, right;
        HRESULT expected;
    } cases[] = {
        {Variant(5), Str("5"), EQ},
        {Str("5"), R8(5.0), EQ},
        {Str(" 5.0 "), Variant(5), EQ},
        {Variant(5), R8(5.5), LT},
        {Variant(6), Str("5.5"), GT},
        {Str("abc"), Str("abd"), LT},
        {Str("abc"), Str("abc"), EQ},
        {Str("a"), Str("A"), GT},
        {Str("abc"), Variant(5), ERR},
        {Bool(true), Variant(-1), EQ},
        {Date(45000), R8(45000), EQ},
        {Cy(50000), Variant(5), EQ},
        {Variant::Null(), Variant(5), NUL},
        {Variant::Null(), Variant::Null(), EQ},
        {Variant(), Variant(), EQ},
        {Variant(), Variant(0), LT},
        {Variant::FromError(5), Variant(5), ERR},
        {self, Variant(object.Object()), EQ},
        {self, Variant(other.Object()), ERR},
        {self, Variant(5), ERR},
        {R8(std::nan("")), R8(1), ERR},
    };
    int row = 0;
    for (const Case& c : cases) {
        // -1 marks result unwritten; on failure hr itself is checked, so one expected column
        // covers both outcomes.
        HRESULT result = -1;
        HRESULT hr = VariantCompare(&c.left.Raw(), &c.right.Raw(), &result);
        EXPECT_EQ(SUCCEEDED(hr) ? result : hr, c.expected) << "row " << row;
        ++row;
    }
    // Equals converts as VariantCompare does, and throws EOleException where no comparison is
    // possible.
    EXPECT_TRUE(Variant(5).Equals(Str("5")));
    EXPECT_THROW(Str("x").Equals(Variant(1)), EOleException);
}
