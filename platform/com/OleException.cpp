/*
 * Turns failed HRESULTs into EOleException: HResultText gives a fixed English text for common
 * automation and general codes and a hexadecimal form for any other, and OleCheck prefers the
 * thread's error info text when asked to.
 */
#include "platform/com/OleException.h"

#include <cstdio>

#include "platform/com/ErrorInfo.h"

namespace kv {

std::string HResultText(HRESULT hr) {
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND:
        return "Member not found";
    case DISP_E_UNKNOWNNAME:
        return "Unknown name";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch";
    case DISP_E_OVERFLOW:
        return "Overflow";
    case DISP_E_BADPARAMCOUNT:
        return "Invalid number of parameters";
    case DISP_E_PARAMNOTOPTIONAL:
        return "Parameter not optional";
    case DISP_E_PARAMNOTFOUND:
        return "Parameter not found";
    case DISP_E_BADVARTYPE:
        return "Bad variable type";
    case E_INVALIDARG:
        return "The parameter is incorrect";
    case E_NOINTERFACE:
        return "Interface not supported";
    case E_OUTOFMEMORY:
        return "Out of memory";
    case E_POINTER:
        return "Invalid pointer";
    default: {
        char buffer[40];
        // Any other code prints as eight hex digits, e.g. 0x80040010 gives "Automation error
        // 0x80040010".
        std::snprintf(buffer, sizeof buffer, "Automation error 0x%08X", static_cast<unsigned>(hr));
        return buffer;
    }
    }
}

void OleCheck(HRESULT hr, bool useErrorInfo) {
    if (SUCCEEDED(hr)) return;
    // The error info is read only when asked for, and an empty text falls back to HResultText, so
    // the exception always carries some message.
    std::string message = useErrorInfo ? TakeErrorInfoText() : std::string();
    throw EOleException(message.empty() ? HResultText(hr) : message, hr);
}

} // namespace kv
