/*
 * Tests TXYSizer, a 5 x 5 black handle that the mouse drags inside its parent. While it is
 * dragged, the handle follows the mouse and shows a horizontal and a vertical guide panel through
 * the mouse point. On release it hides the guides and reports the whole move through OnResize,
 * without moving back. The mouse is kept inside a rectangle 5 pixels in from the parent's edges,
 * which LeftMargin and BottomMargin can narrow further.
 */
#include "paint/TXYSizer.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

// A 300 x 200 panel on the form with the sizer's handle at (100, 100).
class XYSizerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        area = new TPanel(form.get());
        area->SetParent(form.get());
        area->SetBevelOuter(bvNone);
        area->SetBounds(10, 10, 300, 200);
        // Owned by the form but parented to the area, so its bounds are in the area's coordinates.
        sizer = new TXYSizer(form.get());
        sizer->SetParent(area);
        sizer->SetBounds(100, 100, sizer->Width(), sizer->Height());
        // Every report is kept, so tests can count them and read the last one.
        sizer->OnResize =
            TOnResize::Closure([this](TXYSizer*, const TPoint& moved) { reported.push_back(moved); });
        Headless::Pump();
    }

    // A point of the area, on the screen.
    TPoint InArea(int x, int y) const { return At(*area, x, y); }
    void Press(TPoint p) {
        Headless::MouseDown(p);
        Headless::Pump();
    }
    void Move(TPoint p) {
        Headless::MouseMove(p);
        Headless::Pump();
    }
    void Release(TPoint p) {
        Headless::MouseUp(p);
        Headless::Pump();
    }

    TPanel* area = nullptr;
    TXYSizer* sizer = nullptr;
    std::vector<TPoint> reported;
};

TEST_F(XYSizerTest, IsAFiveByFiveBlackHandle) {
    EXPECT_EQ(sizer->Width(), 5);
    EXPECT_EQ(sizer->Height(), 5);
    for (TPoint p : {TPoint{0, 0}, TPoint{4, 4}, TPoint{2, 3}})
        EXPECT_EQ(Headless::PixelAt(sizer->Handle(), p), 0u);
}

TEST_F(XYSizerTest, ReportsHowFarItWasDraggedAndShowsGuidesMeanwhile) {
    // Grabbed at (2,2) of the handle, so the mouse at (112,98) puts the handle's corner at
    // (110,96). The guides are 2 pixels thick and run 5 pixels in from the area's edges. The
    // release reports (112-102, 98-102), which is (10,-4).
    Press(InArea(102, 102)); // the grab point is (2, 2) of the handle
    Move(InArea(107, 100));
    Move(InArea(112, 98));
    EXPECT_EQ(sizer->BoundsRect(), (TRect{110, 96, 115, 101}));
    TPanel* h = sizer->HorizontalGuide();
    TPanel* v = sizer->VerticalGuide();
    EXPECT_TRUE(h->Visible());
    EXPECT_TRUE(v->Visible());
    EXPECT_EQ(h->Parent(), area);
    EXPECT_EQ(h->BoundsRect(), (TRect{5, 98, 295, 100}));
    EXPECT_EQ(v->BoundsRect(), (TRect{112, 5, 114, 195}));

    Release(InArea(112, 98));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (TPoint{10, -4}));
    EXPECT_FALSE(h->Visible());
    EXPECT_FALSE(v->Visible());
    EXPECT_EQ(sizer->Left(), 110) << "the owner places the handle again, not the handle itself";
}

TEST_F(XYSizerTest, TheMouseCannotLeaveTheMarginRectangle) {
    struct Case {
        TPoint mouse; // in the area
        bool moves;
    };
    for (Case c : {Case{{5, 50}, true}, Case{{4, 50}, false}, Case{{294, 50}, true}, Case{{295, 50}, false},
                   Case{{50, 5}, true}, Case{{50, 4}, false}, Case{{50, 194}, true}, Case{{50, 195}, false},
                   Case{{-20, 300}, false}}) {
        // Put back at (100,100) for each case, because a release leaves the handle where it was
        // dragged.
        sizer->SetBounds(100, 100, 5, 5);
        Press(InArea(102, 102));
        Move(InArea(c.mouse.X, c.mouse.Y));
        // A move outside the rectangle is refused outright and a zero move is reported; a move
        // inside puts the corner at the mouse point less the grab offset.
        const TPoint expected = c.moves ? c.mouse - TPoint{2, 2} : TPoint{100, 100};
        EXPECT_EQ(sizer->BoundsRect().TopLeft(), expected) << c.mouse.X << "," << c.mouse.Y;
        Release(InArea(c.mouse.X, c.mouse.Y));
        EXPECT_EQ(reported.back(), (expected - TPoint{100, 100}));
    }
}

TEST_F(XYSizerTest, OtherMarginsNarrowTheRectangle) {
    sizer->LeftMargin = 50;
    sizer->BottomMargin = 40;
    Press(InArea(102, 102));
    // 49 lies left of the 50-pixel left margin and 160 lies on the 40-pixel bottom margin (200 -
    // 40), so both moves are refused; (60,159) is allowed and puts the corner at (58,157).
    Move(InArea(49, 120));
    Move(InArea(60, 160));
    EXPECT_EQ(sizer->BoundsRect().TopLeft(), (TPoint{100, 100}));
    Move(InArea(60, 159));
    EXPECT_EQ(sizer->BoundsRect().TopLeft(), (TPoint{58, 157}));
    Release(InArea(60, 159));
}

} // namespace
} // namespace kv::test
