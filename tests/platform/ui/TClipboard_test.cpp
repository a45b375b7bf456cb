/*
 * Checks the object Clipboard() returns: Clear leaves no text, an empty string still counts as
 * text, and multi-line non-ASCII text round-trips.
 */
#include "platform/ui/TClipboard.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TClipboardTest, KeepsTextUntilClearedAndTellsAnEmptyTextFromNone) {
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasText());
    Clipboard().SetAsText("");
    EXPECT_TRUE(Clipboard().HasText());
    Clipboard().SetAsText("Zeile 1\nZeile 2 – ü");
    EXPECT_EQ(Clipboard().AsText(), "Zeile 1\nZeile 2 – ü");
    Clipboard().Clear();
    EXPECT_EQ(Clipboard().AsText(), "");
}

} // namespace
} // namespace kv
