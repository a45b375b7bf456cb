#pragma once
// Type libraries as files: the generator writes each library in a binary
// format of our own and also carries it inside the library it describes.
// LoadTypeLib reads either kind of file and runs none of a library's code;
// the registry names the file of a registered library.
#include <vector>

#include "platform/com/TypeLib.h"

namespace kv {

extern "C" {
// A type-library file, or any file that carries one (a server library).
// TYPE_E_CANTLOADLIBRARY for a file that cannot be read or holds none.
HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib);
HRESULT kvLoadTypeLibUtf8(const char* file, ITypeLib** lib);
// Writes the library's registry entries naming fullPath as its file.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir);
HRESULT UnRegisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
// Loads the registered file of a library version.
HRESULT LoadRegTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid, ITypeLib** lib);
}

constexpr HRESULT TYPE_E_CANTLOADLIBRARY = MakeHResult(0x80029C4A);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MakeHResult(0x8002801D);
constexpr HRESULT TYPE_E_INVALIDSTATE = MakeHResult(0x80028029);

// The library a block of bytes holds; the bytes must be the library's own
// format from its first byte. Libraries loaded live for the process; loading
// the same bytes again gives the same library.
HRESULT LoadTypeLibFromBytes(const std::vector<BYTE>& bytes, ITypeLib** lib);

} // namespace kv
