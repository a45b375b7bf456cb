// kvhost's schedule view demo without a display: both views drawn to PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/kvhost/SchemaDemo.h"
#include "platform/gdi/Gdi.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Same as the scaler runner but always names the schema program, so args only carries its options.
int RunSchemaDemo(const std::string& args, const fs::path& cwd) {
    const std::string command =
        "cd '" + cwd.string() + "' && env -u DISPLAY " + KVHOST_PATH + " schema " + args + " > /dev/null";
    return std::system(command.c_str());
}

// The picture's size, and how much of it is the schema's background, its
// stripes and white items.
void ExpectPicture(const fs::path& file) {
    SCOPED_TRACE(file.string());
    HBITMAP bitmap = LoadBitmapPNG(file.string());
    ASSERT_NE(bitmap, 0u);
    BITMAP info{};
    ASSERT_TRUE(GetObject(bitmap, info));
    EXPECT_EQ(info.bmWidth, 860);
    EXPECT_EQ(info.bmHeight, 560);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    int background = 0, stripe = 0, white = 0;
    // Only every second pixel in each direction is sampled, one quarter of the picture: 430 * 280
    // = 120400 samples, so background and stripe need more than 12040 each and white more than
    // 2408.
    for (int y = 0; y < info.bmHeight; y += 2)
        for (int x = 0; x < info.bmWidth; x += 2) {
            const COLORREF c = GetPixel(dc, x, y);
            background += c == ColorToRGB(TColor(kSchemaDemoBackground));
            stripe += c == ColorToRGB(TColor(kSchemaDemoStripe));
            white += c == ColorToRGB(clWhite);
        }
    const int all = (info.bmWidth / 2) * (info.bmHeight / 2);
    EXPECT_GT(background, all / 10);
    EXPECT_GT(stripe, all / 10) << "every second column striped";
    EXPECT_GT(white, all / 50) << "the items";
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(SchemaDemoTest, WithoutADisplayItDrawsBothViewsIntoOut) {
    const fs::path dir = fs::path(::testing::TempDir()) / "schema-demo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // With no options and no display the demo writes both files into "out" under the working
    // directory.
    ASSERT_EQ(RunSchemaDemo("", dir), 0);
    ExpectPicture(dir / "out/schema-normal.png");
    ExpectPicture(dir / "out/schema-flipped.png");
    // Checked after the pictures, in the same directory, so a refused option must give a non-zero
    // status without disturbing the earlier result.
    EXPECT_NE(RunSchemaDemo("--bogus", dir), 0);
}

} // namespace
} // namespace kv::test
