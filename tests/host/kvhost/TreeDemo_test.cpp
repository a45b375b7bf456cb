// kvhost tree without a display: the picture of the tree control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/Gdi.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Standard error is discarded here as well, so the refused option below prints nothing into the
// test output.
int RunTree(const std::string& args, const fs::path& cwd) {
    const std::string command =
        "cd '" + cwd.string() + "' && env -u DISPLAY " + KVHOST_PATH + " tree " + args + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

TEST(TreeDemoTest, WithoutADisplayWritesThePictureWithItsSelection) {
    const fs::path dir = fs::path(::testing::TempDir()) / "tree-demo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(RunTree("", dir), 0);
    HBITMAP bitmap = LoadBitmapPNG((dir / "tree.png").string());
    ASSERT_NE(bitmap, 0u);
    BITMAP info{};
    ASSERT_TRUE(GetObject(bitmap, info));
    // Only lower bounds are checked, so the tree picture may change size as long as it stays large
    // enough to hold the control.
    EXPECT_GT(info.bmWidth, 300);
    EXPECT_GT(info.bmHeight, 400);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    int highlight = 0;
    // Counts exact matches of the highlight colour; 600 allows for three selected labels of at
    // least 200 highlighted pixels each.
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            highlight += GetPixel(dc, x, y) == ColorToRGB(clHighlight);
    EXPECT_GT(highlight, 3 * 200) << "three selected labels";
    DeleteDC(dc);
    DeleteObject(bitmap);

    // With --png the picture goes to the given path instead of tree.png in the working directory.
    EXPECT_EQ(RunTree("--png '" + (dir / "named.png").string() + "'", dir), 0);
    EXPECT_TRUE(fs::exists(dir / "named.png"));
    // std::system returns the wait status, where on POSIX a normal exit with status 2 reads as 2
    // << 8 = 512.
    EXPECT_EQ(RunTree("--bogus", dir), 2 << 8);
}

} // namespace
} // namespace kv::test
