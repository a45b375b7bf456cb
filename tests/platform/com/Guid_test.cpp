/*
 * Checks GUID text: formatting gives upper-case hex in braces, and parsing takes either case, with
 * braces optional.
 */
#include <gtest/gtest.h>

#include "platform/com/ComTypes.h"
#include "platform/com/Unknown.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

TEST(Guid, FormatsAndParsesRoundTrip) {
    EXPECT_EQ(GuidToString(IDispatch::Iid), "{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringToGuid("{00020400-0000-0000-c000-000000000046}"), IDispatch::Iid);
    EXPECT_EQ(StringToGuid("1CF2B120-547D-101B-8E65-08002B2BD119"), IErrorInfo::Iid) << "braces are optional";
}

TEST(Guid, RefusesMalformedText) {
    // Each text breaks one rule: empty, no digits, a last group one digit short or long, a non-hex
    // digit, a wrong separator, an unclosed brace or a missing hyphen; both parsers must refuse
    // it.
    for (const char* text :
         {"", "{}", "{00020400-0000-0000-C000-00000000004}", "{00020400-0000-0000-C000-0000000000467}",
          "{00020400-0000-0000-C000-00000000004G}", "{00020400+0000-0000-C000-000000000046}",
          "{00020400-0000-0000-C000-000000000046", "00020400-0000-0000-C000000000000046"}) {
        GUID g;
        EXPECT_FALSE(TryStringToGuid(text, g)) << text;
        EXPECT_THROW(StringToGuid(text), EConvertError) << text;
    }
}
