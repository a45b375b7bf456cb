/*
 * Implements Variant's non-inline members: constructors that build an owned VARIANT from strings
 * and interfaces, copy and move, factories for the remaining types, and conversions handed to
 * VariantChangeType and VariantCompare, with OleCheck turning a failed HRESULT into an exception.
 */
#include "platform/com/Variant.h"

#include "platform/com/Bstr.h"
#include "platform/com/OleException.h"

namespace kv {

Variant::Variant(std::string_view utf8) : Variant() {
    m_v.bstrVal = BstrFromUtf8(utf8);
    m_v.vt = VT_BSTR;
}

Variant::Variant(std::u16string_view utf16) : Variant() {
    m_v.bstrVal = Bstr(utf16).Detach();
    m_v.vt = VT_BSTR;
}

Variant::Variant(IDispatch* object) : Variant() {
    // The added reference belongs to m_v and is released by the destructor's VariantClear.
    if (object) object->AddRef();
    m_v.vt = VT_DISPATCH;
    m_v.pdispVal = object;
}

Variant::Variant(IUnknown* object) : Variant() {
    if (object) object->AddRef();
    m_v.vt = VT_UNKNOWN;
    m_v.punkVal = object;
}

Variant::Variant(const VARIANT& value) : Variant() {
    OleCheck(VariantCopy(&m_v, &value));
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) OleCheck(VariantCopy(&m_v, &other.m_v));
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        // Releases this value, takes the other's bits, and reinitializes the other so its
        // destructor releases nothing a second time.
        VariantClear(&m_v);
        m_v = other.m_v;
        VariantInit(&other.m_v);
    }
    return *this;
}

Variant Variant::FromDate(DATE value) {
    Variant v;
    v.m_v.vt = VT_DATE;
    v.m_v.date = value;
    return v;
}

Variant Variant::FromCurrency(int64_t scaled) {
    Variant v;
    v.m_v.vt = VT_CY;
    // scaled counts ten-thousandths, as VariantChange reads VT_CY: 12500 is 1.25.
    v.m_v.cyVal.int64 = scaled;
    return v;
}

Variant Variant::FromError(SCODE code) {
    Variant v;
    v.m_v.vt = VT_ERROR;
    v.m_v.scode = code;
    return v;
}

Variant Variant::Null() {
    Variant v;
    v.m_v.vt = VT_NULL;
    return v;
}

Variant Variant::ByRef(Variant& target) {
    Variant v;
    v.m_v.vt = VT_BYREF | VT_VARIANT;
    // Only the address is stored, so target must outlive the returned Variant.
    v.m_v.pvarVal = &target.m_v;
    return v;
}

Variant Variant::Adopt(VARIANT& value) {
    Variant v;
    v.m_v = value;
    // Reset so the caller's later VariantClear cannot free what v now owns.
    VariantInit(&value);
    return v;
}

Variant Variant::ChangeType(VARTYPE vt, USHORT flags) const {
    Variant result;
    OleCheck(VariantChangeType(&result.m_v, &m_v, flags, vt));
    return result;
}

std::string Variant::ToString() const {
    return Utf8FromBstr(ChangeType(VT_BSTR).m_v.bstrVal);
}

ComPtr<IDispatch> Variant::ToDispatch() const {
    Variant d = ChangeType(VT_DISPATCH);
    return ComPtr<IDispatch>(d.m_v.pdispVal);
}

bool Variant::Equals(const Variant& other) const {
    HRESULT relation = VARCMP_NULL;
    OleCheck(VariantCompare(&m_v, &other.m_v, &relation));
    return relation == VARCMP_EQ;
}

} // namespace kv
