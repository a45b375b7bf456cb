/*
 * Implements the automation objects the COM tests drive. TTestObject keeps a count, four item
 * strings, a peer, a link and a shade. Its members that report errors by throwing run their bodies
 * inside SafeCall with IID_ITestObject, and the rest only check their out pointers. An atomic
 * counter tracks live TTestObjects, and the exported creators return objects holding one
 * reference.
 */
#include "tests/platform/com/TestObject.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "platform/com/Bstr.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {
// Changed by each constructor and destructor; atomic so counts stay exact across threads.
std::atomic<int> g_live{0};

// Puts a new BSTR of text in *out, or gives E_POINTER without allocating when out is null.
HRESULT Give(const std::string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = BstrFromUtf8(text);
    return S_OK;
}

// VT_BYREF is masked so a reference is named by the type it points to; arrays and unlisted types
// are Other.
const char* TypeName(VARTYPE vt) {
    switch (vt & ~VT_BYREF) {
    case VT_EMPTY:
        return "Empty";
    case VT_NULL:
        return "Null";
    case VT_I2:
        return "I2";
    case VT_I4:
        return "I4";
    case VT_R8:
        return "R8";
    case VT_DATE:
        return "Date";
    case VT_BSTR:
        return "String";
    case VT_BOOL:
        return "Bool";
    case VT_DISPATCH:
        return "Dispatch";
    case VT_ERROR:
        return "Error";
    default:
        return "Other";
    }
}
} // namespace

TTestObject::TTestObject() {
    ++g_live;
}
TTestObject::~TTestObject() {
    --g_live;
}
int TTestObject::LiveCount() {
    return g_live;
}

HRESULT TTestObject::get_Value(int32_t* value) {
    return get_Count(value);
}

HRESULT TTestObject::get_Count(int32_t* value) {
    if (!value) return E_POINTER;
    *value = m_count;
    return S_OK;
}

HRESULT TTestObject::put_Count(int32_t value) {
    m_count = value;
    return S_OK;
}

// The sum is formed in 64 bits so it cannot wrap: 2147483647 + 1 gives 2147483648, above the int32
// maximum, and throws.
HRESULT TTestObject::Add(int32_t a, int32_t b, int32_t* result) {
    return SafeCall(IID_ITestObject, [&] {
        if (!result) return E_POINTER;
        int64_t sum = int64_t(a) + b;
        if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min())
            throw EInvalidArgument("Sum out of range");
        *result = static_cast<int32_t>(sum);
        return S_OK;
    });
}

HRESULT TTestObject::Scale(double value, double factor, double* result) {
    if (!result) return E_POINTER;
    *result = value * factor;
    return S_OK;
}

HRESULT TTestObject::NextDay(DATE day, DATE* result) {
    if (!result) return E_POINTER;
    *result = day + 1;
    return S_OK;
}

HRESULT TTestObject::Negate(VARIANT_BOOL flag, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = flag ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT TTestObject::Greet(BSTR name, BSTR* result) {
    return SafeCall(IID_ITestObject, [&] {
        // The number is SysStringLen's character count of the BSTR, not the UTF-8 byte count: Bob
        // gives Hi Bob (3).
        return Give("Hi " + Utf8FromBstr(name) + " (" + std::to_string(SysStringLen(name)) + ")", result);
    });
}

HRESULT TTestObject::Identity(IDispatch* object, IDispatch** result) {
    if (!result) return E_POINTER;
    // The caller releases the result, so it takes its own reference; a null object returns null
    // with S_OK.
    if (object) object->AddRef();
    *result = object;
    return S_OK;
}

HRESULT TTestObject::Describe(VARIANT value, BSTR* result) {
    return SafeCall(IID_ITestObject, [&] {
        // An omitted optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND; it is named
        // Missing, not Error.
        if (value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND) return Give("Missing", result);
        std::string text = TypeName(value.vt);
        if (value.vt != VT_EMPTY && value.vt != VT_NULL && value.vt != VT_DISPATCH) {
            std::string shown = Variant(value).ToString();
            text.append(1, ':').append(shown);
        }
        return Give(text, result);
    });
}

HRESULT TTestObject::Sum(int32_t a, int32_t b, VARIANT c, int32_t* result) {
    return SafeCall(IID_ITestObject, [&] {
        if (!result) return E_POINTER;
        int32_t extra = 0;
        // An omitted c adds nothing; any other c goes through Variant::ToInt.
        if (!(c.vt == VT_ERROR && c.scode == DISP_E_PARAMNOTFOUND)) extra = Variant(c).ToInt();
        *result = a + b + extra;
        return S_OK;
    });
}

HRESULT TTestObject::Split(double value, int32_t* whole, double* fraction) {
    return SafeCall(IID_ITestObject, [&] {
        if (!whole || !fraction) return E_POINTER;
        // The bound keeps trunc(value) inside int32 for the cast; -2.75 gives whole -2 and
        // fraction -0.75.
        if (!std::isfinite(value) || std::fabs(value) > 2e9) throw EInvalidArgument("Value out of range");
        double w = std::trunc(value);
        *whole = static_cast<int32_t>(w);
        *fraction = value - w;
        return S_OK;
    });
}

HRESULT TTestObject::Swap(int32_t* a, BSTR* b) {
    return SafeCall(IID_ITestObject, [&] {
        if (!a || !b) return E_POINTER;
        std::string text = Utf8FromBstr(*b) + "!";
        *a += 1;
        // The new string is made before the old is freed, so *b still holds a string if making it
        // throws.
        BSTR fresh = BstrFromUtf8(text);
        SysFreeString(*b);
        *b = fresh;
        return S_OK;
    });
}

HRESULT TTestObject::get_Item(int32_t index, BSTR* value) {
    return SafeCall(IID_ITestObject, [&] {
        if (index < 0 || index > 3)
            throw EListError("List index out of bounds (" + std::to_string(index) + ")");
        return Give(m_items[index], value);
    });
}

HRESULT TTestObject::put_Item(int32_t index, BSTR value) {
    return SafeCall(IID_ITestObject, [&] {
        if (index < 0 || index > 3)
            throw EListError("List index out of bounds (" + std::to_string(index) + ")");
        m_items[index] = Utf8FromBstr(value);
        return S_OK;
    });
}

HRESULT TTestObject::Fail(BSTR message) {
    // The body only throws, so the lambda's return type is written out; without it the type would
    // be deduced as void rather than HRESULT.
    return SafeCall(IID_ITestObject, [&]() -> HRESULT { throw Exception(Utf8FromBstr(message)); });
}

HRESULT TTestObject::get_Peer(ITestObject** value) {
    if (!value) return E_POINTER;
    *value = ComPtr<ITestObject>(m_peer).Detach();
    return S_OK;
}

HRESULT TTestObject::put_Peer(ITestObject* value) {
    m_peer = ComPtr<ITestObject>(value);
    return S_OK;
}

HRESULT TTestObject::get_Shade(TestShade* value) {
    if (!value) return E_POINTER;
    *value = m_shade;
    return S_OK;
}

HRESULT TTestObject::put_Shade(TestShade value) {
    return SafeCall(IID_ITestObject, [&] {
        // Only the three named shades are stored; any other number throws, e.g. Invalid shade 5,
        // and m_shade keeps its value.
        switch (value) {
        case TestShade::tsLight:
        case TestShade::tsDark:
        case TestShade::tsAny:
            m_shade = value;
            return S_OK;
        }
        throw EInvalidArgument("Invalid shade " + std::to_string(static_cast<int32_t>(value)));
    });
}

HRESULT TTestObject::PeerCount(ITestObject* peer, int32_t* result) {
    return SafeCall(IID_ITestObject, [&] {
        if (!result) return E_POINTER;
        if (!peer) throw EInvalidArgument("No peer");
        return peer->get_Count(result);
    });
}

HRESULT TTestObject::Echo(VARIANT* v) {
    return SafeCall(IID_ITestObject, [&] {
        if (!v) return E_POINTER;
        // The reply is read before v is cleared, since clearing frees what v holds; a string x
        // becomes echo:x.
        std::string text = "echo:" + Variant(*v).ToString();
        Variant fresh(text);
        VariantClear(v);
        *v = fresh.Raw();
        // v now holds fresh's string, so fresh's VARIANT is emptied to keep its destructor from
        // freeing it.
        VariantInit(&fresh.Raw());
        return S_OK;
    });
}

HRESULT TTestObject::Greeting(BSTR name, BSTR* result) {
    return SafeCall(IID_ITestObject, [&] { return Give("Hello, " + Utf8FromBstr(name), result); });
}

HRESULT TTestObject::Twice(int32_t a, int32_t* result) {
    // Twice keeps Add's range check: 1500000000 doubled fails as Add does.
    return Add(a, a, result);
}

HRESULT TTestObject::get_Link(IDispatch** value) {
    if (!value) return E_POINTER;
    *value = ComPtr<IDispatch>(m_link).Detach();
    return S_OK;
}

HRESULT TTestObject::putref_Link(IDispatch* value) {
    m_link = ComPtr<IDispatch>(value);
    return S_OK;
}

HRESULT TTestObject::GetObject(void** object) {
    if (!object) return E_POINTER;
    *object = this;
    return S_OK;
}

ITypeInfo* TTestObject::CoClassTypeInfo() {
    ITypeInfo* info = nullptr;
    // info stays null if the lookup fails.
    TypeLibFor(TypeLib_TestLib)->GetTypeInfoOfGuid(CLSID_TestObject, &info);
    return info;
}

int32_t TOtherObject::Auto_Add(int32_t a, int32_t b) {
    if (b > a) throw EInvalidArgument("Negative result");
    return a - b;
}

} // namespace kv

// The object reaches IDispatch through both ITestObject2 and ITestAlt, so the cast chooses which
// one is returned; ObjAddRef takes the one reference the caller owns.
kv::IDispatch* kvTestCreateObject() {
    auto* object = new kv::TTestObject;
    object->ObjAddRef();
    return static_cast<kv::ITestObject2*>(object);
}

kv::IDispatch* kvTestCreateOther() {
    auto* object = new kv::TOtherObject;
    object->ObjAddRef();
    return static_cast<kv::ITestAlt*>(object);
}

int kvTestLiveObjects() {
    return kv::TTestObject::LiveCount();
}
