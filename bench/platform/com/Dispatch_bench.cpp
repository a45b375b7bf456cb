/*
 * Measures three IDispatch costs a host pays on a data entity: an Invoke property get, a name
 * lookup and a VARIANT copy of a short BSTR. TBenchEntity gives the entity's members trivial
 * bodies, so the time goes to the dispatch layer.
 */
#include <benchmark/benchmark.h>

#include "platform/com/AutoObject.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

using namespace kv;

namespace {

// An entity implemented as the data objects are: guarded Auto_ members.
class TBenchEntity final : public TAutoObjectFor<TGuardedImpl<IkvDataEntity, TBenchEntity>> {
public:
    // Each member returns a constant or does nothing. The exception is the integer reference,
    // which m_integer backs and which starts at 42.
    void Auto_DoInfoPush() {}
    VARIANT_BOOL Auto_get_Selected() { return VARIANT_FALSE; }
    void Auto_put_Selected(VARIANT_BOOL) {}
    VARIANT_BOOL Auto_get_CanEdit() { return VARIANT_FALSE; }
    void Auto_put_CanEdit(VARIANT_BOOL) {}
    IkvDataList* Auto_get_OwningDataList() { return nullptr; }
    IDispatch* Auto_get_UserReference() { return nullptr; }
    void Auto_put_UserReference(IDispatch*) {}
    VARIANT_BOOL Auto_get_Visible() { return VARIANT_TRUE; }
    void Auto_put_Visible(VARIANT_BOOL) {}
    int32_t Auto_get_UserIntegerReference() { return m_integer; }
    void Auto_put_UserIntegerReference(int32_t v) { m_integer = v; }
    void Auto_ChangeOwner(IkvDataList*, int32_t) {}
    // Returns an empty VARIANT, since VariantInit sets it to VT_EMPTY.
    VARIANT Auto_get_UserVariantReference() {
        VARIANT v;
        VariantInit(&v);
        return v;
    }
    void Auto_put_UserVariantReference(VARIANT) {}

private:
    int32_t m_integer{42};
};

ComPtr<IDispatch> NewEntity() {
    // Converts through IkvDataEntity so that the ComPtr holds the entity through its IDispatch
    // side.
    return ComPtr<IDispatch>(static_cast<IkvDataEntity*>(new TBenchEntity));
}

void InvokeI4PropertyGet(benchmark::State& state) {
    ComPtr<IDispatch> entity = NewEntity();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        // Dispatch id 7 is called with no arguments, and the same result VARIANT is reused on
        // every call without being cleared.
        entity->Invoke(7, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
}
BENCHMARK(InvokeI4PropertyGet);

void GetIDsOfNames(benchmark::State& state) {
    ComPtr<IDispatch> entity = NewEntity();
    // The name is looked up in lowercase, one name at a time, with locale 0.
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
        // VariantCopy clears the destination first, so each iteration frees the previous BSTR copy
        // and allocates a new one.
        VariantCopy(&copy, &source);
        benchmark::DoNotOptimize(copy.bstrVal);
    }
    // Both variants own a BSTR at this point, so each is cleared.
    VariantClear(&copy);
    VariantClear(&source);
}
BENCHMARK(VariantCopyShortBstr);

} // namespace
