// Random DISPPARAMS thrown at Invoke: any dispatch id, flags, argument count,
// named ids and argument types, including references to values and to
// variants. Every call must come back with a result code, without touching
// memory it does not own (the sanitizers watch) and without leaking.
#include <random>

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "tests/platform/com/TestObject.h"

using namespace kv;

namespace {

// Targets for one iteration's by-reference arguments; RandomValue points VT_BYREF variants into
// it, so it must outlive the Invoke, and the loop frees text and inner itself.
struct Storage {
    int32_t i4{3};
    double r8{2.5};
    BSTR text{nullptr};
    VARIANT inner{};
    VARIANT_BOOL flag{VARIANT_TRUE};
};

// Picks one of 14 kinds at random; each owned value, such as a new BSTR or an AddRef'd object, is
// balanced by the VariantClear the caller runs afterwards.
void RandomValue(std::mt19937& rng, VARIANT& v, Storage& s, IDispatch* object) {
    VariantInit(&v);
    switch (rng() % 14) {
    case 0:
        break;
    case 1:
        v.vt = VT_NULL;
        break;
    case 2:
        v.vt = VT_I4, v.lVal = static_cast<int32_t>(rng());
        break;
    case 3:
        v.vt = VT_R8,
        v.dblVal = std::ldexp(static_cast<double>(rng()) - 2e9, static_cast<int>(rng() % 80) - 40);
        break;
    case 4: {
        static const char* texts[] = {"", "12", "abc", "3/15/2023", "True", "1e400", "-0", " 7 "};
        v.vt = VT_BSTR, v.bstrVal = BstrFromUtf8(texts[rng() % 8]);
        break;
    }
    case 5:
        v.vt = VT_BOOL, v.boolVal = static_cast<VARIANT_BOOL>(rng());
        break;
    case 6:
        v.vt = VT_DATE, v.date = static_cast<double>(rng() % 4000000) - 1000000;
        break;
    case 7:
        v.vt = VT_DISPATCH, v.pdispVal = (rng() % 3) ? object : nullptr;
        if (v.pdispVal) v.pdispVal->AddRef();
        break;
    case 8:
        v.vt = VT_ERROR, v.scode = (rng() % 2) ? DISP_E_PARAMNOTFOUND : E_FAIL;
        break;
    case 9:
        v.vt = VT_BYREF | VT_I4, v.plVal = &s.i4;
        break;
    case 10:
        v.vt = VT_BYREF | VT_BSTR, v.pbstrVal = &s.text;
        break;
    case 11:
        // One time in eight the reference is null, a by-reference variant with nothing behind it.
        v.vt = VT_BYREF | VT_VARIANT, v.pvarVal = (rng() % 8) ? &s.inner : nullptr;
        break;
    case 12:
        v.vt = VT_BYREF | VT_R8, v.pdblVal = &s.r8;
        break;
    default:
        // A raw type number from 0 to 79, many of them invalid; the caller clears only values that
        // IsValidVarType accepts.
        v.vt = static_cast<VARTYPE>(rng() % 80); // often a type nobody holds
        v.llVal = 0;
        break;
    }
}

} // namespace

TEST(DispatcherFuzz, RandomCallsComeBackCleanly) {
    ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(kvTestCreateObject());
    ComPtr<IDispatch> peer = ComPtr<IDispatch>::Attach(kvTestCreateObject());
    // A fixed seed makes every run throw the same sequence, so a failure can be replayed.
    std::mt19937 rng(20261212);
    static const WORD flagChoices[] = {DISPATCH_METHOD,
                                       DISPATCH_PROPERTYGET,
                                       DISPATCH_PROPERTYPUT,
                                       DISPATCH_PROPERTYPUTREF,
                                       DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                       0,
                                       0xFFFF};
    int succeeded = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        Storage s;
        s.text = BstrFromUtf8("t");
        VariantInit(&s.inner);
        if (rng() % 2) {
            s.inner.vt = VT_BSTR;
            s.inner.bstrVal = BstrFromUtf8("in");
        }
        VARIANT args[6];
        DISPID named[6];
        const UINT cArgs = rng() % 6;
        for (UINT i = 0; i < cArgs; ++i)
            RandomValue(rng, args[i], s, peer.Get());
        // Up to cArgs names; one time in ten it is cArgs + 1, which DISPPARAMS declares even
        // though the loop below writes at most six.
        UINT cNamed = cArgs ? rng() % (cArgs + 1) : 0;
        if (rng() % 10 == 0) cNamed = cArgs + 1; // more names than arguments
        for (UINT i = 0; i < cNamed && i < 6; ++i)
            named[i] = (rng() % 3 == 0) ? DISPID_PROPERTYPUT : static_cast<DISPID>(rng() % 5) - 1;
        DISPPARAMS params{cArgs ? args : nullptr, cNamed ? named : nullptr, cArgs, cNamed};
        // Mostly ids 0 to 19, near the object's members; one time in twenty any 32-bit id.
        const DISPID id = (rng() % 20 == 0) ? static_cast<DISPID>(rng()) : static_cast<DISPID>(rng() % 20);
        const WORD flags = flagChoices[rng() % 7];
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argError = 0;
        // Params (1 in 50), result and exception (1 in 4 each) are sometimes null.
        HRESULT hr =
            object->Invoke(id, GUID_NULL, 0, flags, (rng() % 50) ? &params : nullptr,
                           (rng() % 4) ? &result : nullptr, (rng() % 4) ? &exception : nullptr, &argError);
        if (SUCCEEDED(hr)) ++succeeded;
        // Only DISP_E_EXCEPTION fills the strings; if no EXCEPINFO was passed, exception stays
        // zeroed and freeing null strings does nothing.
        if (hr == DISP_E_EXCEPTION) {
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
        }
        // Allowed outcomes are S_OK, any code in the 0x8002 dispatch range, or E_INVALIDARG for
        // malformed parameters.
        EXPECT_TRUE(hr == S_OK || (hr & 0xFFFF0000) == 0x80020000 || hr == E_INVALIDARG) << std::hex << hr;
        VariantClear(&result);
        for (UINT i = 0; i < cArgs; ++i) {
            if (IsValidVarType(args[i].vt)) VariantClear(&args[i]);
        }
        // The by-reference arguments only pointed into s, so its string and inner variant are
        // freed here and not through the arguments.
        SysFreeString(s.text);
        VariantClear(&s.inner);
    }
    // Guards against every call being stopped by the argument checks.
    EXPECT_GT(succeeded, 200) << "the random calls reach the members, not only the checks";
    // A member may have kept the peer or itself (Peer); let go of that cycle.
    Dispatch(object).Put("Peer", Variant());
    Dispatch(peer).Put("Peer", Variant());
    Dispatch(object).PutRef("Link", Variant());
}

TEST(VariantFuzz, RandomConversionsAndComparisonsComeBackCleanly) {
    ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(kvTestCreateObject());
    std::mt19937 rng(7);
    static const VARTYPE targets[] = {
        VT_EMPTY, VT_NULL,          VT_I2,       VT_I4,    VT_R4,   VT_R8,      VT_CY,
        VT_DATE,  VT_BSTR,          VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN,
        VT_I1,    VT_UI1,           VT_UI2,      VT_UI4,   VT_I8,   VT_UI8,     VT_INT,
        VT_UINT,  VT_BYREF | VT_I4, 99};
    for (int iteration = 0; iteration < 20000; ++iteration) {
        Storage s;
        // "5", so a by-reference BSTR can also convert to numeric targets.
        s.text = BstrFromUtf8("5");
        VariantInit(&s.inner);
        VARIANT a, b, out;
        RandomValue(rng, a, s, object.Get());
        RandomValue(rng, b, s, object.Get());
        VariantInit(&out);
        const VARTYPE vt = targets[rng() % (sizeof targets / sizeof targets[0])];
        HRESULT hr = VariantChangeType(&out, &a, static_cast<USHORT>(rng() % 4), vt);
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(out.vt, vt);
        }
        VariantClear(&out);
        // Read only after success; a valid relation lies between VARCMP_LT and VARCMP_NULL.
        HRESULT relation = -1;
        hr = VariantCompare(&a, &b, &relation);
        if (SUCCEEDED(hr)) {
            EXPECT_TRUE(relation >= VARCMP_LT && relation <= VARCMP_NULL);
        }
        // In place, over the source itself.
        if (IsValidVarType(a.vt) && SUCCEEDED(VariantChangeType(&a, &a, 0, VT_BSTR))) {
            EXPECT_EQ(a.vt, VT_BSTR);
        }
        // A value with an invalid type holds nothing to free and is skipped.
        if (IsValidVarType(a.vt)) VariantClear(&a);
        if (IsValidVarType(b.vt)) VariantClear(&b);
        SysFreeString(s.text);
    }
}
