#include <benchmark/benchmark.h>

#include "platform/com/AutoObject.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

using namespace kv;

namespace {

// An entity with only the members the measurements touch.
class TBenchEntity final : public TAutoObjectFor<TDispatchImpl<IkvDataEntity>> {
public:
    HRESULT DoInfoPush() override { return S_OK; }
    HRESULT get_Selected(VARIANT_BOOL* v) override { return Store(v, VARIANT_BOOL(0)); }
    HRESULT put_Selected(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_CanEdit(VARIANT_BOOL* v) override { return Store(v, VARIANT_BOOL(0)); }
    HRESULT put_CanEdit(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_OwningDataList(IkvDataList** v) override {
        return Store(v, static_cast<IkvDataList*>(nullptr));
    }
    HRESULT get_UserReference(IDispatch** v) override { return Store(v, static_cast<IDispatch*>(nullptr)); }
    HRESULT put_UserReference(IDispatch*) override { return S_OK; }
    HRESULT get_Visible(VARIANT_BOOL* v) override { return Store(v, VARIANT_BOOL(0)); }
    HRESULT put_Visible(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_UserIntegerReference(int32_t* v) override { return Store(v, m_integer); }
    HRESULT put_UserIntegerReference(int32_t v) override {
        m_integer = v;
        return S_OK;
    }
    HRESULT ChangeOwner(IkvDataList*, int32_t) override { return S_OK; }
    HRESULT get_UserVariantReference(VARIANT* v) override {
        VariantInit(v);
        return S_OK;
    }
    HRESULT put_UserVariantReference(VARIANT) override { return S_OK; }

private:
    template <class T> static HRESULT Store(T* out, T value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    int32_t m_integer{42};
};

ComPtr<IDispatch> NewEntity() {
    return ComPtr<IDispatch>(static_cast<IkvDataEntity*>(new TBenchEntity));
}

void InvokeI4PropertyGet(benchmark::State& state) {
    ComPtr<IDispatch> entity = NewEntity();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        entity->Invoke(7, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
}
BENCHMARK(InvokeI4PropertyGet);

void GetIDsOfNames(benchmark::State& state) {
    ComPtr<IDispatch> entity = NewEntity();
    std::u16string name = u"userintegerreference";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    for (auto _ : state) {
        entity->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(GetIDsOfNames);

void VariantCopyShortBstr(benchmark::State& state) {
    VARIANT source, copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_BSTR;
    source.bstrVal = BstrFromUtf8("Task 12");
    for (auto _ : state) {
        VariantCopy(&copy, &source);
        benchmark::DoNotOptimize(copy.bstrVal);
    }
    VariantClear(&copy);
    VariantClear(&source);
}
BENCHMARK(VariantCopyShortBstr);

} // namespace
