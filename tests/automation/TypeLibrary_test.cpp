// The server's type library as generated from its description.
#include <gtest/gtest.h>

#include "platform/com/AutoObject.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TypeInfo.h"
#include "typelib/kvMorvaxControl.h"

using namespace kv;

namespace {
// A list answering both list interfaces with one set of operations, as the
// data list does; only the dispatch ids and function-table order differ.
class TListProbe final : public TAutoObjectFor<TDispatchImpl<IkvDataList>, TDispatchImpl<IkvDataList2>> {
public:
    // Checks the generated type library: its version, locale and control flag, its name and doc
    // string, its enum count, and that the identity interface is absent. It also checks that both
    // data list versions dispatch the same operations under their own dispatch ids and
    // function-table order. TListProbe implements both interfaces on one object and appends each
    // handled call's name and a space to calls, so two Move calls read "Move Move ".
    std::string calls;
    HRESULT Sort(VARIANT_BOOL) override { return Note("Sort"); }
    HRESULT ClearSelections() override { return Note("ClearSelections"); }
    HRESULT Add(IkvDataEntity** r) override { return Give(r, "Add"); }
    HRESULT Clear() override { return Note("Clear"); }
    HRESULT Count(int32_t* r) override {
        *r = 0;
        return Note("Count");
    }
    HRESULT Delete(int32_t) override { return Note("Delete"); }
    HRESULT Remove(IkvDataEntity*) override { return Note("Remove"); }
    HRESULT IndexOf(IkvDataEntity*, int32_t* r) override {
        *r = -1;
        return Note("IndexOf");
    }
    HRESULT get_Items(int32_t, IkvDataEntity** r) override { return Give(r, "Items"); }
    HRESULT FindFromUserVariantReference(VARIANT, IkvDataEntity** r) override { return Give(r, "FindV"); }
    HRESULT FindFromUserIntegerReference(int32_t, IkvDataEntity** r) override { return Give(r, "FindI"); }
    HRESULT FindFromUserReference(IDispatch*, IkvDataEntity** r) override { return Give(r, "FindR"); }
    HRESULT Insert(int32_t, IkvDataEntity** r) override { return Give(r, "Insert"); }
    HRESULT Move(int32_t, int32_t) override { return Note("Move"); }

private:
    // Every probe method returns S_OK, so a test's HRESULT shows only whether dispatch found the
    // member.
    HRESULT Note(const char* name) {
        calls += name;
        calls += ' ';
        return S_OK;
    }
    // Out pointers are set to null, so callers never receive an uninitialised entity.
    HRESULT Give(IkvDataEntity** r, const char* name) {
        *r = nullptr;
        return Note(name);
    }
};

// Invokes by dispatch id with two VT_I4 zeros, the shape Move takes. No result or exception info
// is requested, so only the HRESULT reports the outcome.
HRESULT CallWithTwoInts(IDispatch* d, DISPID id) {
    VARIANT args[2];
    for (VARIANT& a : args) {
        VariantInit(&a);
        a.vt = VT_I4;
        a.lVal = 0;
    }
    DISPPARAMS params{args, nullptr, 2, 0};
    return d->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}
} // namespace

TEST(TypeLibrary, CarriesTheLibraryAttributes) {
    ITypeLib* lib = TypeLibFor(TypeLib_kvMorvaxControl);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->wMajorVerNum, 5);
    EXPECT_EQ(attr->wMinorVerNum, 2);
    EXPECT_EQ(attr->lcid, 0x409u);
    EXPECT_TRUE(attr->wLibFlags & LIBFLAG_FCONTROL);
    Bstr name, doc;
    lib->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr);
    EXPECT_EQ(name.Utf8(), "kvMorvaxControl");
    EXPECT_EQ(doc.Utf8(), "kvMorvaxControl Library");
    UINT enums = 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        lib->GetTypeInfoType(i, &kind);
        enums += kind == TKIND_ENUM;
    }
    // Counts only TKIND_ENUM entries; each comparison adds 0 or 1.
    EXPECT_EQ(enums, 16u);
    EXPECT_EQ(static_cast<int32_t>(TxGantMouseMoveMode::mmDependency), 5);
    ITypeInfo* exposable = nullptr;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IkvExposable::Iid, &exposable), TYPE_E_ELEMENTNOTFOUND)
        << "the identity interface is not in the library";
}

TEST(TypeLibrary, BothListVersionsDispatchTheSameOperationsUnderTheirOwnIds) {
    auto* probe = new TListProbe;
    ComPtr<IkvDataList> v1(static_cast<IkvDataList*>(probe));
    auto v2 = v1.As<IkvDataList2>();
    ASSERT_TRUE(v2);
    // Id 202 reaches Move in the first version and id 10 in the second. The second version does
    // not know 202, so only two calls are recorded.
    EXPECT_EQ(CallWithTwoInts(v1.Get(), 202), S_OK);
    EXPECT_EQ(CallWithTwoInts(v2.Get(), 10), S_OK);
    EXPECT_EQ(CallWithTwoInts(v2.Get(), 202), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(probe->calls, "Move Move ");

    // The function tables differ in order: Move before Insert in the second version.
    IkvDataEntity* none = nullptr;
    // Insert through each vtable lands on the probe's one Insert, however the two tables order
    // their slots.
    v2->Insert(0, &none);
    v1->Insert(0, &none);
    EXPECT_EQ(probe->calls, "Move Move Insert Insert ");
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(v2->GetTypeInfo(0, 0, info.Out()), S_OK);
    FUNCDESC* move = nullptr;
    FUNCDESC* insert = nullptr;
    // Function descriptions 12 and 13 of the second version are Move and Insert. Their member ids
    // 10 and 11 and rising vtable offsets show that Move comes before Insert there.
    info->GetFuncDesc(12, &move);
    info->GetFuncDesc(13, &insert);
    EXPECT_EQ(move->memid, 10);
    EXPECT_EQ(insert->memid, 11);
    EXPECT_LT(move->oVft, insert->oVft);
}
