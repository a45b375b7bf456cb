/*
 * Implements BSTR allocation and the UTF-8/UTF-16 conversions. Each BSTR is a malloc block laid
 * out as a 4-byte byte-length header, then the payload, then a 2-byte zero; the pointer handed out
 * starts just past the header, and Base steps back over the header to free the block or read the
 * length. The C functions return null when the size is too large or memory runs out. The C++
 * helpers throw std::bad_alloc instead.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/rtl/Utf8.h"

namespace kv {

namespace {
// Longest string accepted: the byte length must fit the 32-bit prefix with
// room for the terminator.
constexpr size_t kMaxBstrBytes = 0x7FFFFFF0u;

struct BstrHeader {
    uint32_t byteLength;
};

BSTR AllocateBytes(size_t bytes) {
    if (bytes > kMaxBstrBytes) return nullptr;
    // For 3 characters, 6 payload bytes are requested, so malloc gets 4 + 6 + 2 = 12 bytes.
    auto* raw = static_cast<char*>(std::malloc(sizeof(BstrHeader) + bytes + sizeof(OLECHAR)));
    if (!raw) return nullptr;
    BstrHeader header{static_cast<uint32_t>(bytes)};
    std::memcpy(raw, &header, sizeof header);
    std::memset(raw + sizeof header + bytes, 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(raw + sizeof header);
}

char* Base(BSTR text) {
    return reinterpret_cast<char*>(text) - sizeof(BstrHeader);
}

constexpr char32_t kReplacement = 0xFFFD;
} // namespace

extern "C" {

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // The count is checked in characters before it is multiplied, so the byte count cannot
    // overflow or exceed kMaxBstrBytes.
    if (length > kMaxBstrBytes / sizeof(OLECHAR)) return nullptr;
    BSTR b = AllocateBytes(size_t(length) * sizeof(OLECHAR));
    if (!b) return nullptr;
    if (text)
        std::memcpy(b, text, size_t(length) * sizeof(OLECHAR));
    else
        std::memset(b, 0, size_t(length) * sizeof(OLECHAR));
    return b;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
        // Scanning stops as soon as the limit is passed, so an overlong string is refused without
        // reading the rest of it.
        if (n > kMaxBstrBytes / sizeof(OLECHAR)) return nullptr;
    }
    return SysAllocStringLen(text, static_cast<UINT>(n));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    BSTR b = AllocateBytes(length);
    if (!b) return nullptr;
    if (bytes)
        std::memcpy(b, bytes, length);
    else
        std::memset(b, 0, length);
    // An odd length leaves one byte before the terminator: zero it too.
    reinterpret_cast<char*>(b)[length] = 0;
    return b;
}

void SysFreeString(BSTR text) {
    if (text) std::free(Base(text));
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    BstrHeader header;
    std::memcpy(&header, Base(text), sizeof header);
    return header.byteLength;
}

UINT SysStringLen(BSTR text) {
    // An odd byte length rounds down: a 5-byte string from SysAllocStringByteLen reports 2
    // characters.
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

} // extern "C"

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char b0 = byte(i);
        char32_t c;
        size_t len;
        // Leads C0 and C1 are left out because they could only give overlong forms of values below
        // 0x80; leads F5 and above would exceed U+10FFFF.
        if (b0 < 0x80) {
            c = b0;
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            c = b0 & 0x1F;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            c = b0 & 0x0F;
            len = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            c = b0 & 0x07;
            len = 4;
        } else {
            // Stray continuation bytes and invalid leads each become one U+FFFD, and decoding
            // advances by a single byte.
            out += char16_t(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < len; ++k) {
            // The loop stops at the end of the input or at the first byte that is not a
            // continuation; k then counts the lead plus the valid continuations read.
            if (i + k >= n || (byte(i + k) & 0xC0) != 0x80) break;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // An overlong form such as E0 80 80 decodes to 0, which is below 0x800, so it is refused.
        bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
        bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (k < len || overlong || surrogate || c > 0x10FFFF) {
            // One replacement for the broken lead; resume after what was consumed.
            out += char16_t(kReplacement);
            // A cut sequence skips only the bytes it consumed, so the byte that broke it is read
            // again as a new lead: E2 82 41 gives U+FFFD followed by 'A'.
            i += (k < len) ? k : len;
            continue;
        }
        // U+1F600 becomes 0xF600 after the subtraction, which gives the surrogate pair D83D DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Only a high surrogate followed by a low one combines; a lone surrogate of either
            // kind becomes U+FFFD.
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        utf8::Append(out, c);
    }
    return out;
}

BSTR BstrFromUtf8(std::string_view text) {
    std::u16string wide = Utf8ToUtf16(text);
    // The size is checked before the narrowing cast, so a huge string cannot wrap to a short UINT
    // length.
    if (wide.size() > std::numeric_limits<UINT>::max()) throw std::bad_alloc();
    BSTR b = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!b) throw std::bad_alloc();
    return b;
}

std::string Utf8FromOleString(LPCOLESTR text) {
    if (!text) return {};
    size_t n = 0;
    while (text[n])
        ++n;
    return Utf16ToUtf8(std::u16string_view(text, n));
}

std::u16string_view BstrView(BSTR text) {
    if (!text) return {};
    // The length comes from the prefix rather than a zero scan, so embedded zero characters stay
    // in the view.
    return std::u16string_view(text, SysStringLen(text));
}

std::string Utf8FromBstr(BSTR text) {
    return Utf16ToUtf8(BstrView(text));
}

Bstr::Bstr(std::u16string_view utf16) {
    if (utf16.size() > std::numeric_limits<UINT>::max()) throw std::bad_alloc();
    m_text = SysAllocStringLen(utf16.data(), static_cast<UINT>(utf16.size()));
    if (!m_text) throw std::bad_alloc();
}

} // namespace kv
