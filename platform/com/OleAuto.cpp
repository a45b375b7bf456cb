/*
 * Implements the variant lifetime functions: VariantInit zeroes a VARIANT and marks it empty,
 * VariantClear frees what it owns, VariantCopy makes an owned duplicate and VariantCopyInd
 * resolves a reference before copying. Each of these functions except VariantInit checks the type
 * with IsValidVarType first, so a type outside the accepted set fails with DISP_E_BADVARTYPE
 * before any pointer in the union is touched. Ownership follows the type: a VT_BSTR owns its
 * string and VT_DISPATCH or VT_UNKNOWN hold one reference, while numeric and by-reference variants
 * own nothing.
 */
#include "platform/com/OleAuto.h"

#include <cstring>

#include "platform/com/Unknown.h"

namespace kv {

namespace {
// Accepts the plain value types this runtime stores; VT_VARIANT is left out here and allowed only
// behind VT_BYREF in IsValidVarType, while arrays, records and VT_DECIMAL are rejected.
bool IsValidScalar(VARTYPE t) {
    switch (t) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}
} // namespace

bool IsValidVarType(VARTYPE vt) {
    if (vt == VT_EMPTY || vt == VT_NULL) return true;
    // A reference keeps its base type in the low bits: VT_BYREF|VT_I4 (0x4003) masks to VT_I4 and
    // is accepted, and VT_BYREF|VT_VARIANT is the only way a VT_VARIANT passes.
    if (vt & VT_BYREF) {
        VARTYPE base = vt & ~VT_BYREF;
        return IsValidScalar(base) || base == VT_VARIANT;
    }
    return IsValidScalar(vt);
}

extern "C" {

void VariantInit(VARIANTARG* v) {
    if (!v) return;
    // Zeroing the whole union leaves no stale pointer that a later VariantClear could free.
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v) return E_INVALIDARG;
    if (!IsValidVarType(v->vt)) return DISP_E_BADVARTYPE;
    // Only a string or an interface pointer is owned; by-reference and numeric variants are reset
    // without freeing anything.
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
    if (!dest || !source) return E_INVALIDARG;
    // Copying onto itself would clear the source before reading it, so the same address returns at
    // once.
    if (dest == source) return S_OK;
    if (!IsValidVarType(source->vt)) return DISP_E_BADVARTYPE;
    // The destination is released before the copy, so if the string allocation below fails it is
    // left empty rather than holding its old value.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) return hr;
    VARIANT copy = *source;
    if (copy.vt == VT_BSTR && copy.bstrVal) {
        // Copying by byte length keeps embedded zeros and an odd byte count intact.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                             SysStringByteLen(source->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
        // The copy takes its own reference, so both variants must be cleared in the end.
        copy.punkVal->AddRef();
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* source) {
    if (!dest || !source) return E_INVALIDARG;
    if (!(source->vt & VT_BYREF)) return VariantCopy(dest, source);
    if (!IsValidVarType(source->vt)) return DISP_E_BADVARTYPE;
    if (!source->byref) return E_INVALIDARG;
    VARTYPE base = source->vt & ~VT_BYREF;
    VARIANT value;
    VariantInit(&value);
    // A reference to a variant is followed into that variant, which may itself be a plain
    // reference to a value; the recursive call resolves that second level.
    if (base == VT_VARIANT) {
        const VARIANT* inner = source->pvarVal;
        // A reference to a reference to a variant is not a value.
        if (inner->vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
        HRESULT hr = VariantCopyInd(&value, inner);
        if (FAILED(hr)) return hr;
    } else {
        value.vt = base;
        // The width read through the pointer follows the type: VT_BOOL reads two bytes through
        // piVal, VT_CY and VT_I8 eight through pllVal.
        switch (base) {
        case VT_I1:
        case VT_UI1:
            value.bVal = *source->pbVal;
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            value.iVal = *source->piVal;
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
            value.lVal = *source->plVal;
            break;
        case VT_R4:
            value.fltVal = *source->pfltVal;
            break;
        case VT_R8:
        case VT_DATE:
            value.dblVal = *source->pdblVal;
            break;
        case VT_I8:
        case VT_UI8:
        case VT_CY:
            value.llVal = *source->pllVal;
            break;
        case VT_BSTR:
            value.bstrVal = *source->pbstrVal;
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            value.punkVal = *source->ppunkVal;
            break;
        default:
            return DISP_E_BADVARTYPE;
        }
        // value borrows; VariantCopy makes the owned copy.
        VARIANT borrowed = value;
        VariantInit(&value);
        HRESULT hr = VariantCopy(&value, &borrowed);
        if (FAILED(hr)) return hr;
    }
    // When dest is source, it holds only a reference that owns nothing, so the resolved value
    // simply overwrites it without a clear.
    if (dest == source) {
        *dest = value;
        return S_OK;
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&value);
        return hr;
    }
    *dest = value;
    return S_OK;
}

} // extern "C"

} // namespace kv
