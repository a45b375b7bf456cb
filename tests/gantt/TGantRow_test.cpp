// Rows of a Gantt control in tree mode: their layers, their items'
// rectangles on screen, the drawing order and the finds.
#include <gtest/gtest.h>

#include <vector>

#include "tests/gantt/GantFixture.h"

namespace kv::test {

using GantRowTest = GantTest;

TEST_F(GantRowTest, AddGantTimeMakesTheMissingLayersAndRefusesNegativeOnes) {
    TkvDataEntity_Tree* node = Node();
    TGantRow* row = RowOf(node);
    ASSERT_NE(row, nullptr);
    gant->AddGantTime(node, 0);
    TkvDataEntity_GantTime* item = gant->AddGantTime(node, 3);
    // Adding an item on layer 3 also creates layers 1 and 2, which makes four.
    EXPECT_EQ(row->LayerCount(), 4);
    EXPECT_EQ(item->GetOwner(), row->Layer(3));
    EXPECT_EQ(item->Row(), row);
    // A new item gets the default colour 0xFFFFFF and can be edited.
    EXPECT_EQ(item->Color, 0xFFFFFF);
    EXPECT_TRUE(item->GetCanEdit());
    EXPECT_THROW(gant->AddGantTime(node, -1), EInvalidArgument);
    EXPECT_THROW(gant->AddGantTime(node, TGantRow::MaxLayer + 1), EInvalidArgument);
    EXPECT_EQ(row->LayerCount(), 4);
    // A missing node gives no item instead of an exception.
    EXPECT_EQ(gant->AddGantTime(nullptr, 0), nullptr);
}

TEST_F(GantRowTest, ItemsLandWhereTheirDatesFallInTheirRowsBand) {
    TkvDataEntity_Tree* first = Node();
    TkvDataEntity_Tree* second = Node();
    TkvDataEntity_GantTime* item = Item(second, 2, 5);
    Paint();
    TRect row = RowOf(second)->Rect;
    // The second node's row is the second band of 18 pixels, from 18 to 36.
    EXPECT_EQ(row.Top, 18);
    EXPECT_EQ(row.Bottom, 36);
    // The item sits one pixel inside the row edges, 19 to 35, and between the pixels of its two
    // dates horizontally.
    EXPECT_EQ(gant->ItemRect(item), (TRect{Pixel(2), 19, Pixel(5), 35}));
    EXPECT_EQ(gant->ItemAt(Pixel(3), 25), item);
    // The edge lines of a row belong to no row.
    EXPECT_EQ(gant->RowList->FindRowFromY(row.Top), nullptr);
    EXPECT_EQ(gant->RowList->FindRowFromY(row.Bottom), nullptr);
    EXPECT_EQ(gant->RowList->FindRowFromY(row.Top + 1), RowOf(second));
    EXPECT_EQ(gant->RowList->FindRowFromY(5), RowOf(first));
    EXPECT_EQ(gant->RowList->FindRowFromY(300), nullptr);
    // On screen: the item's colour where its dates fall, framed in black.
    item->Color = 0x0000FF;
    Paint();
    HWND ga = gant->GA()->Handle();
    EXPECT_EQ(Headless::PixelAt(ga, {Pixel(3), 27}), Rgb(0x0000FF));
    // The start column is part of the black frame, and past the stop date the background shows.
    EXPECT_EQ(Headless::PixelAt(ga, {Pixel(2), 27}), Rgb(clBlack));
    EXPECT_EQ(Headless::PixelAt(ga, {Pixel(6), 27}), Rgb(gant->GantBackColor()));
}

TEST_F(GantRowTest, HiddenRowsAndHiddenItemsHaveNoRectangle) {
    TkvDataEntity_Tree* parent = Node();
    TkvDataEntity_Tree* child = Node(parent);
    TkvDataEntity_GantTime* inChild = Item(child, 1, 2);
    TkvDataEntity_GantTime* hidden = Item(parent, 1, 2);
    hidden->SetVisible(false);
    Paint();
    const TRect none{-1, -1, -1, -1};
    // The collapsed parent hides the child row, so the child's item has no rectangle either.
    EXPECT_EQ(gant->ItemRect(inChild), none); // the parent is collapsed
    EXPECT_EQ(gant->ItemRect(hidden), none);
    EXPECT_EQ(gant->ItemAt(Pixel(1) + 2, 9), nullptr);
    EXPECT_EQ(RowOf(child)->Rect, none);
}

TEST_F(GantRowTest, DrawingOrderStartsAtDrawLayerStartAndWraps) {
    TkvDataEntity_Tree* node = Node();
    TGantRow* row = RowOf(node);
    std::vector<TkvDataEntity_GantTime*> items;
    for (int layer = 0; layer < 4; ++layer)
        items.push_back(Item(node, 1, 2, layer));
    row->SetDrawLayerStart(2);
    std::vector<TkvDataEntity_GantTime*> order;
    row->FindInDrawOrder(false, [&](TkvDataEntity_GantTime* i) {
        order.push_back(i);
        return false;
    });
    // Starting at layer 2 of four, the order runs 2, 3 and then wraps to 0, 1.
    EXPECT_EQ(order, (std::vector{items[2], items[3], items[0], items[1]}));
    EXPECT_THROW(row->SetDrawLayerStart(-1), EInvalidArgument);
    // The refused value leaves the previous start of 2.
    EXPECT_EQ(row->DrawLayerStart(), 2);
    // A start beyond the layers makes them.
    row->SetDrawLayerStart(6);
    row->FindInDrawOrder(false, [](TkvDataEntity_GantTime*) { return false; });
    // Start 6 needs layers 0 to 6, which makes seven.
    EXPECT_EQ(row->LayerCount(), 7);
}

TEST_F(GantRowTest, OfTwoOverlappingItemsTheLaterIsDrawnOnTopAndFoundFirst) {
    TkvDataEntity_Tree* node = Node();
    TkvDataEntity_GantTime* under = Item(node, 1, 4);
    TkvDataEntity_GantTime* over = Item(node, 2, 5);
    under->Color = 0x00FF00;
    over->Color = 0xFF0000;
    Paint();
    EXPECT_EQ(Headless::PixelAt(gant->GA()->Handle(), {Pixel(3), 9}), Rgb(0xFF0000));
    EXPECT_EQ(gant->ItemAt(Pixel(3), 9), over);
    // Pixel(1)+3 lies in under's span before over begins at 2, so under is found there.
    EXPECT_EQ(gant->ItemAt(Pixel(1) + 3, 9), under);
}

TEST_F(GantRowTest, LanesByLayerAndTheTableOfTenEntries) {
    TkvDataEntity_Tree* node = Node();
    TGantRow* row = RowOf(node);
    TkvDataEntity_GantTime* layer1 = Item(node, 1, 2, 1);
    TkvDataEntity_GantTime* layer12 = Item(node, 1, 2, 12);
    row->SetUseSubCols(2);
    // Layer 1 is assigned lane 1 of the two lanes. Layer 12 has no entry and keeps the full band.
    row->DataListOnSubCol(1, 1);
    // The table has ten entries, so index 10 and index -1 are refused.
    EXPECT_THROW(row->DataListOnSubCol(10, 0), EInvalidArgument);
    EXPECT_THROW(row->DataListOnSubCol(-1, 0), EInvalidArgument);
    Paint();
    // The band 1..17 in two lanes of 8.
    EXPECT_EQ(gant->ItemRect(layer1).Top, 9);
    EXPECT_EQ(gant->ItemRect(layer1).Bottom, 17);
    EXPECT_EQ(gant->ItemRect(layer12).Top, 1);
    EXPECT_EQ(gant->ItemRect(layer12).Bottom, 17);
}

TEST_F(GantRowTest, FindsByNodeUserReferenceAndIndex) {
    TkvDataEntity_Tree* a = Node();
    TkvDataEntity_Tree* b = Node();
    ComPtr<IDispatch> ref(gant->TreeView()->RootList()->Interface());
    a->SetUserReference(ref);
    b->SetUserReference(ref);
    TGantRowList* rows = gant->RowList;
    // Both rows carry the same reference, and the find returns b's row, the later one.
    EXPECT_EQ(rows->FindRowFromTreeNodeDataEntityUserReference(ref.Get()), RowOf(b));
    EXPECT_EQ(rows->FindRowFromTreeNodeDataEntityUserReference(nullptr), nullptr);
    EXPECT_EQ(rows->GantRow(0), RowOf(a));
    EXPECT_EQ(rows->GantRow(-1), nullptr);
    EXPECT_EQ(rows->GantRow(rows->Count()), nullptr);
    EXPECT_EQ(rows->FindRowFromTreeNode(nullptr), nullptr);
}

TEST_F(GantRowTest, ARowTheHostHoldsAfterItLeftAnswersFromItsOwnFields) {
    TkvDataEntity_Tree* node = Node();
    Item(node, 1, 2);
    ComPtr<TGantRow> held(RowOf(node));
    gant->TreeView()->RemoveEntity(node);
    // Once its node is removed, the row no longer points to the control or the node.
    EXPECT_EQ(held->Gantt, nullptr);
    EXPECT_EQ(held->TreeNode, nullptr);
    EXPECT_FALSE(held->IsVisible());
    EXPECT_EQ(held->LayerCount(), 0);
    Paint();
    int before = gant->GA()->InvalidateCount();
    held->SetCollisionDetect(true);
    EXPECT_TRUE(held->CollisionDetect());
    EXPECT_FALSE(held->LaneUpdateQueued());
    // A row that has left neither queues a lane update nor invalidates the control's window.
    EXPECT_EQ(gant->GA()->InvalidateCount(), before);
    EXPECT_THROW(held->AddLayer(), Exception);
}

// Rows leave from the front, the middle and the end, new ones arrive between
// the removals, and the index answers are read both between removals and
// after a run of them: the list must keep its rows in order of creation.
TEST_F(GantRowTest, RowsLeavingFromAnywhereKeepTheOthersInOrder) {
    std::vector<TkvDataEntity_Tree*> nodes;
    for (int i = 0; i < 12; ++i)
        nodes.push_back(Node());
    std::vector<TGantRow*> expected;
    for (TkvDataEntity_Tree* node : nodes)
        expected.push_back(RowOf(node));
    TGantRowList* rows = gant->RowList;
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(rows->Count(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(rows->GantRow(static_cast<int>(i)), expected[i]) << "index " << i;
        EXPECT_EQ(rows->GantRow(rows->Count()), nullptr);
    };
    // The expected list is updated first, and the row's node is then removed through the row's own
    // TreeNode.
    auto remove = [&](size_t at) {
        TGantRow* row = expected[at];
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        gant->TreeView()->RemoveEntity(row->TreeNode);
    };
    remove(0);
    remove(0);
    // After two removals from the front, index 4 is the seventh row created.
    remove(4);
    check("after removals from the front and the middle");
    remove(expected.size() - 1);
    TkvDataEntity_Tree* late = Node();
    expected.push_back(RowOf(late));
    // This leaves eight rows, so the loop below removes six more from the middle.
    remove(1);
    check("after a removal from the end and a new row");
    // More gone than left: every slot of a gone row is swept out at once.
    while (expected.size() > 2)
        remove(expected.size() / 2);
    check("after most rows left");
    ComPtr<IDispatch> ref(gant->TreeView()->RootList()->Interface());
    expected.front()->TreeNode->SetUserReference(ref);
    // After the sweeps, a find by user reference still reaches the first surviving row.
    EXPECT_EQ(rows->FindRowFromTreeNodeDataEntityUserReference(ref.Get()), expected.front());
    remove(0);
    remove(0);
    check("after the last rows left");
    TkvDataEntity_Tree* again = Node();
    expected.push_back(RowOf(again));
    // A row added to the emptied list becomes index 0.
    check("after a row arrived in the emptied list");
}

} // namespace kv::test
