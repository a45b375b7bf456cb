#include "platform/com/TypeLibFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/com/Bstr.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

class TypeLibFileTest : public ServerFixture {};

std::string NameOf(ITypeInfo* info) {
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::string out = Utf8FromBstr(name);
    SysFreeString(name);
    return out;
}

TEST_F(TypeLibFileTest, TheServersLibraryLoadsFromItsFileAndFromTheRegistry) {
    ITypeLib* fromFile = nullptr;
    ASSERT_EQ(kvLoadTypeLibUtf8(TestServerPath(), &fromFile), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(fromFile->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_kvTestServer);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 3);
    EXPECT_EQ(attr->wLibFlags, LIBFLAG_FCONTROL);
    fromFile->ReleaseTLibAttr(attr);

    // An enumeration, four interfaces and three classes.
    ASSERT_EQ(fromFile->GetTypeInfoCount(), 8u);
    ITypeInfo* control = nullptr;
    ASSERT_EQ(fromFile->GetTypeInfoOfGuid(IID_IkvTestControl, &control), S_OK);
    EXPECT_EQ(NameOf(control), "IkvTestControl");
    TYPEATTR* typeAttr = nullptr;
    ASSERT_EQ(control->GetTypeAttr(&typeAttr), S_OK);
    EXPECT_EQ(typeAttr->typekind, TKIND_DISPATCH);
    EXPECT_EQ(typeAttr->wTypeFlags & TYPEFLAG_FDUAL, TYPEFLAG_FDUAL);
    control->ReleaseTypeAttr(typeAttr);
    std::u16string name = u"fireCHANGE";
    LPOLESTR names[] = {name.data()};
    MEMBERID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 20);
    // It describes; it never calls into the server.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    int dummy = 0;
    EXPECT_EQ(control->Invoke(&dummy, 20, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);

    ITypeLib* registered = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_kvTestServer, 1, 3, 0x409, &registered), S_OK);
    EXPECT_EQ(registered, fromFile) << "the same bytes give the same library";
    EXPECT_EQ(LoadRegTypeLib(LIBID_kvTestServer, 9, 9, 0x409, &registered), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(registered, nullptr);

    ITypeLib* none2 = reinterpret_cast<ITypeLib*>(0x1);
    EXPECT_EQ(kvLoadTypeLibUtf8("/no/such/file", &none2), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(none2, nullptr);
    EXPECT_EQ(kvLoadTypeLibUtf8("/bin/sh", &none2), TYPE_E_CANTLOADLIBRARY) << "a library that carries none";
}

TEST_F(TypeLibFileTest, RegisteringALoadedLibraryNamesItsFile) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(kvLoadTypeLibUtf8(TestServerPath(), &lib), S_OK);
    ASSERT_EQ(UnRegisterTypeLib(LIBID_kvTestServer, 1, 3, 0x409, SYS_WIN64), S_OK);
    ITypeLib* again = nullptr;
    EXPECT_EQ(LoadRegTypeLib(LIBID_kvTestServer, 1, 3, 0x409, &again), TYPE_E_LIBNOTREGISTERED);
    std::u16string path = Utf8ToUtf16(TestServerPath());
    ASSERT_EQ(RegisterTypeLib(lib, reinterpret_cast<LPCOLESTR>(path.c_str()), nullptr), S_OK);
    EXPECT_EQ(LoadRegTypeLib(LIBID_kvTestServer, 1, 3, 0x409, &again), S_OK);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_kvTestServer) + "\\1.3").value_or(""),
              "kvTestServer Library");
}

// The library's own bytes, cut out of the server file.
std::vector<BYTE> LibraryBytes() {
    std::ifstream in(TestServerPath(), std::ios::binary);
    std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BYTE magic[] = {'K', 'V', 'T', 'L', 'B', 1, 0, 0};
    auto at = std::search(file.begin(), file.end(), std::begin(magic), std::end(magic));
    if (at == file.end()) return {};
    uint32_t total = 0;
    std::memcpy(&total, &*(at + 8), 4);
    return std::vector<BYTE>(at, at + total);
}

TEST_F(TypeLibFileTest, DamagedOrRandomBytesNeverCrash) {
    const std::vector<BYTE> good = LibraryBytes();
    ASSERT_GT(good.size(), 100u);
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLibFromBytes(good, &lib), S_OK);
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<BYTE> cut(good.begin(), good.begin() + n);
        EXPECT_NE(LoadTypeLibFromBytes(cut, &lib), S_OK) << n;
    }
    std::mt19937 random(11);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<BYTE> changed = good;
        changed[12 + random() % (changed.size() - 12)] = static_cast<BYTE>(random());
        if (LoadTypeLibFromBytes(changed, &lib) == S_OK) {
            ++loaded;
            // Whatever loaded can be walked.
            for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
                ITypeInfo* info = nullptr;
                if (lib->GetTypeInfo(i, &info) != S_OK) continue;
                TYPEATTR* attr = nullptr;
                info->GetTypeAttr(&attr);
                for (UINT f = 0; attr && f < attr->cFuncs; ++f) {
                    FUNCDESC* desc = nullptr;
                    if (info->GetFuncDesc(f, &desc) == S_OK) info->ReleaseFuncDesc(desc);
                }
                if (attr) info->ReleaseTypeAttr(attr);
            }
        }
    }
    for (int round = 0; round < 200; ++round) {
        std::vector<BYTE> noise(12 + random() % 200);
        for (BYTE& b : noise)
            b = static_cast<BYTE>(random());
        std::memcpy(noise.data(), good.data(), 8);
        EXPECT_NE(LoadTypeLibFromBytes(noise, &lib), S_OK);
    }
    EXPECT_GT(loaded, 0) << "changed names and documentation still load";
}

} // namespace
