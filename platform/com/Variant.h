#pragma once
// Variant: an owning C++ wrapper around VARIANT for hosts and for the system.
#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"

namespace kv {

class Variant {
public:
    Variant() { VariantInit(&m_v); }
    Variant(int32_t value) : Variant() { m_v.vt = VT_I4, m_v.lVal = value; }
    Variant(double value) : Variant() { m_v.vt = VT_R8, m_v.dblVal = value; }
    Variant(bool value) : Variant() { m_v.vt = VT_BOOL, m_v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
    Variant(std::string_view utf8);
    Variant(const std::string& utf8) : Variant(std::string_view(utf8)) {}
    Variant(std::u16string_view utf16);
    // Takes a reference to the object (nil gives a VT_DISPATCH holding nil).
    Variant(IDispatch* object);
    Variant(IUnknown* object);
    // Any other pointer would silently become a boolean.
    Variant(const void*) = delete;
    Variant(const VARIANT& value);
    Variant(const Variant& other) : Variant(other.m_v) {}
    Variant(Variant&& other) noexcept : m_v(other.m_v) { VariantInit(&other.m_v); }
    ~Variant() { VariantClear(&m_v); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    static Variant FromDate(DATE value);
    static Variant FromCurrency(int64_t scaled);
    static Variant FromError(SCODE code);
    static Variant Null();
    // The marker of an omitted optional argument.
    static Variant Missing() { return FromError(DISP_E_PARAMNOTFOUND); }
    // A reference to target: a callee's [out] value lands in it.
    static Variant ByRef(Variant& target);
    // Takes over a VARIANT the caller owns.
    static Variant Adopt(VARIANT& value);

    VARTYPE Type() const { return m_v.vt; }
    bool IsEmpty() const { return m_v.vt == VT_EMPTY; }
    const VARIANT& Raw() const { return m_v; }
    VARIANT& Raw() { return m_v; }
    // Clears and hands out the VARIANT for an [out] parameter.
    VARIANT* Out() {
        VariantClear(&m_v);
        return &m_v;
    }

    // Conversions by VariantChangeType; a failure throws EOleException.
    Variant ChangeType(VARTYPE vt, USHORT flags = 0) const;
    int32_t ToInt() const { return ChangeType(VT_I4).m_v.lVal; }
    double ToDouble() const { return ChangeType(VT_R8).m_v.dblVal; }
    DATE ToDate() const { return ChangeType(VT_DATE).m_v.date; }
    bool ToBool() const { return ChangeType(VT_BOOL).m_v.boolVal != 0; }
    std::string ToString() const;
    ComPtr<IDispatch> ToDispatch() const;

    // Equal after conversion ("5" equals 5); a pair that cannot be compared
    // throws EOleException.
    bool Equals(const Variant& other) const;

private:
    VARIANT m_v;
};

} // namespace kv
