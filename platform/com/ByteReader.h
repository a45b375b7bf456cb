#pragma once
// Reading a binary format from untrusted bytes: every read is checked
// against what is left, and running past the end throws EReadPastEnd, so a
// cut or damaged file is refused instead of read out of bounds.
#include <cstring>

#include "platform/com/ComTypes.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

class EReadPastEnd : public Exception {
public:
    EReadPastEnd() : Exception("The data ends too early") {}
};

class TByteReader {
public:
    TByteReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    const BYTE* Take(size_t n) {
        if (n > m_size - m_position) throw EReadPastEnd();
        const BYTE* p = m_data + m_position;
        m_position += n;
        return p;
    }
    // A little-endian value of a trivially copyable type.
    template <class T> T Get() {
        T value;
        std::memcpy(&value, Take(sizeof value), sizeof value);
        return value;
    }
    // A 32-bit count of items that take at least minSize bytes each: never
    // more than the bytes left can hold.
    uint32_t Count(size_t minSize) {
        const uint32_t n = Get<uint32_t>();
        if (n > Left() / minSize) throw EReadPastEnd();
        return n;
    }
    bool AtEnd() const { return m_position == m_size; }
    size_t Left() const { return m_size - m_position; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_position{0};
};

} // namespace kv
