/*
 * Checks the type information a host reads. Through the object it walks the ITestObject2 dispatch
 * interface, collecting each function description with its names, parameters, optional defaults
 * and documentation. Through the library it lists type names and kinds, follows the coclass to its
 * default interface and reads an enum's constants.
 */
#include <map>

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/TypeInfo.h"
#include "tests/platform/com/TestObject.h"

using namespace kv;

namespace {
// One function description in the form the checks compare.
struct MemberSeen {
    std::string name;
    INVOKEKIND kind;
    int params;
    VARTYPE returns;
};

// Asks for one name, the member's own; the BSTR GetNames fills is the caller's to free.
std::string NameOf(ITypeInfo* info, MEMBERID id) {
    BSTR names[1] = {nullptr};
    UINT count = 0;
    info->GetNames(id, names, 1, &count);
    std::string name = Utf8FromBstr(names[0]);
    SysFreeString(names[0]);
    return name;
}
} // namespace

TEST(TypeInfo, AHostWalksTheMembersOfTheObjectsInterface) {
    ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(kvTestCreateObject());
    UINT count = 0;
    ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(object->GetTypeInfo(0, 0, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, ITestObject2::Iid);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_EQ(attr->wMajorVerNum, 2);

    // A multimap, since a property's get and put share one member id, as Item's two entries do.
    std::multimap<MEMBERID, MemberSeen> members;
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
        members.insert(
            {f->memid, {NameOf(info.Get(), f->memid), f->invkind, f->cParams, f->elemdescFunc.tdesc.vt}});
        info->ReleaseFuncDesc(f);
    }
    info->ReleaseTypeAttr(attr);

    EXPECT_EQ(members.size(), 26u) << "inherited members of the first version included";
    auto add = members.find(2);
    ASSERT_NE(add, members.end());
    EXPECT_EQ(add->second.name, "Add");
    EXPECT_EQ(add->second.kind, INVOKE_FUNC);
    EXPECT_EQ(add->second.params, 2);
    EXPECT_EQ(add->second.returns, VT_I4);
    auto item = members.equal_range(12);
    ASSERT_EQ(std::distance(item.first, item.second), 2) << "get and put of Item";
    // A get returns its value instead of taking one, so one is added back for it; either way Item
    // counts an index and a value.
    EXPECT_EQ(item.first->second.params + (item.first->second.kind == INVOKE_PROPERTYGET ? 1 : 0), 2);
    EXPECT_EQ(members.find(100)->second.name, "Twice");

    // Parameter names come after the member's.
    BSTR names[4] = {};
    UINT got = 0;
    // For id 9 GetNames gives Sum's name and then its parameters a, b and c, filling all four
    // slots.
    ASSERT_EQ(info->GetNames(9, names, 4, &got), S_OK);
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(Utf8FromBstr(names[0]), "Sum");
    EXPECT_EQ(Utf8FromBstr(names[3]), "c");
    for (BSTR n : names)
        SysFreeString(n);

    FUNCDESC* greeting = nullptr;
    // GetFuncDesc takes a position in the function table, not a member id: position 22 holds
    // Greeting, whose id is 18.
    ASSERT_EQ(info->GetFuncDesc(22, &greeting), S_OK);
    ASSERT_EQ(greeting->memid, 18);
    EXPECT_EQ(greeting->cParamsOpt, 1);
    const PARAMDESC& optional = greeting->lprgelemdescParam[0].paramdesc;
    EXPECT_TRUE(optional.wParamFlags & PARAMFLAG_FOPT);
    ASSERT_TRUE(optional.wParamFlags & PARAMFLAG_FHASDEFAULT);
    // The default lives in pparamdescex only when PARAMFLAG_FHASDEFAULT is set, which is why that
    // flag is asserted first.
    EXPECT_EQ(Utf8FromBstr(optional.pparamdescex->varDefaultValue.bstrVal), "world");

    Bstr doc, name;
    ASSERT_EQ(info->GetDocumentation(1, name.Out(), doc.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "Count");
    EXPECT_EQ(doc.Utf8(), "a counter");
    // An unknown member id and a position past the table both give TYPE_E_ELEMENTNOTFOUND.
    EXPECT_EQ(info->GetNames(4242, names, 1, &got), TYPE_E_ELEMENTNOTFOUND);
    FUNCDESC* none = nullptr;
    EXPECT_EQ(info->GetFuncDesc(500, &none), TYPE_E_ELEMENTNOTFOUND);
}

TEST(TypeInfo, TheLibraryListsItsTypes) {
    ITypeLib* lib = TypeLibFor(TypeLib_TestLib);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_TestLib);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 2);
    EXPECT_EQ(attr->lcid, 0x409u);

    std::map<std::string, TYPEKIND> kinds;
    // Each type's name comes from the library's documentation at its index, and keys the map.
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        Bstr name;
        lib->GetDocumentation(static_cast<INT>(i), name.Out(), nullptr, nullptr, nullptr);
        TYPEKIND kind;
        lib->GetTypeInfoType(i, &kind);
        kinds[name.Utf8()] = kind;
    }
    EXPECT_EQ(kinds.size(), 7u) << "the identity interface stays out of the library";
    EXPECT_EQ(kinds["TestShade"], TKIND_ENUM);
    EXPECT_EQ(kinds["ITestEvents"], TKIND_DISPATCH);
    EXPECT_EQ(kinds["TestObject"], TKIND_COCLASS);
    EXPECT_EQ(kinds["TestAlias"], TKIND_ALIAS);

    ComPtr<ITypeInfo> coclass, iface, shade;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_TestObject, coclass.Out()), S_OK);
    HREFTYPE ref = 0;
    INT flags = 0;
    // Implemented type 0 of the coclass carries IMPLTYPEFLAG_FDEFAULT, and its reference resolves
    // to ITestObject2.
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
    coclass->GetImplTypeFlags(0, &flags);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, iface.Out()), S_OK);
    Bstr name;
    // MEMBERID_NIL asks for the type's own name rather than a member's.
    iface->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr);
    EXPECT_EQ(name.Utf8(), "ITestObject2");

    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ITestObject2, iface.Out()), S_OK);
    ASSERT_EQ(iface->GetRefTypeOfImplType(0, &ref), S_OK) << "the second version names its base";

    ASSERT_EQ(lib->GetTypeInfo(0, shade.Out()), S_OK);
    TYPEATTR* shadeAttr = nullptr;
    // Type 0 of the library is the enum here, with three constants; constant 2 is tsAny with value
    // 7.
    shade->GetTypeAttr(&shadeAttr);
    ASSERT_EQ(shadeAttr->cVars, 3);
    VARDESC* dark = nullptr;
    ASSERT_EQ(shade->GetVarDesc(2, &dark), S_OK);
    EXPECT_EQ(dark->lpvarValue->lVal, 7);
    EXPECT_EQ(NameOf(shade.Get(), dark->memid), "tsAny");
}
