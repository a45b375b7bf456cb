// The widgets window shown on a real X display: kvhost opens it on a private
// Xvfb and writes what the window shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gdi/Gdi.h"
#include "tests/platform/win/XvfbServer.h"

namespace kv::test {
namespace {

TEST(WidgetsWindowTest, KvhostShowsTheWidgetsWindowUnderX11) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty());
    std::string png = ::testing::TempDir() + "widgets.png";
    std::remove(png.c_str());
    std::string command =
        std::string("DISPLAY=") + server.Display() + " " + KVHOST_PATH + " widgets --window --png " + png;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    HBITMAP bitmap = LoadBitmapPNG(png);
    ASSERT_NE(bitmap, 0u);
    BITMAP info{};
    ASSERT_TRUE(GetObject(bitmap, info));
    EXPECT_EQ(info.bmWidth, 480);
    EXPECT_EQ(info.bmHeight, 320);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    // The title panel's face, and the page control's white ticker panel.
    EXPECT_EQ(GetPixel(dc, 240, 4), ColorToRGB(clBtnFace));
    EXPECT_EQ(GetPixel(dc, 220, 90), ColorToRGB(clWindow));
    DeleteDC(dc);
    DeleteObject(bitmap);
}

} // namespace
} // namespace kv::test
