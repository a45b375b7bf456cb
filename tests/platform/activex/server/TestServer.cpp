#include "tests/platform/activex/server/TestServer.h"

#include "platform/com/Bstr.h"
#include "platform/com/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/activex/server/TestControl.h"

namespace kv {

namespace {

ITypeInfo* CoClassInfo(const GUID& clsid) {
    ITypeInfo* info = nullptr;
    TypeLibFor(TypeLib_kvTestServer)->GetTypeInfoOfGuid(clsid, &info);
    if (info) info->Release(); // the library keeps its type infos for the process's life
    return info;
}

// The factories, created when the library loads, in this order.
struct Factories {
    TAutoObjectFactory item{TestServer(), CLSID_kvTestItem, ciInternal, tmSingle,
                            [] { return ComPtr<IUnknown>((new TkvTestItem(0))->Identity()); }};
    TAutoObjectFactory plain{TestServer(), CLSID_kvTestPlain, ciMultiInstance, tmApartment,
                             [] { return ComPtr<IUnknown>((new TkvTestPlain)->Identity()); }};
    TActiveXControlFactory control{TestServer(), CLSID_kvTestControl, 1, 0x12000, tmApartment,
                                   [] { return TkvTestControl::Create(); }};
    Factories() { WaitForDeferredCalls(TestServer()); }
};

} // namespace

TComServer& TestServer() {
    static TComServer server("kvTestServer", &TypeLib_kvTestServer);
    return server;
}

namespace {
Factories g_factories;
} // namespace

// TkvTestPlain

BSTR TkvTestPlain::Auto_get_Name() {
    return BstrFromUtf8(m_name);
}

void TkvTestPlain::Auto_put_Name(BSTR Value) {
    m_name = Utf8FromBstr(Value);
}

int32_t TkvTestPlain::Auto_Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<int64_t>(a) + b);
}

void TkvTestPlain::Auto_Fail(BSTR message) {
    throw Exception(Utf8FromBstr(message));
}

ITypeInfo* TkvTestPlain::CoClassTypeInfo() {
    return CoClassInfo(CLSID_kvTestPlain);
}

// TkvTestItem

HRESULT TkvTestItem::GetItem(void** theItem) {
    if (!theItem) return E_POINTER;
    *theItem = this;
    return S_OK;
}

TkvTestItem* TkvTestItem::From(IUnknown* object, bool mayBeNil) {
    if (!object) {
        if (mayBeNil) return nullptr;
        throw EInvalidArgument("An item is required");
    }
    ComPtr<IkvTestItemIdentity> identity;
    void* found = nullptr;
    if (FAILED(object->QueryInterface(IkvTestItemIdentity::Iid, identity.OutVoid())) || !identity ||
        FAILED(identity->GetItem(&found)) || !found)
        throw EInvalidArgument("The object is not an item of this library");
    return static_cast<TkvTestItem*>(found);
}

} // namespace kv

KV_COM_SERVER_EXPORTS(kv::TestServer())

// For tests: the number of controls alive, and the end of every worker.
extern "C" __attribute__((visibility("default"))) int kvTestServerLiveControls() {
    return kv::TkvTestControl::LiveCount();
}
extern "C" __attribute__((visibility("default"))) void kvTestServerFinishWorkers() {
    kv::TkvTestControl::FinishAllWorkers();
}
