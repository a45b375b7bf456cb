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
        // One folder a case: ctest runs the cases side by side.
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

TEST_F(GridDemoTest, ThePictureShowsHeaderSelectionCheckBoxesSortArrowAndTree) {
    ASSERT_EQ(Run("demo grid"), 0);
    Load(dir / "out" / "grid.png");
    EXPECT_EQ(At(300, 10), ColorToRGB(clBtnFace)) << "the header";
    EXPECT_GT(Count(ColorToRGB(clHighlight), 0, 0, 820, 520), 2000) << "the selected rows";
    // The ticked box of row 3 in the Done column: black strokes in a white box.
    EXPECT_GE(Count(ColorToRGB(clBlack), 330, 70, 390, 95), 10);
    EXPECT_GE(Count(ColorToRGB(clWindow), 341, 72, 355, 86), 40);
    EXPECT_EQ(At(665, 9), ColorToRGB(cl3DDkShadow)) << "the sort arrow of the Start column";
    EXPECT_EQ(At(666, 10), ColorToRGB(clWhite));
    EXPECT_EQ(Count(ColorToRGB(clBlack), 63, 31, 68, 32), 5) << "the bar of the first tree button";
}

TEST_F(GridDemoTest, RefusesUnknownArguments) {
    EXPECT_NE(Run("grid --colour"), 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

} // namespace
} // namespace kv::test
