/*
 * Tests an in-process COM server loaded by ServerFixture: the keys its registration writes under
 * HKEY_CLASSES_ROOT, that unregistration removes only those, creating objects by programmatic id
 * and calling them through IDispatch, the codes that bad creation calls return, and per-thread
 * counting of COM initialisation. The tests expect the fixture to have registered the server and
 * initialised COM on the test thread. Read and KeyExists are small registry helpers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/com/Bstr.h"
#include "platform/com/ConnectionPoint.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

std::string Read(const std::string& key, const std::string& name = "") {
    return RegReadString(HKEY_CLASSES_ROOT, key, name).value_or("<none>");
}

// Only whether the key opens matters; the handle is closed at once.
bool KeyExists(const std::string& key) {
    HKEY handle = 0;
    if (RegOpenKey(HKEY_CLASSES_ROOT, key.c_str(), &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

class ComServerTest : public ServerFixture {};

} // namespace

TEST_F(ComServerTest, RegistrationWritesTheClassesAndTheirProgrammaticIds) {
    const std::string control = "CLSID\\" + GuidToString(CLSID_kvTestControl);
    const std::string plain = "CLSID\\" + GuidToString(CLSID_kvTestPlain);
    char resolved[4096];
    // The server is registered under its resolved absolute path, so the expectations compare
    // against realpath's result.
    ASSERT_TRUE(::realpath(TestServerPath(), resolved));

    EXPECT_EQ(Read(control), "kvTestControl Control");
    EXPECT_EQ(Read(control + "\\InprocServer32"), resolved);
    EXPECT_EQ(Read(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Read(control + "\\ProgID"), "kvTestServer.kvTestControl");
    EXPECT_EQ(Read(control + "\\TypeLib"), GuidToString(LIBID_kvTestServer));
    EXPECT_EQ(Read(control + "\\Version"), "1.3");
    EXPECT_TRUE(KeyExists(control + "\\Control"));
    // The expected value is written as a decimal string of 0x12000 OR'd with the factory's
    // standard status bits.
    EXPECT_EQ(Read(control + "\\MiscStatus\\1"), std::to_string(0x12000 | TActiveXControlFactory::kStandardMiscStatus));
    EXPECT_EQ(Read(control + "\\ToolboxBitmap32"), std::string(resolved) + ",1");
    EXPECT_TRUE(KeyExists(control + "\\Verb\\0"));

    EXPECT_EQ(Read(plain), "kvTestPlain Object");
    EXPECT_EQ(Read(plain + "\\ProgID"), "kvTestServer.kvTestPlain");
    EXPECT_FALSE(KeyExists(plain + "\\Control"));
    EXPECT_EQ(Read("kvTestServer.kvTestPlain\\CLSID"), GuidToString(CLSID_kvTestPlain));
    EXPECT_EQ(Read("kvTestServer.kvTestPlain"), "kvTestPlain Object");

    EXPECT_FALSE(KeyExists("CLSID\\" + GuidToString(CLSID_kvTestItem))) << "internal classes are not registered";
    EXPECT_FALSE(KeyExists("kvTestServer.kvTestItem"));

    const std::string lib = "TypeLib\\" + GuidToString(LIBID_kvTestServer) + "\\1.3";
    EXPECT_EQ(Read(lib), "kvTestServer Library");
    EXPECT_EQ(Read(lib + "\\409\\linux64"), resolved);
}

// Two unrelated keys are written first, so the test can check that unregistration leaves keys it
// did not write.
TEST_F(ComServerTest, UnregistrationRemovesExactlyWhatRegistrationWrote) {
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}", "", "other"),
              ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "Other.Thing\\CLSID", "", "x"), ERROR_SUCCESS);
    ASSERT_EQ(CallServerExport("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(KeyExists("CLSID\\" + GuidToString(CLSID_kvTestControl)));
    EXPECT_FALSE(KeyExists("CLSID\\" + GuidToString(CLSID_kvTestPlain)));
    EXPECT_FALSE(KeyExists("kvTestServer.kvTestControl"));
    EXPECT_FALSE(KeyExists("TypeLib"));
    EXPECT_EQ(Read("CLSID\\{00000000-1111-2222-3333-444444444444}"), "other");
    EXPECT_EQ(Read("Other.Thing\\CLSID"), "x");

    ASSERT_EQ(CallServerExport("DllUnregisterServer"), S_OK) << "a second time finds nothing to remove";
    // A null subkey deletes everything under the root, after which enumeration must find no key at
    // all.
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, nullptr), ERROR_SUCCESS);
    char name[64];
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
}

TEST_F(ComServerTest, CreatesAPlainObjectByProgrammaticId) {
    ComPtr<IDispatch> plain = Create("kvTestServer.kvTestPlain");
    ASSERT_TRUE(plain);
    Dispatch d(plain);
    d.Put("Name", Variant("Ada"));
    EXPECT_EQ(d.Get("Name").ToString(), "Ada");
    // Arguments travel as Variants: 2 and 40 come back as 42.
    EXPECT_EQ(d.Call("Add", {Variant(2), Variant(40)}).ToInt(), 42);
    try {
        d.Call("Fail", {Variant("it broke")});
        FAIL() << "Fail must fail";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(), "it broke");
    }

    CLSID clsid;
    // Lookup ignores case, while ProgIDFromCLSID gives the id in its registered case, in memory
    // from the task allocator, hence CoTaskMemFree.
    ASSERT_EQ(kvCLSIDFromProgIDUtf8("KVTESTSERVER.kvtestplain", &clsid), S_OK) << "case does not matter";
    EXPECT_EQ(clsid, CLSID_kvTestPlain);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_kvTestPlain, &progId), S_OK);
    EXPECT_EQ(Utf16ToUtf8(progId), "kvTestServer.kvTestPlain");
    CoTaskMemFree(progId);
}

TEST_F(ComServerTest, BadCallsAnswerTheirCodes) {
    ComPtr<IDispatch> plain = Create("kvTestServer.kvTestPlain");
    const GUID unknownClass{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    struct Case {
        const char* what;
        std::function<HRESULT(void**)> call;
        HRESULT expected;
    };
    const Case cases[] = {
        {"null programmatic id", [](void** o) { return kvCreateObjectUtf8(nullptr, IDispatch::Iid, o); }, E_INVALIDARG},
        {"unknown programmatic id", [](void** o) { return kvCreateObjectUtf8("No.Such", IDispatch::Iid, o); },
         CO_E_CLASSSTRING},
        {"unknown class id",
         [&](void** o) { return CoCreateInstance(unknownClass, nullptr, CLSCTX_INPROC_SERVER, IDispatch::Iid, o); },
         REGDB_E_CLASSNOTREG},
        {"interface the object lacks",
         [](void** o) { return kvCreateObjectUtf8("kvTestServer.kvTestPlain", IConnectionPoint::Iid, o); },
         E_NOINTERFACE},
        {"aggregation",
         [&](void** o) {
             // Passing the existing object as the outer unknown asks for aggregation, which the
             // class refuses.
             return CoCreateInstance(CLSID_kvTestPlain, plain.Get(), CLSCTX_INPROC_SERVER, IDispatch::Iid, o);
         },
         CLASS_E_NOAGGREGATION},
        {"internal class",
         [](void** o) { return CoCreateInstance(CLSID_kvTestItem, nullptr, CLSCTX_INPROC_SERVER, IDispatch::Iid, o); },
         REGDB_E_CLASSNOTREG},
        {"out of process only",
         [](void** o) { return CoCreateInstance(CLSID_kvTestPlain, nullptr, CLSCTX_LOCAL_SERVER, IDispatch::Iid, o); },
         REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        // Starting from a non-null value proves that each failing call clears the output pointer.
        void* object = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(c.call(&object), c.expected) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
    }
    EXPECT_EQ(kvCreateObjectUtf8("kvTestServer.kvTestPlain", IDispatch::Iid, nullptr), E_POINTER);

    // Asked directly, the server refuses the internal class's factory too.
    void* handle = ::dlopen(TestServerPath(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    auto get = reinterpret_cast<DllGetClassObjectProc>(::dlsym(handle, "DllGetClassObject"));
    void* factory = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(get(CLSID_kvTestItem, IClassFactory::Iid, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(get(CLSID_kvTestPlain, IDispatch::Iid, &factory), E_NOINTERFACE);
    EXPECT_EQ(get(CLSID_kvTestPlain, IClassFactory::Iid, nullptr), E_POINTER);
    ::dlclose(handle);

    // Another thread: without CoInitialize nothing is created; controls only on the GUI thread.
    HRESULT uninitialised = S_OK, control = S_OK;
    // The first creation runs before CoInitialize on this thread; the second is initialised but is
    // not on the GUI thread. join comes before the checks so both results are written.
    std::thread([&] {
        void* o = nullptr;
        uninitialised = kvCreateObjectUtf8("kvTestServer.kvTestPlain", IDispatch::Iid, &o);
        CoInitialize(nullptr);
        control = kvCreateObjectUtf8("kvTestServer.kvTestControl", IDispatch::Iid, &o);
        CoUninitialize();
    }).join();
    EXPECT_EQ(uninitialised, CO_E_NOTINITIALIZED);
    EXPECT_EQ(control, RPC_E_WRONG_THREAD);
}

TEST_F(ComServerTest, InitialisationIsCountedPerThread) {
    // Initialisation is counted per thread: S_FALSE means the count was already raised, and the
    // matching CoUninitialize only lowers it, so COM stays initialised.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "the fixture initialised first";
    CoUninitialize();
    EXPECT_TRUE(CoIsInitialized());
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    // Two uninitialise calls balance the two OleInitialize calls, leaving the fixture's COM
    // initialisation in place.
    OleUninitialize();
    OleUninitialize();
    EXPECT_TRUE(CoIsInitialized());
}
