// VariantChangeType and VariantCompare: every conversion goes through one
// intermediate value, so each source type is read once and each target type
// is written once.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/VariantText.h"

namespace kv {

namespace {

// Every integer width becomes Int and both float widths become Double, so Convert has one case per
// target type instead of one per source and target pair.
enum class Kind { Empty, Null, Int, Double, Date, Cy, Bool, String, Dispatch, Unknown, Error };

// A borrowed view of one source value; interface pointers are not counted.
struct Value {
    Kind kind{Kind::Empty};
    int64_t i{0}; // Int, Cy (scaled), Error
    // Set only for a VT_UI8 above INT64_MAX; then u holds the value and i stays 0, so readers of
    // an Int check this before using i.
    bool unsignedBig{false};
    uint64_t u{0}; // an Int above INT64_MAX
    double d{0};   // Double, Date
    // Marks a VT_R4 source so ToText prints 7 significant digits instead of 15.
    bool single{false};
    bool b{false};
    // Points into the source BSTR, so the source must stay alive and unchanged while the view is
    // used.
    std::u16string_view s;
    // Not AddRef'd: the pointer is borrowed from the source VARIANT.
    IUnknown* unk{nullptr};
};

// Bounds chains of objects whose default member is again an object: lookups at depths 0 through 7
// run, and a ninth is refused with DISP_E_TYPEMISMATCH.
constexpr int kMaxDefaultValueDepth = 8;

// Validates the VARTYPE, follows VT_BYREF and VT_VARIANT indirection, and fills out without
// copying strings or counting interfaces.
HRESULT ReadValue(const VARIANT& src, Value& out, int depth) {
    if (!IsValidVarType(src.vt)) return DISP_E_BADVARTYPE;
    const bool ref = (src.vt & VT_BYREF) != 0;
    const VARTYPE base = src.vt & ~VT_BYREF;
    // A by-reference type with a null pointer is refused before anything is dereferenced.
    if (ref && !src.byref) return E_INVALIDARG;
    if (base == VT_VARIANT) {
        // Depth starts at 0, so three nested VT_VARIANT references are followed and a fourth
        // returns E_INVALIDARG.
        if (depth > 2) return E_INVALIDARG;
        return ReadValue(*src.pvarVal, out, depth + 1);
    }
    switch (base) {
    case VT_EMPTY:
        out.kind = Kind::Empty;
        break;
    case VT_NULL:
        out.kind = Kind::Null;
        break;
    case VT_I1:
        // Through signed char, byte 0xFF reads as -1 whatever the signedness of plain char.
        out.kind = Kind::Int, out.i = static_cast<signed char>(ref ? *src.pcVal : src.cVal);
        break;
    case VT_UI1:
        out.kind = Kind::Int, out.i = ref ? *src.pbVal : src.bVal;
        break;
    case VT_I2:
        out.kind = Kind::Int, out.i = ref ? *src.piVal : src.iVal;
        break;
    case VT_UI2:
        out.kind = Kind::Int, out.i = ref ? *src.puiVal : src.uiVal;
        break;
    case VT_I4:
    case VT_INT:
        out.kind = Kind::Int, out.i = ref ? *src.plVal : src.lVal;
        break;
    case VT_UI4:
    case VT_UINT:
        out.kind = Kind::Int, out.i = ref ? *src.pulVal : src.ulVal;
        break;
    case VT_I8:
        out.kind = Kind::Int, out.i = ref ? *src.pllVal : src.llVal;
        break;
    case VT_UI8: {
        uint64_t v = ref ? *src.pullVal : src.ullVal;
        out.kind = Kind::Int;
        // For example 2^63 does not fit int64_t, so it is kept in u with unsignedBig set.
        if (v > uint64_t(std::numeric_limits<int64_t>::max()))
            out.unsignedBig = true, out.u = v;
        else
            out.i = static_cast<int64_t>(v);
        break;
    }
    case VT_R4:
        out.kind = Kind::Double, out.d = ref ? *src.pfltVal : src.fltVal, out.single = true;
        break;
    case VT_R8:
        out.kind = Kind::Double, out.d = ref ? *src.pdblVal : src.dblVal;
        break;
    case VT_DATE:
        out.kind = Kind::Date, out.d = ref ? *src.pdate : src.date;
        break;
    case VT_CY:
        out.kind = Kind::Cy, out.i = (ref ? *src.pcyVal : src.cyVal).int64;
        break;
    case VT_BOOL:
        out.kind = Kind::Bool, out.b = (ref ? *src.pboolVal : src.boolVal) != 0;
        break;
    case VT_ERROR:
        out.kind = Kind::Error, out.i = ref ? *src.pscode : src.scode;
        break;
    case VT_BSTR:
        out.kind = Kind::String, out.s = BstrView(ref ? *src.pbstrVal : src.bstrVal);
        break;
    case VT_DISPATCH:
        out.kind = Kind::Dispatch, out.unk = ref ? *src.ppdispVal : src.pdispVal;
        break;
    case VT_UNKNOWN:
        out.kind = Kind::Unknown, out.unk = ref ? *src.ppunkVal : src.punkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// The value of an object is its default member.
HRESULT DefaultValue(IUnknown* object, VARIANT& result) {
    // A nil object has no default member to read.
    if (!object) return DISP_E_TYPEMISMATCH;
    IDispatch* dispatch = nullptr;
    if (FAILED(object->QueryInterface(IDispatch::Iid, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(&result);
    // Both flags let either a default property or a default method answer; any failure, a missing
    // member included, is reported as DISP_E_TYPEMISMATCH with result cleared.
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, GUID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result, nullptr, nullptr);
    dispatch->Release();
    if (FAILED(hr)) {
        VariantClear(&result);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Empty is 0, True is -1, and Cy divides by 10000, so 12345 gives 1.2345; Null, Error and objects
// fail with DISP_E_TYPEMISMATCH.
HRESULT ToDouble(const Value& v, double& out) {
    switch (v.kind) {
    case Kind::Empty:
        out = 0;
        return S_OK;
    case Kind::Int:
        out = v.unsignedBig ? static_cast<double>(v.u) : static_cast<double>(v.i);
        return S_OK;
    case Kind::Double:
    case Kind::Date:
        out = v.d;
        return S_OK;
    case Kind::Cy:
        out = static_cast<double>(v.i) / 10000.0;
        return S_OK;
    case Kind::Bool:
        out = v.b ? -1.0 : 0.0;
        return S_OK;
    case Kind::String:
        return ParseNumberText(v.s, out) ? S_OK : DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Rounds half to even, as every float-to-integer conversion of automation does.
HRESULT ToInteger(const Value& v, int64_t lo, uint64_t hi, int64_t& out, bool& big) {
    // lo and hi bound the target inclusively; big is set when out carries the bit pattern of an
    // unsigned value above INT64_MAX, which only a VT_UI8 target allows.
    big = false;
    if (v.kind == Kind::Int) {
        if (v.unsignedBig) {
            if (v.u > hi) return DISP_E_OVERFLOW;
            big = true;
            out = static_cast<int64_t>(v.u);
            return S_OK;
        }
        // Testing v.i > 0 first keeps a negative value from being cast to a huge unsigned one.
        if (v.i < lo || (v.i > 0 && uint64_t(v.i) > hi)) return DISP_E_OVERFLOW;
        out = v.i;
        return S_OK;
    }
    // For VT_UI1 True gives 255; for VT_UI8 it gives the bit pattern of UINT64_MAX with big set.
    if (v.kind == Kind::Bool) {
        // True is all bits set in the target's width: -1, or the largest unsigned value.
        if (!v.b)
            out = 0;
        else if (lo < 0)
            out = -1;
        else
            out = static_cast<int64_t>(hi), big = hi > uint64_t(std::numeric_limits<int64_t>::max());
        return S_OK;
    }
    if (v.kind == Kind::Cy) {
        // Rounds the scaled value half to even: 25000 (2.5) gives 2, 35000 (3.5) gives 4, and
        // -35000 gives -4, since q is -3 and q & 1 is 1 in two's complement.
        int64_t q = v.i / 10000, r = v.i % 10000;
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        if (r < -5000 || (r == -5000 && (q & 1))) --q;
        Value iv;
        iv.kind = Kind::Int, iv.i = q;
        return ToInteger(iv, lo, hi, out, big);
    }
    double d;
    HRESULT hr = ToDouble(v, d);
    if (FAILED(hr)) return hr;
    if (!std::isfinite(d)) return DISP_E_OVERFLOW;
    // In the default rounding mode nearbyint gives 2 for 2.5 and 4 for 3.5.
    d = std::nearbyint(d);
    // The first value past the range, exactly: a 64-bit maximum does not fit
    // a double, its successor (a power of two) does.
    const double past = hi == std::numeric_limits<uint64_t>::max()            ? 18446744073709551616.0
                        : hi == uint64_t(std::numeric_limits<int64_t>::max()) ? 9223372036854775808.0
                                                                              : static_cast<double>(hi) + 1.0;
    // For VT_UI1 past is 256, so 255.4 passes as 255 but 255.6 rounds to 256 and overflows; -0.4
    // rounds to -0 and passes as 0.
    if (d < static_cast<double>(lo) || d >= past) return DISP_E_OVERFLOW;
    // Only a VT_UI8 target lets d reach 2^63; going through uint64_t keeps its bits in out.
    if (d >= 9223372036854775808.0) {
        big = true;
        out = static_cast<int64_t>(static_cast<uint64_t>(d));
    } else {
        out = static_cast<int64_t>(d);
    }
    return S_OK;
}

// Prints the whole part, then the nonzero fractional digits without trailing zeros after the
// separator DecimalSeparatorText gives: -12500 prints -1, the separator, then 25, while 30000
// prints 3 alone.
std::u16string CurrencyText(int64_t scaled) {
    char buffer[32];
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing.
    uint64_t mag = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    unsigned frac = static_cast<unsigned>(mag % 10000);
    int n = std::snprintf(buffer, sizeof buffer, "%s%llu", scaled < 0 ? "-" : "",
                          static_cast<unsigned long long>(mag / 10000));
    std::string text(buffer, n);
    if (frac) {
        char f[8];
        std::snprintf(f, sizeof f, "%04u", frac);
        std::string fs(f);
        while (fs.back() == '0')
            fs.pop_back();
        return Utf8ToUtf16(text) + DecimalSeparatorText() + Utf8ToUtf16(fs);
    }
    return Utf8ToUtf16(text);
}

// Text form of a value; Null, Error and objects have none, and booleans print as -1 and 0 unless
// flags ask for words.
HRESULT ToText(const Value& v, USHORT flags, std::u16string& out) {
    char buffer[32];
    switch (v.kind) {
    case Kind::Empty:
        out.clear();
        return S_OK;
    case Kind::Int:
        if (v.unsignedBig)
            std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(v.u));
        else
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v.i));
        out = Utf8ToUtf16(buffer);
        return S_OK;
    case Kind::Double:
        out = FormatNumberText(v.d, v.single ? 7 : 15);
        return S_OK;
    case Kind::Date:
        // The negated test also rejects NaN.
        if (!(v.d >= kMinVariantDate && v.d <= kMaxVariantDate)) return DISP_E_OVERFLOW;
        out = FormatDateText(v.d);
        return S_OK;
    case Kind::Cy:
        out = CurrencyText(v.i);
        return S_OK;
    case Kind::Bool:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            out = v.b ? u"True" : u"False";
        else
            out = v.b ? u"-1" : u"0";
        return S_OK;
    case Kind::String:
        out.assign(v.s);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Folds only ASCII a to z, which is enough for the True and False keywords.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x -= 32;
        if (y >= u'a' && y <= u'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// Lets text such as " true " still match a keyword when converting to VT_BOOL.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

// Declared ahead because ConvertObjectValue and Convert call each other.
HRESULT Convert(const Value& v, USHORT flags, VARTYPE vt, VARIANT& out, int depth);

HRESULT ConvertObjectValue(const Value& v, USHORT flags, VARTYPE vt, VARIANT& out, int depth) {
    // VARIANT_NOVALUEPROP turns off default-member lookup, so an object then converts only to an
    // interface type.
    if ((flags & VARIANT_NOVALUEPROP) || depth >= kMaxDefaultValueDepth) return DISP_E_TYPEMISMATCH;
    VARIANT value;
    HRESULT hr = DefaultValue(v.unk, value);
    if (FAILED(hr)) return hr;
    Value inner;
    // The default value is a fresh VARIANT, so its own VT_VARIANT nesting count starts again at 0.
    hr = ReadValue(value, inner, 0);
    if (SUCCEEDED(hr)) hr = Convert(inner, flags, vt, out, depth + 1);
    // Cleared only after Convert, because inner borrows strings and interfaces from value.
    VariantClear(&value);
    return hr;
}

// out is initialized before anything else, so every failure leaves it VT_EMPTY; Null and Error
// convert only to their own type.
HRESULT Convert(const Value& v, USHORT flags, VARTYPE vt, VARIANT& out, int depth) {
    VariantInit(&out);
    if (v.kind == Kind::Null) {
        if (vt == VT_NULL) {
            out.vt = VT_NULL;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    if (v.kind == Kind::Error) {
        if (vt != VT_ERROR) return DISP_E_TYPEMISMATCH;
        out.vt = VT_ERROR;
        out.scode = static_cast<SCODE>(v.i);
        return S_OK;
    }
    const bool isObject = v.kind == Kind::Dispatch || v.kind == Kind::Unknown;
    // An IDispatch asked for a plain type yields its default member's value; a bare IUnknown has
    // no default member to ask for.
    if (isObject && vt != VT_DISPATCH && vt != VT_UNKNOWN) {
        if (v.kind == Kind::Unknown) return DISP_E_TYPEMISMATCH;
        return ConvertObjectValue(v, flags, vt, out, depth);
    }
    int64_t n = 0;
    bool big = false;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY:
        // Returns before out.vt is set, which is already VT_EMPTY from VariantInit.
        if (v.kind != Kind::Empty) return DISP_E_TYPEMISMATCH;
        return S_OK;
    case VT_NULL:
    case VT_ERROR:
        // Null and Error sources were handled above, so any other source fails here.
        return DISP_E_TYPEMISMATCH;
    case VT_I1:
        hr = ToInteger(v, -128, 127, n, big);
        // The narrowed value is kept only if hr succeeded; on failure out is reset below.
        out.cVal = static_cast<char>(n);
        break;
    case VT_UI1:
        hr = ToInteger(v, 0, 255, n, big);
        out.bVal = static_cast<BYTE>(n);
        break;
    case VT_I2:
        hr = ToInteger(v, -32768, 32767, n, big);
        out.iVal = static_cast<SHORT>(n);
        break;
    case VT_UI2:
        hr = ToInteger(v, 0, 65535, n, big);
        out.uiVal = static_cast<USHORT>(n);
        break;
    case VT_I4:
    case VT_INT:
        hr = ToInteger(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), n, big);
        out.lVal = static_cast<LONG>(n);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = ToInteger(v, 0, std::numeric_limits<uint32_t>::max(), n, big);
        out.ulVal = static_cast<ULONG>(n);
        break;
    case VT_I8:
        hr = ToInteger(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), n, big);
        out.llVal = n;
        break;
    case VT_UI8:
        hr = ToInteger(v, 0, std::numeric_limits<uint64_t>::max(), n, big);
        // For a value above INT64_MAX n holds its bit pattern, which this cast restores.
        out.ullVal = static_cast<uint64_t>(n);
        break;
    case VT_R4: {
        double d;
        hr = ToDouble(v, d);
        // Only a finite magnitude above FLT_MAX overflows; an infinity or NaN from a Double source
        // is narrowed as it is.
        if (SUCCEEDED(hr) && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            hr = DISP_E_OVERFLOW;
        if (SUCCEEDED(hr)) out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8:
        hr = ToDouble(v, out.dblVal);
        break;
    case VT_DATE:
        // Text becomes a date through the date parser, not the number parser; every other source
        // is a day count checked against the variant date range, NaN included.
        if (v.kind == Kind::String) {
            if (!ParseDateText(v.s, out.date)) hr = DISP_E_TYPEMISMATCH;
        } else {
            hr = ToDouble(v, out.date);
            if (SUCCEEDED(hr) && !(out.date >= kMinVariantDate && out.date <= kMaxVariantDate))
                hr = DISP_E_OVERFLOW;
        }
        break;
    case VT_CY: {
        // Currency copies exactly; anything else scales by 10000 and rounds, so 1.23456 gives
        // 12345.6 and then 12346.
        if (v.kind == Kind::Cy) {
            out.cyVal.int64 = v.i;
            break;
        }
        double d;
        hr = ToDouble(v, d);
        if (SUCCEEDED(hr)) {
            d = std::nearbyint(d * 10000.0);
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                hr = DISP_E_OVERFLOW;
            else
                out.cyVal.int64 = static_cast<int64_t>(d);
        }
        break;
    }
    case VT_BOOL:
        // After trimming, True and False match in any case, then numeric text counts: " 0 " is
        // False and "2.5" is True.
        if (v.kind == Kind::String) {
            std::u16string_view t = Trim(v.s);
            double d;
            if (EqualsIgnoringCase(t, u"True"))
                out.boolVal = VARIANT_TRUE;
            else if (EqualsIgnoringCase(t, u"False"))
                out.boolVal = VARIANT_FALSE;
            else if (ParseNumberText(t, d))
                out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            else
                hr = DISP_E_TYPEMISMATCH;
        } else if (v.kind == Kind::Bool) {
            out.boolVal = v.b ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (v.kind == Kind::Int || v.kind == Kind::Cy) {
            // A big unsigned value has i of 0, so unsignedBig is tested too; a Cy is nonzero
            // exactly when its scaled value is.
            out.boolVal = (v.i != 0 || v.unsignedBig) ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            double d;
            hr = ToDouble(v, d);
            out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
    case VT_BSTR: {
        std::u16string text;
        hr = ToText(v, flags, text);
        if (SUCCEEDED(hr)) {
            // The BSTR belongs to out once out.vt is set; a null allocation is reported as
            // E_OUTOFMEMORY.
            out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            if (!out.bstrVal) hr = E_OUTOFMEMORY;
        }
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Empty gives a nil interface; an object is asked through QueryInterface for the target
        // interface, so out holds the reference that call added.
        if (v.kind == Kind::Empty) {
            out.punkVal = nullptr;
        } else if (!isObject) {
            hr = DISP_E_TYPEMISMATCH;
        } else if (!v.unk) {
            out.punkVal = nullptr;
        } else {
            void* p = nullptr;
            if (FAILED(v.unk->QueryInterface(vt == VT_DISPATCH ? IDispatch::Iid : IUnknown::Iid, &p)) || !p)
                hr = DISP_E_TYPEMISMATCH;
            out.punkVal = static_cast<IUnknown*>(p);
        }
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    (void)big;
    // Anything stored before the failure is dropped, so the caller never receives a half-set
    // VARIANT.
    if (FAILED(hr)) {
        VariantInit(&out);
        return hr;
    }
    out.vt = vt;
    return S_OK;
}

// Returns a VARCMP code, or DISP_E_TYPEMISMATCH when either side is NaN.
HRESULT CompareDoubles(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return DISP_E_TYPEMISMATCH;
    if (a < b) return VARCMP_LT;
    if (a > b) return VARCMP_GT;
    return VARCMP_EQ;
}

} // namespace

// The LCID parameter is unnamed and unused.
extern "C" HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID, USHORT flags,
                                       VARTYPE vt) {
    if (!dest || !source) return E_INVALIDARG;
    // Targets must be plain types; VT_BYREF and VT_ARRAY are refused.
    if (vt & (VT_BYREF | VT_ARRAY)) return DISP_E_BADVARTYPE;
    if (vt != VT_EMPTY && vt != VT_NULL && !IsValidVarType(vt)) return DISP_E_BADVARTYPE;
    // dest's current type is checked because VariantClear releases it on success.
    if (dest != source && !IsValidVarType(dest->vt)) return DISP_E_BADVARTYPE;
    Value value;
    HRESULT hr = ReadValue(*source, value, 0);
    if (FAILED(hr)) return hr;
    VARIANT result;
    // Exceptions from string building become HRESULTs so none crosses the C boundary.
    try {
        hr = Convert(value, flags, vt, result, 0);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) return hr;
    // The source is read completely before the destination is released, so
    // converting in place is safe.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

extern "C" HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, source, LOCALE_USER_DEFAULT, flags, vt);
}

// Writes a VARCMP code to result and returns S_OK, or returns a failure for a pair that cannot be
// ordered; the checks run in order, so a Null beside an Empty gives VARCMP_NULL.
extern "C" HRESULT VariantCompare(const VARIANT* left, const VARIANT* right, HRESULT* result) {
    if (!left || !right || !result) return E_INVALIDARG;
    Value a, b;
    HRESULT hr = ReadValue(*left, a, 0);
    if (SUCCEEDED(hr)) hr = ReadValue(*right, b, 0);
    if (FAILED(hr)) return hr;
    try {
        if (a.kind == Kind::Null || b.kind == Kind::Null) {
            *result = (a.kind == b.kind) ? VARCMP_EQ : VARCMP_NULL;
            return S_OK;
        }
        if (a.kind == Kind::Empty || b.kind == Kind::Empty) {
            // Nothing is less than any value and equal only to itself.
            *result = a.kind == b.kind ? VARCMP_EQ : (a.kind == Kind::Empty ? VARCMP_LT : VARCMP_GT);
            return S_OK;
        }
        // Two strings compare by UTF-16 code unit, case-sensitive and without conversion; a string
        // beside a number falls to the double comparison below, so "5" equals 5.
        if (a.kind == Kind::String && b.kind == Kind::String) {
            int c = a.s.compare(b.s);
            *result = c < 0 ? VARCMP_LT : (c > 0 ? VARCMP_GT : VARCMP_EQ);
            return S_OK;
        }
        // Error values compare only with each other, by code.
        if (a.kind == Kind::Error || b.kind == Kind::Error) {
            if (a.kind != b.kind) return DISP_E_TYPEMISMATCH;
            *result = a.i == b.i ? VARCMP_EQ : (a.i < b.i ? VARCMP_LT : VARCMP_GT);
            return S_OK;
        }
        const bool objA = a.kind == Kind::Dispatch || a.kind == Kind::Unknown;
        const bool objB = b.kind == Kind::Dispatch || b.kind == Kind::Unknown;
        if (objA || objB) {
            if (!(objA && objB)) return DISP_E_TYPEMISMATCH;
            // Objects compare by identity only: equal, or not comparable.
            IUnknown *ia = nullptr, *ib = nullptr;
            // Asking each side for IUnknown gives its identity pointer, so two interfaces of one
            // object compare equal.
            if (a.unk) a.unk->QueryInterface(IUnknown::Iid, reinterpret_cast<void**>(&ia));
            if (b.unk) b.unk->QueryInterface(IUnknown::Iid, reinterpret_cast<void**>(&ib));
            bool same = ia == ib;
            if (ia) ia->Release();
            if (ib) ib->Release();
            if (!same) return DISP_E_TYPEMISMATCH;
            *result = VARCMP_EQ;
            return S_OK;
        }
        // Exact integer comparison avoids doubles, which lose precision above 2^53.
        if (a.kind == Kind::Int && b.kind == Kind::Int && !a.unsignedBig && !b.unsignedBig) {
            *result = a.i < b.i ? VARCMP_LT : (a.i > b.i ? VARCMP_GT : VARCMP_EQ);
            return S_OK;
        }
        if (a.kind == Kind::Cy && b.kind == Kind::Cy) {
            *result = a.i < b.i ? VARCMP_LT : (a.i > b.i ? VARCMP_GT : VARCMP_EQ);
            return S_OK;
        }
        // Mixed kinds compare as doubles: Cy 50000 and Int 5 are both 5.0 and equal.
        double x, y;
        if (FAILED(ToDouble(a, x)) || FAILED(ToDouble(b, y))) return DISP_E_TYPEMISMATCH;
        HRESULT order = CompareDoubles(x, y);
        if (FAILED(order)) return order;
        *result = order;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace kv
