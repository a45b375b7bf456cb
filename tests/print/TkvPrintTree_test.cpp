// Printing the Gantt chart with its tree: pages, the start node, expansion.
#include <cctype>

#include "platform/rtl/Math.h"
#include "tests/print/PrintFixture.h"

namespace kv::test {
namespace {

// Uses the print fixture unchanged; each test builds tree rows, calls Paint before it sets up the
// request, and only then calls Print.
class PrintTreeTest : public PrintTest {};

// Sixty top-level rows on pages 500 high split into 25, 25 and 10 rows. Each page starts at the
// row after the last one the previous page showed.
TEST_F(PrintTreeTest, TheTreePaginatesLikeTheGridFromTheNextShownNode) {
    for (int i = 0; i < 60; ++i)
        TreeRow();
    Paint();
    PagesOf(500);
    Print();
    // Rows of 18: 45 + 25 x 18 fits under 500, 45 + 26 x 18 does not.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(RowsDrawn(pages[0]), Names(1, 25));
    EXPECT_EQ(RowsDrawn(pages[1]), Names(26, 50));
    EXPECT_EQ(RowsDrawn(pages[2]), Names(51, 60));
    // usedHeight reflects only the last page: the 45-pixel scale plus its ten rows, 45 + 180 =
    // 225.
    EXPECT_EQ(usedHeight, 45 + 10 * 18);
}

// nodes[9] is the tenth row, so rows 10 to 30 print, 21 of them. usedHeight counts just those
// rows: 45 + 21 × 18 = 423.
TEST_F(PrintTreeTest, AStartNodePrintsFromThereAndOnlyThoseRowsCount) {
    std::vector<TkvDataEntity_Tree*> nodes;
    for (int i = 0; i < 30; ++i)
        nodes.push_back(TreeRow());
    Paint();
    request.theStartRow = nodes[9];
    Print();
    EXPECT_EQ(RowsDrawn(request.aHDC), Names(10, 30));
    EXPECT_EQ(usedHeight, 45 + 21 * 18);
}

// Builds top > middle > low > leaf and an already expanded open > child, six rows in all. Before
// printing, only top, open and open's child are shown.
TEST_F(PrintTreeTest, ExpandAllPrintsEveryLevelAndCollapsesExactlyWhatItExpanded) {
    TkvDataEntity_Tree* top = TreeRow();
    TkvDataEntity_Tree* middle = TreeRow(top);
    TkvDataEntity_Tree* low = TreeRow(middle);
    TreeRow(low);
    TkvDataEntity_Tree* open = TreeRow();
    TreeRow(open);
    open->SetExpanded(true);
    Paint();
    ASSERT_FALSE(top->Expanded());
    request.theExpandAll = true;
    PagesOf(500);
    Print();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(RowsDrawn(pages[0]), Names(1, 6));
    EXPECT_EQ(usedHeight, 45 + 6 * 18);
    // After the print, the three nodes it had to expand are collapsed again. open was expanded
    // beforehand and stays expanded.
    for (auto* node : {top, middle, low})
        EXPECT_FALSE(node->Expanded());
    EXPECT_TRUE(open->Expanded());
}

// hidden sits under a collapsed parent and foreign belongs to a second control, so neither may
// start the print and each must throw.
TEST_F(PrintTreeTest, BadStartNodesFail) {
    TkvDataEntity_Tree* parent = TreeRow();
    TkvDataEntity_Tree* hidden = TreeRow(parent);
    Paint();
    TkvGant_ComBasic* other = new TkvGant_ComBasic(form.get());
    other->SetParent(form.get());
    TkvDataEntity_Tree* foreign = other->TreeView()->AddEntity(nullptr);
    for (TkvDataEntity* bad : std::initializer_list<TkvDataEntity*>{hidden, foreign}) {
        request.theStartRow = bad;
        EXPECT_THROW(Print(), Exception);
    }
    // Expanding for the print brings the collapsed one into view.
    request.theStartRow = hidden;
    request.theExpandAll = true;
    // With expand-all, hidden comes into view. Being the last row, it is the only one printed, and
    // parent is collapsed again afterwards.
    Print();
    EXPECT_EQ(RowsDrawn(request.aHDC), Names(2, 2));
    EXPECT_FALSE(parent->Expanded());
}

// Thirty rows, every third with a coloured item, are printed at scale 1.5 onto an 800×700 paper
// and onto an 850×730 one whose origin is shifted by {50, 30}.
TEST_F(PrintTreeTest, EveryPartMovesWithTheOriginTheHostGaveTheDC) {
    for (int i = 0; i < 30; ++i) {
        TkvDataEntity_Tree* node = TreeRow();
        if (i % 3 == 0) Item(node, i % 7, i % 7 + 4)->Color = 0x20A020;
    }
    Paint();
    request.xScale = request.yScale = 1.5;
    HDC plain = Paper(800, 700);
    HDC moved = Paper(850, 730, {50, 30});
    for (HDC dc : {plain, moved}) {
        request.aHDC = dc;
        Print();
    }
    // aHDC is cleared before DeleteDC so that the request no longer refers to a DC that is about
    // to be deleted.
    request.aHDC = 0;
    int differing = 0, inked = 0;
    // Samples every second pixel over the plain paper's area. No sample may differ between the two
    // papers, and more than 1000 must be inked, so the two pages are not simply both blank.
    for (int y = 0; y < 700; y += 2)
        for (int x = 0; x < 800; x += 2) {
            const COLORREF a = PixelAt(plain, x, y);
            differing += a != PixelAt(moved, x, y);
            inked += a != ColorToRGB(clWhite);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 1000);
    // A point 20 pixels before the shifted origin stays white, so the print does not reach outside
    // the area the origin marks.
    EXPECT_EQ(PixelAt(moved, -20, -20), ColorToRGB(clWhite));
    DeleteDC(plain);
    DeleteDC(moved);
}

// Sixty rows, each with an item carrying a text T followed by a number. They are printed at scale
// 1.25 on pages 500 high, and the second page is checked.
TEST_F(PrintTreeTest, ItemTextsStayInsideTheirPagesRows) {
    for (int i = 0; i < 60; ++i) {
        TkvDataEntity_GantTime* item = Item(TreeRow(), 1, 9);
        item->Texts->Add("T" + std::to_string(made), 0, 0, 0);
    }
    Paint();
    PagesOf(500);
    request.xScale = request.yScale = 1.25;
    Print();
    ASSERT_GE(pages.size(), 3u);
    // The row area begins below the scaled scale: 45 × 1.25 = 56.25, rounded to 56.
    const int areaTop = RoundPixel(45 * 1.25);
    std::vector<std::string> seen;
    for (const RecordedPrimitive& p : Recording(pages[1]).Primitives()) {
        // Keeps only item texts, which are a T followed by a digit, and skips every other drawn
        // text.
        if (p.text.size() < 2 || p.text[0] != 'T' || !std::isdigit(static_cast<unsigned char>(p.text[1])))
            continue;
        seen.push_back(p.text);
        // Each item text must be drawn with a clip that lies between the scale's bottom and the
        // page's bottom edge.
        ASSERT_TRUE(p.clip.has_value()) << p.text;
        EXPECT_GE(p.clip->Top, areaTop) << p.text << " over the scale";
        EXPECT_LE(p.clip->Bottom, 500) << p.text << " past the page";
    }
    const std::vector<std::string> rows = RowsDrawn(pages[1]);
    ASSERT_FALSE(rows.empty());
    std::vector<std::string> expected;
    // Replacing the first character of each row name with T gives that row's item text. The page
    // must therefore draw exactly its own rows' texts, in row order.
    for (const std::string& row : rows)
        expected.push_back("T" + row.substr(1));
    EXPECT_EQ(seen, expected) << "the texts of exactly the page's rows";
}

// Starts a drag at the item's centre and moves it 40 pixels so the drag outline is on screen, then
// prints in the middle of the drag.
TEST_F(PrintTreeTest, APrintDuringADragLeavesTheDragsOutlineAndTheLayoutAlone) {
    TkvDataEntity_Tree* node = TreeRow();
    TkvDataEntity_GantTime* item = Item(node, 2, 6);
    Paint();
    const TRect r = gant->ItemRect(item);
    const TPoint press = At(*gant->GA(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    Headless::MouseDown(press);
    Headless::MouseMove({press.X + 20, press.Y});
    Headless::MouseMove({press.X + 40, press.Y});
    Headless::Pump();
    ASSERT_TRUE(gant->OutlineDrawn());
    const int scalerHeight = gant->ScalerHeight();
    Print();
    EXPECT_TRUE(gant->OutlineDrawn()) << "the outline is still on the screen, to be erased by the next move";
    EXPECT_EQ(gant->ScalerHeight(), scalerHeight);
    // Releasing the button and pumping messages ends the drag before the test finishes.
    Headless::MouseUp({press.X + 40, press.Y});
    Headless::Pump();
}

} // namespace
} // namespace kv::test
