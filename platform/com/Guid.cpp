/*
 * Parses and formats GUIDs in the 8-4-4-4-12 hex form, with or without braces. Parsing reads each
 * group with ReadHex and checks each dash with Expect; both advance a shared position. Any wrong
 * character or length fails the whole parse, and StringToGuid turns that failure into an
 * EConvertError.
 */
#include <cstdio>

#include "platform/com/ComTypes.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadHex(std::string_view text, size_t& pos, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        if (pos >= text.size()) return false;
        int d = HexDigit(text[pos++]);
        if (d < 0) return false;
        // Each digit shifts in four bits, so 8 digits fill 32 bits, well within the 64-bit
        // accumulator.
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}
} // namespace

bool TryStringToGuid(std::string_view text, GUID& guid) {
    bool braced = !text.empty() && text.front() == '{';
    if (braced) {
        // A leading brace needs a closing one, and both are cut off before the length check.
        if (text.back() != '}') return false;
        text = text.substr(1, text.size() - 2);
    }
    // Without braces every valid GUID is exactly 36 characters: 32 digits and 4 dashes.
    if (text.size() != 36) return false;
    size_t pos = 0;
    uint64_t v = 0;
    GUID g{};
    if (!ReadHex(text, pos, 8, v) || !Expect(text, pos, '-')) return false;
    g.Data1 = static_cast<uint32_t>(v);
    if (!ReadHex(text, pos, 4, v) || !Expect(text, pos, '-')) return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, pos, 4, v) || !Expect(text, pos, '-')) return false;
    g.Data3 = static_cast<uint16_t>(v);
    for (int i = 0; i < 8; ++i) {
        // The last dash comes after the first two bytes of Data4, splitting its 16 digits into 4
        // and 12.
        if (i == 2 && !Expect(text, pos, '-')) return false;
        if (!ReadHex(text, pos, 2, v)) return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    // guid is written only on success.
    guid = g;
    return true;
}

GUID StringToGuid(std::string_view text) {
    GUID g;
    if (!TryStringToGuid(text, g)) throw EConvertError("'" + std::string(text) + "' is not a valid GUID");
    return g;
}

std::string GuidToString(const GUID& g) {
    // The formatted text is 38 characters plus the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return buffer;
}

} // namespace kv
