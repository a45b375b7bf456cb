// The grid view under headless mouse, keys and timers. Columns are 80
// pixels wide and rows 20 high, under a 20-pixel header row.
#include "grid/TBabGridView_Custom.h"
#include "platform/ui/TClipboard.h"
#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"
#include "tests/grid/GridViewFixture.h"

namespace kv::test {
namespace {

// Each test starts from a view filled by Fill(4, 1000) and holding the focus. The tests read row 0
// as the header and rows 1 to 1000 as data, with texts such as "r7 c2" for column 2 of row 7.
class GridViewInputTest : public GridViewTest {
protected:
    void SetUp() override {
        GridViewTest::SetUp();
        Fill(4, 1000);
        Focus();
    }
    // Presses, moves through the midpoint and then to the target, and releases, with a pump
    // between stages so each is handled before the next. For example, Drag({80, 10}, {110, 10})
    // passes through (95, 10).
    void Drag(TPoint from, TPoint to) {
        Headless::MouseDown(Screen(from.X, from.Y));
        Headless::Pump();
        Headless::MouseMove(Screen((from.X + to.X) / 2, (from.Y + to.Y) / 2));
        Headless::MouseMove(Screen(to.X, to.Y));
        Headless::Pump();
        Headless::MouseUp(Screen(to.X, to.Y));
        Headless::Pump();
    }
    // Holds the modifier down around a single press, so the view sees the key with its modifier,
    // as with Ctrl+Home.
    void WithKey(UINT modifier, UINT vk) {
        Headless::KeyDown(modifier);
        Headless::Press(vk);
        Headless::KeyUp(modifier);
        Headless::Pump();
    }
    void Type(const std::string& text) {
        Headless::TypeText(text);
        Headless::Pump();
    }
    TBabCell* Focused() { return view->Root().FocusedCell(); }
    // Counts selected cells, not rows, over every cell of the matrix, so a selection spread over
    // several columns counts each cell.
    int Selected() {
        int n = 0;
        view->Root().Matrix().ForEachCell([&](TBabCell* c) { n += c->GetSelected() ? 1 : 0; });
        return n;
    }
};

// The border between columns 0 and 1 lies at x 80 in the header row. Dragging it 30 pixels right
// gives a user size of 80 + 30 = 110. After the release the resize mode is back to 0 and the XOR
// line is hidden at -1.
TEST_F(GridViewInputTest, DraggingAHeaderBorderWidensTheColumn) {
    int sized = 0;
    bool horizontal = false;
    view->OnAfterUserSize =
        TOnAfterUserSize::Closure([&](TBabGridView_Custom*, TBabCell*, bool horz, TAxisContentItem*) {
            ++sized;
            horizontal = horz;
        });
    Headless::MouseMove(Screen(80, 10));
    Headless::Pump();
    EXPECT_EQ(view->Cursor(), crHSplit);
    Drag({80, 10}, {110, 10});
    EXPECT_EQ(sized, 1);
    EXPECT_TRUE(horizontal);
    EXPECT_EQ(view->Root().XAxis().Item(0)->UserSize(), 110);
    EXPECT_EQ(view->Root().XAxis().Item(0)->Size, 110) << "laid out anew";
    EXPECT_EQ(view->ResizeMode(), 0);
    EXPECT_EQ(view->XorLine().Left, -1);
}

// At x 78, two pixels short of the border, but in row 2 (y 40 to 59), a press selects the cell
// instead of starting a resize.
TEST_F(GridViewInputTest, APressBesideABorderInADataRowSelects) {
    Headless::MouseDown(Screen(78, 50));
    Headless::Pump();
    EXPECT_EQ(view->ResizeMode(), 0);
    Headless::MouseUp(Screen(78, 50));
    Headless::Pump();
    EXPECT_EQ(Focused(), Cell(0, 2));
    EXPECT_TRUE(Cell(0, 2)->GetSelected());
}

// The border at x 160 ends column 1. The fitted width is the text's width in the view's font plus
// 2, within one pixel. Column 2, whose cells are all check boxes, keeps its 80 pixels.
TEST_F(GridViewInputTest, DoubleClickingAHeaderBorderFitsTheText) {
    SetText(1, 3, "a much longer text than the rest");
    Headless::DoubleClick(Screen(160, 10));
    Headless::Pump();
    TCanvas& canvas = view->DrawCanvas();
    canvas.Font().Assign(view->Font());
    const int want = canvas.TextWidth("a much longer text than the rest") + 2;
    EXPECT_NEAR(view->Root().XAxis().Item(1)->UserSize(), want, 1);
    // A column whose cells show check boxes has nothing to measure.
    for (int r = 1; r < 20; ++r)
        static_cast<TBabSimpleCellStringData*>(Cell(2, r)->Data())->IsBool = true;
    Headless::DoubleClick(Screen(240, 10));
    Headless::Pump();
    EXPECT_EQ(view->Root().XAxis().Item(2)->UserSize(), 80);
}

// Each pair in sorts is (column, descending). Clicking the same header a second time turns
// ascending into descending. A click on another header starts that column ascending.
TEST_F(GridViewInputTest, HeaderClicksSortUpThenDownThenAnotherUp) {
    view->sortable = true;
    Click(40, 10);
    Click(40, 10);
    Click(120, 10);
    EXPECT_EQ(view->sorts, (std::vector<std::pair<int, bool>>{{0, false}, {0, true}, {1, false}}));
    EXPECT_EQ(view->SortCell(), Cell(1, 0));
}

// A click on row 2 of column 1 starts the editor after exactly 750 ms and not at 749. The cases
// that follow each cancel the pending start: moving the mouse 4 pixels away, the program moving
// the focus, and clicking a header.
TEST_F(GridViewInputTest, AutoEditStartsAfterThreeQuartersOfASecondOnAStillFocusedCell) {
    view->AutoEditMode = true;
    Click(120, 50);
    Headless::AdvanceTime(749);
    EXPECT_EQ(view->starts, 0);
    Headless::AdvanceTime(1);
    EXPECT_EQ(view->starts, 1);

    Click(120, 70);
    Headless::MouseMove(Screen(124, 70)); // beyond the 3-pixel square
    Headless::AdvanceTime(800);
    EXPECT_EQ(view->starts, 1);

    Click(120, 90);
    view->Root().SetFocusedCell(Cell(3, 8)); // the program moved the focus meanwhile
    Headless::AdvanceTime(800);
    EXPECT_EQ(view->starts, 1);

    Click(40, 10); // a header
    Headless::AdvanceTime(800);
    EXPECT_EQ(view->starts, 1);
}

// x 90 lies at the left of column 1 (80 to 159) in row 2, on the check box. The press starts the
// editor once and toggles it, without waiting for the auto-edit timer.
TEST_F(GridViewInputTest, ACheckBoxPressTogglesThroughTheEditor) {
    auto* data = static_cast<TBabSimpleCellStringData*>(Cell(1, 2)->Data());
    data->IsBool = true;
    Click(90, 50);
    EXPECT_EQ(view->starts, 1);
    EXPECT_TRUE(view->toggled);
}

// Searching starts at the focused row 5. "r5" to "r9" do not begin with "r1", so row 10 is the
// first match. "2" typed 500 ms later extends the text to "r12". After more than a second the text
// restarts as "r", which row 12 already matches.
TEST_F(GridViewInputTest, TypingSearchesWithinASecond) {
    view->Root().SetFocusedCell(Cell(0, 5));
    Headless::Pump();
    Type("r1");
    EXPECT_EQ(view->SearchText(), "r1");
    EXPECT_EQ(Focused(), Cell(0, 10)) << "from the focused row down";
    EXPECT_EQ(Selected(), 1);
    Headless::AdvanceTime(500);
    Type("2");
    EXPECT_EQ(view->SearchText(), "r12");
    EXPECT_EQ(Focused(), Cell(0, 12));
    Headless::AdvanceTime(1001);
    Type("r");
    EXPECT_EQ(view->SearchText(), "r");
    EXPECT_EQ(Focused(), Cell(0, 12)) << "the focused row matches itself";
}

// No row from 11 to 1000 begins with "x", so the search wraps to row 1. It skips the hidden row 3
// and stops on "xenon" in row 4. The header row is never a target, so "H" leaves the focus where
// it is.
TEST_F(GridViewInputTest, SearchWrapsBelowTheHeaderAndSkipsHiddenRows) {
    view->Root().SetFocusedCell(Cell(0, 10));
    Headless::Pump();
    SetText(0, 3, "xylophone");
    SetText(0, 4, "xenon");
    view->Root().YAxis().Item(3)->SetHidden(true);
    Headless::Pump();
    Type("x");
    EXPECT_EQ(Focused(), Cell(0, 4));
    Headless::AdvanceTime(1500);
    Type("H"); // only the header starts with it
    EXPECT_EQ(Focused(), Cell(0, 4));
    Headless::AdvanceTime(1500);
    WithKey(VK_CONTROL, 'C');
    EXPECT_EQ(view->SearchText(), "H") << "Ctrl+C types no search text";
}

// Ten focus changes before a pump raise no TopLeftChanged event. The pump scrolls once, just far
// enough that the last focused row 109 is visible.
TEST_F(GridViewInputTest, ManyFocusChangesScrollOnce) {
    int topLeft = 0;
    TSingleEventListener::CreateOwned(view->Root().TopLeftChanged, [&](TSingleEventListener*) { ++topLeft; });
    for (int r = 100; r < 110; ++r)
        view->Root().SetFocusedCell(Cell(1, r));
    EXPECT_EQ(topLeft, 0);
    Headless::Pump();
    EXPECT_EQ(topLeft, 1);
    EXPECT_LE(view->Root().TopRow(), 109);
    EXPECT_GE(view->Root().TopRow() + view->Root().VisibleRowCount - 1, 109);
}

// With 99000 virtual rows appended there are 100000 rows. Tracking the thumb to 50000 makes row
// 50000 the top row, drawn at y 20 just under the header, while no more than 500 rows are loaded.
TEST_F(GridViewInputTest, TheThumbInTheMiddleTopsTheViewWithThatRow) {
    view->Root().YAxis().AppendVirtual(100000 - 1000);
    Headless::Pump();
    TScrollbar_kv& bar = view->VertScrollBar();
    int position = 50000;
    bar.OnScroll(&bar, scTrack, position);
    bar.SetPosition(position);
    Headless::Pump();
    EXPECT_EQ(view->Root().TopRow(), 50000);
    EXPECT_EQ(Cell(0, 50000)->DrawnRect().Top, 20);
    EXPECT_LE(view->Root().YAxis().LoadedCount(), 500);
    position = 1000000;
    bar.OnScroll(&bar, scTrack, position);
    // OnScroll clamps the position through its reference parameter, to Max + 1 - PageSize, so the
    // last page ends at the maximum.
    EXPECT_EQ(position, bar.Max() + 1 - bar.PageSize()) << "a page never ends past the maximum";
}

// Loading rows while scrolling by keys must not mark the structure dirty or invalidate the view,
// which would cost a second whole paint.
TEST_F(GridViewInputTest, TheViewsOwnLoadsCostNoSecondPaint) {
    Key(VK_DOWN);
    for (int i = 0; i < 30; ++i)
        Key(VK_NEXT);
    EXPECT_FALSE(view->StructureDirty);
    EXPECT_EQ(view->InvalidateCount(), 0);
}

// Page Down moves VisibleRowCount - 1 rows, from row 2 to row 2 + VisibleRowCount - 1. Ctrl+Home
// goes to row 1 and keeps column 3. VK_F1 + 1 is F2, which starts the editor.
TEST_F(GridViewInputTest, KeysMoveTheFocus) {
    Key(VK_DOWN);
    EXPECT_EQ(Focused(), Cell(0, 2)) << "the origin first, then one down";
    Key(VK_RIGHT);
    EXPECT_EQ(Focused(), Cell(1, 2));
    Key(VK_NEXT);
    EXPECT_EQ(Focused()->RowIndex(), 2 + view->Root().VisibleRowCount - 1);
    Key(VK_END);
    EXPECT_EQ(Focused()->ColIndex(), 3);
    WithKey(VK_CONTROL, VK_HOME);
    EXPECT_EQ(Focused(), Cell(3, 1));
    EXPECT_EQ(Selected(), 1) << "Home and End select like a plain click";
    WithKey(VK_CONTROL, VK_END);
    EXPECT_EQ(Focused()->RowIndex(), 1000);
    EXPECT_GE(view->Root().TopRow(), 1000 - view->Root().VisibleRowCount);
    WithKey(VK_SHIFT, VK_UP);
    EXPECT_EQ(Selected(), 2);
    WithKey(VK_CONTROL, VK_UP);
    EXPECT_EQ(Selected(), 3) << "Control toggles the target like a Control click";
    Key(VK_F1 + 1);
    EXPECT_EQ(view->starts, 1);
}

// Enter on a tree button cell in column 0 fires OnButtonClick instead of starting the editor. In
// column 1 the same key edits.
TEST_F(GridViewInputTest, EnterOnATreeCellTogglesIt) {
    int clicks = 0;
    view->OnIsTreeButtonCell =
        TOnCellBooleanEvent::Closure([](TBabGridView_Custom*, TBabCell* c) { return c->ColIndex() == 0; });
    view->OnButtonClick = TCellEvent::Closure([&](TBabGridView_Custom*, TBabCell*) { ++clicks; });
    view->Root().SetFocusedCell(Cell(0, 3));
    Key(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view->starts, 0);
    view->Root().SetFocusedCell(Cell(1, 3));
    Key(VK_RETURN);
    EXPECT_EQ(view->starts, 1);
}

// A wheel notch of -120 scrolls one row down, so the top row goes from 1 to 2, and +120 scrolls it
// back. Once three rows fit and the bar is gone, the wheel moves the focus instead.
TEST_F(GridViewInputTest, TheWheelScrollsOrMovesTheFocus) {
    Headless::Wheel(Screen(100, 100), -120);
    Headless::Pump();
    EXPECT_EQ(view->Root().TopRow(), 2);
    Headless::Wheel(Screen(100, 100), 120);
    Headless::Pump();
    EXPECT_EQ(view->Root().TopRow(), 1);
    view->Root().YAxis().Clear();
    view->Root().YAxis().AppendVirtual(3);
    Headless::Pump();
    EXPECT_FALSE(view->VertScrollBarVisible());
    view->Root().SetFocusedCell(Cell(0, 1));
    Headless::Wheel(Screen(100, 100), -120);
    Headless::Pump();
    EXPECT_EQ(Focused(), Cell(0, 2));
}

// Shrinking to five rows hides the bar and fires OnVertScrollBarVisibleChanged exactly once.
TEST_F(GridViewInputTest, TheVerticalBarGoesWhenEveryRowFits) {
    int changes = 0;
    view->OnVertScrollBarVisibleChanged = TOnGridViewEvent::Closure([&](TBabGridView_Custom*) { ++changes; });
    EXPECT_TRUE(view->VertScrollBarVisible());
    view->Root().YAxis().Clear();
    view->Root().YAxis().AppendVirtual(5);
    Headless::Pump();
    EXPECT_FALSE(view->VertScrollBarVisible());
    EXPECT_EQ(changes, 1);
}

// With no focused cell WM_COPY leaves the clipboard as it was. With a focused cell it puts that
// cell's text there.
TEST_F(GridViewInputTest, CopyPutsTheFocusedTextOnTheClipboard) {
    Clipboard().SetAsText("before");
    view->Perform(WM_COPY);
    EXPECT_EQ(Clipboard().AsText(), "before");
    view->Root().SetFocusedCell(Cell(2, 7));
    view->Perform(WM_COPY);
    EXPECT_EQ(Clipboard().AsText(), "r7 c2");
}

// With three rows ending at y 80, y 200 hits no cell. A right press there fires OnRightClick with
// a null cell, adding 1. Shift and Control presses keep the selection, and only a plain press
// clears it.
TEST_F(GridViewInputTest, PressesAndKeysThatFindNoCellAreHarmless) {
    view->Root().YAxis().Clear();
    view->Root().YAxis().AppendVirtual(3);
    Headless::Pump();
    Click(40, 50);
    ASSERT_EQ(Selected(), 1);
    int rightClicks = 0;
    view->OnRightClick =
        TCellEvent::Closure([&](TBabGridView_Custom*, TBabCell* c) { rightClicks += c ? 10 : 1; });
    view->Root().SetFocusedCell(nullptr);
    Click(40, 200, MouseButton::Right);
    EXPECT_EQ(rightClicks, 1);
    for (UINT modifier : {VK_SHIFT, VK_CONTROL}) {
        Headless::KeyDown(modifier);
        Click(40, 200);
        Headless::KeyUp(modifier);
        Headless::Pump();
    }
    EXPECT_EQ(Selected(), 1);
    Click(40, 200);
    EXPECT_EQ(Selected(), 0) << "a plain press below the rows clears";
}

// With no columns, no key may find a cell, so the focus stays null.
TEST_F(GridViewInputTest, AGridWithoutColumnsTakesArrowKeys) {
    view->Root().XAxis().Clear();
    Headless::Pump();
    for (UINT vk : {VK_DOWN, VK_RIGHT, VK_NEXT, VK_END, VK_RETURN})
        Key(vk);
    EXPECT_EQ(Focused(), nullptr);
}

// An empty grid hides its bar, sets its range to 1..1, and still paints the header face at (150,
// 10).
TEST_F(GridViewInputTest, AnEmptyGridWithAHeaderPaints) {
    view->Root().YAxis().Clear();
    Headless::Pump();
    EXPECT_FALSE(view->VertScrollBarVisible());
    EXPECT_EQ(view->VertScrollBar().Min(), 1);
    EXPECT_EQ(view->VertScrollBar().Max(), 1);
    EXPECT_EQ(Pixel(150, 10), Rgb(clBtnFace));
}

// Deleting column 0 clears both the sort cell and the resize cell that pointed into it. A search
// typed with no focus then still lands on a cell.
TEST_F(GridViewInputTest, ADeletedSortedColumnIsForgotten) {
    view->sortable = true;
    Click(40, 10);
    ASSERT_EQ(view->SortCell(), Cell(0, 0));
    Headless::MouseDown(Screen(80, 10));
    Headless::Pump();
    ASSERT_EQ(view->ResizeCell(), Cell(0, 0));
    view->Root().XAxis().Delete(0);
    EXPECT_EQ(view->SortCell(), nullptr);
    EXPECT_EQ(view->ResizeCell(), nullptr);
    Headless::MouseUp(Screen(120, 10));
    view->Root().SetFocusedCell(nullptr);
    Type("r");
    EXPECT_NE(Focused(), nullptr);
}

// The row's height follows its wrapped text but never goes below MinHeight 20. Twelve words
// wrapped at 80 pixels fit between 40 and 120.
TEST_F(GridViewInputTest, WrappedTextGrowsItsRowAtTheColumnsWidth) {
    TLayoutProp wrap;
    wrap.WrapTextAndFit = true;
    wrap.MinHeight = 20;
    Cell(1, 2)->LayoutProp = &wrap;
    auto* data = static_cast<TBabSimpleCellStringData*>(Cell(1, 2)->Data());
    data->SetText("short");
    Headless::Pump();
    EXPECT_EQ(view->Root().YAxis().Item(2)->Size, 20) << "never lower than the minimum";
    data->SetText("one two three four five six seven eight nine ten eleven twelve");
    Headless::Pump();
    const int tall = view->Root().YAxis().Item(2)->Size;
    EXPECT_GT(tall, 40);
    EXPECT_LT(tall, 120) << "measured at the column's 80 pixels, not word by word";
    // A column without a user size is measured at its laid-out width too.
    view->Root().XAxis().Item(1)->UserSizeSet = false;
    // With the user size cleared, the text is measured at the cell's laid-out CellWidth of 80.
    view->Root().XAxis().Item(1)->SetUserSize(0);
    Cell(1, 2)->CellWidth = 80;
    data->SetText("one two three four five six seven eight nine ten eleven twelve!");
    Headless::Pump();
    EXPECT_LT(view->Root().YAxis().Item(2)->Size, 120);
}

// Rows 2 to 4 are selected, so 3 cells in column 0. A press on row 3 keeps all three so a drag can
// begin, and leaves row 3 as the pending click cell. The release then selects that cell alone.
TEST_F(GridViewInputTest, APressOnASelectedCellWaitsForTheRelease) {
    Click(40, 50);
    Headless::KeyDown(VK_SHIFT);
    Click(40, 90);
    Headless::KeyUp(VK_SHIFT);
    Headless::Pump();
    ASSERT_EQ(Selected(), 3);
    Headless::MouseDown(Screen(40, 70));
    Headless::Pump();
    EXPECT_EQ(Selected(), 3) << "a drag of the selection may start from here";
    EXPECT_EQ(view->PendingClickCell(), Cell(0, 3));
    Headless::MouseUp(Screen(40, 70));
    Headless::Pump();
    EXPECT_EQ(Selected(), 1);
    EXPECT_TRUE(Cell(0, 3)->GetSelected());
}

// A drag beginning on the header never starts. A move of 2 pixels on each axis stays within the
// threshold, and a move of 70 pixels down starts one drag.
TEST_F(GridViewInputTest, AutomaticDragStartsPastTheThreshold) {
    view->AutoDrag = dmAutomatic;
    int starts = 0;
    view->OnStartDrag = TStartDragEvent::Closure([&](TObject*, TDragObject*&) { ++starts; });
    Headless::MouseDown(Screen(40, 10)); // a header never drags
    Headless::MouseMove(Screen(40, 60));
    Headless::MouseUp(Screen(40, 60));
    Headless::Pump();
    EXPECT_EQ(starts, 0);
    Headless::MouseDown(Screen(40, 50));
    Headless::Pump();
    Headless::MouseMove(Screen(42, 52));
    Headless::Pump();
    EXPECT_EQ(starts, 0) << "within the threshold";
    Headless::MouseMove(Screen(40, 120));
    Headless::Pump();
    EXPECT_EQ(starts, 1);
    Headless::MouseUp(Screen(40, 120));
    Headless::Pump();
}

// From the tests, DragAutoScroll(1) scrolls one row down, 0 one row up, and 3 does nothing without
// a horizontal bar. Detaching the vertical bar widens the client area by the bar's width.
// Attaching it again makes the view its parent once more.
TEST_F(GridViewInputTest, DragScrollingAndADetachedBar) {
    view->DragAutoScroll(1);
    EXPECT_EQ(view->Root().TopRow(), 2);
    view->DragAutoScroll(0);
    EXPECT_EQ(view->Root().TopRow(), 1);
    view->DragAutoScroll(3); // no horizontal bar: nothing
    EXPECT_EQ(view->Root().LeftCol(), 0);
    TRect before;
    view->ClientArea(before);
    TScrollbar_kv& bar = view->SetVertScrollBarDetached(true);
    EXPECT_EQ(&bar, &view->VertScrollBar());
    TRect after;
    view->ClientArea(after);
    EXPECT_EQ(after.Right, before.Right + bar.Width()) << "no room kept for a bar that lives elsewhere";
    EXPECT_EQ(view->ReservedRight(), 0);
    view->SetVertScrollBarDetached(false);
    EXPECT_EQ(bar.Parent(), view.get());
}

} // namespace
} // namespace kv::test
