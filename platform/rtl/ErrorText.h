#pragma once
// Helpers for error messages that quote what the caller passed in.
#include <string>
#include <string_view>

namespace kv {

// The text in single quotes, cut (on a UTF-8 boundary, marked with "...")
// so that a huge input cannot make a huge message.
inline std::string QuoteText(std::string_view text, size_t limit = 100) {
    std::string result = "'";
    if (text.size() <= limit) {
        result += text;
    } else {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        result += text.substr(0, cut);
        result += "...";
    }
    result += '\'';
    return result;
}

} // namespace kv
