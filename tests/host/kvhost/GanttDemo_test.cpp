// kvhost gantt without a display: the pictures of the chart in tree and grid mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/kvhost/GanttDemo.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/win/XvfbServer.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

TEST(GanttDemoTest, WithoutADisplayDrawsTheBarsTheSplitterAndTheScrollBar) {
    const fs::path dir = fs::path(::testing::TempDir()) / "gantt-demo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command =
        "cd '" + dir.string() + "' && env -u DISPLAY " + KVHOST_PATH + " gantt > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    HBITMAP bitmap = LoadBitmapPNG((dir / "out" / "gantt-tree.png").string());
    ASSERT_NE(bitmap, 0u);
    BITMAP info{};
    ASSERT_TRUE(GetObject(bitmap, info));
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    auto count = [&](COLORREF colour, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += GetPixel(dc, x, y) == colour;
        return n;
    };
    const int w = info.bmWidth, h = info.bmHeight;
    // The bars lie right of the tree, never over it.
    EXPECT_GT(count(kGanttDemoTask, 180, w, 0, h), 3000);
    EXPECT_EQ(count(kGanttDemoTask, 0, 170, 0, h), 0);
    EXPECT_GT(count(kGanttDemoMilestone, 180, w, 0, h), 100);
    EXPECT_GT(count(kGanttDemoPhase, 180, w, 0, h), 1000);
    // The first task (Survey, two days from the first day) in the second row, left of the second task.
    int surveyRow = count(kGanttDemoTask, 180, w, 66, 80);
    EXPECT_GT(surveyRow, 20 * 10);
    EXPECT_EQ(count(kGanttDemoTask, 180, w, 66, 80), count(kGanttDemoTask, 180, 260, 66, 80));
    // The splitter between the tree and the chart, and the scroll bar at the right edge.
    EXPECT_EQ(count(ColorToRGB(clWindow), 172, 174, 100, 300), 0);
    EXPECT_EQ(count(kGanttDemoBack, w - 9, w - 4, 100, 300), 0);
    DeleteDC(dc);
    DeleteObject(bitmap);

    // Grid mode: the grid's 330 pixels, its header level with the scaler's
    // foot, so the first row's band starts right under the scaler.
    bitmap = LoadBitmapPNG((dir / "out" / "gantt-grid.png").string());
    ASSERT_NE(bitmap, 0u);
    ASSERT_TRUE(GetObject(bitmap, info));
    dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    const int gw = info.bmWidth, gh = info.bmHeight;
    EXPECT_EQ(count(kGanttDemoTask, 0, 330, 0, gh), 0);
    EXPECT_GT(count(kGanttDemoTask, 335, gw, 0, gh), 3000);
    EXPECT_GT(count(kGanttDemoMilestone, 335, gw, 0, gh), 100);
    // The first row (the phase Site) and the second (its task Survey, two days
    // from the first day) each in its own band, nothing of them above the chart.
    EXPECT_EQ(count(kGanttDemoPhase, 335, gw, 0, 46), 0);
    EXPECT_GT(count(kGanttDemoPhase, 335, gw, 46, 66), 500);
    EXPECT_EQ(count(kGanttDemoTask, 335, gw, 46, 66), 0);
    int survey = count(kGanttDemoTask, 335, gw, 66, 86);
    EXPECT_GT(survey, 20 * 10);
    EXPECT_EQ(survey, count(kGanttDemoTask, 335, 400, 66, 86));
    DeleteDC(dc);
    DeleteObject(bitmap);

    // The item styles: the handler-drawn item, the wave and diamond in the
    // milestone colour, the flag image, and texts beside the bars.
    bitmap = LoadBitmapPNG((dir / "out" / "gantt-styles.png").string());
    ASSERT_NE(bitmap, 0u);
    ASSERT_TRUE(GetObject(bitmap, info));
    dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    const int sw = info.bmWidth, sh = info.bmHeight;
    EXPECT_GT(count(kGanttDemoUser, 120, sw, 0, sh), 500);
    EXPECT_GT(count(kGanttDemoMilestone, 120, sw, 0, sh), 300);
    EXPECT_GT(count(kGanttDemoTask, 120, sw, 0, sh), 1500);
    EXPECT_GT(count(kGanttDemoPyjamas, 120, sw, 0, sh), 5000);
    EXPECT_GT(count(0x000000, 120, sw, 46, sh), 1000); // frames, handles and texts
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(GanttDemoTest, OnAnXDisplayTheWindowShowsTheGridOnAsking) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb";
    XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().empty());
    const fs::path dir = fs::path(::testing::TempDir()) / "gantt-demo-window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* mode : {"tree", "grid"}) {
        const std::string png = (dir / (std::string(mode) + ".png")).string();
        const std::string command = "env DISPLAY=" + xvfb.Display() + " " + KVHOST_PATH + " gantt --window " +
                                    (std::string(mode) == "grid" ? "--grid " : "") + "--png '" + png +
                                    "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << mode;
    }
    // The grid's 330 pixels push the bars right of where the tree's 170 end.
    auto barsIn = [&](const char* mode, int x0, int x1) {
        HBITMAP bitmap = LoadBitmapPNG((dir / (std::string(mode) + ".png")).string());
        EXPECT_NE(bitmap, 0u);
        if (!bitmap) return -1;
        BITMAP info{};
        GetObject(bitmap, info);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        int n = 0;
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = x0; x < x1 && x < info.bmWidth; ++x)
                n += GetPixel(dc, x, y) == kGanttDemoTask;
        DeleteDC(dc);
        DeleteObject(bitmap);
        return n;
    };
    EXPECT_GT(barsIn("tree", 180, 330), 0);
    EXPECT_EQ(barsIn("grid", 0, 330), 0);
    EXPECT_GT(barsIn("grid", 335, 900), 3000);
}

} // namespace
} // namespace kv::test
