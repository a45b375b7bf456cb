#pragma once
// An automation error seen from the calling side: the failing HRESULT and
// the message the callee gave.
#include <string>

#include "platform/com/ComTypes.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

class EOleException : public Exception {
public:
    EOleException(const std::string& message, HRESULT code, const std::string& source = "")
        : Exception(message), m_code(code), m_source(source) {}
    HRESULT ErrorCode() const { return m_code; }
    const std::string& Source() const { return m_source; }

private:
    HRESULT m_code;
    std::string m_source;
};

// Throws EOleException for a failed HRESULT; with useErrorInfo, the message
// is that of the thread's error info when there is one (a member called
// through its function table sets it). Does nothing on success.
void OleCheck(HRESULT hr, bool useErrorInfo = false);
std::string HResultText(HRESULT hr);

} // namespace kv
