/*
 * Checks the file-backed registry named by KV_REGISTRY. Names match without regard to case, values
 * keep their types, and text with separators survives the file. Keys with subkeys are deleted only
 * as a tree. A damaged file fails every call with ERROR_BADDB and stays untouched, and concurrent
 * writers lose no keys.
 */
#include "platform/com/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace kv;

namespace {

// Each test gets a fresh directory from mkdtemp and points KV_REGISTRY at a file inside it, so no
// test sees another's keys.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvregtestXXXXXX";
        m_dir = ::mkdtemp(pattern);
        m_path = m_dir + "/registry.kv";
        ::setenv("KV_REGISTRY", m_path.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KV_REGISTRY");
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    std::string FileText() const {
        std::ifstream in(m_path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement, before the next
        // registry call reads the file.
        std::ofstream(m_path) << text;
    }

    std::string m_dir, m_path;
};

TEST_F(RegistryTest, KeysAndValuesIgnoreCaseAndKeepTheirTypes) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Lib.Class\\CLSID", &key), ERROR_SUCCESS);
    const char text[] = "{ABC}";
    // A null name sets the key's default value; sizeof text counts the terminating zero, six bytes
    // for {ABC}.
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    DWORD number = 0x12345;
    ASSERT_EQ(RegSetValueEx(key, "Flags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "LIB.CLASS\\clsid").value_or(""), "{ABC}");
    ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "lib.class\\CLSID", &key), ERROR_SUCCESS);
    DWORD type = 0, size = 4, read = 0;
    EXPECT_EQ(RegQueryValueEx(key, "FLAGS", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, 0x12345u);
    char small[3];
    size = sizeof small;
    // The empty name also reads the default value; three bytes cannot hold it, so the call fails
    // with ERROR_MORE_DATA and sets size to the six bytes needed.
    EXPECT_EQ(RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u) << "the size the text needs, with its zero";
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "No\\Such", &key), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the handle zero, and zero is not a handle that can be closed.
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(0x4242, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 1), ERROR_INVALID_HANDLE);
    // A type the registry does not take, or a REG_DWORD of other than four bytes, is an invalid
    // parameter.
    EXPECT_EQ(RegSetValueEx(HKEY_CLASSES_ROOT, "x", 0, 77, reinterpret_cast<const BYTE*>("a"), 1),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(HKEY_CLASSES_ROOT, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>("ab"), 2),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, TextWithSeparatorsSurvivesTheFile) {
    const std::string odd = "tab\there\nnew line \\ back\\slash";
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "Odd", "name\twith tab", odd), ERROR_SUCCESS);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Odd", "name\twith tab").value_or(""), odd);
    // Another process would read the file afresh: so does a changed file here.
    const std::string text = FileText();
    WriteFile(text);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Odd", "name\twith tab").value_or(""), odd);
}

TEST_F(RegistryTest, DeletingKeysAndEnumerating) {
    RegWriteString(HKEY_CLASSES_ROOT, "A\\B\\C", "", "1");
    RegWriteString(HKEY_CLASSES_ROOT, "A\\D", "v", "2");
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "A"), ERROR_ACCESS_DENIED) << "it has subkeys";
    HKEY a = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "a", &a), ERROR_SUCCESS);
    char name[16];
    // Indices 0 and 1 name B and D, and the index past the last subkey gives ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(RegEnumKey(a, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(RegEnumKey(a, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "D");
    EXPECT_EQ(RegEnumKey(a, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "A\\B"), ERROR_SUCCESS);
    // With B gone, D is the only subkey, so index 1 is now past the end.
    EXPECT_EQ(RegEnumKey(a, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "A"), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKey(a, 0, name, sizeof name), ERROR_KEY_DELETED) << "an open handle to a deleted key";
    RegCloseKey(a);
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "A"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ADamagedFileIsAnErrorAndIsNeverOverwritten) {
    // The first text lacks the kvregistry 1 line that the others start with; each of the others
    // follows it with one record the reader must refuse.
    const std::vector<std::string> damaged = {
        "not a registry\n",
        "kvregistry 1\nX\tsomething\n",
        "kvregistry 1\nV\tNoKey\t\tname\ts\tvalue\n",
        "kvregistry 1\nK\tA\nV\tA\t\tn\td\t99999999999\n",
        "kvregistry 1\nK\tA\nV\tA\t\tn\tq\tv\n",
        "kvregistry 1\nK\tA\\bad\n",
    };
    for (const std::string& text : damaged) {
        WriteFile(text);
        EXPECT_FALSE(RegReadString(HKEY_CLASSES_ROOT, "A").has_value());
        HKEY key = 0;
        EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "A", &key), ERROR_BADDB) << text;
        // Even a write to another key must fail rather than replace the file.
        EXPECT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "B", "", "x"), ERROR_BADDB) << text;
        EXPECT_EQ(FileText(), text) << "the damaged file stays for its owner to repair";
    }
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    // Four threads create 25 distinct subkeys each, 100 in all, so an update lost to a race would
    // show as a lower count.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                RegWriteString(HKEY_CLASSES_ROOT, "W\\" + std::to_string(t) + "_" + std::to_string(i), "", "v");
        });
    for (auto& w : writers)
        w.join();
    HKEY w = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "W", &w), ERROR_SUCCESS);
    char name[16];
    DWORD count = 0;
    while (RegEnumKey(w, count, name, sizeof name) == ERROR_SUCCESS)
        ++count;
    RegCloseKey(w);
    EXPECT_EQ(count, 100u);
    // The replacement leaves no temporary file behind.
    EXPECT_EQ(std::system(("test -z \"$(ls '" + m_dir + "' | grep tmp)\"").c_str()), 0);
}

} // namespace
