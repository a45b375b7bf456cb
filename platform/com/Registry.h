#pragma once
// The registry: a tree of keys holding named string and 32-bit values, kept
// in one file that every process of the user shares (its path from
// KV_REGISTRY, else registry.kv under the user's data directory). Key and
// value names compare without regard to ASCII case. Readers see the file as
// the last complete write left it: a write locks the file, reads it afresh,
// changes it and replaces it in one rename. A damaged file is an error for
// every call, never silently replaced.
//
// The functions have C linkage and take UTF-8 names, so hosts reach them
// from C or ctypes.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/ComTypes.h"

namespace kv {

using HKEY = uintptr_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_KEY_DELETED = 1018;

extern "C" {
// Opens subKey below key, creating the keys on the way.
LONG RegCreateKey(HKEY key, const char* subKey, HKEY* result);
// Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
LONG RegOpenKey(HKEY key, const char* subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// name null or "" is the key's default value. REG_SZ data is UTF-8 text
// (a terminating zero counts in size or not); REG_DWORD data is 4 bytes.
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// data may be null to ask for the size; a short buffer gives ERROR_MORE_DATA
// with the size needed. Strings come back zero-terminated.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValue(HKEY key, const char* name);
// Removes a key without subkeys; ERROR_ACCESS_DENIED when it has some.
LONG RegDeleteKey(HKEY key, const char* subKey);
// Removes a key with everything below it (subKey null or "": what is below key).
LONG RegDeleteTree(HKEY key, const char* subKey);
// The index-th subkey's name (in name order); ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameSize);
// The index-th value's name and type (in name order).
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type);
}

// Conveniences over the functions above for the runtime's own use.
// A string value of root\subKey, or nothing.
std::optional<std::string> RegReadString(HKEY root, const std::string& subKey, const std::string& name = "");
// Writes a string value, creating the key.
LONG RegWriteString(HKEY root, const std::string& subKey, const std::string& name, const std::string& value);
// The registry file in use now.
std::string RegistryPath();

} // namespace kv
