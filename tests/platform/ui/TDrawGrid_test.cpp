/*
 * Tests TDrawGrid through LoggingGrid, which records, for each row-height change, whether
 * UserSizing() was set at that moment, and counts column-width changes. The fixture builds a grid
 * of two columns, the first fixed and 40 wide, and four rows 18 high with row sizing on, and logs
 * each top-left change as "top". After the first pump it clears both records, so only what a test
 * does is counted. Heights reads back every row's height so a test can compare the whole grid at
 * once.
 */
#include "platform/ui/TDrawGrid.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class LoggingGrid : public TDrawGrid {
public:
    using TDrawGrid::TDrawGrid;
    std::vector<bool> heightChanges; // UserSizing at each change
    int widthChanges = 0;

protected:
    // UserSizing() is read at the time of the change, which lets a test tell a mouse resize from a
    // height set in code.
    void RowHeightsChanged() override { heightChanges.push_back(UserSizing()); }
    void ColWidthsChanged() override { ++widthChanges; }
};

// Two columns (one fixed, 40 wide), four rows of 18, row sizing on.
class DrawGridTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        grid = new LoggingGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 200, 150);
        grid->SetColCount(2);
        grid->SetRowCount(4);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(18);
        TGridOptions o = grid->Options();
        o += goRowSizing;
        grid->SetOptions(o);
        grid->OnTopLeftChanged = Note("top");
        // The pump may report setup changes, so the records are cleared only after it.
        Headless::Pump();
        grid->heightChanges.clear();
        grid->widthChanges = 0;
    }
    std::vector<int> Heights() const {
        std::vector<int> h;
        for (int r = 0; r < grid->RowCount(); ++r)
            h.push_back(grid->RowHeights(r));
        return h;
    }
    LoggingGrid* grid = nullptr;
};

TEST_F(DrawGridTest, CellsAreFollowedByOnePixelGridLines) {
    EXPECT_EQ(grid->CellRect(0, 0), (TRect{0, 0, 40, 18}));
    // Each cell is followed by a 1-pixel line: column 1 starts at 40 + 1 = 41 and ends at 41 + 40
    // = 81, and row 1 spans 19 to 37.
    EXPECT_EQ(grid->CellRect(1, 1), (TRect{41, 19, 81, 37}));
    grid->SetRowHeights(1, 0);
    // Row 1 is now 0 high but keeps its line, so row 2 starts at 19 + 0 + 1 = 20.
    EXPECT_EQ(grid->CellRect(0, 2), (TRect{0, 20, 40, 38})) << "a row 0 high keeps its line";
    grid->SetTopRow(2);
    EXPECT_EQ(grid->CellRect(0, 2), (TRect{0, 0, 40, 18}));
    EXPECT_TRUE(grid->CellRect(0, 1).IsEmpty()) << "rows above the top are not shown";
    int col, row;
    // With row 2 at the top it spans y 0 to 18, so y 18 is its own bottom line and y 19 is the
    // first pixel of row 3.
    grid->MouseToCell(10, 18, col, row);
    EXPECT_EQ(row, 2) << "the line below a row belongs to it";
    grid->MouseToCell(10, 19, col, row);
    EXPECT_EQ(row, 3);
}

TEST_F(DrawGridTest, TopRowStaysOnARowThatExists) {
    struct Case {
        int set, top;
    };
    // The comma operator sets the top row and then reads it back: 9 is clamped to the last row, 3,
    // and -4 to 0.
    for (Case c : {Case{2, 2}, Case{9, 3}, Case{-4, 0}})
        EXPECT_EQ((grid->SetTopRow(c.set), grid->TopRow()), c.top);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->TopRow(), 0);
    EXPECT_TRUE(grid->CellRect(0, 0).IsEmpty());
    EXPECT_THROW(grid->RowHeights(0), EListError);
    Headless::Pump(); // paints with no rows
}

TEST_F(DrawGridTest, InsertingAndDeletingRowsKeepsTheTopOnItsRow) {
    grid->SetRowHeights(2, 30);
    grid->SetTopRow(2);
    // Inserting above the top row moves the top from 2 to 3, so it stays on the row that is 30
    // high.
    grid->InsertRow(0);
    EXPECT_EQ(grid->TopRow(), 3);
    EXPECT_EQ(Heights(), (std::vector<int>{18, 18, 18, 30, 18}));
    grid->DeleteRow(1);
    EXPECT_EQ(grid->TopRow(), 2);
    grid->DeleteRow(2); // the top row itself: its successor
    EXPECT_EQ(grid->TopRow(), 2);
    EXPECT_EQ(Heights(), (std::vector<int>{18, 18, 18}));
    grid->DeleteRow(2);
    EXPECT_EQ(grid->TopRow(), 1) << "no successor: the last row";
    // Only rows 0 and 1 are left, so index 2 is out of range for a delete and index 3 is out of
    // range for an insert.
    EXPECT_THROW(grid->DeleteRow(2), EListError);
    EXPECT_THROW(grid->InsertRow(3), EListError);
}

TEST_F(DrawGridTest, DraggingARowLineInTheFixedColumnResizesThatRow) {
    // Row 1's bottom line is at y 37.
    Headless::MouseDown(At(*grid, 20, 37));
    Headless::Pump();
    Headless::MouseMove(At(*grid, 20, 50));
    Headless::Pump();
    EXPECT_EQ(grid->RowHeights(1), 18) << "applied at the end of the drag";
    Headless::MouseUp(At(*grid, 20, 60));
    Headless::Pump();
    EXPECT_EQ(Heights(), (std::vector<int>{18, 41, 18, 18}));
    EXPECT_EQ(grid->heightChanges, (std::vector<bool>{true}));
    grid->SetRowHeights(0, 5);
    grid->SetDefaultColWidth(70);
    // A height set in code is recorded with UserSizing false, and changing the default column
    // width counts as one width change.
    EXPECT_EQ(grid->heightChanges, (std::vector<bool>{true, false})) << "only the drag is the user's";
    EXPECT_EQ(grid->widthChanges, 1);
}

TEST_F(DrawGridTest, APressOutsideTheFixedColumnOrAwayFromALineSizesNothing) {
    // The first point is at x 60, outside the fixed column, and the second is inside row 1 but 9
    // pixels above its line.
    for (TPoint p : {TPoint{60, 37}, TPoint{20, 28}}) {
        Headless::MouseDown(At(*grid, p.X, p.Y));
        Headless::MouseUp(At(*grid, p.X, p.Y + 20));
        Headless::Pump();
    }
    EXPECT_EQ(Heights(), (std::vector<int>{18, 18, 18, 18}));
    EXPECT_TRUE(grid->heightChanges.empty());
}

TEST_F(DrawGridTest, ArrowKeysScrollTheRows) {
    grid->SetFocus();
    Headless::Press(VK_DOWN);
    Headless::Pump();
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));
}

TEST_F(DrawGridTest, DrawCellIsAskedForEveryShownCellWithItsRectangle) {
    std::vector<std::pair<TRect, bool>> cells;
    grid->OnDrawCell = TDrawCellEvent::Closure([&](TObject*, int c, int r, TRect rect, TGridDrawState s) {
        // Only column 0 is collected. With row 1 at the top, the 150-pixel grid shows rows 1 to 3,
        // each 18 high plus a 1-pixel line.
        if (c == 0) cells.push_back({rect, s.Contains(gdFixed)});
    });
    grid->SetTopRow(1);
    grid->Invalidate();
    Headless::Pump();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], std::make_pair(TRect{0, 0, 40, 18}, true));
    EXPECT_EQ(cells[2].first, (TRect{0, 38, 40, 56}));
    // y 18 is the line under the first row shown, inside the fixed column.
    EXPECT_EQ(Headless::PixelAt(grid->Handle(), {10, 18}), Rgb(clBtnShadow)) << "the fixed column's line";
}

} // namespace
} // namespace kv::test
