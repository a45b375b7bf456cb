/*
 * Checks the VARIANT layout and its copy and clear rules. A copied string is a new BSTR, and a
 * copied object gains a reference that clearing returns. VariantCopyInd copies the value behind a
 * reference, and array types and null arguments are refused.
 */
#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "tests/platform/com/TestObject.h"

using namespace kv;

namespace {
// AddRef then Release leaves the count as it was and returns it, so this reads the count without
// changing it.
LONG RefsOf(IDispatch* object) {
    object->AddRef();
    return static_cast<LONG>(object->Release());
}
} // namespace

TEST(Variant, IsTwentyFourBytesWithTheValueAtOffsetEight) {
    EXPECT_EQ(sizeof(VARIANT), 24u);
    EXPECT_EQ(offsetof(VARIANT, dblVal), 8u);
    EXPECT_EQ(offsetof(VARIANT, bstrVal), 8u);
}

TEST(Variant, CopyDuplicatesStringsAndCountsObjects) {
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = BstrFromUtf8("abc");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(Utf8FromBstr(copy.bstrVal), "abc");

    ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(kvTestCreateObject());
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_DISPATCH;
    ref.pdispVal = object.Get();
    // Copying over a string releases it; copying an object adds a reference.
    ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
    // Two references: the ComPtr's and the copy's.
    EXPECT_EQ(RefsOf(object.Get()), 2);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(RefsOf(object.Get()), 1);
    VariantClear(&text);
}

TEST(Variant, CopyIndGivesTheValueBehindAReference) {
    Bstr owned("behind");
    BSTR b = owned.Get();
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &b;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    // out owns a BSTR of its own, so clearing it leaves owned's string intact.
    EXPECT_NE(out.bstrVal, b);
    EXPECT_EQ(Utf8FromBstr(out.bstrVal), "behind");
    VariantClear(&out);
}

TEST(Variant, RefusesTypesItCannotHold) {
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_ARRAY | VT_I4;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantCopy(&out, &bad), DISP_E_BADVARTYPE);
    // An array type is refused by both copy and clear, and a null VARIANT pointer gives
    // E_INVALIDARG.
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(nullptr, &out), E_INVALIDARG);
}
