/*
 * Checks the BSTR layer: the byte length stored before the characters, null standing for the empty
 * string, and UTF-8/UTF-16 conversion both ways, including replacing malformed input with U+FFFD.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"

using namespace kv;

TEST(Bstr, CarriesByteLengthPrefixAndTerminator) {
    const char16_t text[] = u"ab\0cd";
    BSTR b = SysAllocStringLen(text, 5);
    ASSERT_NE(b, nullptr);
    uint32_t prefix;
    // The byte length sits in the four bytes just before the returned pointer; 5 UTF-16 units make
    // 10 bytes.
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(SysStringLen(b), 5u) << "an embedded zero is part of the string";
    EXPECT_EQ(SysStringByteLen(b), 10u);
    // The terminator follows the counted units and is not itself counted.
    EXPECT_EQ(b[5], 0) << "zero-terminated";
    SysFreeString(b);

    BSTR c = SysAllocString(u"hello");
    EXPECT_EQ(SysStringLen(c), 5u);
    SysFreeString(c);
}

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(Utf8FromBstr(nullptr), "");
    // A null source with a length still allocates that many units, all zero.
    BSTR zeros = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros[0], 0);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    SysFreeString(zeros);
    EXPECT_EQ(SysAllocStringLen(u"x", 0x7FFFFFFFu), nullptr)
        << "a length beyond the prefix's range is refused";
}

TEST(Bstr, ConvertsUtf8BothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"K\xC3\xB6ln", u"K\u00F6ln"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // one code point, two UTF-16 units
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        Bstr b(c.utf8);
        // Length counts UTF-16 units, so it matches the u16string's size and not the UTF-8 byte
        // count.
        EXPECT_EQ(b.Length(), c.utf16.size());
        EXPECT_EQ(b.Utf8(), c.utf8);
    }
}

TEST(Bstr, ReplacesInvalidSequences) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},       // a byte that never starts a sequence
        {"\xC3", u"\uFFFD"}, // truncated at the end
        {"\xE2\x82"
         "x",
         u"\uFFFDx"},                    // truncated in the middle
        {"\xC0\xAF", u"\uFFFD\uFFFD"},   // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    // An unpaired surrogate has no UTF-8 form and comes out as the three-byte U+FFFD, the same
    // replacement the decoding cases expect.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx")
        << "lone high surrogate";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD") << "lone low surrogate";
}
