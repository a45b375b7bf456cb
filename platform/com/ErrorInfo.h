#pragma once
// Per-thread error information: the text, source and interface of the last
// automation failure, set by the failing member and read by the caller.
#include <string>

#include "platform/com/Unknown.h"

namespace kv {

// Makes an error object with these fields the thread's current one.
void SetErrorInfoText(const std::string& description, const std::string& source = "",
                      const GUID& iid = GUID_NULL);
// The description of the thread's error object (taking it), or "" when there is none.
std::string TakeErrorInfoText();

} // namespace kv
