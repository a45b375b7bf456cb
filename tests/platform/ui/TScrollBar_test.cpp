/*
 * Tests a horizontal scroll bar 200 by 20 whose arrows are 20 wide at each end, leaving a track of
 * 160. Its OnScroll handler records each code with the position it was given, and when clampAt is
 * 0 or more it lowers any position above clampAt, which shows that the handler can change the
 * final position. OnChange logs "change", so a test can count real position changes. The tests
 * cover range checks, arrow and page scrolling with repeat, thumb dragging, the vertical kind with
 * keys, and freeing the bar while an arrow is held.
 */
#include "platform/ui/TScrollBar.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class TScrollBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        bar = new TScrollBar(form.get());
        bar->SetParent(form.get());
        bar->SetBounds(10, 10, 200, 20); // arrows 20 wide, track 160
        bar->OnScroll = TScrollEvent::Closure([this](TObject*, TScrollCode code, int& pos) {
            scrolls.push_back({code, pos});
            if (clampAt >= 0 && pos > clampAt) pos = clampAt;
        });
        bar->OnChange = Note("change");
    }
    TScrollBar* bar = nullptr;
    std::vector<std::pair<TScrollCode, int>> scrolls;
    int clampAt = -1;
};

TEST_F(TScrollBarTest, SetParamsAndPageSizeRefuseABadRangeAndChangeNothing) {
    bar->SetParams(10, 0, 100);
    bar->SetPageSize(20);
    struct Case {
        const char* name;
        std::function<void()> call;
        bool refused;
    } cases[] = {
        {"min above max", [&] { bar->SetParams(5, 50, 40); }, true},
        {"range shorter than the page", [&] { bar->SetParams(5, 0, 18); }, true},
        {"range as long as the page", [&] { bar->SetParams(5, 0, 19); }, false},
        {"page longer than the range", [&] { bar->SetPageSize(102); }, true},
        {"negative page", [&] { bar->SetPageSize(-1); }, true},
        {"max below min", [&] { bar->SetMax(-1); }, true},
    };
    // Each case starts again from position 10, range 0 to 100 and page 20, so a refused call must
    // leave all four values as they were. The range 0 to 18 holds 19 positions, fewer than the
    // page of 20; 0 to 19 holds exactly 20; and a page of 102 exceeds the 101 positions of 0 to
    // 100.
    for (const Case& c : cases) {
        bar->SetParams(10, 0, 100);
        bar->SetPageSize(20);
        if (c.refused) {
            EXPECT_THROW(c.call(), EInvalidOperation) << c.name;
            EXPECT_EQ(bar->Min(), 0) << c.name;
            EXPECT_EQ(bar->Max(), 100) << c.name;
            EXPECT_EQ(bar->PageSize(), 20) << c.name;
            EXPECT_EQ(bar->Position(), 10) << c.name;
        } else {
            EXPECT_NO_THROW(c.call()) << c.name;
        }
    }
    // Positions outside the range are clamped, and only a real change is reported.
    log.clear();
    // 500 is clamped to 100, which is one change from 10; setting 100 again changes nothing; -3 is
    // clamped to 0, which is the second change.
    bar->SetParams(500, 0, 100);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetPosition(100);
    bar->SetPosition(-3);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"change", "change"}));
}

TEST_F(TScrollBarTest, ArrowsAndPageAreasScrollAndRepeatWhileHeld) {
    bar->SetParams(0, 0, 100);
    bar->SetSmallChange(2);
    bar->SetLargeChange(10);
    // x 195 lies in the right arrow (180 to 200); one click moves by the small change of 2 and
    // then ends the scroll.
    Headless::Click(At(*bar, 195, 10)); // right arrow
    Headless::Pump();
    EXPECT_EQ(bar->Position(), 2);
    EXPECT_EQ(scrolls, (std::vector<std::pair<TScrollCode, int>>{{scLineDown, 2}, {scEndScroll, 2}}));

    // Held on the page area right of the thumb: a page at once, then every 50 ms after 400 ms
    // until the thumb reaches the mouse.
    scrolls.clear();
    clock.Advance(1000);
    // x 120 lies right of the thumb: the press moves one page at once (2 to 12), the first repeat
    // comes at 400 ms (22), and the repeats every 50 ms after that stop at 62, where the thumb
    // reaches the mouse.
    Headless::MouseDown(At(*bar, 120, 10));
    Headless::Pump();
    EXPECT_EQ(bar->Position(), 12);
    Headless::AdvanceTime(400);
    EXPECT_EQ(bar->Position(), 22);
    Headless::AdvanceTime(500);
    EXPECT_EQ(bar->Position(), 62) << "stops under the mouse";
    Headless::MouseUp(At(*bar, 120, 10));
    Headless::Pump();
    EXPECT_EQ(scrolls.back().first, scEndScroll);
    // After the release, more time brings no further repeats.
    Headless::AdvanceTime(500);
    EXPECT_EQ(bar->Position(), 62);
}

TEST_F(TScrollBarTest, DraggingTheThumbTracksAndOnScrollMayChangeThePosition) {
    bar->SetParams(0, 0, 99);
    // With range 0 to 99 and page 10 the top position is 90. The thumb is 16 wide, so it can
    // travel 144 pixels; a move of 72 pixels, half of that, gives position 45 and puts the thumb's
    // left edge at 20 + 72 = 92.
    bar->SetPageSize(10); // positions 0..90 along a free track of 160 - 16 pixels
    TRect thumb = bar->ThumbRect();
    EXPECT_EQ(thumb, (TRect{20, 0, 36, 20}));
    Headless::MouseDown(At(*bar, 25, 10));
    Headless::MouseMove(At(*bar, 25 + 72, 10));
    Headless::Pump();
    EXPECT_EQ(bar->Position(), 45);
    EXPECT_EQ(bar->ThumbRect().Left, 92);
    // The handler records a position before it clamps it, so the track entry shows 90 while the
    // final position becomes 80.
    clampAt = 80;
    Headless::MouseMove(At(*bar, 400, 10)); // far past the end
    Headless::MouseUp(At(*bar, 400, 10));
    Headless::Pump();
    EXPECT_EQ(bar->Position(), 80);
    EXPECT_EQ(scrolls, (std::vector<std::pair<TScrollCode, int>>{
                           {scTrack, 45}, {scTrack, 90}, {scPosition, 80}, {scEndScroll, 80}}));
}

TEST_F(TScrollBarTest, AVerticalBarScrollsWithTheKeys) {
    // Switching to vertical swaps the width and height.
    bar->SetKind(sbVertical);
    EXPECT_EQ(bar->Width(), 20);
    EXPECT_EQ(bar->Height(), 200);
    bar->SetParams(50, 0, 100);
    bar->SetFocus();
    // Down moves by 1 and Home goes to the minimum.
    Headless::Press(VK_DOWN);
    Headless::Pump();
    EXPECT_EQ(bar->Position(), 51);
    Headless::Press(VK_HOME);
    Headless::Pump();
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(TScrollBarTest, FreeingTheBarWhileAnArrowIsHeldStopsItsRepeat) {
    Headless::MouseDown(At(*bar, 195, 10));
    Headless::Pump();
    // The bar is freed while its arrow is held; the time that follows must fire no repeat on it,
    // and the capture control must end up cleared.
    delete bar;
    Headless::AdvanceTime(1000);
    Headless::MouseUp(At(*form, 5, 5));
    Headless::Pump();
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

} // namespace
} // namespace kv::test
