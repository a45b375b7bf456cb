#pragma once

namespace kv {

// The library's version, as the type library carries it.
const char* LibraryVersion();

} // namespace kv
