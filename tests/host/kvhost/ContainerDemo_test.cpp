// kvhost container as a program: it embeds the test server's control, follows
// a resize, prints the control's events in user mode and its own clicks in
// design mode, headless and on an X display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/Gdi.h"
#include "tests/platform/win/XvfbServer.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// The result of one kvhost run. status is what pclose returns, which is the wait status, so it is
// zero only when the program exits normally with code zero. It stays -1 when popen fails. output
// holds standard output read to its end.
struct ProgramRun {
    int status;
    std::string output;
};

// Each test gets a fresh working directory, m_dir, where kvhost writes its registry and pictures
// and where PixelOf reads them back.
class ContainerDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test its own directory: the tests run side by side.
        m_dir = fs::path(::testing::TempDir()) /
                (std::string("kvhost-container-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing any leftovers first stops a picture from an earlier run of the same test from
        // satisfying the checks.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    // Runs the container program from m_dir with its registry kept in m_dir. An empty display
    // unsets DISPLAY for a headless run. Standard error is discarded, so output holds standard
    // output only. args go to the shell unquoted, so each word becomes its own argument.
    ProgramRun Container(const std::string& args, const std::string& display = "") {
        const std::string command = "cd '" + m_dir.string() + "' && KV_REGISTRY='" + (m_dir / "registry.kv").string() +
                                    "' " + (display.empty() ? "env -u DISPLAY" : "env DISPLAY=" + display) + " " +
                                    KVHOST_PATH + " container kvTestServer.kvTestControl --server " +
                                    KV_TESTSERVER_LIB + " " + args + " 2>/dev/null";
        ProgramRun run{-1, ""};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[256];
        // fgets hands back at most 255 characters at a time, and appending each piece keeps long
        // lines whole.
        while (std::fgets(buffer, sizeof buffer, pipe))
            run.output += buffer;
        run.status = ::pclose(pipe);
        return run;
    }
    // The colour at a point of a picture, 0x00RRGGBB.
    uint32_t PixelOf(const std::string& name, int x, int y, int* width = nullptr) {
        HBITMAP bitmap = LoadBitmapPNG((m_dir / name).string());
        EXPECT_NE(bitmap, 0u);
        if (!bitmap) return 0;
        BITMAP info{};
        GetObject(bitmap, info);
        if (width) *width = info.bmWidth;
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        const COLORREF c = GetPixel(dc, x, y);
        DeleteDC(dc);
        DeleteObject(bitmap);
        // GetPixel gives 0x00BBGGRR, so red and blue swap places: red 0x000000FF becomes 0xFF0000.
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }

    fs::path m_dir;
};

TEST_F(ContainerDemoTest, InUserModeAClickIsTheControlsEvent) {
    ProgramRun run = Container("--size 300x200 --resize 360x240 --click 10,12 --png user.png");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(user mode)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("container resized to 360x240"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("event OnClick(10, 12)"), std::string::npos) << run.output;
    int width = 0;
    // The point 350,230 lies outside the first 300x200 size, so red there shows the control grew
    // with the container.
    EXPECT_EQ(PixelOf("user.png", 350, 230, &width), 0xFF0000u) << "the control fills the resized container";
    EXPECT_EQ(width, 360);
}

TEST_F(ContainerDemoTest, InDesignModeAClickReachesTheContainer) {
    ProgramRun run = Container("--design --click 20,30");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("container click at 20,30"), std::string::npos) << run.output;
    // A design-mode click must stay with the container and raise no control event.
    EXPECT_EQ(run.output.find("event OnClick"), std::string::npos) << run.output;
}

TEST_F(ContainerDemoTest, OnAnXDisplayTheControlShowsInTheContainersWindow) {
    // The window case needs a private X server and is skipped when Xvfb is absent.
    if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb";
    XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().empty());
    ProgramRun run = Container("--window --size 320x200 --png window.png", xvfb.Display());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(user mode)"), std::string::npos) << run.output;
    EXPECT_EQ(PixelOf("window.png", 300, 180), 0xFF0000u);
}

TEST_F(ContainerDemoTest, BadArgumentsAndUnknownClassesAreRefused) {
    ProgramRun run = Container("--size nonsense");
    EXPECT_NE(run.status, 0);
    // Both the unknown-class run and the --server-less run read a registry file that is never
    // created, so the class cannot be found.
    const std::string command = std::string("env -u DISPLAY KV_REGISTRY='") + (m_dir / "empty.kv").string() + "' " +
                                KVHOST_PATH + " container No.Such.Class > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
}

} // namespace
} // namespace kv::test
