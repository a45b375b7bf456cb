/*
 * Tests window geometry, the parent and z-order hierarchy, hit testing, destruction order, class
 * registration, creation failures, move and resize notifications, clamping of extreme bounds, and
 * window longs. All windows come from TestWindow under the headless fixture. Most checks read
 * state directly; only the move test pumps messages.
 */
#include "platform/win/WindowApi.h"

#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

class WindowApiTest : public WindowTest {};

TEST_F(WindowApiTest, ChildBoundsAreRelativeToTheParentClientArea) {
    TestWindow form(TRect::FromSize(100, 50, 400, 300));
    TestWindow panel(TRect::FromSize(20, 30, 200, 100), form.hwnd);
    TestWindow leaf(TRect::FromSize(5, 6, 10, 10), panel.hwnd);
    TRect r;
    ASSERT_TRUE(GetWindowRect(leaf.hwnd, r));
    // leaf's screen origin adds up as form (100,50) plus panel (20,30) plus leaf (5,6), giving
    // (125,86).
    EXPECT_EQ(r, TRect::FromSize(125, 86, 10, 10));
    ASSERT_TRUE(GetClientRect(leaf.hwnd, r));
    EXPECT_EQ(r, Rect(0, 0, 10, 10));
    TPoint p{0, 0};
    ClientToScreen(leaf.hwnd, p);
    EXPECT_EQ(p, Point(125, 86));
    ScreenToClient(panel.hwnd, p);
    EXPECT_EQ(p, Point(5, 6));
    TPoint q{1, 1};
    // leaf's (1,1) is (6,7) in panel and (26,37) in form.
    MapWindowPoints(leaf.hwnd, form.hwnd, q);
    EXPECT_EQ(q, Point(26, 37));
    EXPECT_EQ(GetParent(leaf.hwnd), panel.hwnd);
    EXPECT_EQ(GetAncestor(leaf.hwnd, GA_ROOT), form.hwnd);
    EXPECT_TRUE(IsChild(form.hwnd, leaf.hwnd));
    EXPECT_FALSE(IsChild(leaf.hwnd, form.hwnd));
    EXPECT_FALSE(ScreenToClient(0x1234, p));
    TPoint far{INT32_MIN, INT32_MAX};
    // Mapping subtracts the origin (125,86). Here x would fall below INT32_MIN, so it stays at
    // INT32_MIN, while y becomes INT32_MAX - 86.
    ScreenToClient(leaf.hwnd, far);
    EXPECT_EQ(far, Point(INT32_MIN, INT32_MAX - 86)) << "saturates instead of wrapping";
    EXPECT_EQ(WindowFromPoint({INT32_MIN, INT32_MIN}), 0u);
}

TEST_F(WindowApiTest, HitTestingFollowsZOrderAndVisibility) {
    TestWindow form(TRect::FromSize(0, 0, 300, 300));
    TestWindow lower(TRect::FromSize(10, 10, 100, 100), form.hwnd);
    TestWindow upper(TRect::FromSize(50, 50, 100, 100), form.hwnd);
    EXPECT_EQ(WindowFromPoint({60, 60}), upper.hwnd) << "created later, on top";
    // GW_CHILD gives the topmost child, and GW_HWNDNEXT steps down to the one below it.
    EXPECT_EQ(GetWindow(form.hwnd, GW_CHILD), upper.hwnd);
    EXPECT_EQ(GetWindow(upper.hwnd, GW_HWNDNEXT), lower.hwnd);
    BringWindowToTop(lower.hwnd);
    EXPECT_EQ(WindowFromPoint({60, 60}), lower.hwnd);
    // Hit testing skips hidden windows: (60,60) falls to upper again, and (20,20), which lay only
    // in lower, falls to the parent.
    ShowWindow(lower.hwnd, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({60, 60}), upper.hwnd);
    EXPECT_EQ(WindowFromPoint({20, 20}), form.hwnd);
    EXPECT_EQ(WindowFromPoint({400, 20}), 0u);
    // The point is in form's client coordinates; form sits at the origin, so the numbers match the
    // screen ones.
    EXPECT_EQ(ChildWindowFromPoint(form.hwnd, {60, 60}), upper.hwnd);
    ShowWindow(form.hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(upper.hwnd)) << "visible only with its ancestors";
    EXPECT_EQ(WindowFromPoint({60, 60}), 0u);
}

TEST_F(WindowApiTest, DestroyRunsParentFirstThenChildrenFirst) {
    std::vector<std::pair<char, UINT>> order;
    auto form = std::make_unique<TestWindow>(TRect::FromSize(0, 0, 100, 100));
    auto kid = std::make_unique<TestWindow>(TRect::FromSize(0, 0, 10, 10), form->hwnd);
    form->handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY) order.emplace_back('p', m);
        return {};
    };
    kid->handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY) order.emplace_back('c', m);
        return {};
    };
    HWND kidHandle = kid->hwnd;
    EXPECT_TRUE(DestroyWindow(form->hwnd));
    // WM_DESTROY goes to the parent before the child, and WM_NCDESTROY goes to the child before
    // the parent.
    EXPECT_EQ(order, (std::vector<std::pair<char, UINT>>{
                         {'p', WM_DESTROY}, {'c', WM_DESTROY}, {'c', WM_NCDESTROY}, {'p', WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(kidHandle));
    // A second DestroyWindow on the same handle returns false.
    EXPECT_FALSE(DestroyWindow(form->hwnd)) << "once";
}

TEST_F(WindowApiTest, CreationErrorsAreClearAndLeaveNothingBehind) {
    TestWindow::Register();
    // An unknown class is refused, and so is WS_CHILD with no parent.
    EXPECT_THROW(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, 0), EInvalidArgument);
    EXPECT_THROW(CreateWindow("KvTestWindow", "", WS_CHILD, 0, 0, 10, 10, 0), EInvalidArgument);
    // A child whose parent handle names no window throws EInvalidHandle.
    EXPECT_THROW(CreateWindow("KvTestWindow", "", WS_CHILD, 0, 0, 10, 10, 0x5000FFFF), EInvalidHandle);
    // A class given only a name and null or zero members is refused.
    EXPECT_THROW(RegisterClass(WNDCLASS{0, nullptr, 0, "Broken"}), EInvalidArgument);
    WNDCLASS dup;
    dup.lpszClassName = "kvtestwindow";
    dup.lpfnWndProc = DefWindowProc;
    EXPECT_THROW(RegisterClass(dup), EInvalidArgument) << "class names ignore case";
    // None of the failed creations leaves a window behind.
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(WindowApiTest, AClassCanBeLookedUpAndReplaced) {
    WNDCLASS wc;
    wc.lpszClassName = "KvReplaced";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    wc.hCursor = crHSplit;
    // Registration is guarded because TearDown destroys windows but does not unregister classes.
    if (!IsClassRegistered(wc.lpszClassName)) RegisterClass(wc);
    HWND old = CreateWindow("KvReplaced", "", 0, 0, 0, 10, 10, 0);
    WNDCLASS found;
    // The lookup ignores case.
    ASSERT_TRUE(GetClassInfo("kvreplaced", found));
    EXPECT_EQ(found.lpfnWndProc, wc.lpfnWndProc);
    EXPECT_EQ(found.hCursor, crHSplit);
    // A window outlives its class's registration.
    EXPECT_TRUE(UnregisterClass("KvReplaced"));
    EXPECT_FALSE(GetClassInfo("KvReplaced", found));
    // The existing window keeps its class name and procedure, which still answers WM_NCCREATE
    // through DefWindowProc with 1.
    EXPECT_EQ(GetClassName(old), "KvReplaced");
    EXPECT_EQ(SendMessage(old, WM_NCCREATE), 1);
    EXPECT_TRUE(DestroyWindow(old));
}

TEST_F(WindowApiTest, AWindowRefusingCreationIsDestroyedAndZeroReturned) {
    WNDCLASS wc;
    wc.lpszClassName = "KvRefuses";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Returning -1 from WM_CREATE makes CreateWindow destroy the window and return 0.
        if (m == WM_CREATE) return -1;
        return DefWindowProc(h, m, w, l);
    };
    if (!IsClassRegistered(wc.lpszClassName)) RegisterClass(wc);
    EXPECT_EQ(CreateWindow("KvRefuses", "", WS_VISIBLE, 0, 0, 10, 10, 0), 0u);
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(WindowApiTest, MovingAndResizingReportAndRepaint) {
    TestWindow form(TRect::FromSize(0, 0, 200, 200));
    TestWindow kid(TRect::FromSize(10, 10, 50, 50), form.hwnd);
    Headless::Pump();
    form.log.clear();
    kid.log.clear();
    // MoveWindow delivers WM_SIZE, with width 60 and height 40 packed into lParam, and WM_MOVE
    // before any pump.
    MoveWindow(kid.hwnd, 100, 100, 60, 40);
    ASSERT_EQ(kid.Count(WM_SIZE), 1u);
    EXPECT_EQ(kid.Messages(WM_SIZE)[0].lParam, MAKELPARAM(60, 40));
    EXPECT_EQ(kid.Count(WM_MOVE), 1u);
    TRect uncovered;
    ASSERT_TRUE(GetUpdateRect(form.hwnd, uncovered));
    // The area the child vacated, (10,10) sized 50x50, becomes the parent's update region.
    EXPECT_EQ(uncovered, TRect::FromSize(10, 10, 50, 50)) << "the parent repaints what the child left";
    Headless::Pump();
    EXPECT_EQ(kid.Count(WM_PAINT), 1u);
    EXPECT_EQ(form.Count(WM_PAINT), 1u);
}

TEST_F(WindowApiTest, WildBoundsAreClampedInsteadOfOverflowing) {
    TestWindow form(TRect::FromSize(0, 0, 100, 100));
    TestWindow kid(TRect::FromSize(0, 0, 10, 10), form.hwnd);
    // A left of INT32_MAX plus a width of INT32_MAX would overflow the right edge, and the
    // negative height is expected to end up as 0.
    MoveWindow(form.hwnd, INT32_MAX, INT32_MIN, INT32_MAX, -5);
    MoveWindow(kid.hwnd, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    TRect r;
    ASSERT_TRUE(GetWindowRect(kid.hwnd, r));
    // The child is placed at INT32_MAX inside a parent that is itself at INT32_MAX, yet it still
    // reports a positive left and width.
    EXPECT_GT(r.Left, 0);
    EXPECT_GT(r.Width(), 0);
    ASSERT_TRUE(GetWindowRect(form.hwnd, r));
    EXPECT_EQ(r.Height(), 0);
    EXPECT_NO_THROW(Headless::Pump());
}

TEST_F(WindowApiTest, StyleChangesKeepVisibilityWithShowWindow) {
    TestWindow w(TRect::FromSize(0, 0, 10, 10));
    // The new style leaves out WS_VISIBLE, yet the window stays visible; visibility changes only
    // through ShowWindow.
    SetWindowLongPtr(w.hwnd, GWL_STYLE, WS_TABSTOP);
    EXPECT_TRUE(IsWindowVisible(w.hwnd));
    EXPECT_TRUE(GetWindowLongPtr(w.hwnd, GWL_STYLE) & WS_TABSTOP);
    // From here Proc finds no TestWindow, so messages go straight to DefWindowProc without being
    // logged.
    SetWindowLongPtr(w.hwnd, GWLP_USERDATA, 0);
    // An unknown handle yields 0.
    EXPECT_EQ(SetWindowLongPtr(0x4711, GWLP_USERDATA, 5), 0);
}

} // namespace
