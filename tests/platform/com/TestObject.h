#pragma once
// The automation object of the COM runtime's tests: every kind of argument,
// a parameterised property and a member that fails, in a shared library that
// C++ tests link and Python loads with ctypes.
#include <string>

#include "platform/com/AutoObject.h"
#include "platform/com/ComPtr.h"
#include "typelib/TestLib.h"

#define KV_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace kv {

class TTestObject final
    : public TAutoObjectFor<TDispatchImpl<ITestObject2>, TDispatchImpl<ITestAlt>, ITestIdentity> {
public:
    TTestObject();
    ~TTestObject() override;

    static int LiveCount();

    HRESULT get_Value(int32_t* value) override;
    HRESULT get_Count(int32_t* value) override;
    HRESULT put_Count(int32_t value) override;
    HRESULT Add(int32_t a, int32_t b, int32_t* result) override;
    HRESULT Scale(double value, double factor, double* result) override;
    HRESULT NextDay(DATE day, DATE* result) override;
    HRESULT Negate(VARIANT_BOOL flag, VARIANT_BOOL* result) override;
    HRESULT Greet(BSTR name, BSTR* result) override;
    HRESULT Identity(IDispatch* object, IDispatch** result) override;
    HRESULT Describe(VARIANT value, BSTR* result) override;
    HRESULT Sum(int32_t a, int32_t b, VARIANT c, int32_t* result) override;
    HRESULT Split(double value, int32_t* whole, double* fraction) override;
    HRESULT Swap(int32_t* a, BSTR* b) override;
    HRESULT get_Item(int32_t index, BSTR* value) override;
    HRESULT put_Item(int32_t index, BSTR value) override;
    HRESULT Fail(BSTR message) override;
    HRESULT get_Peer(ITestObject** value) override;
    HRESULT put_Peer(ITestObject* value) override;
    HRESULT get_Shade(TestShade* value) override;
    HRESULT put_Shade(TestShade value) override;
    HRESULT PeerCount(ITestObject* peer, int32_t* result) override;
    HRESULT Echo(VARIANT* v) override;
    HRESULT Greeting(BSTR name, BSTR* result) override;
    HRESULT Twice(int32_t a, int32_t* result) override;
    HRESULT get_Link(IDispatch** value) override;
    HRESULT putref_Link(IDispatch* value) override;
    HRESULT GetObject(void** object) override;

    std::string ErrorSource() const override { return "TestLib.TestObject"; }
    ITypeInfo* CoClassTypeInfo() override;

private:
    int32_t m_count{0};
    std::string m_items[4];
    ComPtr<ITestObject> m_peer;
    ComPtr<IDispatch> m_link;
    TestShade m_shade{TestShade::tsLight};
};

// An object that answers only ITestAlt: the wrong kind of object for
// parameters that ask for ITestObject. Its member is guarded: it returns its
// result and throws.
class TOtherObject final : public TAutoObjectFor<TGuardedImpl<ITestAlt, TOtherObject>> {
public:
    // a - b; a negative difference is an error.
    int32_t Auto_Add(int32_t a, int32_t b);
    std::string ErrorSource() const override { return "TestLib.Other"; }
};

} // namespace kv

// A new test object with one reference, for hosts.
KV_TEST_EXPORT kv::IDispatch* kvTestCreateObject();
KV_TEST_EXPORT kv::IDispatch* kvTestCreateOther();
// Test objects alive now.
KV_TEST_EXPORT int kvTestLiveObjects();
