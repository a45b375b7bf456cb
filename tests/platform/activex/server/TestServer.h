#pragma once
// The test server's objects: a plain creatable object and the internal item
// class whose objects the test control hands out.
#include <string>

#include "platform/com/AutoObject.h"
#include "platform/com/ComServer.h"
#include "typelib/kvTestServer.h"

namespace kv {

// The server of this library.
TComServer& TestServer();

class TkvTestPlain final : public TAutoObjectFor<TGuardedImpl<IkvTestPlain, TkvTestPlain>> {
public:
    BSTR Auto_get_Name();
    void Auto_put_Name(BSTR Value);
    int32_t Auto_Add(int32_t a, int32_t b);
    void Auto_Fail(BSTR message);

    std::string ErrorSource() const override { return "kvTestServer.kvTestPlain"; }
    ITypeInfo* CoClassTypeInfo() override;

private:
    TComServerObject m_live{TestServer()};
    std::string m_name;
};

class TkvTestItem final
    : public TAutoObjectFor<TGuardedImpl<IkvTestItem, TkvTestItem>, IkvTestItemIdentity> {
public:
    explicit TkvTestItem(int32_t value) : m_value(value) {}
    int32_t Auto_get_Value() { return m_value; }
    void Auto_put_Value(int32_t Value) { m_value = Value; }
    HRESULT GetItem(void** theItem) override;

    // The item behind an interface a host passes in: nil for nil when nil is
    // allowed; anything that is not an item of this library is an error.
    static TkvTestItem* From(IUnknown* object, bool mayBeNil);

    std::string ErrorSource() const override { return "kvTestServer.kvTestItem"; }

private:
    TComServerObject m_live{TestServer()};
    int32_t m_value;
};

} // namespace kv
