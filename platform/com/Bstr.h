#pragma once
// BSTR: UTF-16 text behind a 4-byte byte-length prefix, zero-terminated. The
// system's own text is UTF-8; these helpers cross between the two, replacing
// every invalid sequence by U+FFFD so that no input can make them misread.
#include <string>
#include <string_view>

#include "platform/com/OleAuto.h"

namespace kv {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// A new BSTR; throws std::bad_alloc when memory runs out.
BSTR BstrFromUtf8(std::string_view text);
// "" for a null BSTR.
std::string Utf8FromBstr(BSTR text);
std::u16string_view BstrView(BSTR text);
// A zero-terminated UTF-16 string (not a BSTR) as UTF-8; "" for null.
std::string Utf8FromOleString(LPCOLESTR text);

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view utf8) : m_text(BstrFromUtf8(utf8)) {}
    explicit Bstr(std::u16string_view utf16);
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : m_text(other.Detach()) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) Attach(other.Detach());
        return *this;
    }

    static Bstr Adopt(BSTR text) {
        Bstr b;
        b.m_text = text;
        return b;
    }

    BSTR Get() const { return m_text; }
    // Frees the held string and hands out the slot for an [out] BSTR.
    BSTR* Out() {
        Attach(nullptr);
        return &m_text;
    }
    void Attach(BSTR text) {
        SysFreeString(m_text);
        m_text = text;
    }
    BSTR Detach() {
        BSTR t = m_text;
        m_text = nullptr;
        return t;
    }
    UINT Length() const { return SysStringLen(m_text); }
    std::string Utf8() const { return Utf8FromBstr(m_text); }
    std::u16string_view View() const { return BstrView(m_text); }

private:
    BSTR m_text{nullptr};
};

} // namespace kv
