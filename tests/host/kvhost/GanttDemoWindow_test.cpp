// kvhost gantt in a real window on a private Xvfb: a drag given through the
// X server (XTest) moves an item, as the demo's status line reports.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, True, False) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/win/XvfbServer.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls Done every 20 ms for up to 15 seconds.
template <class F> bool WaitFor(F&& Done) {
    for (int i = 0; i < 750; ++i) {
        if (Done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// The demo's top-level window: the viewable child of the root that is 900 pixels wide.
::Window DemoWindow(Display* display) {
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width == 900)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

TEST(GanttDemoWindowTest, ADragThroughTheXServerMovesAnItem) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb";
    XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().empty());
    const fs::path out = fs::path(::testing::TempDir()) / "gantt-window.txt";
    fs::remove(out);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
        FILE* file = std::freopen(out.c_str(), "w", stdout);
        if (!file) _exit(126);
        execl(KVHOST_PATH, KVHOST_PATH, "gantt", "--window", static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* display = XOpenDisplay(xvfb.Display().c_str());
    ASSERT_NE(display, nullptr);
    ::Window window = 0;
    EXPECT_TRUE(WaitFor([&] { return (window = DemoWindow(display)) != 0; })) << ReadAll(out);
    if (window) {
        // The first paint lands before the program reads its first input.
        std::this_thread::sleep_for(500ms);
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        // The Normal bar, in the chart's first row, dragged two days (about 34 pixels) on.
        XTestFakeMotionEvent(display, -1, x + 400, y + 57, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        for (int dx = 4; dx <= 36; dx += 4)
            XTestFakeMotionEvent(display, -1, x + 400 + dx, y + 57, 20);
        XTestFakeButtonEvent(display, 1, False, 20);
        XFlush(display);
        EXPECT_TRUE(WaitFor([&] { return ReadAll(out).find("OnValueChanged: Normal") != std::string::npos; }))
            << ReadAll(out);
    }
    XCloseDisplay(display);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace
} // namespace kv::test
