// What the grid view draws, probed on its pixels and on the recording DC.
// Columns are 80 pixels wide and rows 20 high, under a 20-pixel header row.
#include "grid/TBabGridView_Custom.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/RecordingDC.h"
#include "tests/grid/GridViewFixture.h"

namespace kv::test {
namespace {

// Unlike the input tests, the view starts without the focus. Tests that need the focused look call
// Focus() themselves.
class GridViewPaintTest : public GridViewTest {
protected:
    void SetUp() override {
        GridViewTest::SetUp();
        Fill(4, 1000);
    }
    // Invalidates the whole view so the pump repaints everything, not only what changed.
    void Paint() {
        view->Invalidate();
        Headless::Pump();
    }
    // The primitives of a print at the given scale.
    std::vector<RecordedPrimitive> Print(double scale) {
        // The recording DC keeps each drawing call as a primitive, so the test can check what a
        // print draws without reading pixels.
        HDC dc = CreateRecordingDC();
        view->PaintToHdc(dc, 0, 0, scale, scale, true);
        auto primitives = dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives();
        DeleteDC(dc);
        return primitives;
    }
};

// Column 1's header spans x 80 to 159 and y 0 to 19. The lit edges are at x 81 and y 1, and the
// shadowed edges at x 159 and y 19.
TEST_F(GridViewPaintTest, HeaderCellsAreRaisedButtonFaces) {
    Paint();
    EXPECT_EQ(Pixel(150, 10), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(120, 1), Rgb(clBtnHighlight)) << "top edge";
    EXPECT_EQ(Pixel(81, 10), Rgb(clBtnHighlight)) << "left edge";
    EXPECT_EQ(Pixel(120, 19), Rgb(clBtnShadow)) << "bottom edge";
    EXPECT_EQ(Pixel(159, 10), Rgb(clBtnShadow)) << "right edge";
}

// The blue channel below 0x80 counts a pixel as dark. More than ten dark pixels in the content of
// row 2, column 1 show that its text was drawn.
TEST_F(GridViewPaintTest, DataCellsShowGridLinesAndText) {
    Paint();
    EXPECT_EQ(Pixel(80, 50), Rgb(clBtnFace)) << "the right edge of a cell";
    EXPECT_EQ(Pixel(120, 50), Rgb(clWindow));
    int dark = 0;
    for (int x = 82; x < 110; ++x)
        for (int y = 42; y < 58; ++y)
            if ((Pixel(x, y) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 10) << "the text r2 c1";
}

// The highlight starts at y 40, the row's top line, one pixel above the content at y 41.
TEST_F(GridViewPaintTest, SelectionIsHighlightedWhileFocusedAndFaceOtherwise) {
    Cell(1, 2)->SetSelected(true);
    Paint();
    EXPECT_EQ(Pixel(150, 50), Rgb(clBtnFace)) << "without the focus";
    Focus();
    Paint();
    EXPECT_EQ(Pixel(150, 50), Rgb(clHighlight));
    EXPECT_EQ(Pixel(150, 40), Rgb(clHighlight)) << "the highlight reaches one pixel up";
}

// Row 2 holds "True" and draws a tick, while row 3 holds "no" and draws an empty box.
TEST_F(GridViewPaintTest, CheckBoxCellsShowABoxAndATick) {
    for (int row : {2, 3}) {
        auto* data = static_cast<TBabSimpleCellStringData*>(Cell(2, row)->Data());
        data->IsBool = true;
        data->SetText(row == 2 ? "True" : "no");
    }
    Paint();
    // Content of (2,2) starts at (162,42); the box at (163,45) to (174,56).
    EXPECT_EQ(Pixel(170, 45), Rgb(cl3DDkShadow)) << "top edge";
    EXPECT_EQ(Pixel(174, 50), Rgb(cl3DLight)) << "right edge";
    EXPECT_EQ(Pixel(170, 46), Rgb(cl3DDkShadow)) << "inner top edge";
    EXPECT_EQ(Pixel(166, 50), Rgb(clBlack)) << "the tick's short stroke";
    EXPECT_EQ(Pixel(172, 48), Rgb(clBlack)) << "the tick's long stroke";
    EXPECT_EQ(Pixel(171, 47), Rgb(clWindow)) << "inside the box";
    EXPECT_EQ(Pixel(166, 70), Rgb(clWindow)) << "not ticked";
    EXPECT_EQ(Pixel(170, 65), Rgb(cl3DDkShadow));
}

// The second argument picks the direction: false gives the upward triangle and true the downward
// one, both centred at (75, 10).
TEST_F(GridViewPaintTest, SortArrowsPointUpAndDown) {
    view->SetSortCell(Cell(0, 0), false);
    Paint();
    // Content (2,2)-(78,18): X 75, Y 10.
    EXPECT_EQ(Pixel(70, 13), Rgb(clWhite)) << "base of the upward triangle";
    EXPECT_EQ(Pixel(71, 7), Rgb(cl3DDkShadow)) << "its left side";
    view->SetSortCell(Cell(0, 0), true);
    Paint();
    EXPECT_EQ(Pixel(70, 7), Rgb(cl3DDkShadow)) << "top of the downward triangle";
    EXPECT_EQ(Pixel(72, 13), Rgb(clWhite)) << "its right side";
}

// Column 0 holds the tree buttons. Only row 1 is non-terminal and shows a box. Row 2 is inset one
// level with Cell(0, 1) as its parent, which puts the silver connector lines between them.
class TreePaintTest : public GridViewPaintTest {
protected:
    void SetUp() override {
        GridViewPaintTest::SetUp();
        view->OnIsTreeButtonCell = TOnCellBooleanEvent::Closure(
            [](TBabGridView_Custom*, TBabCell* c) { return c->ColIndex() == 0; });
        view->OnIsButtonTerminal = TOnCellBooleanEvent::Closure(
            [](TBabGridView_Custom*, TBabCell* c) { return c->RowIndex() != 1; });
        view->OnCellInset = TOnCellInset::Closure(
            [](TBabGridView_Custom*, TBabCell* c) { return c->RowIndex() == 2 ? 1 : 0; });
        view->OnGetParentButtonCell = TOnCellGetCellEvent::Closure(
            [this](TBabGridView_Custom*, TBabCell* c) { return c->RowIndex() == 2 ? Cell(0, 1) : nullptr; });
    }
};

TEST_F(TreePaintTest, ButtonsAndSilverLines) {
    Paint();
    // Row 1: button rectangle (1,21)-(16,39), box (3,25)-(12,34).
    EXPECT_EQ(Pixel(3, 28), Rgb(clGray)) << "the box frame";
    EXPECT_EQ(Pixel(5, 27), Rgb(clWhite)) << "inside the box";
    EXPECT_EQ(Pixel(6, 29), Rgb(clBlack)) << "the bar";
    EXPECT_EQ(Pixel(7, 31), Rgb(clBlack)) << "the upright of a collapsed button";
    // Row 2 is indented one level: centre (22,49), parent centre at y 29.
    EXPECT_EQ(Pixel(22, 45), Rgb(clSilver));
    EXPECT_EQ(Pixel(28, 49), Rgb(clSilver));
    // The test expects one painted button cell fewer than the visible rows.
    EXPECT_EQ(view->PaintedButtonCells().size(), view->Root().YAxis().VisibleItems().size() - 1);
    view->OnIsButtonExpanded =
        TOnCellBooleanEvent::Closure([](TBabGridView_Custom*, TBabCell*) { return true; });
    Paint();
    EXPECT_EQ(Pixel(7, 31), Rgb(clWhite)) << "an expanded button has no upright";
}

// A frame on the bottom and left replaces the cell's grid lines. Its rectangle is the content
// (82,42)-(158,58) widened by one, so the left line falls at x 80 and 81.
TEST_F(GridViewPaintTest, LayoutFramesReplaceGridLines) {
    TLayoutProp frame;
    frame.FrameOptionsUse = true;
    frame.FrameOptions = {foBottom, foLeft};
    frame.FrameKind = fk3d;
    frame.FrameColor = clRed;
    Cell(1, 2)->LayoutProp = &frame;
    Paint();
    // Frame rectangle = content (82,42)-(158,58) widened by 1.
    EXPECT_EQ(Pixel(120, 59), Rgb(clRed));
    EXPECT_EQ(Pixel(120, 58), Rgb(clRed)) << "the second line of a 3D frame keeps full red";
    EXPECT_EQ(Pixel(81, 50), Rgb(clRed));
    EXPECT_EQ(Pixel(80, 50), Rgb(clRed));
    EXPECT_EQ(Pixel(160, 50), Rgb(clWindow)) << "no grid line of its own";
    EXPECT_EQ(Pixel(240, 50), Rgb(clBtnFace)) << "the next cell keeps its line";
}

// The expected values grow each channel by a quarter and cap it at 0xFF. For example, 0x40 becomes
// 0x50 and 0x80 becomes 0xA0, red stays full, and black stays 0.
TEST(LayoutPropTest, ThreeDFrameColoursLightenEachChannel) {
    struct Case {
        TColor in, out;
    };
    for (Case c : {Case{clRed, clRed}, Case{0x404040, 0x505050}, Case{0x000080, 0x0000A0},
                   Case{clBlack, clBlack}, Case{clBtnFace, static_cast<TColor>(RGB(0xFF, 0xFF, 0xFA))}}) {
        EXPECT_EQ(TLayoutProp::LightenedFrameColor(c.in), c.out) << std::hex << c.in;
    }
}

// DT_NOPREFIX comes with every layout flag. A WindowsFlags value replaces the computed flags, so
// that case gives DT_SINGLELINE alone.
TEST(LayoutPropTest, TextFlagsFollowTheLayout) {
    struct Case {
        void (*set)(TLayoutProp&);
        uint32_t flags;
    };
    const Case cases[] = {
        {[](TLayoutProp&) {}, DT_NOPREFIX},
        {[](TLayoutProp& l) { l.WrapTextAndFit = true; }, DT_NOPREFIX | DT_WORDBREAK},
        {[](TLayoutProp& l) { l.HorzAlignRight = true; }, DT_NOPREFIX | DT_RIGHT},
        {[](TLayoutProp& l) { l.HorzAlignCenter = true; }, DT_NOPREFIX | DT_CENTER},
        {[](TLayoutProp& l) { l.VertAlignCenter = true; }, DT_NOPREFIX | DT_VCENTER},
        {[](TLayoutProp& l) { l.EndEllipsis = true; }, DT_NOPREFIX | DT_END_ELLIPSIS},
        {[](TLayoutProp& l) { l.WindowsFlags = DT_SINGLELINE; }, DT_SINGLELINE},
    };
    for (const Case& c : cases) {
        TLayoutProp layout;
        c.set(layout);
        EXPECT_EQ(layout.TextFlags(), c.flags);
    }
}

// The cell's dotted rectangle lies on y 40, the content's top widened by 2, and appears only while
// the view is focused. The grid's own rectangle runs down x 1. Clearing FocusRect_Cell drops the
// cell's rectangle.
TEST_F(GridViewPaintTest, FocusRectanglesOnTheCellAndTheGrid) {
    view->Root().SetFocusedCell(Cell(1, 2));
    Paint();
    auto dotted = [&](int y, int x0, int x1) {
        int changed = 0;
        for (int x = x0; x < x1; ++x)
            if (Pixel(x, y) != Rgb(clWindow)) ++changed;
        return changed;
    };
    EXPECT_EQ(dotted(40, 84, 156), 0) << "no focus, no rectangle";
    Focus();
    Headless::Pump();
    EXPECT_GT(dotted(40, 84, 156), 20) << "the cell's, around its content widened by 2";
    int left = 0;
    for (int y = 30; y < 200; ++y)
        if (Pixel(1, y) != Rgb(clWindow)) ++left;
    EXPECT_GT(left, 50) << "the grid's, inside its edge";
    view->FocusRect_Cell = false;
    Paint();
    EXPECT_EQ(dotted(40, 84, 156), 0);
}

// A print must draw no focus rectangle, no highlight fill and no tree buttons. The cell doubles to
// (160,120)-(320,160), but its inset stays 2 pixels, which gives the text rectangle
// (162,122)-(318,158).
TEST_F(GridViewPaintTest, APrintAtScaleTwoDoublesTheCellsWithoutScreenMarks) {
    Focus();
    view->Root().SetFocusedCell(Cell(1, 3));
    Cell(1, 3)->SetSelected(true);
    view->OnIsTreeButtonCell =
        TOnCellBooleanEvent::Closure([](TBabGridView_Custom*, TBabCell* c) { return c->ColIndex() == 0; });
    view->OnIsButtonTerminal =
        TOnCellBooleanEvent::Closure([](TBabGridView_Custom*, TBabCell*) { return false; });
    Paint();
    auto primitives = Print(2.0);
    const RecordedPrimitive* text = nullptr;
    for (const auto& p : primitives) {
        EXPECT_NE(p.type, PrimitiveType::DrawFocusRect);
        if (p.type == PrimitiveType::FillRect) {
            EXPECT_NE(p.brush.lbColor, ColorToRGB(clHighlight)) << Describe(p);
        }
        if (p.type == PrimitiveType::DrawText && p.text == "r3 c1") text = &p;
    }
    ASSERT_NE(text, nullptr);
    // On screen the cell is (80,60)-(160,80), its content (82,62)-(158,78).
    EXPECT_EQ(text->rect, (TRect{162, 122, 318, 158}));
    EXPECT_EQ(text->flags, DT_NOPREFIX);
    EXPECT_TRUE(view->PaintedButtonCells().empty()) << "no tree buttons on paper";
}

} // namespace
} // namespace kv::test
