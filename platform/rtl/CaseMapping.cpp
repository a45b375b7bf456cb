// Case mapping and the other character-level text functions of SysUtils.h.
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"

namespace kv {

namespace {

// Latin Extended-A pairs its letters upper-then-lower, except two runs where
// the upper case letter sits on the odd code point.
bool OddIsUpperInLatinExtendedA(char32_t c) {
    // Both case functions use this to flip the parity rule. For example, 0x13A upper-cases to
    // 0x139, and 0x139 lower-cases to 0x13A.
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
}

// In these ranges the even code point is upper and the next odd one is its lower, so 0x461
// upper-cases to 0x460. Code points between the ranges, such as 0x482–0x489, map to themselves.
bool EvenUpperCyrillicPair(char32_t c) {
    return (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F);
}

// ASCII bytes go straight through map and back to char, which only works because both case maps
// send ASCII to ASCII. Other sequences are decoded with utf8::Next and re-encoded. A byte that
// does not start a valid sequence is copied unchanged, so malformed input survives byte for byte.
template <class Map> std::string MapText(std::string_view text, Map map) {
    std::string out;
    // The reserve is only a hint: 0x131 takes two bytes but upper-cases to the one byte 'I'.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += static_cast<char>(map(static_cast<char32_t>(c)));
            ++pos;
            continue;
        }
        char32_t cp;
        if (utf8::Next(text, pos, cp)) {
            utf8::Append(out, map(cp));
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

// Every control byte up to and including space counts as blank, NUL, tab and newline among them.
// Bytes of 0x80 and above never do.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Only a–z change, so the bytes of a UTF-8 sequence pass through untouched.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

} // namespace

// Maps by arithmetic in the ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic ranges; every
// other code point is returned unchanged.
char32_t UpperCaseChar(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    if (c < 0x100) {
        // 0xE0–0xFE map 0x20 lower (0xE9 gives 0xC9), except 0xF7. 0xFF maps outside its block, to
        // 0x178.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
        if (c == 0xFF) return 0x178;
        return c;
    }
    if (c < 0x180) {
        // These exceptions are handled before the parity rule. 0x131 and 0x17F map one way to
        // ASCII, and the listed code points stay as they are.
        switch (c) {
        case 0x131:
            return 'I';
        case 0x17F:
            return 'S';
        case 0x130:
        case 0x138:
        case 0x149:
        case 0x178:
            return c;
        default:
            break;
        }
        if (OddIsUpperInLatinExtendedA(c)) return (c & 1) ? c : c - 1;
        // Outside the two odd-upper runs, odd code points are lower: 0x101 gives 0x100, and 0x100
        // stays 0x100.
        return (c & 1) ? c - 1 : c;
    }
    if (c >= 0x370 && c < 0x400) {
        // 0x3B1–0x3C9 move 0x20 lower, except 0x3C2, which maps to 0x3A3 because LowerCaseChar
        // skips 0x3A2.
        if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
        switch (c) {
        case 0x3AC:
            return 0x386;
        case 0x3AD:
        case 0x3AE:
        case 0x3AF:
            // Mirrors LowerCaseChar's +0x25: 0x3AD–0x3AF become 0x388–0x38A.
            return c - 0x25;
        case 0x3CA:
            return 0x3AA;
        case 0x3CB:
            return 0x3AB;
        case 0x3CC:
            return 0x38C;
        case 0x3CD:
            return 0x38E;
        case 0x3CE:
            return 0x38F;
        default:
            return c;
        }
    }
    if (c >= 0x400 && c < 0x530) {
        // 0x430–0x44F move 0x20 lower and 0x450–0x45F move 0x50 lower, landing on 0x410–0x42F and
        // 0x400–0x40F.
        if (c >= 0x430 && c <= 0x44F) return c - 0x20;
        if (c >= 0x450 && c <= 0x45F) return c - 0x50;
        if (EvenUpperCyrillicPair(c)) return (c & 1) ? c - 1 : c;
        // 0x4CF pairs with 0x4C0 outside any parity run. In 0x4C1–0x4CE the odd code point is
        // upper, so 0x4C2 gives 0x4C1.
        if (c == 0x4CF) return 0x4C0;
        if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c : c - 1;
    }
    return c;
}

// Each rule inverts one in UpperCaseChar, but not every round trip returns the start: 0x130
// lower-cases to 'i', which upper-cases to 'I'.
char32_t LowerCaseChar(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // 0xC0–0xDE move 0x20 higher, except 0xD7.
    if (c < 0x100) return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
    if (c < 0x180) {
        switch (c) {
        case 0x130:
            return 'i';
        case 0x178:
            return 0xFF;
        case 0x131:
        case 0x138:
        case 0x149:
        case 0x17F:
            return c;
        default:
            break;
        }
        if (OddIsUpperInLatinExtendedA(c)) return (c & 1) ? c + 1 : c;
        // Even code points are upper here, so 0x100 gives 0x101 and odd ones stay.
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x370 && c < 0x400) {
        if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
        switch (c) {
        case 0x386:
            return 0x3AC;
        case 0x388:
        case 0x389:
        case 0x38A:
            return c + 0x25;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
            return 0x3CD;
        case 0x38F:
            return 0x3CE;
        case 0x3AA:
            return 0x3CA;
        case 0x3AB:
            return 0x3CB;
        default:
            return c;
        }
    }
    if (c >= 0x400 && c < 0x530) {
        if (c >= 0x410 && c <= 0x42F) return c + 0x20;
        // Maps back onto 0x450–0x45F, the inverse of the −0x50 in UpperCaseChar.
        if (c >= 0x400 && c <= 0x40F) return c + 0x50;
        if (EvenUpperCyrillicPair(c)) return (c & 1) ? c : c + 1;
        if (c == 0x4C0) return 0x4CF;
        if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c + 1 : c;
    }
    return c;
}

std::string AnsiUpperCase(std::string_view text) {
    return MapText(text, UpperCaseChar);
}

std::string AnsiLowerCase(std::string_view text) {
    return MapText(text, LowerCaseChar);
}

// Compares upper-cased copies, so 0x131 and 'i' both become 'I' and match, even though their byte
// lengths differ.
bool AnsiSameText(std::string_view a, std::string_view b) {
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// Unlike AnsiUpperCase, this changes only ASCII letters and works byte by byte.
std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Compares ASCII case-insensitively and byte by byte, with bytes taken as unsigned, so non-ASCII
// sorts after ASCII. A proper prefix sorts first, so "ab" against "ABC" gives -1. Results are only
// -1, 0 or 1.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

std::string TrimLeft(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

// Input that is all blank, or empty, gives an empty string.
std::string Trim(std::string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

// Counts code points, with each byte that fails to decode counted as one. Empty text gives 0.
size_t Utf8Length(std::string_view text) {
    size_t count = 0, pos = 0;
    char32_t cp;
    while (pos < text.size()) {
        if (!utf8::Next(text, pos, cp)) ++pos;
        ++count;
    }
    return count;
}

} // namespace kv
