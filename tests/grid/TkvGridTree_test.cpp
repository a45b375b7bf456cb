/*
 * Tests that a tree's nodes stay bound to rows of the root grid's y axis in pre-order while nodes
 * are added, expanded, hidden, deleted, moved, sorted and loaded virtually. The fixture turns the
 * tree on for the root with a tree-button column and records every tree-change code. Add appends
 * to the top-level list or a parent's child list, and ExpectInStep checks the link from nodes to
 * rows and from rows back to nodes. A second block tests buttons, icons, the mapping of shown rows
 * and the dropping of top-level ranges.
 */
#include "grid/TkvGridTree.h"

#include <gtest/gtest.h>

#include "tests/grid/KvGridFixture.h"

namespace kv::test {
namespace {

using Node = TkvDataEntity_GridTreeNode;

class KvGridTreeTest : public KvGridTest {
protected:
    void SetUp() override {
        KvGridTest::SetUp();
        AddColumn("Tree", 150)->SetTreeButton(true);
        grid->SetTreeEnabled(&grid->Root(), true);
        tree = grid->GridTree();
        // codes collects each change code so a test can check that a notification was sent.
        tree->OnTreeChange = TOnGridTreeChange::Closure([this](int code, Node*) { codes.push_back(code); });
    }
    Node* Add(Node* parent = nullptr) {
        // A null parent means the top-level list.
        TkvDataList* list = parent ? static_cast<TkvDataList*>(parent->ChildList()) : tree->RootList();
        return static_cast<Node*>(list->Add());
    }
    // -1 marks a node that has no row.
    int Row(Node* node) { return node->RowItem ? node->RowItem->Index() : -1; }
    // A node without row counts as not hidden.
    bool RowHidden(Node* node) { return node->RowItem && node->RowItem->Hidden(); }
    // Every loaded row's node points back to it, and the rows follow pre-order.
    void ExpectInStep() {
        TAxisContentList& y = grid->Root().YAxis();
        int last = -1;
        // FirstChild(nullptr) starts at the first top-level node; nodes without rows are skipped,
        // so only bound nodes must rise in row index.
        for (Node* n = tree->FirstChild(nullptr); n; n = n->NextPreOrder()) {
            if (!n->RowItem) continue;
            EXPECT_EQ(n->RowItem->Node, n);
            EXPECT_GT(Row(n), last);
            last = Row(n);
            EXPECT_EQ(RowHidden(n), !n->IsShown());
        }
        // The second loop checks the other direction, from each loaded row to its node.
        for (int pos = y.FixedCount(); pos < y.LoadedCount(); ++pos)
            if (Node* n = TkvGrid::NodeOfItem(y.ItemAtPos(pos))) {
                EXPECT_EQ(n->RowItem, y.ItemAtPos(pos));
            }
    }
    TkvGridTree* tree = nullptr;
    std::vector<int> codes;
};

TEST_F(KvGridTreeTest, NodesGetRowsInPreOrderAndCollapsedChildrenHideTheirs) {
    Node* a = Add();
    Node* b = Add();
    Node* c = Add();
    // Row 0 is the fixed row, so the first node gets row 1.
    EXPECT_EQ((std::vector<int>{Row(a), Row(b), Row(c)}), (std::vector<int>{1, 2, 3}));
    Node* child = Add(a);
    // The child goes right behind a at row 2, pushing b and c down, and its row is hidden while a
    // is collapsed.
    EXPECT_EQ(Row(child), 2);
    EXPECT_TRUE(RowHidden(child));
    TBabCell* aCell = grid->CellAtIndex(1, Row(a));
    EXPECT_FALSE(grid->IsButtonExpanded(aCell));
    EXPECT_FALSE(grid->IsButtonTerminal(aCell));
    a->SetExpanded(true);
    EXPECT_FALSE(RowHidden(child));
    EXPECT_TRUE(grid->IsButtonExpanded(aCell));
    EXPECT_EQ(grid->CellInset(aCell), 0);
    Node* grandchild = Add(child);
    child->SetExpanded(true);
    // The inset follows the depth here: 0 for a top-level cell, 2 for a grandchild.
    EXPECT_EQ(grid->CellInset(grid->CellAtIndex(1, Row(grandchild))), 2);
    EXPECT_EQ(grid->GetParentButtonCell(grid->CellAtIndex(1, Row(child))), aCell);
    ExpectInStep();
    EXPECT_NE(std::find(codes.begin(), codes.end(), gtcInserted), codes.end());
}

// While the veto holds, expanding changes nothing and the host is not asked for children; once
// allowed, expanding three times asks only the first time, so the child list is filled once.
TEST_F(KvGridTreeTest, FirstExpansionAsksForChildrenOnceAndVetoesChangeNothing) {
    Node* a = Add();
    int asked = 0;
    grid->OnInitTreeSubDataList = TOnInitTreeSubDataList::Closure([&](TkvGrid*, TkvGridTree*, Node* node) {
        ++asked;
        static_cast<TkvDataList*>(node->ChildList())->Add();
    });
    bool allow = false;
    tree->OnBeforeExpand = TOnGridTreeAllow::Closure([&](TkvGridTree*, Node*, bool& ok) { ok = allow; });
    a->SetExpanded(true);
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(asked, 0);
    allow = true;
    a->SetExpanded(true);
    a->SetExpanded(false);
    a->SetExpanded(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(a->ChildCount(), 1);
    ExpectInStep();
}

TEST_F(KvGridTreeTest, CollapsingHidesAllDescendantsAndExpandingShowsExpandedOnes) {
    Node* a = Add();
    Node* b = Add(a);
    Node* c = Add(b);
    Node* d = Add(a);
    a->SetExpanded(true);
    b->SetExpanded(true);
    a->SetExpanded(false);
    for (Node* n : {b, c, d})
        EXPECT_TRUE(RowHidden(n));
    // Collapsing b first means reexpanding a shows b and d but leaves c hidden under b.
    b->SetExpanded(false);
    a->SetExpanded(true);
    EXPECT_FALSE(RowHidden(b));
    EXPECT_TRUE(RowHidden(c));
    EXPECT_FALSE(RowHidden(d));
    d->SetHidden(true);
    EXPECT_TRUE(RowHidden(d));
    ExpectInStep();
}

TEST_F(KvGridTreeTest, DeletingANodeRemovesTheRowsOfItsSubtree) {
    Node* a = Add();
    Node* b = Add(a);
    Add(b);
    Add(b);
    Node* e = Add();
    // One fixed row plus a, b, b's two children and e.
    EXPECT_EQ(grid->Root().YAxis().Count(), 6);
    tree->RootList()->Delete(0);
    // Deleting a takes its four rows: 6 - 4 = 2, leaving the fixed row and e.
    EXPECT_EQ(grid->Root().YAxis().Count(), 2);
    EXPECT_EQ(Row(e), 1);
    ExpectInStep();
}

TEST_F(KvGridTreeTest, MovingANodeTakesItsSubtreeBehindItsNewPredecessor) {
    Node* a = Add();
    Node* a1 = Add(a);
    Add(a1);
    Node* b = Add();
    Node* c = Add();
    // MoveTo(2) puts a behind c, and a1 and its child follow a: b 1, c 2, a 3, a1 4.
    a->MoveTo(2);
    EXPECT_EQ(Row(b), 1);
    EXPECT_EQ(Row(c), 2);
    EXPECT_EQ(Row(a), 3);
    EXPECT_EQ(Row(a1), 4);
    ExpectInStep();
    // Into another list, and never into its own subtree.
    c->ChangeOwner(b->ChildList(), 0);
    ExpectInStep();
    // A move into a's own descendant list is refused, so a stays at top level.
    a->ChangeOwner(a1->ChildList(), 0);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->Level(), 0);
    ExpectInStep();
}

TEST_F(KvGridTreeTest, SortOfAListKeepsOrReversesAndTheRowsFollow) {
    Node* a = Add();
    Node* b = Add();
    Node* c = Add();
    Add(a);
    // Sort(false) keeps the order a, b, c; Sort(true) reverses it, and a's child row moves along
    // behind a.
    tree->RootList()->Sort(false);
    EXPECT_EQ(Row(a), 1);
    tree->RootList()->Sort(true);
    EXPECT_EQ(Row(c), 1);
    EXPECT_EQ(Row(b), 2);
    EXPECT_EQ(Row(a), 3);
    ExpectInStep();
}

// The grid sort orders each list on its own: A before B at top level and 1 before 2 under b, so
// the rows read A, B, then b's children.
TEST_F(KvGridTreeTest, GridSortSortsEachListAndKeepsChildrenUnderParents) {
    grid->Columns().Items(0)->SetSortEnable(true);
    Node* b = Add();
    Node* a = Add();
    Node* b2 = Add(b);
    Node* b1 = Add(b);
    auto text = [&](Node* n, const char* t) { SetText(1, Row(n), t); };
    text(b, "B");
    text(a, "A");
    text(b2, "2");
    text(b1, "1");
    grid->SortByColumn(0, false);
    EXPECT_EQ(tree->RootList()->GetItem(0), a);
    EXPECT_EQ(b->ChildList()->GetItem(0), b1);
    EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"A", "B", "1", "2"}));
    ExpectInStep();
}

TEST_F(KvGridTreeTest, ExpandAllAndCollapseAll) {
    Node* a = Add();
    Node* b = Add(a);
    Node* c = Add(b);
    tree->ExpandAll();
    EXPECT_TRUE(a->Expanded() && b->Expanded());
    EXPECT_FALSE(RowHidden(c));
    tree->CollapseAll();
    EXPECT_TRUE(RowHidden(b));
    EXPECT_TRUE(RowHidden(c));
}

TEST_F(KvGridTreeTest, NodesAndListsAHostHoldsOutliveTheTree) {
    Node* a = Add();
    Node* b = Add(a);
    ComPtr<Node> heldNode(b);
    ComPtr<TkvDataList_GridTree> heldList(a->ChildList());
    grid->SetTreeEnabled(&grid->Root(), false);
    // Disabling the tree detaches held nodes and lists; calls on them then do nothing and the grid
    // still paints.
    EXPECT_EQ(heldNode->Tree(), nullptr);
    EXPECT_EQ(heldNode->ChildList(), nullptr);
    heldNode->SetExpanded(true);
    heldNode->SetHidden(true);
    EXPECT_EQ(heldNode->NextPreOrder(), nullptr);
    heldList->Add();
    EXPECT_EQ(heldList->Tree, nullptr);
    Paint();
}

TEST_F(KvGridTreeTest, VirtualTopLevelNodesBindToTheirRowsWhenTheyLoad) {
    grid->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
        [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
    tree->RootList()->AddVirtual(2000);
    // 2000 virtual items plus the fixed row.
    EXPECT_EQ(grid->Root().YAxis().Count(), 2001);
    Paint();
    grid->Root().SetTopRow(1500);
    Paint();
    // Scrolling to row 1500 materialises the item at index 1499, one less because of the fixed
    // row.
    Node* n = static_cast<Node*>(tree->RootList()->GetItem(1499));
    ASSERT_NE(n->RowItem, nullptr);
    EXPECT_EQ(Row(n), 1500);
    ExpectInStep();
    grid->Root().SetTopRow(1);
    Paint();
    ExpectInStep();
    tree->RootList()->Clear();
    // Clearing leaves only the fixed row.
    EXPECT_EQ(grid->Root().YAxis().Count(), 1);
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST_F(KvGridTreeTest, ButtonsIconsAndShownRowsFollowTheNodes) {
    Node* a = Add();
    Node* b = Add(a);
    Node* c = Add();
    TBabCell* aCell = grid->CellAtIndex(1, Row(a));
    // Never expanded: a button, whatever the children.
    EXPECT_TRUE(grid->ButtonHasNonHiddenChildren(aCell));
    a->SetExpanded(true);
    b->SetHidden(true);
    // Once expanded, a's only child being hidden leaves no button content.
    EXPECT_FALSE(grid->ButtonHasNonHiddenChildren(aCell));
    b->SetHidden(false);
    EXPECT_TRUE(grid->ButtonHasNonHiddenChildren(aCell));
    grid->Columns().Items(0)->SetHasIcon(true);
    a->SetImageIndex(4);
    a->SetSelectedImageIndex(5);
    EXPECT_EQ(grid->CellIconIndex(aCell), 4);
    aCell->SetSelected(true);
    // Image 4 is used normally and the selected image 5 once the cell is selected.
    EXPECT_EQ(grid->CellIconIndex(aCell), 5);
    // Shown rows skip what a collapsed or hidden node hides.
    EXPECT_EQ(tree->NodeAtShownRow(0), a);
    EXPECT_EQ(tree->NodeAtShownRow(1), b);
    EXPECT_EQ(tree->NodeAtShownRow(2), c);
    a->SetExpanded(false);
    // With a collapsed, b is skipped, so c becomes shown row 1 and shown row 2 does not exist.
    EXPECT_EQ(tree->NodeAtShownRow(1), c);
    EXPECT_EQ(tree->NodeAtShownRow(2), nullptr);
    // ShownIndexOfRow maps c's row back to its shown index.
    EXPECT_EQ(tree->ShownIndexOfRow(c->RowItem), 1);
}

TEST_F(KvGridTreeTest, ClearingTheTopLevelEmptiesTheRowsAndDroppedRangesDeleteOnlyExistingNodes) {
    tree->RootList()->AddVirtual(30);
    Add();
    // 30 virtual items and one real item plus the fixed row.
    EXPECT_EQ(grid->Root().YAxis().Count(), 32);
    tree->DropRootNodes(&grid->Root().YAxis(), 25, 40);
    // 31 items drop to 24: the seven at rows 25 to 31 go, and the part of the range past the last
    // row removes nothing.
    EXPECT_EQ(tree->RootList()->Count(), 24);
    tree->RootList()->Clear();
    EXPECT_EQ(grid->Root().YAxis().Count(), 1);
}

} // namespace
} // namespace kv::test
