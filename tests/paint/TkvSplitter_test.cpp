/*
 * Tests a splitter placed between an aligned target panel and a client panel on a headless form,
 * using synthetic mouse presses, moves and releases and checking the target's size, the splitter's
 * Sizing state, the OnMoved notes and the form's pixels. Each test lays out the form with Build,
 * takes a screen point on the splitter with Grab, then calls Drag and Release, which pump messages
 * after every input so the checks see their effect. Table-driven tests call SetUp and TearDown for
 * each case so that every case starts on a fresh form.
 */
#include "paint/TkvSplitter.h"

#include <vector>

#include "platform/ui/TPanel.h"
#include "platform/win/Cursors.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

// A form of 400 x 300 with a target panel on one side, the splitter next to
// it and a client panel filling the rest.
class SplitterTest : public UiTest {
protected:
    // Alignment is held off until all three controls exist so that they are laid out in one pass;
    // the places given before it decide the order, e.g. for alLeft the target at x 0 comes before
    // the splitter at x 300. targetSize is given as both width and height, and only the side's
    // dimension matters once aligned.
    void Build(TAlign align, int targetSize, TResizeStyle style = rsPattern) {
        form->DisableAlign();
        target = new TPanel(form.get());
        target->SetParent(form.get());
        // Alignment orders the controls of one side by their places: the
        // target goes to the edge, the splitter next to it.
        const bool farSide = align == alRight || align == alBottom;
        target->SetBounds(farSide ? 390 : 0, farSide ? 290 : 0, targetSize, targetSize);
        target->SetAlign(align);
        splitter = new TkvSplitter(form.get());
        splitter->SetParent(form.get());
        splitter->SetAlign(align);
        splitter->SetResizeStyle(style);
        splitter->SetBounds(farSide ? 0 : 300, farSide ? 0 : 290, 3, 3);
        rest = new TPanel(form.get());
        rest->SetParent(form.get());
        rest->SetAlign(alClient);
        form->EnableAlign();
        // The tests read these notes back through log, so OnMoved must be hooked before any drag.
        splitter->OnMoved = Note("moved");
        Headless::Pump();
    }

    // A point on the splitter's middle, on the screen.
    TPoint Grab() const { return At(*splitter, splitter->Width() / 2, splitter->Height() / 2); }

    // No release here, so tests can inspect the state in the middle of a drag.
    void Drag(TPoint from, std::vector<TPoint> moves) {
        Headless::MouseDown(from);
        Headless::Pump();
        for (TPoint p : moves)
            Move(p);
    }
    void Move(TPoint to) {
        Headless::MouseMove(to);
        Headless::Pump();
    }
    void Release(TPoint at) {
        Headless::MouseUp(at);
        Headless::Pump();
    }

    // Follows the splitter's current Align, so it stays right after a test changes the side.
    int TargetSize() const {
        return splitter->Align() == alLeft || splitter->Align() == alRight ? target->Width()
                                                                           : target->Height();
    }

    // Row-major: the pixel at (x, y) is at index y * ClientWidth + x, which Changed relies on.
    std::vector<uint32_t> FormPixels() const {
        std::vector<uint32_t> pixels;
        HWND hwnd = form->Handle();
        for (int y = 0; y < form->ClientHeight(); ++y)
            for (int x = 0; x < form->ClientWidth(); ++x)
                pixels.push_back(Headless::PixelAt(hwnd, {x, y}));
        return pixels;
    }
    // How many form pixels differ from before inside r, and outside it.
    std::pair<int, int> Changed(const std::vector<uint32_t>& before, const TRect& r) const {
        // before must come from a form of the same size; e.g. with width 400, index 401 is read as
        // (1, 1).
        const std::vector<uint32_t> now = FormPixels();
        int inside = 0, outside = 0;
        const int w = form->ClientWidth();
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] == before[i]) continue;
            (r.Contains({int(i % w), int(i / w)}) ? inside : outside)++;
        }
        return {inside, outside};
    }

    TPanel* target = nullptr;
    TkvSplitter* splitter = nullptr;
    TPanel* rest = nullptr;
};

TEST_F(SplitterTest, DraggingResizesTheControlOnTheAlignedSide) {
    struct Case {
        TAlign align;
        TPoint drag;
        int expected;
        TRect targetBounds;
    };
    // Targets start at 200 wide or 100 high; e.g. alRight 200 dragged 30 left grows to 230, from x
    // 170 to 400, and alBottom 100 dragged 20 down shrinks to 80, from y 220. The Y of 7 in the
    // second case does not affect a vertical splitter.
    for (Case c : {
             Case{alLeft, {-30, 0}, 170, {0, 0, 170, 300}},
             Case{alLeft, {45, 7}, 245, {0, 0, 245, 300}},
             Case{alRight, {-30, 0}, 230, {170, 0, 400, 300}},
             Case{alTop, {0, 20}, 120, {0, 0, 400, 120}},
             Case{alBottom, {0, 20}, 80, {0, 220, 400, 300}},
         }) {
        SetUp();
        Build(c.align, c.align == alLeft || c.align == alRight ? 200 : 100);
        const TPoint from = Grab();
        // Two moves, halfway and then the full distance, so the size must not depend on a single
        // step.
        Drag(from, {from + TPoint{c.drag.X / 2, c.drag.Y / 2}, from + c.drag});
        EXPECT_TRUE(splitter->Sizing());
        EXPECT_EQ(TargetSize(), c.align == alLeft || c.align == alRight ? 200 : 100)
            << "the pattern style applies the size only at the release";
        Release(from + c.drag);
        EXPECT_FALSE(splitter->Sizing());
        EXPECT_EQ(TargetSize(), c.expected) << c.align;
        EXPECT_EQ(target->BoundsRect(), c.targetBounds) << c.align;
        TearDown();
    }
}

// MinSize defaults to 30: dragging 180 left from 200 asks for 20, which is offered to OnCanResize
// as 30, and on release the target collapses to 0 instead.
TEST_F(SplitterTest, ADragBelowMinSizeCollapsesTheTargetAndItCanBeOpenedAgain) {
    Build(alLeft, 200);
    std::vector<int> proposed;
    splitter->OnCanResize =
        TSplitterCanResizeEvent::Closure([&](TObject*, int& NewSize, bool&) { proposed.push_back(NewSize); });
    const TPoint from = Grab();
    Drag(from, {from + TPoint{-180, 0}}); // the target would be 20 wide
    EXPECT_EQ(proposed, std::vector<int>{30}) << "sizes below MinSize are proposed as MinSize";
    Release(from + TPoint{-180, 0});
    EXPECT_EQ(target->Width(), 0);
    EXPECT_EQ(splitter->Left(), 0);

    // The collapsed target is still the one the splitter finds.
    const TPoint again = Grab();
    Drag(again, {again + TPoint{100, 0}});
    Release(again + TPoint{100, 0});
    EXPECT_EQ(target->Width(), 100);
}

// Dragging 500 to the right would ask for 700, far beyond the form.
TEST_F(SplitterTest, MaximumLeavesMinSizeForTheOthers) {
    Build(alLeft, 200);
    const TPoint from = Grab();
    Drag(from, {from + TPoint{500, 0}});
    Release(from + TPoint{500, 0});
    // 400 wide, minus MinSize, minus the splitter's own 3 pixels.
    EXPECT_EQ(target->Width(), 400 - 30 - 3);
}

TEST_F(SplitterTest, ARefusedSizeLeavesTheLineAndTheTargetAsTheyWere) {
    Build(alLeft, 200);
    splitter->OnCanResize = TSplitterCanResizeEvent::Closure(
        [](TObject*, int& NewSize, bool& Accept) { Accept = NewSize >= 150; });
    const TPoint from = Grab();
    // 40 to the left gives 160, which the handler accepts, and the drawn line is captured there.
    Drag(from, {from + TPoint{-40, 0}});
    const std::vector<uint32_t> withLineAt160 = FormPixels();
    Move(from + TPoint{-80, 0}); // 120: refused
    EXPECT_EQ(FormPixels(), withLineAt160) << "the line stays where it was";
    Release(from + TPoint{-80, 0});
    EXPECT_EQ(target->Width(), 160) << "the last accepted size is applied";
}

TEST_F(SplitterTest, RefusingEverySizeKeepsTheTarget) {
    Build(alLeft, 200);
    splitter->OnCanResize =
        TSplitterCanResizeEvent::Closure([](TObject*, int&, bool& Accept) { Accept = false; });
    const TPoint from = Grab();
    Drag(from, {from + TPoint{-40, 0}});
    Release(from + TPoint{-40, 0});
    EXPECT_EQ(target->Width(), 200);
}

// All cases end 30 to the left at 170; the log counts applied sizes plus the end of the drag, so
// three live steps under rsUpdate give 4 and a single application at the release gives 2.
TEST_F(SplitterTest, OnMovedReportsEveryAppliedSizeAndTheEndOfTheDrag) {
    struct Case {
        TResizeStyle style;
        std::vector<int> moves;
        size_t expectedMoved;
    };
    for (Case c : {
             Case{rsPattern, {-30}, 2},          // applied at the release, then the end
             Case{rsLine, {-10, -30}, 2},        //
             Case{rsNone, {-10, -30}, 2},        //
             Case{rsUpdate, {-10, -20, -30}, 4}, // each step live, then the end
         }) {
        SetUp();
        Build(alLeft, 200, c.style);
        const TPoint from = Grab();
        std::vector<int> seen;
        // Build's layout may already have added notes; only the drag's notes are counted.
        log.clear();
        Drag(from, {});
        for (int dx : c.moves) {
            Move(from + TPoint{dx, 0});
            seen.push_back(target->Width());
        }
        Release(from + TPoint{c.moves.back(), 0});
        EXPECT_EQ(target->Width(), 170) << c.style;
        EXPECT_EQ(log.size(), c.expectedMoved) << c.style;
        if (c.style == rsUpdate) {
            EXPECT_EQ(seen, (std::vector<int>{190, 180, 170}));
        }
        TearDown();
    }
}

// alClient and alNone leave the splitter with no target on a side, and alNone needs explicit
// bounds so that Grab still lands on it; the right button must not start a drag even with a
// target.
TEST_F(SplitterTest, WithoutATargetOrWithAnotherButtonNothingHappens) {
    struct Case {
        TAlign align;
        MouseButton button;
    };
    for (Case c : {Case{alClient, MouseButton::Left}, Case{alNone, MouseButton::Left},
                   Case{alLeft, MouseButton::Right}}) {
        SetUp();
        Build(alLeft, 200);
        splitter->SetAlign(c.align);
        if (c.align == alNone) splitter->SetBounds(200, 0, 3, 300);
        Headless::Pump();
        log.clear();
        const TRect before = target->BoundsRect();
        const TPoint from = Grab();
        Headless::MouseDown(from, c.button);
        Headless::Pump();
        EXPECT_FALSE(splitter->Sizing());
        Headless::MouseMove(from + TPoint{-30, 0});
        Headless::MouseUp(from + TPoint{-30, 0}, c.button);
        Headless::Pump();
        EXPECT_EQ(target->BoundsRect(), before) << c.align;
        EXPECT_TRUE(log.empty()) << c.align;
        TearDown();
    }
}

TEST_F(SplitterTest, FeedbackInvertsTheParentAndErasingRestoresEveryPixel) {
    for (TResizeStyle style : {rsPattern, rsLine}) {
        SetUp();
        Build(alLeft, 200, style);
        const std::vector<uint32_t> original = FormPixels();
        const TPoint from = Grab();
        // The splitter at x 200 dragged 30 left draws its 3-pixel bar from 170 to 173 on the
        // 300-pixel-high form: 450 changed pixels for the hatch, 900 for the line.
        const TRect barAt170{170, 0, 173, 300};
        Drag(from, {from + TPoint{-30, 0}});
        auto [inside, outside] = Changed(original, barAt170);
        EXPECT_EQ(outside, 0) << style;
        // The hatch inverts every other pixel, the line every pixel.
        EXPECT_EQ(inside, style == rsPattern ? 3 * 300 / 2 : 3 * 300) << style;

        // The bar passes through 140 and back to the start; each earlier bar must be erased, so
        // changes may remain only on the splitter itself.
        Move(from + TPoint{-60, 0});
        Move(from);
        std::tie(inside, outside) = Changed(original, splitter->BoundsRect());
        EXPECT_EQ(outside, 0) << "the bar at 170 and 140 was erased, style " << style;

        // Dragged back where it started and released: the size does not
        // change, so nothing repaints, and the bar's erasure alone restores the pixels.
        Release(from);
        EXPECT_EQ(FormPixels(), original) << style;
        TearDown();
    }
}

TEST_F(SplitterTest, ASizeChangedElsewhereDoesNotHideTheNextDrag) {
    Build(alLeft, 200);
    TPoint from = Grab();
    Drag(from, {from + TPoint{-30, 0}});
    Release(from + TPoint{-30, 0});
    ASSERT_EQ(target->Width(), 170);
    // The expected 170 is 220 minus 50, so the next drag must start from this size and not from
    // the 170 the splitter last applied.
    target->SetWidth(220); // by the program, not the splitter
    Headless::Pump();
    from = Grab();
    Drag(from, {from + TPoint{-50, 0}});
    Release(from + TPoint{-50, 0});
    EXPECT_EQ(target->Width(), 170);
}

TEST_F(SplitterTest, CursorAndDefaults) {
    Build(alLeft, 200);
    EXPECT_EQ(splitter->Cursor(), crHSplit);
    EXPECT_EQ(splitter->MinSize(), 30);
    EXPECT_EQ(splitter->ResizeStyle(), rsPattern);
    EXPECT_EQ(splitter->Width(), 3);
    // Moving to a horizontal side switches the default cursor to the vertical one.
    splitter->SetAlign(alTop);
    EXPECT_EQ(splitter->Cursor(), crVSplit);
    splitter->SetCursor(crHandPoint);
    splitter->SetAlign(alLeft);
    EXPECT_EQ(splitter->Cursor(), crHandPoint) << "a cursor of the program's own stays";
    EXPECT_THROW(splitter->SetMinSize(0), EInvalidArgument);
}

TEST_F(SplitterTest, FreeingTheTargetDuringADragEndsIt) {
    Build(alLeft, 200);
    const TPoint from = Grab();
    Drag(from, {from + TPoint{-30, 0}});
    delete target;
    // Cleared so that nothing later in the test reaches the freed panel.
    target = nullptr;
    Headless::MouseMove(from + TPoint{-40, 0});
    Release(from + TPoint{-40, 0});
    EXPECT_FALSE(splitter->Sizing());
}

// A MinSize that the parent cannot hold: no press, drag or release gives the
// target more room than the parent has.
TEST_F(SplitterTest, AMinSizeLargerThanTheParentNeverOverfillsIt) {
    // 0 is a plain click; 300 drags far past the right edge. With a MinSize of 500 the width must
    // still stay between 0 and 397, the form's 400 minus the splitter's 3.
    for (int dx : {0, -30, 30, 300}) {
        SetUp();
        Build(alLeft, 200);
        splitter->SetMinSize(500);
        const TPoint from = Grab();
        if (dx == 0)
            Drag(from, {}); // a click
        else
            Drag(from, {from + TPoint{dx, 0}});
        Release(from + TPoint{dx, 0});
        EXPECT_GE(target->Width(), 0) << dx;
        EXPECT_LE(target->Width(), form->ClientWidth() - splitter->Width()) << dx;
        EXPECT_FALSE(splitter->Sizing());
        TearDown();
    }
}

TEST_F(SplitterTest, FreeingTheParentDuringADragEndsIt) {
    Build(alLeft, 200, rsPattern);
    const TPoint from = Grab();
    Drag(from, {from + TPoint{-30, 0}});
    form.reset(); // frees the splitter and the target with it
    // The test has no expectations: it passes if input that arrives after the form is gone neither
    // crashes nor touches the freed controls.
    Headless::MouseMove(from + TPoint{-40, 0});
    Headless::MouseUp(from + TPoint{-40, 0});
    Headless::Pump();
}

} // namespace
} // namespace kv::test
