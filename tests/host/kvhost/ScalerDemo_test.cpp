// kvhost's scaler demo without a display: every look of the scaler drawn to
// PNG files, by the scaler command and by the plain demo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/Gdi.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// One picture the scaler must write: the file name under the target directory and its exact size
// in pixels, 800 by 45 for each horizontal look and 60 by 560 for the vertical one.
struct Picture {
    const char* Name;
    int Width, Height;
};

const Picture kPictures[] = {
    {"scaler-classic-hours.png", 800, 45},
    {"scaler-boxed-hours.png", 800, 45},
    {"scaler-classic-days.png", 800, 45},
    {"scaler-boxed-days.png", 800, 45},
    {"scaler-classic-weeks.png", 800, 45},
    {"scaler-boxed-weeks.png", 800, 45},
    {"scaler-classic-months.png", 800, 45},
    {"scaler-boxed-months.png", 800, 45},
    {"scaler-classic-years.png", 800, 45},
    {"scaler-boxed-years.png", 800, 45},
    {"scaler-classic-days-nobuttons.png", 800, 45},
    {"scaler-boxed-days-nobuttons.png", 800, 45},
    {"scaler-classic-days-weekend-hidden.png", 800, 45},
    {"scaler-classic-days-vertical.png", 60, 560},
};

// Gives each test its own directory under the gtest temporary directory, emptied first so that
// files left by an earlier run cannot satisfy the picture checks or break the check that nothing
// was written.
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the kvhost binary at KVHOST_PATH from cwd with DISPLAY removed from its environment, so it
// takes the path that draws to files instead of opening a window; standard output is discarded,
// and the raw std::system status is returned, which is zero only for a normal exit with status 0.
int RunKvhost(const std::string& args, const fs::path& cwd) {
    const std::string command =
        "cd '" + cwd.string() + "' && env -u DISPLAY " + KVHOST_PATH + " " + args + " > /dev/null";
    return std::system(command.c_str());
}

// Each picture has its size, the face colour of the control and enough dark
// pixels for ticks and labels.
void ExpectPictures(const fs::path& dir) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.Name);
        // A fatal assertion here returns from ExpectPictures, so one missing file also skips the
        // checks of every picture after it in kPictures.
        HBITMAP bitmap = LoadBitmapPNG((dir / p.Name).string());
        ASSERT_NE(bitmap, 0u);
        BITMAP info{};
        ASSERT_TRUE(GetObject(bitmap, info));
        EXPECT_EQ(info.bmWidth, p.Width);
        EXPECT_EQ(info.bmHeight, p.Height);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        int face = 0, dark = 0;
        // Every pixel is counted: face for exact matches of clBtnFace, dark where the three
        // channels sum below 150; for 800 by 45 that is 36000 pixels, so face must exceed 18000
        // and dark must lie between 41 and 8999.
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                face += c == ColorToRGB(clBtnFace);
                dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 150;
            }
        // The vertical picture has 60 * 560 = 33600 pixels, so it gets slightly lower bounds than
        // the horizontal ones.
        const int all = info.bmWidth * info.bmHeight;
        EXPECT_GT(face, all / 2) << "a scaler's background";
        EXPECT_GT(dark, 40) << "ticks and labels";
        EXPECT_LT(dark, all / 4);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST(ScalerDemoTest, WritesEveryLookIntoTheGivenDirectory) {
    const fs::path dir = FreshDir("scaler-pictures");
    // The target is two levels below a directory that exists, so the test passes only if kvhost
    // creates the missing directories itself.
    ASSERT_EQ(RunKvhost("scaler --png-dir '" + (dir / "made/here").string() + "'", dir), 0);
    ExpectPictures(dir / "made/here");
}

TEST(ScalerDemoTest, TheDemoWithoutADisplayWritesIntoOut) {
    const fs::path dir = FreshDir("scaler-demo");
    // The working directory is the fresh directory because the plain demo writes into "out"
    // relative to where it runs.
    ASSERT_EQ(RunKvhost("demo", dir), 0);
    ExpectPictures(dir / "out");
}

TEST(ScalerDemoTest, RefusesUnknownArguments) {
    const fs::path dir = FreshDir("scaler-usage");
    // A --png-dir with no value and --window together with --png-dir must both fail; the emptiness
    // check shows that neither call created "x" or any picture before refusing.
    EXPECT_NE(RunKvhost("scaler --png-dir", dir), 0);
    EXPECT_NE(RunKvhost("scaler --window --png-dir x", dir), 0);
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing written";
}

} // namespace
} // namespace kv::test
