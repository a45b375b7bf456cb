/*
 * Returns the library version as a string literal with static lifetime.
 */
#include "platform/rtl/Version.h"

namespace kv {

const char* LibraryVersion() { return "5.2"; }

} // namespace kv
