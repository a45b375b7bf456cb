/*
 * Tests HandleTable, which stores shared objects under numeric handles. Find returns null for
 * handles that are unknown, removed or from another table, and Get throws EInvalidHandle for them.
 */
#include "platform/rtl/HandleTable.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
struct Thing {
    int value;
};
} // namespace

TEST(HandleTable, RefusesStaleForeignAndInventedHandles) {
    // The two tables are built with different arguments, and a handle from one is not found in the
    // other.
    HandleTable<Thing> pens(1), brushes(2);
    HandleValue pen = pens.Add(std::make_shared<Thing>(Thing{7}));
    HandleValue brush = brushes.Add(std::make_shared<Thing>(Thing{8}));
    ASSERT_NE(pen, 0u);
    EXPECT_EQ(pens.Get(pen)->value, 7);

    EXPECT_EQ(pens.Find(brush), nullptr) << "a brush is not a pen";
    EXPECT_EQ(pens.Find(0), nullptr);
    EXPECT_EQ(pens.Find(0xFFFFFFFF), nullptr);
    EXPECT_THROW(pens.Get(12345), EInvalidHandle);

    EXPECT_TRUE(pens.Remove(pen));
    EXPECT_FALSE(pens.Remove(pen)) << "a handle is freed once";
    HandleValue reused = pens.Add(std::make_shared<Thing>(Thing{9}));
    EXPECT_NE(reused, pen) << "the slot is reused under a new generation";
    EXPECT_EQ(pens.Find(pen), nullptr);
    EXPECT_EQ(pens.Get(reused)->value, 9);
    EXPECT_EQ(pens.Count(), 1u);
}

TEST(HandleTable, AnObjectInUseOutlivesItsHandle) {
    HandleTable<Thing> table(3);
    HandleValue h = table.Add(std::make_shared<Thing>(Thing{1}));
    // held keeps the object alive after Remove, while the handle itself stops being valid.
    auto held = table.Get(h);
    table.Remove(h);
    EXPECT_EQ(held->value, 1);
    EXPECT_FALSE(table.IsValid(h));
}
