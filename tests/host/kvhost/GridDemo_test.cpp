// kvhost's grid demo without a display: the picture it writes into out/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/Gdi.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

class GridDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder a test: tests of this file may run at the same time.
        dir = fs::path(::testing::TempDir()) /
              (std::string("grid-demo-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    int Run(const std::string& args) {
        const std::string command =
            "cd '" + dir.string() + "' && env -u DISPLAY " + KVHOST_PATH + " " + args + " > /dev/null";
        return std::system(command.c_str());
    }
    void Load(const fs::path& path) {
        bitmap = LoadBitmapPNG(path.string());
        ASSERT_NE(bitmap, 0u);
        dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
    }
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
    int Count(COLORREF colour, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == colour;
        return n;
    }

    fs::path dir;
    HBITMAP bitmap = 0;
    HDC dc = 0;
};

TEST_F(GridDemoTest, ThePictureShowsTheColumnGrid) {
    ASSERT_EQ(Run("demo grid"), 0);
    Load(dir / "out" / "grid.png");
    EXPECT_EQ(At(300, 10), ColorToRGB(clBtnFace)) << "the header";
    EXPECT_EQ(At(429, 9), ColorToRGB(cl3DDkShadow)) << "the sort arrow of the Start column";
    EXPECT_EQ(At(430, 15), ColorToRGB(clWhite));
    // The first package's button: a white box in a grey frame with a bar.
    EXPECT_EQ(At(27, 29), ColorToRGB(clWhite));
    EXPECT_EQ(At(25, 27), ColorToRGB(clGray));
    EXPECT_EQ(Count(ColorToRGB(clBlack), 27, 31, 32, 32), 5) << "the bar of a minus";
    EXPECT_EQ(At(29, 29), ColorToRGB(clWhite)) << "no upright: the package is open";
    EXPECT_EQ(At(29, 37), ColorToRGB(clSilver)) << "the tree line down to the parts";
    EXPECT_EQ(At(34, 31), ColorToRGB(clSilver)) << "the tree line to the package";
    // Parts and steps stand 15 pixels further in per level.
    EXPECT_EQ(At(40, 83), ColorToRGB(clGray));
    EXPECT_EQ(At(55, 219), ColorToRGB(clGray));
    // The checkpoints of a package: their layout's colour and frame.
    EXPECT_EQ(At(470, 62), RGB(0xEE, 0xF3, 0xFB));
    EXPECT_EQ(At(470, 59), RGB(0x8F, 0xA8, 0xC8));
    EXPECT_EQ(At(547, 50), RGB(0x8F, 0xA8, 0xC8));
    // One phase over a package and its parts: nothing drawn below the first row.
    EXPECT_EQ(Count(ColorToRGB(clWindow), 224, 80, 300, 140), 76 * 60) << "the merged run";
    // The owner column reaches the right edge.
    EXPECT_EQ(At(710, 100), ColorToRGB(clWindow));
    EXPECT_EQ(At(881, 100), ColorToRGB(clBtnFace));
}

TEST_F(GridDemoTest, RefusesUnknownArguments) {
    EXPECT_NE(Run("grid --colour"), 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

} // namespace
} // namespace kv::test
