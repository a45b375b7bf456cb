/*
 * Tests the X11 backend against a private Xvfb server. SetUp starts the server, points the window
 * system at it with UseX11Display, and opens a second connection, probe. probe acts as an outside
 * client: it reads pixels, injects input through XTest, and moves or resizes windows. Server
 * events arrive asynchronously, so every check polls with PumpUntil in real time. Tests are
 * skipped when Xvfb is not installed.
 */
#include "platform/win/X11Display.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gdi/Colors.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/win/TestWindow.h"
#include "tests/platform/win/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace kv;
using namespace kv::test;

namespace {

// Left half red, right half blue.
void PaintPattern(TestWindow& w) {
    // For a 200-wide client, x below 100 is red and x from 100 up is blue.
    w.handler = [&w](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return {};
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w.hwnd, ps);
        TRect all;
        GetClientRect(w.hwnd, all);
        HBRUSH red = CreateSolidBrush(static_cast<TColor>(RGB(255, 0, 0)));
        HBRUSH blue = CreateSolidBrush(static_cast<TColor>(RGB(0, 0, 255)));
        FillRect(dc, {0, 0, all.Right / 2, all.Bottom}, red);
        FillRect(dc, {all.Right / 2, 0, all.Right, all.Bottom}, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(w.hwnd, ps);
        return 0;
    };
}

// Pumps until done() holds or five seconds pass.
template <class F> bool PumpUntil(F done) {
    // This uses the real steady clock: this fixture derives from ::testing::Test, not WindowTest,
    // so no virtual clock is installed.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        Headless::Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

uint32_t ScreenPixel(Display* probe, ::Window xid, int x, int y) {
    // One pixel is fetched through the probe connection. The failure value 0xFFFFFFFF can never
    // equal a result masked to 24 bits.
    XImage* image = XGetImage(probe, xid, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    uint32_t v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return v;
}

class X11DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
        // Windows created after this call are backed by X windows on the server, as X11WindowOf
        // shows.
        ASSERT_TRUE(UseX11Display(server->Display()));
        probe = XOpenDisplay(server->Display().c_str());
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override {
        for (HWND h : GetTopLevelWindows())
            DestroyWindow(h);
        Headless::ResetInput();
        CloseX11Display();
        if (probe) XCloseDisplay(probe);
        server.reset();
    }

    std::unique_ptr<XvfbServer> server;
    Display* probe = nullptr;
};

TEST_F(X11DisplayTest, AWindowShowsItsPaintAndAClickThroughTheServerArrives) {
    TestWindow w(TRect::FromSize(50, 60, 200, 100));
    PaintPattern(w);
    ::Window xid = X11WindowOf(w.hwnd);
    ASSERT_NE(xid, 0u);
    // x = 10 lies in the red half of the 200-wide window, and x = 190 in the blue half.
    ASSERT_TRUE(PumpUntil([&] {
        return ScreenPixel(probe, xid, 10, 50) == 0xFF0000 && ScreenPixel(probe, xid, 190, 50) == 0x0000FF;
    })) << "the pattern reached the X window";

    // Screen -1 selects the default screen. The root point is the window origin (50,60) plus
    // (30,40), so the click should arrive at client point (30,40). Button 1 is pressed and then
    // released.
    XTestFakeMotionEvent(probe, -1, 50 + 30, 60 + 40, 0);
    XTestFakeButtonEvent(probe, 1, 1, 0);
    XTestFakeButtonEvent(probe, 1, 0, 0);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_LBUTTONUP) == 1; }));
    auto down = w.Messages(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(PointFromLParam(down[0].lParam), Point(30, 40));

    KeyCode a = XKeysymToKeycode(probe, XK_a);
    XTestFakeKeyEvent(probe, a, 1, 0);
    XTestFakeKeyEvent(probe, a, 0, 0);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_CHAR) == 1; }));
    // WM_KEYDOWN carries the virtual key 'A', while WM_CHAR carries the typed 'a'.
    EXPECT_EQ(w.Messages(WM_KEYDOWN).at(0).wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(w.Messages(WM_CHAR)[0].wParam, static_cast<WPARAM>('a'));
}

TEST_F(X11DisplayTest, ThePointerLeavingTheWindowOnTheServerSendsMouseLeave) {
    TestWindow w(TRect::FromSize(50, 60, 200, 100));
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_PAINT) > 0; }));
    XTestFakeMotionEvent(probe, -1, 50 + 30, 60 + 40, 0);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_MOUSEMOVE) > 0; }));
    EXPECT_EQ(w.Count(WM_MOUSELEAVE), 0u);
    // Off the window: the server sends no more moves, only the crossing.
    XTestFakeMotionEvent(probe, -1, 600, 500, 0);
    XFlush(probe);
    // (600,500) lies outside the window's 50..249 by 60..159, so only the crossing event can
    // produce WM_MOUSELEAVE.
    EXPECT_TRUE(PumpUntil([&] { return w.Count(WM_MOUSELEAVE) == 1; }));
}

TEST_F(X11DisplayTest, ABlockingMessageLoopWakesForDisplayInput) {
    constexpr UINT WM_GIVEUP = WM_USER + 1;
    TestWindow w(TRect::FromSize(0, 0, 100, 100));
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_PAINT) > 0; }));
    // A watchdog ends the loop should the click never come.
    std::atomic<bool> finished{false};
    // The watchdog waits up to 500 x 10 ms, then posts WM_GIVEUP so GetMessage cannot block
    // forever; finished cuts the wait short. It posts even after the loop has ended, and the last
    // Pump drains that message.
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PostMessage(w.hwnd, WM_GIVEUP);
    });
    XTestFakeMotionEvent(probe, -1, 20, 20, 0);
    XTestFakeButtonEvent(probe, 1, 1, 0);
    XTestFakeButtonEvent(probe, 1, 0, 0);
    XFlush(probe);
    MSG msg;
    // GetMessage blocks here, so it must wake for X input and not only for posted messages.
    while (w.Count(WM_LBUTTONUP) == 0 && w.Count(WM_GIVEUP) == 0 && GetMessage(msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    finished = true;
    watchdog.join();
    EXPECT_EQ(w.Count(WM_LBUTTONUP), 1u);
    Headless::Pump();
}

TEST_F(X11DisplayTest, ExposureBecomesAPaint) {
    TestWindow w(TRect::FromSize(0, 0, 120, 80));
    PaintPattern(w);
    ::Window xid = X11WindowOf(w.hwnd);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, xid, 100, 10) == 0x0000FF; }));
    size_t paints = w.Count(WM_PAINT);
    // Unmapping and remapping from the outside client must bring a fresh WM_PAINT, after which the
    // pattern is back on screen.
    XUnmapWindow(probe, xid);
    XMapWindow(probe, xid);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_PAINT) > paints; }));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(probe, xid, 100, 10) == 0x0000FF; }));
}

TEST_F(X11DisplayTest, AResizeFromTheServerBecomesWmSize) {
    TestWindow w(TRect::FromSize(0, 0, 100, 80));
    Headless::Pump();
    // The resize comes from the server side. It must arrive as WM_SIZE with 160 and 90, and the
    // client rect must follow.
    XResizeWindow(probe, X11WindowOf(w.hwnd), 160, 90);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] {
        auto sizes = w.Messages(WM_SIZE);
        return !sizes.empty() && sizes.back().lParam == MAKELPARAM(160, 90);
    }));
    TRect r;
    GetClientRect(w.hwnd, r);
    EXPECT_EQ(r, Rect(0, 0, 160, 90));
}

TEST_F(X11DisplayTest, AHostsWindowCanBeTheParentAndClicksArriveInside) {
    ::Window host = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 100, 100, 300, 200, 0, 0, 0);
    XMapWindow(probe, host);
    XSync(probe, 0);
    // Passing the host's X id as the parent embeds w inside the outside client's window.
    TestWindow w(TRect::FromSize(10, 20, 100, 50), static_cast<HWND>(host));
    ASSERT_NE(w.hwnd, 0u);
    Headless::Pump();
    ::Window root, parent, *kids = nullptr;
    unsigned n = 0;
    // XQueryTree confirms that the X parent is the host; the returned child list is freed.
    ASSERT_TRUE(XQueryTree(probe, X11WindowOf(w.hwnd), &root, &parent, &kids, &n));
    if (kids) XFree(kids);
    EXPECT_EQ(parent, host);

    // The root point is host (100,100) plus w (10,20) plus (5,7); the host border is 0, so the
    // click lands at client (5,7).
    XTestFakeMotionEvent(probe, -1, 100 + 10 + 5, 100 + 20 + 7, 0);
    XTestFakeButtonEvent(probe, 1, 1, 0);
    XTestFakeButtonEvent(probe, 1, 0, 0);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_LBUTTONUP) == 1; }));
    EXPECT_EQ(PointFromLParam(w.Messages(WM_LBUTTONDOWN).at(0).lParam), Point(5, 7));
    XDestroyWindow(probe, host);
    XSync(probe, 0);
}

TEST_F(X11DisplayTest, ABadHostWindowIsRefused) {
    TestWindow::Register();
    // An id naming no X window throws EInvalidHandle and leaves no window.
    EXPECT_THROW(CreateWindow("KvTestWindow", "", WS_CHILD, 0, 0, 10, 10, 0x1FFFFFF), EInvalidHandle);
    EXPECT_TRUE(GetTopLevelWindows().empty());
    TestWindow other(TRect::FromSize(0, 0, 10, 10));
    // Embedding into a nonexistent X window fails, and the window keeps its own X window.
    EXPECT_FALSE(EmbedInX11Window(other.hwnd, 0x1FFFFFF)) << "no such X window";
    EXPECT_NE(X11WindowOf(other.hwnd), 0u) << "still shown on its own";
    Headless::Pump();
}

} // namespace
