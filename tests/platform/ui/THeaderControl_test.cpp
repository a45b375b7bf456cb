/*
 * Tests THeaderControl through CountingHeader, which counts calls to SectionsChanged and passes
 * each one on to the base class. The fixture makes a header 300 wide with sections of 50, 60 and
 * 70, so the borders between sections fall at x 50, 110 and 180, and it records the index and
 * width of each section that OnSectionResize reports. Drag presses at one x, moves halfway and
 * samples section 1's width into tracked, then moves to the end point and releases. The tests
 * cover insert and delete, border drags, hit testing of borders, update brackets and painting.
 */
#include "platform/ui/THeaderControl.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class CountingHeader : public THeaderControl {
public:
    using THeaderControl::THeaderControl;
    int changes = 0;

protected:
    void SectionsChanged() override {
        ++changes;
        // The override passes the call on, so the base control still does its own handling of the
        // change.
        THeaderControl::SectionsChanged();
    }
};

// A header 300 wide with sections of 50, 60 and 70 pixels.
class HeaderControlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        header = new CountingHeader(form.get());
        header->SetParent(form.get());
        header->SetBounds(10, 10, 300, THeaderControl::DefaultHeight);
        for (int w : {50, 60, 70})
            header->Sections().Add()->SetWidth(w);
        header->OnSectionResize = TSectionNotifyEvent::Closure([this](THeaderControl*, THeaderSection* s) {
            resized.push_back({s->Index(), s->Width()});
        });
        Headless::Pump();
        // The count is reset after setup so that only a test's own changes are counted.
        header->changes = 0;
    }
    void Drag(int from, int to) {
        Headless::MouseDown(At(*header, from, 5));
        Headless::Pump();
        Headless::MouseMove(At(*header, (from + to) / 2, 5));
        Headless::Pump();
        // The width is sampled mid-drag to show that the section follows the mouse before the
        // release.
        tracked = header->Sections().Items(1)->Width();
        Headless::MouseMove(At(*header, to, 5));
        Headless::MouseUp(At(*header, to, 5));
        Headless::Pump();
    }
    std::vector<int> Widths() const {
        std::vector<int> w;
        for (int i = 0; i < header->Sections().Count(); ++i)
            w.push_back(header->Sections().Items(i)->Width());
        return w;
    }

    CountingHeader* header = nullptr;
    std::vector<std::pair<int, int>> resized;
    int tracked = 0;
};

TEST_F(HeaderControlTest, SectionsKeepTheirIndexAndPlaceThroughInsertAndDelete) {
    THeaderSections& s = header->Sections();
    s.Insert(1)->SetWidth(0);
    EXPECT_EQ(Widths(), (std::vector<int>{50, 0, 60, 70}));
    EXPECT_EQ(s.Items(2)->Index(), 2);
    // Section 2's left edge is 50 + 0: a section 0 wide adds nothing to the sections after it.
    EXPECT_EQ(s.Items(2)->Left(), 50) << "a section 0 wide takes no room";
    s.Delete(0);
    EXPECT_EQ(Widths(), (std::vector<int>{0, 60, 70}));
    EXPECT_EQ(s.Items(2)->Left(), 60);
    EXPECT_THROW(s.Items(3), EListError);
    EXPECT_THROW(s.Delete(-1), EListError);
    EXPECT_THROW(s.Insert(4), EListError);
    // A negative width throws, and the section keeps its width of 0.
    EXPECT_THROW(s.Items(0)->SetWidth(-1), EInvalidArgument);
    EXPECT_EQ(s.Items(0)->Width(), 0);
}

TEST_F(HeaderControlTest, ABorderDragReportsTheNewWidthOnceWhenItEnds) {
    struct Case {
        int from, to, width; // press near the border 1|2 at x 110, release at to
    };
    // Worked cases: a press at the border (110) released at 150 gives 60 + 40 = 100; a press at
    // 108 gives 60 + (150 - 108) = 102; a press at 112 released at 40 would give 60 - 72, which
    // ends at 0.
    for (Case c : {Case{110, 150, 100}, Case{108, 150, 102}, Case{112, 40, 0}}) {
        // The trace packs both points into one number, for example 110150.
        SCOPED_TRACE(c.from * 1000 + c.to);
        header->Sections().Items(1)->SetWidth(60);
        resized.clear();
        Drag(c.from, c.to);
        EXPECT_NE(tracked, 60) << "the section follows the mouse while dragged";
        ASSERT_EQ(resized.size(), 1u);
        EXPECT_EQ(resized[0], std::make_pair(1, c.width));
        EXPECT_EQ(header->Sections().Items(1)->Width(), c.width);
    }
}

TEST_F(HeaderControlTest, APressAwayFromABorderResizesNothing) {
    // x 80 is 30 pixels from both the border at 50 and the border at 110, so the press starts no
    // resize.
    Drag(80, 140);
    EXPECT_TRUE(resized.empty());
    EXPECT_EQ(Widths(), (std::vector<int>{50, 60, 70}));
}

TEST_F(HeaderControlTest, BordersWithinReachAndNotAtTheLeftEdge) {
    header->Sections().Insert(0)->SetWidth(0); // scrolled away
    struct Case {
        int x, border;
    };
    for (Case c : {Case{0, -1}, Case{2, -1}, Case{47, 1}, Case{52, 1}, Case{53, -1}, Case{111, 2},
                   Case{181, 3}, Case{250, -1}}) {
        // With the new empty section at index 0, the border at x 0 is never reported. A border
        // counts from 3 pixels to its left to 2 pixels to its right (47 and 52 find border 1, 53
        // finds none), and 250 lies past the last section.
        EXPECT_EQ(header->BorderAt(c.x), c.border) << c.x;
    }
}

TEST_F(HeaderControlTest, TheSectionsBracketTellsOnceWhenItCloses) {
    THeaderSections& s = header->Sections();
    // Inside nested brackets the width change and the added section produce no notice; only
    // closing the outer bracket sends a single SectionsChanged.
    s.BeginUpdate();
    s.BeginUpdate();
    s.Items(0)->SetWidth(10);
    s.Add()->SetText("x");
    s.EndUpdate();
    EXPECT_EQ(header->changes, 0);
    s.EndUpdate();
    EXPECT_EQ(header->changes, 1);
    s.EndUpdate(); // an unmatched end changes nothing
    EXPECT_EQ(header->changes, 1);
    s.Items(0)->SetWidth(10);
    EXPECT_EQ(header->changes, 1) << "an unchanged width is no change";
}

TEST_F(HeaderControlTest, PaintsRaisedSectionsWithTheirBorders) {
    Headless::Pump();
    HWND h = header->Handle();
    // Section 0 ends at x 49 with a shadow edge, section 1 starts at 50 with a highlight edge, and
    // x 52 is inside its face.
    EXPECT_EQ(Headless::PixelAt(h, {49, 8}), Rgb(clBtnShadow)) << "right edge of section 0";
    EXPECT_EQ(Headless::PixelAt(h, {50, 8}), Rgb(clBtnHighlight)) << "left edge of section 1";
    EXPECT_EQ(Headless::PixelAt(h, {52, 8}), Rgb(clBtnFace));
}

} // namespace
} // namespace kv::test
