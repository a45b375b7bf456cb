/*
 * Tests a horizontal up-down control 24 by 16 with a maximum of 4. Its OnChangingEx handler
 * records each value it is asked about and refuses the step while refuse is set. ClickArrow clicks
 * the centre of the up or down arrow's rectangle and pumps the event loop. The tests cover single
 * steps within the range, refused steps, a held arrow that repeats, and the vertical layout.
 */
#include "platform/ui/TUpDown.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class UpDownTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        updown = new TUpDown(form.get());
        updown->SetParent(form.get());
        updown->SetOrientation(udHorizontal);
        updown->SetBounds(10, 10, 24, 16);
        updown->SetMax(4);
        updown->OnChangingEx =
            TUDChangingEventEx::Closure([this](TObject*, bool& allow, int v, TUpDownDirection d) {
                asked.push_back(v);
                allow = !refuse;
            });
        Headless::Pump();
    }
    void ClickArrow(bool up) {
        TRect r = up ? updown->UpRect() : updown->DownRect();
        Headless::Click(At(*updown, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        Headless::Pump();
    }
    TUpDown* updown = nullptr;
    std::vector<int> asked;
    bool refuse = false;
};

TEST_F(UpDownTest, ArrowsStepWithinTheRangeAskingFirst) {
    struct Case {
        int increment, start;
        bool up, refused;
        int position;
        std::vector<int> asked;
    };
    // Worked cases: up from 0 by 1 asks for 1 and gets it; down at 0 and up at 4 ask nothing and
    // change nothing; an increment of 3 from 3 asks for 4, the maximum; an increment of -1 makes
    // up go from 2 to 1; a refused step down from 2 asks for 1 and stays at 2.
    for (const Case& c : {Case{1, 0, true, false, 1, {1}}, Case{1, 0, false, false, 0, {}},
                          Case{1, 4, true, false, 4, {}}, Case{3, 3, true, false, 4, {4}},
                          Case{-1, 2, true, false, 1, {1}}, Case{1, 2, false, true, 2, {1}}}) {
        updown->SetIncrement(c.increment);
        updown->SetPosition(c.start);
        refuse = c.refused;
        asked.clear();
        ClickArrow(c.up);
        EXPECT_EQ(updown->Position(), c.position) << c.increment << " " << c.start;
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(UpDownTest, AHeldArrowRepeats) {
    TRect r = updown->UpRect();
    Headless::MouseDown(At(*updown, r.Left + 2, 8));
    Headless::Pump();
    EXPECT_EQ(updown->Position(), 1);
    // The press steps once (to 1), the first repeat after kFirstRepeatDelay steps again (2), and
    // two more repeat delays reach 4.
    Headless::AdvanceTime(TUpDown::kFirstRepeatDelay + 2 * TUpDown::kRepeatDelay);
    EXPECT_EQ(updown->Position(), 4);
    Headless::MouseUp(At(*updown, r.Left + 2, 8));
    Headless::Pump();
    updown->SetPosition(0);
    Headless::AdvanceTime(1000);
    EXPECT_EQ(updown->Position(), 0) << "the repeat stops with the release";
}

TEST_F(UpDownTest, VerticalUpIsTheTopArrow) {
    updown->SetOrientation(udVertical);
    updown->SetBounds(10, 10, 16, 24);
    // In the vertical layout the up arrow is the top half, 0 to 12.
    EXPECT_EQ(updown->UpRect(), (TRect{0, 0, 16, 12}));
    ClickArrow(true);
    EXPECT_EQ(updown->Position(), 1);
    updown->SetPosition(9);
    // A position of 9 is set as 4, the maximum.
    EXPECT_EQ(updown->Position(), 4) << "held within Max";
}

} // namespace
} // namespace kv::test
