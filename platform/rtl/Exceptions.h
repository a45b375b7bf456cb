#pragma once
// The exceptions the system throws. Every failure inside the system is an
// exception carrying a plain message; the automation boundary turns it into
// an automation error with the same text.
#include <stdexcept>
#include <string>

namespace kv {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Text that cannot be converted: dates, numbers, formats.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// The error for an index outside a list of count items.
inline EListError ListIndexError(int index) {
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Throws the list error unless 0 <= index < count.
inline void CheckListIndex(int index, int count) {
    if (index < 0 || index >= count) throw ListIndexError(index);
}

// A handle that is stale, of the wrong kind or never existed.
class EInvalidHandle : public Exception {
public:
    using Exception::Exception;
};

// An argument outside what an operation accepts.
class EInvalidArgument : public Exception {
public:
    using Exception::Exception;
};

} // namespace kv
