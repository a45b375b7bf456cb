/*
 * Exercises how headless mouse and keyboard input is routed to windows. A press goes to the
 * deepest window under the pointer, or to the window holding the capture. A second press close in
 * time and place becomes a double click. Wheel and key messages go to the focus window. Tab and
 * Shift+Tab move the focus unless the focus claims the key. The hovered window hears WM_MOUSELEAVE
 * when the pointer leaves it. Each test drives Headless, pumps the queue and reads the per-window
 * logs of TestWindow through Count, Messages and Sequence. The fixture builds the same five
 * windows every time.
 */
#include "platform/win/InputRouter.h"

#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

// A form at (100, 100) with three tab stops and a plain panel:
//   a (10,10 80x30)  b (100,10 80x30)  panel (10,60 200x100, no tab stop)  c (inside panel, 10,10 50x20)
class InputTest : public WindowTest {
protected:
    void SetUp() override {
        form = std::make_unique<TestWindow>(TRect::FromSize(100, 100, 300, 200));
        a = std::make_unique<TestWindow>(TRect::FromSize(10, 10, 80, 30), form->hwnd,
                                         WS_VISIBLE | WS_TABSTOP);
        b = std::make_unique<TestWindow>(TRect::FromSize(100, 10, 80, 30), form->hwnd,
                                         WS_VISIBLE | WS_TABSTOP);
        panel = std::make_unique<TestWindow>(TRect::FromSize(10, 60, 200, 100), form->hwnd, WS_VISIBLE);
        c = std::make_unique<TestWindow>(TRect::FromSize(10, 10, 50, 20), panel->hwnd,
                                         WS_VISIBLE | WS_TABSTOP);
        // Pumping delivers the creation messages, and ClearLogs then drops them, so each test's
        // counts cover only its own input.
        Headless::Pump();
        ClearLogs();
    }
    // Empties the logs of all five windows. Tests also call it after setting the focus, so the
    // focus messages are not counted.
    void ClearLogs() {
        for (auto* w : {form.get(), a.get(), b.get(), panel.get(), c.get()})
            w->log.clear();
    }

    std::unique_ptr<TestWindow> form, a, b, panel, c;
};

TEST_F(InputTest, ClickArrivesInClientCoordinatesAndCapturesUntilRelease) {
    // a->Screen maps a's client point (5, 7) to the screen. Press and release use the same point,
    // so the release ends the capture the press took.
    TPoint p = a->Screen({5, 7});
    Headless::MouseDown(p);
    Headless::Pump();
    // The press alone gives a the capture, before any WM_LBUTTONUP.
    EXPECT_EQ(GetCapture(), a->hwnd);
    Headless::MouseUp(p);
    Headless::Pump();
    EXPECT_EQ(GetCapture(), 0u);
    auto down = a->Messages(WM_LBUTTONDOWN), up = a->Messages(WM_LBUTTONUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(PointFromLParam(down[0].lParam), Point(5, 7));
    // wParam carries the buttons held after the event: MK_LBUTTON on the press and 0 on the
    // release.
    EXPECT_EQ(down[0].wParam, MK_LBUTTON);
    EXPECT_EQ(up[0].wParam, 0u);
    // MSG::pt keeps the screen point, while lParam holds a's client coordinates.
    EXPECT_EQ(down[0].pt, p);
    EXPECT_EQ(form->Count(WM_LBUTTONDOWN), 0u) << "the deepest window under the pointer gets the press";
}

TEST_F(InputTest, DragKeepsMovesComingWithCoordinatesOutsideTheWindow) {
    Headless::MouseDown(a->Screen({40, 15}));
    Headless::MouseMove(a->Screen({-30, -20})); // left of and above the form itself
    Headless::MouseMove(b->Screen({10, 10}));   // over another window
    Headless::MouseMove(a->Screen({500, 400})); // beyond the form
    Headless::MouseUp(a->Screen({500, 400}));
    Headless::MouseMove(b->Screen({10, 10})); // released: moves go where the pointer is
    Headless::Pump();
    auto moves = a->Messages(WM_MOUSEMOVE);
    // While a holds the capture, all three moves reach a in a's client coordinates, including
    // negative ones and points over b or beyond the form.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(PointFromLParam(moves[0].lParam), Point(-30, -20));
    // b's client point (10, 10) lies at form x 110, and a starts at form x 10, so the point is x
    // 100 for a. Both windows share top 10.
    EXPECT_EQ(PointFromLParam(moves[1].lParam), Point(100, 10)) << "b is 90 px right of a";
    EXPECT_EQ(PointFromLParam(moves[2].lParam), Point(500, 400));
    EXPECT_EQ(moves[0].wParam, MK_LBUTTON);
    ASSERT_EQ(a->Count(WM_LBUTTONUP), 1u);
    EXPECT_EQ(PointFromLParam(a->Messages(WM_LBUTTONUP)[0].lParam), Point(500, 400));
    // Only the move after the release reaches b, because the capture ended with the button.
    EXPECT_EQ(b->Count(WM_MOUSEMOVE), 1u);
    // Losing the implicit capture at the release tells a once with WM_CAPTURECHANGED.
    EXPECT_EQ(a->Count(WM_CAPTURECHANGED), 1u);
}

TEST_F(InputTest, ExplicitCaptureOutlivesTheButtonUntilReleased) {
    // Taking the capture explicitly in the press handler keeps it past the release that Click also
    // sends, unlike the implicit capture of the drag.
    a->handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) SetCapture(a->hwnd);
        return {};
    };
    Headless::Click(a->Screen({1, 1}));
    Headless::MouseMove(b->Screen({1, 1}));
    Headless::Pump();
    EXPECT_EQ(GetCapture(), a->hwnd);
    // The move over b is therefore delivered to a, and b hears nothing.
    EXPECT_EQ(a->Count(WM_MOUSEMOVE), 1u);
    EXPECT_EQ(b->Count(WM_MOUSEMOVE), 0u);
    ReleaseCapture();
    // ReleaseCapture notifies a before any pump. The next move then reaches b under the pointer.
    EXPECT_EQ(a->Count(WM_CAPTURECHANGED), 1u);
    Headless::MouseMove(b->Screen({2, 2}));
    Headless::Pump();
    EXPECT_EQ(b->Count(WM_MOUSEMOVE), 1u);
}

// One row of the double-click table: the pause between the two clicks in virtual milliseconds, the
// offset of the second click, whether the target's class accepts double clicks, and whether the
// second press should arrive as WM_LBUTTONDBLCLK.
struct DoubleClickCase {
    const char* name;
    uint64_t pauseMs;
    TPoint secondOffset;
    bool classWantsDoubleClicks;
    bool expectDouble;
};

class DoubleClickTest : public InputTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, SecondPressInTimeAndPlaceBecomesADoubleClick) {
    const auto& tc = GetParam();
    auto target =
        std::make_unique<TestWindow>(TRect::FromSize(220, 10, 60, 30), form->hwnd, WS_VISIBLE,
                                     tc.classWantsDoubleClicks ? "KvTestWindow" : "KvTestWindowNoDbl");
    TPoint p = target->Screen({20, 20});
    Headless::Click(p);
    Headless::Pump();
    // The pause is measured on the fixture's virtual clock, so 500 and 501 ms are told apart
    // exactly.
    clock.Advance(tc.pauseMs);
    Headless::Click(p + tc.secondOffset);
    Headless::Pump();
    std::vector<UINT> expected{WM_LBUTTONDOWN, WM_LBUTTONUP,
                               tc.expectDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, WM_LBUTTONUP};
    // Sequence keeps only the listed kinds of message in arrival order, so other logged messages
    // do not disturb the comparison.
    EXPECT_EQ(target->Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), expected);
}

// The cases bracket the limits. 500 ms with the second click 2 px off on both axes still pairs,
// while 501 ms, or 3 px on one axis, does not. A class without double clicks gets a plain press
// even for a quick second click.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleClickTest,
                         ::testing::Values(DoubleClickCase{"quick", 100, {0, 0}, true, true},
                                           DoubleClickCase{"atTheLimit", 500, {2, -2}, true, true},
                                           DoubleClickCase{"tooSlow", 501, {0, 0}, true, false},
                                           DoubleClickCase{"tooFar", 100, {3, 0}, true, false},
                                           DoubleClickCase{"classWithoutDblClks", 100, {0, 0}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, AThirdQuickPressStartsAfresh) {
    TPoint p = a->Screen({3, 3});
    for (int i = 0; i < 3; ++i)
        Headless::Click(p);
    Headless::Pump();
    // The third press pairs with nothing, because the double click used up the second one, so the
    // presses come as down, double, down.
    EXPECT_EQ(a->Sequence({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(InputTest, WheelGoesToTheFocusWithSignedDeltaAndScreenPointAndBubblesUp) {
    SetFocus(c->hwnd);
    Headless::KeyDown(VK_CONTROL);
    TPoint p = b->Screen({4, 4});
    // The wheel turns over b but its message goes to the focus c. One notch in the negative
    // direction arrives as a delta of -120.
    Headless::Wheel(p, -WHEEL_DELTA);
    Headless::Pump();
    auto wheel = c->Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -120);
    // The key-state half of wParam reports Control, which was pressed before the wheel turned.
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel[0].wParam), MK_CONTROL);
    // Unlike button messages, the wheel's lParam stays in screen coordinates: the point over b.
    EXPECT_EQ(PointFromLParam(wheel[0].lParam), p);
    EXPECT_EQ(panel->Count(WM_MOUSEWHEEL), 1u) << "unhandled, it goes to the parent";
    // Still unhandled at panel, the message reaches form as well, one copy per level.
    EXPECT_EQ(form->Count(WM_MOUSEWHEEL), 1u);
}

TEST_F(InputTest, FocusChangesNameTheOtherWindow) {
    SetFocus(a->hwnd);
    ClearLogs();
    // SetFocus returns the previous focus, and each side's message names the other: a's
    // WM_KILLFOCUS carries b, and b's WM_SETFOCUS carries a.
    EXPECT_EQ(SetFocus(b->hwnd), a->hwnd);
    EXPECT_EQ(GetFocus(), b->hwnd);
    ASSERT_EQ(a->Count(WM_KILLFOCUS), 1u);
    EXPECT_EQ(static_cast<HWND>(a->Messages(WM_KILLFOCUS)[0].wParam), b->hwnd);
    ASSERT_EQ(b->Count(WM_SETFOCUS), 1u);
    EXPECT_EQ(static_cast<HWND>(b->Messages(WM_SETFOCUS)[0].wParam), a->hwnd);

    EnableWindow(a->hwnd, false);
    EXPECT_EQ(SetFocus(a->hwnd), 0u) << "a disabled window cannot take the focus";
    ShowWindow(c->hwnd, SW_HIDE);
    // Hidden c is refused as well, and the focus stays on b.
    EXPECT_EQ(SetFocus(c->hwnd), 0u);
    EXPECT_EQ(GetFocus(), b->hwnd);
    ShowWindow(b->hwnd, SW_HIDE);
    EXPECT_EQ(GetFocus(), 0u) << "hiding the focus drops it";
    // A handle that names no window is refused with 0.
    EXPECT_EQ(SetFocus(0x1234), 0u);
}

TEST_F(InputTest, KeysGoToTheFocusAndCharsToTheWindowThatGotTheKeyDown) {
    SetFocus(a->hwnd);
    // The key-down moves the focus; its character still belongs to a.
    a->handler = [&](UINT m, WPARAM key, LPARAM) -> std::optional<LRESULT> {
        // a's handler moves the focus to b on the K key-down. The WM_CHAR made from that key still
        // goes to a, while the key-ups go to b, the focus by then.
        if (m == WM_KEYDOWN && key == 'K') SetFocus(b->hwnd);
        return {};
    };
    Headless::KeyDown(VK_SHIFT);
    Headless::Press('K');
    Headless::Pump();
    // GetKeyState is negative while Shift is down and no longer negative once its release is
    // pumped.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    Headless::KeyUp(VK_SHIFT);
    Headless::Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    auto chars = a->Messages(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('K'));
    EXPECT_EQ(b->Count(WM_CHAR), 0u);
    ASSERT_EQ(b->Count(WM_KEYUP), 2u) << "K and Shift are released over b";
    EXPECT_EQ(b->Messages(WM_KEYUP)[0].wParam, static_cast<WPARAM>('K'));
}

TEST_F(InputTest, TypedTextArrivesAsCharacters) {
    SetFocus(a->hwnd);
    // The text holds letters, a digit, a space and a non-ASCII letter. Each character arrives as
    // one WM_CHAR whose wParam holds it, and the result is compared as a UTF-32 string.
    Headless::TypeText("aZ9 é");
    Headless::Pump();
    std::u32string got;
    for (const MSG& m : a->Messages(WM_CHAR))
        got.push_back(static_cast<char32_t>(m.wParam));
    EXPECT_EQ(got, U"aZ9 é");
}

TEST_F(InputTest, TabMovesThroughTheTabOrderAfterAskingTheFocus) {
    SetFocus(a->hwnd);
    ClearLogs();
    std::vector<HWND> visited;
    // Each Tab is pumped before the focus is read, so visited records where every step landed.
    for (int i = 0; i < 3; ++i) {
        Headless::Press(VK_TAB);
        Headless::Pump();
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, (std::vector<HWND>{b->hwnd, c->hwnd, a->hwnd}))
        << "into the panel's child, then around";
    // Before moving on, the router asks the focus with WM_GETDLGCODE whether it wants Tab, once
    // per press for each of a and b.
    EXPECT_EQ(a->Count(WM_GETDLGCODE), 1u);
    EXPECT_EQ(b->Count(WM_GETDLGCODE), 1u);
    // A Tab used for navigation is consumed: no WM_KEYDOWN or WM_CHAR reaches any of the three.
    EXPECT_EQ(a->Count(WM_KEYDOWN) + b->Count(WM_KEYDOWN) + c->Count(WM_KEYDOWN), 0u);
    EXPECT_EQ(a->Count(WM_CHAR) + b->Count(WM_CHAR) + c->Count(WM_CHAR), 0u);

    Headless::KeyDown(VK_SHIFT);
    // The loop left the focus on a, the last stop. With Shift held, Tab goes backward from a to c.
    Headless::Press(VK_TAB);
    Headless::KeyUp(VK_SHIFT);
    Headless::Pump();
    EXPECT_EQ(GetFocus(), c->hwnd) << "Shift+Tab goes back";

    // Tab order 100 moves a after b and the panel, so from b the focus goes to c and then to a.
    SetWindowTabOrder(a->hwnd, 100);
    SetFocus(b->hwnd);
    Headless::Press(VK_TAB);
    Headless::Pump();
    EXPECT_EQ(GetFocus(), c->hwnd);
    Headless::Press(VK_TAB);
    Headless::Pump();
    EXPECT_EQ(GetFocus(), a->hwnd) << "a now comes last";
}

// One row of the claim table: the key pressed, the message a answers, its answer, and whether a
// keeps the key as a WM_KEYDOWN instead of the focus moving to b.
struct ClaimCase {
    const char* name;
    UINT key;
    UINT claimMessage;
    LRESULT answer;
    bool claimed;
};

class ClaimTest : public InputTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTest, AWindowThatClaimsAKeyGetsItInsteadOfNavigation) {
    const auto& tc = GetParam();
    SetFocus(a->hwnd);
    a->handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // a answers only the chosen query; every other message gets default handling.
        if (m == tc.claimMessage) return tc.answer;
        return {};
    };
    ClearLogs();
    Headless::Press(tc.key);
    Headless::Pump();
    if (tc.claimed) {
        EXPECT_EQ(GetFocus(), a->hwnd);
        ASSERT_EQ(a->Count(WM_KEYDOWN), 1u);
        EXPECT_EQ(a->Messages(WM_KEYDOWN)[0].wParam, tc.key);
    } else {
        // When not claimed, Tab and the Right arrow both move the focus from a to its sibling b,
        // and a never sees the key.
        EXPECT_EQ(GetFocus(), b->hwnd);
        EXPECT_EQ(a->Count(WM_KEYDOWN), 0u);
    }
}

// DLGC_WANTTAB and DLGC_WANTALLKEYS each claim Tab, as does answering CM_WANTSPECIALKEY with 1.
// DLGC_WANTARROWS claims the arrows but not Tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimTest,
    ::testing::Values(ClaimCase{"tabByDlgCode", VK_TAB, WM_GETDLGCODE, DLGC_WANTTAB, true},
                      ClaimCase{"tabByAllKeys", VK_TAB, WM_GETDLGCODE, DLGC_WANTALLKEYS, true},
                      ClaimCase{"tabBySpecialKey", VK_TAB, CM_WANTSPECIALKEY, 1, true},
                      ClaimCase{"arrowsDoNotClaimTab", VK_TAB, WM_GETDLGCODE, DLGC_WANTARROWS, false},
                      ClaimCase{"arrowClaimed", VK_RIGHT, WM_GETDLGCODE, DLGC_WANTARROWS, true},
                      ClaimCase{"arrowUnclaimedMovesAmongSiblings", VK_RIGHT, WM_GETDLGCODE, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, CtrlTabIsAnOrdinaryKey) {
    SetFocus(a->hwnd);
    Headless::KeyDown(VK_CONTROL);
    Headless::Press(VK_TAB);
    Headless::KeyUp(VK_CONTROL);
    Headless::Pump();
    EXPECT_EQ(GetFocus(), a->hwnd);
    // With Control held, Tab does not navigate: the focus stays on a, and the key-downs for both
    // Control and Tab reach it.
    EXPECT_EQ(a->Messages(WM_KEYDOWN).size(), 2u);
}

TEST_F(InputTest, CursorFollowsTheWindowUnderThePointer) {
    // b gets its own cursor. panel's cursor also covers its child c, which sets none.
    SetWindowCursor(b->hwnd, crHSplit);
    SetWindowCursor(panel->hwnd, crHandPoint);
    Headless::MouseMove(b->Screen({5, 5}));
    Headless::Pump();
    EXPECT_EQ(GetCursor(), crHSplit);
    Headless::MouseMove(c->Screen({5, 5}));
    Headless::Pump();
    EXPECT_EQ(GetCursor(), crHandPoint) << "c inherits its parent's cursor";
    // Form point (295, 5) lies right of b and above panel, over no child. The form has no cursor
    // set, so the arrow shows.
    Headless::MouseMove(form->Screen({295, 5}));
    Headless::Pump();
    EXPECT_EQ(GetCursor(), crArrow);
    // A window may choose its cursor itself.
    a->handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // A handler that sets the cursor itself and returns nonzero from WM_SETCURSOR takes
        // precedence over the router's choice.
        if (m != WM_SETCURSOR) return {};
        SetCursor(crVSplit);
        return 1;
    };
    Headless::MouseMove(a->Screen({5, 5}));
    Headless::Pump();
    EXPECT_EQ(GetCursor(), crVSplit);
}

TEST_F(InputTest, ADisabledWindowGetsNoMouseInput) {
    EnableWindow(b->hwnd, false);
    Headless::Click(b->Screen({5, 5}));
    Headless::Pump();
    EXPECT_EQ(b->Count(WM_LBUTTONDOWN), 0u);
    // The press over disabled b is dropped: it is neither delivered to b nor passed on to form
    // beneath it.
    EXPECT_EQ(form->Count(WM_LBUTTONDOWN), 0u);
}

TEST_F(InputTest, PointsAtTheEndsOfTheRangeAreHarmless) {
    Headless::MouseDown(a->Screen({1, 1}));
    // a holds the capture from the press, so this move to the extreme corner still goes to a. The
    // release ends the capture, and the later clicks and the wheel land outside every window.
    Headless::MouseMove({INT32_MIN, INT32_MAX});
    Headless::MouseUp({INT32_MIN, INT32_MAX});
    Headless::Click({INT32_MAX, INT32_MIN});
    Headless::Click({INT32_MIN, INT32_MIN});
    Headless::Wheel({INT32_MAX, INT32_MAX}, INT32_MIN);
    EXPECT_NO_THROW(Headless::Pump());
    EXPECT_EQ(a->Count(WM_MOUSEMOVE), 1u) << "captured, so it still arrives";
}

TEST_F(InputTest, DestroyingTheCaptureWindowMidDragIsSafe) {
    Headless::MouseDown(a->Screen({5, 5}));
    Headless::Pump();
    HWND dead = a->hwnd;
    DestroyWindow(dead);
    // Destroying the window that held the capture clears it, so the later move and release go to b
    // under the pointer.
    EXPECT_EQ(GetCapture(), 0u);
    Headless::MouseMove(b->Screen({5, 5}));
    Headless::MouseUp(b->Screen({5, 5}));
    Headless::Pump();
    EXPECT_EQ(b->Count(WM_LBUTTONUP), 1u);
}

} // namespace

// The window the pointer was over hears WM_MOUSELEAVE once when the pointer
// goes to another window, into a child, back to the parent, or off our
// windows; moves within one window say nothing.
TEST_F(InputTest, PointerLeavingAWindowSendsItOneMouseLeaveBeforeTheNextMove) {
    std::vector<HWND> order; // leaves and moves as they arrive
    for (auto* w : {form.get(), a.get(), b.get(), panel.get(), c.get()})
        w->handler = [&order, h = w->hwnd](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_MOUSELEAVE) order.push_back(h);
            // A move is stored as the bitwise complement of the handle, so one vector can tell a
            // window's moves from its leaves.
            if (m == WM_MOUSEMOVE) order.push_back(~h);
            return {};
        };
    // This first move logs only a's move: nothing was hovered before, so nobody is told of a
    // leave.
    Headless::MouseMove(a->Screen({5, 5}));
    Headless::MouseMove(a->Screen({20, 5})); // same window
    Headless::MouseMove(b->Screen({5, 5}));  // a sibling
    Headless::MouseMove(panel->Screen({150, 80}));
    Headless::MouseMove(c->Screen({5, 5}));        // into a child
    Headless::MouseMove(panel->Screen({150, 80})); // back to its parent
    Headless::MouseMove(form->Screen({250, 180}));
    // Moving off all windows sends the leave to the last hovered window, form.
    Headless::MouseOut();
    Headless::MouseOut(); // already off: nobody to tell
    Headless::Pump();
    // Each leave arrives before the move into the next window, and the second move inside a adds
    // no leave.
    const std::vector<HWND> expected{~a->hwnd,     ~a->hwnd,    a->hwnd,   ~b->hwnd, b->hwnd,
                                     ~panel->hwnd, panel->hwnd, ~c->hwnd,  c->hwnd,  ~panel->hwnd,
                                     panel->hwnd,  ~form->hwnd, form->hwnd};
    EXPECT_EQ(order, expected);
    // Once the pointer is off all windows, the router tracks no hovered window.
    EXPECT_EQ(InputRouter::Instance().Hover(), 0u);
}

TEST_F(InputTest, MouseLeaveFollowsThePointerDuringCaptureAndSkipsDestroyedWindows) {
    // With the capture moves keep going to a, but the pointer is over b.
    Headless::MouseMove(a->Screen({4, 5}));
    // The move at (4, 5) makes a the hovered window before the press captures.
    Headless::MouseDown(a->Screen({5, 5}));
    Headless::MouseMove(b->Screen({5, 5}));
    Headless::Pump();
    // The captured move goes to a, yet a still hears that the pointer left it for b, and b gets no
    // move.
    EXPECT_EQ(a->Count(WM_MOUSELEAVE), 1u);
    EXPECT_EQ(b->Count(WM_MOUSEMOVE), 0u);
    Headless::MouseUp(b->Screen({5, 5}));
    Headless::Pump();
    // A window destroyed under the pointer is not told later.
    const HWND gone = b->hwnd;
    DestroyWindow(gone);
    Headless::MouseMove(a->Screen({5, 5}));
    Headless::Pump();
    // The router no longer points at the destroyed b; the move over a makes a the hovered window.
    EXPECT_NE(InputRouter::Instance().Hover(), gone);
    EXPECT_EQ(InputRouter::Instance().Hover(), a->hwnd);
    // A hidden window hears it with the next move: the pointer is no longer over it.
    ShowWindow(a->hwnd, SW_HIDE);
    Headless::MouseMove(a->Screen({6, 5}));
    Headless::Pump();
    // Hidden a no longer counts as under the pointer, so the move over its old place sends a its
    // second leave and makes form the hovered window.
    EXPECT_EQ(a->Count(WM_MOUSELEAVE), 2u);
    EXPECT_EQ(InputRouter::Instance().Hover(), form->hwnd);
}
