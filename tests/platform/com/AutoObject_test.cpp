/*
 * Exercises the automation object base through the test library's objects. It checks which
 * interfaces an object answers and that they share one IUnknown. It checks error info for failing
 * members, both through the function table and through Invoke, the class and event information the
 * object publishes, and how reference counting reaches overridable hooks. Each fixture test takes
 * over the creation reference with Attach, so nothing extra is added.
 */
#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/platform/com/TestObject.h"

using namespace kv;

namespace {
struct AutoObjectTest : ::testing::Test {
    ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(kvTestCreateObject());
};

// An object whose count the owner keeps alive, as the data objects do.
class TKeptObject final : public TAutoObjectFor<TDispatchImpl<ITestAlt>> {
public:
    explicit TKeptObject(int& releases) : m_releases(releases) {}
    // Counts every release that reaches this hook and collapses the base's result to 1 or 0, so
    // the test sees each Release pass through here.
    ULONG ObjRelease() override {
        ++m_releases;
        return TAutoObject::ObjRelease() ? 1 : 0;
    }
    HRESULT Add(int32_t a, int32_t b, int32_t* result) override {
        *result = a + b;
        return S_OK;
    }

private:
    int& m_releases;
};
} // namespace

TEST_F(AutoObjectTest, AnswersDeclaredInterfacesWithOneIdentity) {
    ComPtr<IUnknown> unknown, again;
    ASSERT_EQ(object->QueryInterface(IUnknown::Iid, unknown.OutVoid()), S_OK);
    auto alt = object.As<ITestAlt>();
    auto v1 = object.As<ITestObject>();
    auto v2 = object.As<ITestObject2>();
    ASSERT_TRUE(alt && v1 && v2);
    // Asks for IUnknown again through another interface; COM identity requires the same pointer as
    // the first query.
    ASSERT_EQ(alt->QueryInterface(IUnknown::Iid, again.OutVoid()), S_OK);
    EXPECT_EQ(unknown.Get(), again.Get()) << "IUnknown is the same pointer from every interface";
    EXPECT_EQ(static_cast<IDispatch*>(v2.Get()), object.Get()) << "IDispatch is the default interface";
    EXPECT_TRUE(object.As<ISupportErrorInfo>());
    EXPECT_TRUE(object.As<ITestIdentity>());

    // Pre-set to non-null, so the next check proves that a refused query clears the out pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IErrorInfo::Iid, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object->QueryInterface(IUnknown::Iid, nullptr), E_POINTER);
}

TEST_F(AutoObjectTest, SupportsErrorInfoForItsInterfaces) {
    auto support = object.As<ISupportErrorInfo>();
    // ITestObject is one of the object's own interfaces, so the answer is S_OK; IErrorInfo is not,
    // so S_FALSE.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ITestObject::Iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IErrorInfo::Iid), S_FALSE);
}

TEST_F(AutoObjectTest, AFailureThroughTheVtableCarriesItsMessageAsErrorInfo) {
    auto test = object.As<ITestObject>();
    Bstr message("Incorrect intervall");
    // Through the vtable the caller gets only a failure code; the message travels in the thread's
    // error info, which GetErrorInfo reads next.
    HRESULT hr = test->Fail(message.Get());
    EXPECT_TRUE(FAILED(hr));
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
    Bstr description, source;
    info->GetDescription(description.Out());
    info->GetSource(source.Out());
    EXPECT_EQ(description.Utf8(), "Incorrect intervall");
    EXPECT_EQ(source.Utf8(), "TestLib.TestObject");

    Bstr item;
    EXPECT_TRUE(FAILED(test->get_Item(9, item.Out())));
    EXPECT_EQ(TakeErrorInfoText(), "List index out of bounds (9)");
}

TEST_F(AutoObjectTest, NamesItsClassAndDefaultEventInterface) {
    auto provide = object.As<IProvideClassInfo2>();
    ASSERT_TRUE(provide);
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(provide->GetClassInfo(coclass.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    coclass->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, CLSID_TestObject);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    coclass->ReleaseTypeAttr(attr);
    GUID events{};
    // The default source interface is the coclass's event interface; any other kind, such as 7, is
    // E_INVALIDARG.
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, IID_ITestEvents);
    EXPECT_EQ(provide->GetGUID(7, &events), E_INVALIDARG);

    ComPtr<IDispatch> other = ComPtr<IDispatch>::Attach(kvTestCreateOther());
    EXPECT_FALSE(other.As<IProvideClassInfo>()) << "an object without a coclass does not claim one";
}

TEST(AutoObject, AGuardedMemberTurnsItsExceptionIntoAnAutomationError) {
    ComPtr<IDispatch> other = ComPtr<IDispatch>::Attach(kvTestCreateOther());
    auto alt = other.As<ITestAlt>();
    int32_t result = 0;
    // The other object's Add yields a minus b: 5 and 3 give 2, while 1 and 3 would go negative and
    // raise the error.
    EXPECT_EQ(alt->Add(5, 3, &result), S_OK);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(alt->Add(5, 3, nullptr), E_POINTER);
    EXPECT_EQ(alt->Add(1, 3, &result), E_FAIL) << "through the function table: a failure code";
    EXPECT_EQ(TakeErrorInfoText(), "Negative result");

    // Invoke takes arguments last first, so a is args[1] (1) and b is args[0] (3), the same
    // failing call as above.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = args[1].vt = VT_I4;
    args[0].lVal = 3; // last argument first
    args[1].lVal = 1;
    DISPPARAMS params{args, nullptr, 2, 0};
    EXCEPINFO exception{};
    EXPECT_EQ(other->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, nullptr),
              DISP_E_EXCEPTION)
        << "through Invoke: the exception with its message";
    EXPECT_EQ(Utf8FromBstr(exception.bstrDescription), "Negative result");
    EXPECT_EQ(Utf8FromBstr(exception.bstrSource), "TestLib.Other");
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
}

TEST(AutoObject, ReferenceCountingGoesThroughTheOverridableHooks) {
    int releases = 0;
    auto* kept = new TKeptObject(releases);
    ITestAlt* alt = kept;
    alt->AddRef();
    ComPtr<IDispatch> viaQuery;
    // QueryInterface adds a reference, and Reset gives it back through ObjRelease, which is the
    // first counted release.
    alt->QueryInterface(IDispatch::Iid, viaQuery.OutVoid());
    viaQuery.Reset();
    EXPECT_EQ(releases, 1);
    alt->Release();
    EXPECT_EQ(releases, 2);
}

TEST(AutoObject, LastReleaseDestroysTheObject) {
    // Compares against the count taken before, so objects left by other tests cancel out.
    int before = kvTestLiveObjects();
    IDispatch* object = kvTestCreateObject();
    EXPECT_EQ(kvTestLiveObjects(), before + 1);
    object->Release();
    EXPECT_EQ(kvTestLiveObjects(), before);
}
