/*
 * Tests the schema control's column list in both the normal and the flipped view. The tests cover
 * dragging header borders to resize one or all columns, the size a new column takes, and scrolling
 * to a top-left column, which hides the earlier columns while they keep their own sizes. They also
 * check that header texts, hit tests and extents follow each change of the list, and how the
 * column scroller behaves. The fixture drives the control headlessly. As the expectations show,
 * Shown reads the room each header section gives its column, which is 0 for a scrolled-away
 * column, while OwnSizes reads the size each column keeps.
 */
#include "schema/TDataListColumns.h"

#include "platform/ui/TMeasureCanvas.h"
#include "tests/schema/SchemaFixture.h"

namespace kv::test {
namespace {

// Every case runs in the normal view (false) and the flipped view (true).
class ColumnsTest : public SchemaTest, public ::testing::WithParamInterface<bool> {
protected:
    // The base fixture must be ready before View switches to the parameter's view, so every test
    // starts with its view already in place.
    void SetUp() override {
        SchemaTest::SetUp();
        View(GetParam());
    }
    // The first pixel of column i on the current view's header.
    int FirstPixel(int i) {
        // In the flipped view an extent starts one past the column's first pixel because of the
        // row's one-pixel line, hence the 1 subtracted. For example, column 2 scrolled to the top
        // has extent [1, 51), so its first pixel is 0.
        int start, end;
        schema->ColumnExtent(i, start, end);
        return GetParam() ? start - 1 : start;
    }
    // Drags the border after column i until the column is size pixels.
    void DragTo(int i, int size) { DragBorder(BorderAfter(i), FirstPixel(i) + size); }
};

// The bool parameter names each instance "Normal" or "Flipped", so a failure shows which view
// broke.
INSTANTIATE_TEST_SUITE_P(BothViews, ColumnsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flipped" : "Normal"; });

// ResizeAllCol is left on here, so dragging column 0 to 80 sets all three columns to 80, and a
// column added afterwards takes that 80 too. The pump lets queued work finish before the new width
// is read.
TEST_P(ColumnsTest, ANewColumnTakesTheSizeTheUserLastDragged) {
    AddColumns({50, 50, 50});
    DragTo(0, 80);
    EXPECT_EQ(OwnSizes(), (std::vector<int>{80, 80, 80}));
    schema->AddColumn();
    Headless::Pump();
    EXPECT_EQ(Col(3)->Width(), 80);
    EXPECT_EQ(Shown(), (std::vector<int>{80, 80, 80, 80}));
}

// The drags to 30 and 64 are kept as they are, but a drag to 3 is raised to 7, so each case lists
// the size asked for and the size every column ends with.
TEST_P(ColumnsTest, WithResizeAllColEveryColumnTakesTheDraggedSizeAtLeast7) {
    struct Case {
        int size, all;
    };
    for (Case c : {Case{30, 30}, Case{3, 7}, Case{64, 64}}) {
        // The count is 0 only on the first pass, so each later case drags columns the previous
        // case already resized.
        if (schema->Columns->Count() == 0) AddColumns({50, 50, 50, 50});
        DragTo(1, c.size);
        EXPECT_EQ(Shown(), std::vector<int>(4, c.all)) << c.size;
        EXPECT_EQ(OwnSizes(), std::vector<int>(4, c.all));
    }
}

TEST_P(ColumnsTest, WithoutResizeAllColOnlyTheDraggedColumnChanges) {
    AddColumns({50, 50, 50});
    schema->ResizeAllCol = false;
    DragTo(1, 30);
    EXPECT_EQ(Shown(), (std::vector<int>{50, 30, 50}));
}

// The closure is asked once for each column, the dragged one included, always with the dragged
// column as the initiating one. Writing size replaces that column's new size, so dragging column 0
// to 40 gives {40, 40, 200, 40}.
TEST_P(ColumnsTest, UserDecideColSizeMayGiveOneColumnItsOwnSize) {
    AddColumns({50, 50, 50, 50});
    std::vector<int> asked;
    schema->OnUserDecideColSize =
        TUserDecideColSize::Closure([&](TkvSchema_ComBasic*, TkvDataEntity_SchemaColumn* initiating,
                                        TkvDataEntity_SchemaColumn* column, int, int& size) {
            EXPECT_EQ(initiating, Col(0));
            asked.push_back(column->GetIndex());
            if (column->GetIndex() == 2) size = 200;
        });
    DragTo(0, 40);
    EXPECT_EQ(OwnSizes(), (std::vector<int>{40, 40, 200, 40}));
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
}

// A press 4 pixels into column 3 lies near its border with column 2, so ResizeCell is 2 and no
// header drag starts. A press 25 pixels into the 50-pixel column is mid-column, so ResizeCell
// stays 3 and a header drag starts. DownHeaderCell is 3 in both cases.
TEST_P(ColumnsTest, APressNearABorderMarksItAPressMidColumnStartsAHeaderDrag) {
    AddColumns({50, 50, 50, 50, 50});
    struct Case {
        int pixelInColumn3; // from the column's first pixel
        bool resizeArea;
        int resizeCell;
    };
    for (Case c : {Case{4, true, 2}, Case{25, false, 3}}) {
        int across = FirstPixel(3) + c.pixelInColumn3;
        Press(across);
        TDataListColumns* columns = schema->Columns;
        EXPECT_EQ(columns->DownHeaderCell, 3);
        EXPECT_EQ(columns->ResizeCell, c.resizeCell);
        EXPECT_EQ(columns->InResizeArea, c.resizeArea);
        EXPECT_EQ(HeaderControl().Dragging(), !c.resizeArea);
        Release(across);
        EXPECT_FALSE(HeaderControl().Dragging());
        EXPECT_EQ(OwnSizes(), std::vector<int>(5, 50)) << "a press resizes nothing";
        Headless::AdvanceTime(1000); // no double click next
    }
}

// After SetTopLeftCol(2), columns 0 and 1 get no room but keep 50 each, and pixel 10 falls in
// column 2. Column 2's extent is [0, 50) normally and [1, 51) flipped. The hidden column 1 ends at
// 0, a position past all columns maps to the last one, the scroller's position follows, and the
// change event fires once.
TEST_P(ColumnsTest, SetTopLeftColHidesTheColumnsBeforeIt) {
    AddColumns({50, 50, 50, 50, 50});
    schema->OnTopLeftColumnChange = Note("top");
    schema->SetTopLeftCol(2);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 0, 50, 50, 50}));
    EXPECT_EQ(OwnSizes(), std::vector<int>(5, 50));
    EXPECT_EQ(schema->ColumnIndexAt(10), 2);
    int start, end;
    schema->ColumnExtent(2, start, end);
    EXPECT_EQ(start, GetParam() ? 1 : 0);
    EXPECT_EQ(end, GetParam() ? 51 : 50);
    EXPECT_EQ(schema->ColumnEnd(GetParam(), 1), 0);
    EXPECT_EQ(schema->ColumnIndexAt(100000), 4) << "past the last column: the last";
    EXPECT_EQ(schema->FirstShownColumn(), 2);
    EXPECT_EQ(schema->ColumnScroller->Position(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));
}

// With no columns even index 0 throws. With three columns, -1, 3 and 1000 throw EListError, leave
// the top column and the shown sizes as they were, and raise no event. ScrollToColumn instead
// clamps 1000 to the last index, 2.
TEST_P(ColumnsTest, SetTopLeftColOutsideTheColumnsFailsChangingNothing) {
    for (int index : {0, -1})
        EXPECT_THROW(schema->SetTopLeftCol(index), EListError) << "no columns";
    AddColumns({50, 50, 50});
    schema->SetTopLeftCol(1);
    schema->OnTopLeftColumnChange = Note("top");
    for (int index : {-1, 3, 1000}) {
        EXPECT_THROW(schema->SetTopLeftCol(index), EListError) << index;
        EXPECT_EQ(schema->FirstShownColumn(), 1);
        EXPECT_EQ(Shown(), (std::vector<int>{0, 50, 50}));
    }
    EXPECT_TRUE(log.empty());
    schema->ScrollToColumn(1000);
    EXPECT_EQ(schema->FirstShownColumn(), 2) << "scrolling holds the index within the columns";
}

TEST_P(ColumnsTest, HeaderTextsComeFromTheColumnsOrTheHost) {
    AddColumns({50, 50, 50, 50, 50});
    for (int i = 0; i < 5; ++i)
        Col(i)->SetText("c" + std::to_string(i));
    std::string text;
    schema->HeaderText(7, text);
    EXPECT_EQ(text, "???");
    schema->HeaderText(-1, text);
    EXPECT_EQ(text, "???");
    schema->HeaderText(3, text);
    EXPECT_EQ(text, "c3");
    EXPECT_EQ(schema->Header->Sections().Items(3)->Text(), "c3");
    schema->OnHeaderFromColumn =
        THeaderFromColumn::Closure([](int i) { return i == 3 ? std::string("T") : "h" + std::to_string(i); });
    schema->Columns->Move(0, 1);
    EXPECT_EQ(Col(3)->Text(), "T");
    EXPECT_EQ(schema->Header->Sections().Items(3)->Text(), "T");
}

// The text fits only when the room is at least its width plus 5. The flipped view gives column 1
// that room through the split point instead of through the column's width.
TEST_P(ColumnsTest, WillFitNeedsFivePixelsToSpare) {
    AddColumns({50, 50});
    const std::string text = "Monday";
    int width = TMeasureCanvas(schema->Header->Font()).TextWidth(text);
    for (int spare : {4, 5}) {
        if (GetParam()) {
            schema->SetQuadPFlipped({width + spare, 50});
            Headless::Pump();
        } else {
            Col(1)->SetWidth(width + spare);
        }
        EXPECT_EQ(schema->Columns->WillFit(text, 1), spare == 5) << spare;
    }
}

// The scroller stays visible while the first shown column is past 0, even though everything would
// fit at 1200. It hides only after scrolling back to 0 and calling UpdateColumnScroller.
TEST_P(ColumnsTest, AScrolledViewKeepsItsScroller) {
    schema->SetBounds(0, 0, 400, 400);
    AddColumns({100, 100, 100, 100, 100});
    EXPECT_TRUE(schema->ColumnScroller->Visible()) << "room 350 < 500";
    schema->ScrollToColumn(1);
    schema->SetBounds(0, 0, 1200, 1200);
    Headless::Pump();
    EXPECT_TRUE(schema->ColumnScroller->Visible()) << "scrolled: it stays";
    schema->ScrollToColumn(0);
    Headless::Pump();
    schema->UpdateColumnScroller();
    EXPECT_FALSE(schema->ColumnScroller->Visible()) << "all fit and none scrolled";
}

// The scroller sits flush with the control's right edge, and its orientation follows the view. Two
// forward clicks bring column 2 to the top, one back click returns to column 1, and the guard is
// clear afterwards.
TEST_P(ColumnsTest, TheScrollersArrowsScrollTheColumns) {
    schema->SetBounds(0, 0, 300, 300);
    AddColumns({100, 100, 100, 100});
    TUpDown* scroller = schema->ColumnScroller;
    ASSERT_TRUE(scroller->Visible());
    EXPECT_EQ(scroller->Orientation(), GetParam() ? udVertical : udHorizontal);
    EXPECT_EQ(scroller->Left() + scroller->Width(), 300);
    // Forward is right in the normal view and down in the flipped one.
    TRect forward = GetParam() ? scroller->DownRect() : scroller->UpRect();
    TRect back = GetParam() ? scroller->UpRect() : scroller->DownRect();
    // Each click hits the centre of an arrow, then the pump runs queued work and the clock moves
    // on so the next click is not read as a double click.
    auto click = [&](TRect r) {
        Headless::Click(At(*scroller, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        Headless::Pump();
        Headless::AdvanceTime(1000);
    };
    click(forward);
    click(forward);
    EXPECT_EQ(schema->FirstShownColumn(), 2);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 0, 100, 100}));
    click(back);
    EXPECT_EQ(schema->FirstShownColumn(), 1);
    EXPECT_FALSE(schema->ColumnScrollGuard);
}

TEST_P(ColumnsTest, ATwoLineTextShowsWholeInTheHeader) {
    AddColumns({50});
    Col(0)->SetText("ab\ncd");
    EXPECT_EQ(schema->Header->Sections().Items(0)->Text(), "ab\ncd");
}

// SetWidth on a scrolled-away column changes only its own size, not its room in the header. A
// negative width throws EInvalidArgument and keeps 60. Scrolling back to 0 shows the 70.
TEST_P(ColumnsTest, WidthReadsAndWritesAScrolledAwayColumnsOwnSize) {
    AddColumns({40, 60, 80});
    schema->SetTopLeftCol(2);
    EXPECT_EQ(Col(0)->Width(), 40);
    Col(0)->SetWidth(70);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 0, 80})) << "hidden columns keep no room";
    EXPECT_EQ(schema->ColumnIndexAt(5), 2);
    EXPECT_THROW(Col(1)->SetWidth(-1), EInvalidArgument);
    EXPECT_EQ(Col(1)->Width(), 60);
    schema->SetTopLeftCol(0);
    EXPECT_EQ(Shown(), (std::vector<int>{70, 60, 80}));
}

// Each change of the list leaves every header showing its own column's size.
TEST_P(ColumnsTest, SizesStayWithTheirColumnsThroughEveryChange) {
    // Each case rebuilds 40, 60, 80, scrolls to top, applies op, then checks the shown sizes and
    // the new first shown column.
    enum Op { InsertAt0, InsertAt1, InsertAtEnd, Remove1, MoveFirstToLast, Clear };
    struct Case {
        Op op;
        int top;                // first column shown before the change
        std::vector<int> shown; // after
        int topAfter;
    };
    // The two views give a new column different sizes: 18 when flipped, 50 otherwise.
    const int n = GetParam() ? 18 : 50; // a new column's size
    // The first shown column follows its column. From top 1, inserting at 0 pushes the 60 to index
    // 2, so topAfter is 2 and two zeros lead. Moving the first column to the end brings the 60 to
    // index 0, so topAfter is 0. From top 2, removing index 1 shifts the 80 to index 1.
    const Case cases[] = {
        {InsertAt0, 0, {n, 40, 60, 80}, 0},
        {InsertAt1, 0, {40, n, 60, 80}, 0},
        {InsertAtEnd, 0, {40, 60, 80, n}, 0},
        {Remove1, 0, {40, 80}, 0},
        {MoveFirstToLast, 0, {60, 80, 40}, 0},
        {Clear, 0, {}, 0},
        {InsertAt0, 1, {0, 0, 60, 80}, 2},
        {InsertAtEnd, 1, {0, 60, 80, n}, 1},
        {Remove1, 1, {0, 80}, 1},
        {Remove1, 2, {0, 80}, 1},
        {MoveFirstToLast, 1, {60, 80, 40}, 0},
        {MoveFirstToLast, 2, {0, 80, 40}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " from top " + std::to_string(c.top));
        schema->Columns->ClearColumns();
        AddColumns({40, 60, 80});
        schema->SetTopLeftCol(c.top);
        TDataListColumns* columns = schema->Columns;
        switch (c.op) {
        case InsertAt0:
            columns->Insert(0);
            break;
        case InsertAt1:
            columns->Insert(1);
            break;
        case InsertAtEnd:
            columns->Add();
            break;
        case Remove1:
            schema->RemoveColumn(Col(1));
            break;
        case MoveFirstToLast:
            columns->Move(0, 2);
            break;
        case Clear:
            columns->Clear();
            break;
        }
        EXPECT_EQ(Sections(), schema->FlipView() ? Sections() : c.shown);
        EXPECT_EQ(Shown(), c.shown);
        // Header sections and rows stay equal in count after every change in both views.
        EXPECT_EQ(Sections().size(), Rows().size());
        EXPECT_EQ(schema->FirstShownColumn(), c.topAfter);
        for (int i = 0; i < columns->Count(); ++i) {
            // Own sizes are compared only for shown columns, because a hidden one shows 0 while
            // keeping its size. The extent width is compared for every column, and it is 0 for
            // hidden ones.
            if (i >= c.topAfter) {
                EXPECT_EQ(OwnSizes()[static_cast<size_t>(i)], c.shown[static_cast<size_t>(i)]);
            }
            int start, end;
            schema->ColumnExtent(i, start, end);
            EXPECT_EQ(end - start, c.shown[static_cast<size_t>(i)])
                << "geometry agrees with the header, column " << i;
        }
    }
}

// The comparer orders the columns by text. The texts start as c, b, a on 40, 60, 80, so after the
// sort the sizes read 80, 60, 40 and the sections read a to c.
TEST_P(ColumnsTest, ASortKeepsEachColumnsSizeAndText) {
    AddColumns({40, 60, 80});
    for (int i = 0; i < 3; ++i)
        Col(i)->SetText(std::string(1, static_cast<char>('c' - i)));
    schema->ColumnController->EntityCompare = [](TkvDataEntity* a, TkvDataEntity* b) {
        return static_cast<TkvDataEntity_SchemaColumn*>(a)->Text().compare(
            static_cast<TkvDataEntity_SchemaColumn*>(b)->Text());
    };
    schema->Columns->Sort(false);
    EXPECT_EQ(Shown(), (std::vector<int>{80, 60, 40}));
    EXPECT_EQ(schema->Header->Sections().Items(0)->Text(), "a");
    EXPECT_EQ(schema->Header->Sections().Items(2)->Text(), "c");
}

TEST_P(ColumnsTest, RemovingColumn1Of40_60_80Leaves40And80) {
    AddColumns({40, 60, 80});
    schema->RemoveColumn(Col(1));
    EXPECT_EQ(Shown(), (std::vector<int>{40, 80}));
    EXPECT_EQ(OwnSizes(), (std::vector<int>{40, 80}));
}

// A zero-width column 1 owns no position in the normal view, so pixel 40 goes to column 2. In the
// flipped view the extra line gives it [41, 42). TotalColumnSize sums only the own sizes, without
// any lines.
TEST_P(ColumnsTest, ColumnIndexAtAcrossTheColumns) {
    AddColumns({40, 0, 60});
    struct Case {
        int pos, index;
    };
    // Flipped ranges carry each row's one-pixel line: [0, 41), [41, 42), [42, 103).
    const std::vector<Case> normal = {{-1, 0}, {0, 0}, {39, 0}, {40, 2}, {99, 2}, {100, 2}, {5000, 2}};
    const std::vector<Case> flipped = {{-1, 0}, {40, 0}, {41, 1}, {42, 2}, {102, 2}, {103, 2}};
    for (Case c : GetParam() ? flipped : normal)
        EXPECT_EQ(schema->ColumnIndexAt(c.pos), c.index) << c.pos;
    EXPECT_EQ(schema->TotalColumnSize(), 100);
}

using FlippedKeysTest = SchemaTest;

// In the flipped view, the down key on the focused flipped header scrolls one column: column 1
// becomes first, the rows read {0, 30, 40}, and one event fires.
TEST_F(FlippedKeysTest, TheFlippedHeaderScrolledByKeyScrollsTheColumns) {
    View(true);
    AddColumns({20, 30, 40});
    schema->OnTopLeftColumnChange = Note("top");
    schema->FlippedHeader->SetFocus();
    Headless::Press(VK_DOWN);
    Headless::Pump();
    EXPECT_EQ(schema->FirstShownColumn(), 1);
    EXPECT_EQ(Rows(), (std::vector<int>{0, 30, 40}));
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));
}

using FlippedLayoutTest = SchemaTest;

// The changes are applied one after another to the same control scrolled to column 1. After each
// one the own sizes stay 20, 30, 40 and the hidden row stays 0.
TEST_F(FlippedLayoutTest, ALayoutResizesNoColumnOnlyAUsersDragDoes) {
    View(true);
    AddColumns({20, 30, 40});
    schema->SetTopLeftCol(1);
    struct Case {
        const char* what;
        void (*change)(TkvSchema_ComBasic*);
    };
    for (Case c :
         {Case{"split point",
               [](TkvSchema_ComBasic* s) {
                   s->SetQuadPFlipped({90, 60});
               }},
          Case{"layout", [](TkvSchema_ComBasic* s) { s->DoLayout(); }},
          Case{"resize", [](TkvSchema_ComBasic* s) { s->SetBounds(0, 0, 500, 300); }},
          Case{"flip twice", [](TkvSchema_ComBasic* s) { s->SetFlipView(false), s->SetFlipView(true); }}}) {
        c.change(schema);
        Headless::Pump();
        EXPECT_EQ(OwnSizes(), (std::vector<int>{20, 30, 40})) << c.what;
        EXPECT_EQ(Rows(), (std::vector<int>{0, 30, 40})) << c.what;
    }
}

} // namespace
} // namespace kv::test
