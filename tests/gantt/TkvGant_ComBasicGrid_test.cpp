// The Gantt control in grid mode: rows follow the grid tree, items lie in
// their grid row's band, and the grid's scrolling carries the items along.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "gantt/TTimeDistinctGenericThread.h"
#include "platform/win/Synchronize.h"

#include "grid/TkvGridTree.h"
#include "platform/com/ComPtr.h"
#include "platform/rtl/Exceptions.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {
namespace {

// Each test here starts in grid mode with the task and type columns already set up.
class GantGridTest : public GantTest {
protected:
    void SetUp() override {
        GantTest::SetUp();
        grid = AddTaskAndTypeColumns();
        gant->SetUseGridNotTree(true);
        // Pumping runs the queued messages so the switch to grid mode is in effect before any test
        // body runs.
        Headless::Pump();
    }
    TkvDataEntity_GridTreeNode* GridNode() {
        // Each call appends a new root node to the grid tree, and the control makes a Gantt row
        // for it.
        return static_cast<TkvDataEntity_GridTreeNode*>(grid->GridTree()->RootList()->Add());
    }
    // Returns nullptr for a node that has no Gantt row.
    TGantRow* RowOf(TkvDataEntity_GridTreeNode* node) { return gant->RowList->FindRowFromGridNode(node); }
    // from and to are days after Day0. DoInfoPush publishes the new times to the control.
    TkvDataEntity_GantTime* Item(TkvDataEntity_GridTreeNode* node, double from, double to) {
        TkvDataEntity_GantTime* item = gant->AddTimeItem(RowOf(node), 0);
        item->Start = Day0 + from;
        item->Stop = Day0 + to;
        item->DoInfoPush();
        return item;
    }
    // The band the grid's own layout gives its N-th row below the fixed ones,
    // in the Gantt area: the rows stack from the area's top.
    std::pair<int, int> Band(int shown) {
        // The heights of the shown rows before the N-th are summed from the grid's top row, giving
        // that row's [top, bottom) in Gantt-area coordinates.
        int top = 0;
        for (int i = 0; i < shown; ++i)
            top += grid->RowHeight(grid->Root().TopRow() + i);
        return {top, top + grid->RowHeight(grid->Root().TopRow() + shown)};
    }

    TkvGrid* grid = nullptr;
};

TEST_F(GantGridTest, RowsFollowTheGridTreeAndTreeNodesMakeNone) {
    TkvDataEntity_GridTreeNode* a = GridNode();
    TkvDataEntity_GridTreeNode* b = GridNode();
    EXPECT_EQ(gant->RowList->Count(), 2);
    ASSERT_NE(RowOf(a), nullptr);
    EXPECT_EQ(RowOf(a)->GridNode, a);
    Item(a, 1, 3);
    Item(b, 2, 4);
    EXPECT_EQ(gant->AllTimeItems->Count(), 2);
    // Deleting the first root node removes its row and the item in it, which leaves b's row at
    // index 0.
    grid->GridTree()->RootList()->Delete(0);
    EXPECT_EQ(gant->RowList->Count(), 1);
    EXPECT_EQ(RowOf(b), gant->RowList->GantRow(0));
    EXPECT_EQ(gant->AllTimeItems->Count(), 1);
}

TEST_F(GantGridTest, AnItemLiesInItsGridRowsBandWithTheHeaderBesideTheScaler) {
    gant->SetGrid_HasHeaders(true);
    gant->SetScalerHeight(45);
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    std::vector<TkvDataEntity_GantTime*> items;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(GridNode());
        items.push_back(Item(nodes.back(), i, i + 2));
    }
    Paint();
    int header = grid->RowHeight(0);
    ASSERT_GT(header, 0);
    // The header row's height is taken from the scaler's 45 px, so that the header sits beside the
    // scaler and the first data row starts at the top of the Gantt area.
    EXPECT_EQ(gant->PanelAboveTree->Height(), 45 - header);
    // The grid's first row starts where the Gantt area does.
    for (int i = 0; i < 5; ++i) {
        auto [top, bottom] = Band(i);
        TRect r = gant->ItemRect(items[i]);
        EXPECT_GE(r.Top, top) << i;
        EXPECT_LE(r.Bottom, bottom) << i;
        EXPECT_LT(r.Top, r.Bottom) << i;
        // Pixel(i) is the x of Day0+i, where item i starts.
        EXPECT_EQ(r.Left, Pixel(i)) << i;
        // A point 5 px into the item, at the middle of its band, finds that item.
        EXPECT_EQ(gant->ItemAt(Pixel(i) + 5, (top + bottom) / 2), items[i]) << i;
    }
}

TEST_F(GantGridTest, ScrollingTheGridMovesTheItemsAndHidesTheRowsAbove) {
    std::vector<TkvDataEntity_GantTime*> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(Item(GridNode(), 1, 3));
    Paint();
    TRect before = gant->ItemRect(items[3]);
    ASSERT_NE(before.Top, -1);
    // The height of the three rows that the scroll below hides; every item still shown should rise
    // by exactly this much.
    int rowsAbove = Band(3).first;
    ASSERT_GT(rowsAbove, 0);
    // TopRow counts the fixed rows as well, so FixedRows()+3 hides the first three data rows.
    grid->Root().SetTopRow(grid->Root().FixedRows() + 3);
    Paint();
    // A Top of -1 marks an item whose row is not shown.
    EXPECT_EQ(gant->ItemRect(items[0]).Top, -1);
    EXPECT_EQ(gant->ItemRect(items[2]).Top, -1);
    TRect after = gant->ItemRect(items[3]);
    EXPECT_EQ(after.Top, before.Top - rowsAbove);
    EXPECT_EQ(after.Bottom, before.Bottom - rowsAbove);
    EXPECT_EQ(after.Left, before.Left);
}

TEST_F(GantGridTest, TheWheelOverTheGanttAreaScrollsTheGrid) {
    for (int i = 0; i < 60; ++i)
        GridNode();
    Paint();
    int top = grid->Root().TopRow();
    gant->GA()->SetFocus();
    // A wheel delta of -120 is one notch down, which must scroll the grid so that its top row
    // grows.
    Headless::Wheel(At(*gant->GA(), 50, 50), -120);
    Headless::Pump();
    EXPECT_GT(grid->Root().TopRow(), top);
}

TEST_F(GantGridTest, SwitchingHeadersOnIsPickedUpByTheNextPaint) {
    gant->SetScalerHeight(45);
    GridNode();
    EXPECT_EQ(gant->PanelAboveTree->Height(), 45);
    // Headers are switched on at the grid directly; the control is not told. The next Paint has to
    // find the header on its own.
    grid->SetHasHeaders(true); // behind the control's back
    Paint();
    EXPECT_EQ(gant->PanelAboveTree->Height(), 45 - grid->RowHeight(0));
    gant->SetGrid_HasHeaders(false);
    // Switching headers off through the control takes effect at once, with no paint needed.
    EXPECT_EQ(gant->PanelAboveTree->Height(), 45);
}

TEST_F(GantGridTest, TheGridsScrollBarMovesToTheRightPanelAndBack) {
    for (int i = 0; i < 60; ++i)
        GridNode();
    Paint();
    // Moving the scroll bar out gives it PanelRight as its parent and shows that panel; moving it
    // back returns it to the grid and hides the panel.
    gant->SetGridVerticalScrollOutOfGrid(true);
    Paint();
    EXPECT_EQ(grid->VertScrollBar().Parent(), gant->PanelRight);
    EXPECT_TRUE(gant->PanelRight->Visible());
    gant->SetGridVerticalScrollOutOfGrid(false);
    Paint();
    EXPECT_EQ(grid->VertScrollBar().Parent(), grid);
    EXPECT_FALSE(gant->PanelRight->Visible());
}

TEST_F(GantGridTest, GridPropertiesReadAndWriteTheGrid) {
    gant->SetGridFocusRects(false);
    EXPECT_FALSE(grid->FocusRect_Cell);
    EXPECT_FALSE(grid->FocusRect_Grid);
    gant->SetGrid_MultiSelect(false);
    EXPECT_FALSE(grid->MultiSelect());
    gant->SetRowSelectTree(true);
    EXPECT_TRUE(grid->RowSelect());
    // Row select goes to the grid only; the tree view keeps its own setting.
    EXPECT_FALSE(gant->TreeView()->RowSelect());
    EXPECT_TRUE(gant->ShowButtonsTree());
    gant->SetShowButtonsTree(false);
    EXPECT_FALSE(grid->Columns().Items(0)->TreeButton());
}

TEST_F(GantGridTest, TheImageListGoesToTheTreeAndTheGridAndABadHandleChangesNothing) {
    // The height of 24 is what lets the tree's images be told apart from any other list.
    HIMAGELIST images = ImageList_Create(16, 24);
    gant->SetImageList(images);
    EXPECT_EQ(grid->ImageList(), images);
    ASSERT_NE(gant->TreeView()->Images(), nullptr);
    EXPECT_EQ(gant->TreeView()->Images()->Height(), 24);
    // A handle that is not an image list raises EInvalidHandle and leaves both the grid's and the
    // tree's images as they were.
    EXPECT_THROW(gant->SetImageList(images + 1000), EInvalidHandle);
    EXPECT_EQ(grid->ImageList(), images);
    EXPECT_NE(gant->TreeView()->Images(), nullptr);
    // The host lets the list go first: the tree still draws.
    ImageList_Destroy(images);
    gant->SetUseGridNotTree(false);
    Node(nullptr, "row");
    Paint();
    gant->TreeView()->Repaint();
    // Setting 0 clears the images of both the tree and the grid.
    gant->SetImageList(0);
    EXPECT_EQ(gant->TreeView()->Images(), nullptr);
    EXPECT_EQ(grid->ImageList(), HIMAGELIST(0));
}

TEST_F(GantGridTest, BackToTreeModeTheGridRowsLoseTheirRectangles) {
    TkvDataEntity_GantTime* item = Item(GridNode(), 1, 3);
    Paint();
    EXPECT_NE(gant->ItemRect(item).Top, -1);
    // Back in tree mode, items in grid rows are not drawn (Top is -1) and the grid is hidden.
    gant->SetUseGridNotTree(false);
    Paint();
    EXPECT_EQ(gant->ItemRect(item).Top, -1);
    EXPECT_FALSE(grid->Visible());
}

// A row whose items need three lanes asks its grid row for three lanes'
// height; once they need none, the row goes back to the height its cells give it.
TEST_F(GantGridTest, LanesMakeTheGridRowAsHighAsTheyNeed) {
    TkvDataEntity_GridTreeNode* node = GridNode();
    // A second node keeps the grid from having only one row.
    GridNode();
    Headless::Pump();
    grid->LayOutNow();
    // The height that the row's cells alone give it, before any lanes.
    const int natural = grid->RowHeight(node->RowItem->Index());
    std::vector<TkvDataEntity_GantTime*> items{Item(node, 1, 4), Item(node, 2, 5), Item(node, 3, 6)};
    TGantRow* row = RowOf(node);
    // At 20 px per item, three lanes ask for 60 px.
    row->IncreaseRowHeightOnCollision = true;
    row->IncreaseRowHeightOnCollision_SuggestedHeightPerItem = 20;
    // Lanes are computed off the main thread. Each round runs the calls the worker synchronizes
    // back and the deferred queue, until no worker is left and no update is queued; 5000 rounds of
    // 200 µs bound the wait at about one second.
    auto settle = [&] {
        for (int i = 0; i < 5000 && (row->LaneWorker() || row->LaneUpdateQueued()); ++i) {
            CheckSynchronize();
            TDoLater::RunQueue();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        Headless::Pump();
        grid->LayOutNow();
    };
    row->SetCollisionDetect(true);
    settle();
    EXPECT_EQ(row->SubColCount, 3);
    EXPECT_EQ(grid->RowHeight(node->RowItem->Index()), 60);
    for (int k = 0; k < 3; ++k) {
        // Items ten days apart overlap nothing, so the row needs no lanes.
        items[k]->Start = Day0 + 10 * k;
        items[k]->Stop = Day0 + 10 * k + 1;
    }
    // Queues a fresh lane computation for the times changed above.
    row->ScheduleLaneUpdate();
    settle();
    // With no collisions SubColCount falls to 0, and the grid row returns to its natural height.
    EXPECT_EQ(row->SubColCount, 0);
    EXPECT_EQ(grid->RowHeight(node->RowItem->Index()), natural);
}

TEST_F(GantGridTest, StripesFollowTheGridRowsThenGoOnAtTheLastRowHeight) {
    gant->DrawLongLines = false;
    TkvDataEntity_GridTreeNode* a = GridNode();
    GridNode();
    GridNode();
    // Only the first shown row is made 30 px, so that the stripes can be seen to follow the grid's
    // own row heights.
    grid->SetRowHeight(grid->Root().TopRow(), 30);
    Paint();
    HWND ga = gant->GA()->Handle();
    // A checkered band alternates colours between adjacent pixels, so x=40 and x=41 differ; a
    // plain band gives the same colour at both.
    auto checkered = [&](int y) { return Headless::PixelAt(ga, {40, y}) != Headless::PixelAt(ga, {41, y}); };
    ASSERT_EQ(Band(0).second - Band(0).first, 30);
    for (int shown = 0; shown < 3; ++shown) {
        auto [top, bottom] = Band(shown);
        // Bands alternate, starting with a checkered band for shown row 0.
        EXPECT_EQ(checkered(top + 1), shown % 2 == 0) << shown;
        EXPECT_EQ(checkered(bottom - 1), shown % 2 == 0) << shown;
    }
    // Below the rows, stripes of the last tree row's height (18 before any).
    const int end = Band(2).second;
    // The shown rows end on a checkered band, so the first 18 px stripe below them is plain (end
    // to end+17) and the next one, from end+18, is checkered.
    EXPECT_FALSE(checkered(end + 1));
    EXPECT_FALSE(checkered(end + 17));
    EXPECT_TRUE(checkered(end + 19));
    (void)a;
}

// Even while the host holds references to both, the node and the row must let go of each other
// when the control is destroyed.
TEST_F(GantGridTest, NodesAndRowsTheHostHoldsForgetEachOtherWhenTheControlGoes) {
    TkvDataEntity_GridTreeNode* node = GridNode();
    Item(node, 1, 3);
    ComPtr<TkvDataEntity_GridTreeNode> heldNode(node);
    ComPtr<TGantRow> heldRow(RowOf(node));
    ASSERT_EQ(node->GantRow, heldRow.Get());
    // Clearing the pointer keeps the fixture's teardown from deleting the control a second time.
    delete gant;
    gant = nullptr;
    EXPECT_EQ(heldNode->GantRow, nullptr);
    EXPECT_EQ(heldRow->GridNode, nullptr);
    EXPECT_FALSE(heldRow->IsVisible());
}

} // namespace
} // namespace kv::test
