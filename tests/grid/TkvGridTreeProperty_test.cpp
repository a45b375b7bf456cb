// Random list, tree and scroll operations on a grid tree whose host lets
// every row go; after each step the rows and the nodes must be in step.
#include <gtest/gtest.h>

#include <random>

#include "grid/TkvGridTree.h"
#include "tests/grid/KvGridFixture.h"

namespace kv::test {
namespace {

using Node = TkvDataEntity_GridTreeNode;

// The node's place in pre-order: its indexes from the top level down.
std::vector<int> Path(Node* node) {
    // Indexes are prepended while climbing, so a node at index 2 under top-level index 0 gives {0,
    // 2}; a parent's path is a prefix of its children's, so comparing paths as vectors gives
    // pre-order.
    std::vector<int> path;
    for (Node* n = node; n; n = n->Parent())
        path.insert(path.begin(), n->GetIndex());
    return path;
}

// Calls F for every materialised node, without materialising any.
template <class F> void ForEachMaterialised(TkvDataList* list, F&& f) {
    // A node that never got a child list passes null, which ends the recursion.
    if (!list) return;
    // Position p in the window stands for list index VirtualBefore + p; entries that are null or
    // not nodes are skipped.
    for (int p = 0; p < list->WindowSize(); ++p) {
        auto* node = dynamic_cast<Node*>(list->GetItem(list->VirtualBefore() + p));
        if (!node) continue;
        f(node);
        ForEachMaterialised(node->ExistingChildList(), f);
    }
}

// Parameterised by the random seed used for one run of steps.
class KvGridTreePropertyTest : public KvGridTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        KvGridTest::SetUp();
        AddColumn("Tree", 150)->SetTreeButton(true);
        grid->SetTreeEnabled(&grid->Root(), true);
        tree = grid->GridTree();
        // The host lets every row go, so layout may unload any row while scrolling.
        grid->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
            [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
        // Each notification must carry a code from 0 to 7 and a node except for gtcRowsRebuilt. An
        // inserted node may lack a row only at top level or under a parent that has no row itself.
        tree->OnTreeChange = TOnGridTreeChange::Closure([this](int code, Node* node) {
            EXPECT_GE(code, 0);
            EXPECT_LE(code, 7);
            EXPECT_EQ(node == nullptr, code == gtcRowsRebuilt);
            if (code == gtcInserted) {
                EXPECT_TRUE(node->RowItem || !node->Parent() || !node->Parent()->RowItem)
                    << "inserted without row";
            }
        });
    }

    std::vector<Node*> Nodes() {
        std::vector<Node*> nodes;
        ForEachMaterialised(tree->RootList(), [&](Node* n) { nodes.push_back(n); });
        return nodes;
    }

    // Walks the loaded rows after the fixed ones: each needs a node pointing back to it, hidden
    // exactly when the node is not shown, and a path greater than the row before. deeper counts
    // loaded rows of non-top-level nodes.
    void ExpectInStep(const std::string& step) {
        TAxisContentList& y = grid->Root().YAxis();
        std::vector<int> last;
        int deeper = 0;
        for (int pos = y.FixedCount(); pos < y.LoadedCount(); ++pos) {
            TAxisContentItem* row = y.ItemAtPos(pos);
            Node* node = TkvGrid::NodeOfItem(row);
            ASSERT_NE(node, nullptr) << step << ": a loaded row without node";
            ASSERT_EQ(node->RowItem, row) << step;
            ASSERT_EQ(row->Hidden(), !node->IsShown()) << step;
            const std::vector<int> path = Path(node);
            ASSERT_TRUE(last.empty() || last < path) << step << ": rows out of pre-order";
            last = path;
            if (node->Parent()) ++deeper;
            if (!node->Parent())
                ForEachMaterialised(node->ExistingChildList(), [&](Node* d) {
                    EXPECT_NE(d->RowItem, nullptr) << step << ": a loaded node's descendant without row";
                });
        }
        // The unloaded rows in front belong to the top-level nodes before the first loaded one.
        for (int pos = y.FixedCount(); pos < y.LoadedCount(); ++pos) {
            // The loop body runs at most once: it takes the first loaded row and climbs to its
            // top-level node.
            Node* first = TkvGrid::NodeOfItem(y.ItemAtPos(pos));
            while (first && first->Parent())
                first = first->Parent();
            ASSERT_EQ(y.VirtualBefore, first->GetIndex()) << step << ": unloaded rows in front";
            break;
        }
        // Unloaded rows stand only for top-level items, so rows minus fixed minus deeper equals
        // the top-level count; for example 22 rows, 1 fixed and 1 loaded child give 20 top-level
        // items.
        ASSERT_EQ(y.Count() - y.FixedCount() - deeper, tree->RootList()->Count())
            << step << ": top-level items and their rows; unloaded " << y.VirtualBefore << "+"
            << y.VirtualAfter << ", loaded " << y.LoadedCount() - y.FixedCount() << ", of them deeper "
            << deeper;
        for (Node* n : Nodes())
            if (n->RowItem) {
                ASSERT_EQ(n->RowItem->Node, n) << step;
            }
    }

    TkvGridTree* tree = nullptr;
};

TEST_P(KvGridTreePropertyTest, RowsAndNodesStayInStep) {
    // The seed makes each parameterised run repeat the same steps.
    std::mt19937 rnd(GetParam());
    // pick(n) returns 0 to n - 1, and 0 for an empty range instead of taking a remainder by zero.
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    TkvDataList* root = tree->RootList();
    for (int i = 0; i < 20; ++i)
        root->Add();
    for (int step = 0; step < 250; ++step) {
        std::vector<Node*> nodes = Nodes();
        // Null when nothing is materialised; the node-based operations then skip.
        Node* node = nodes.empty() ? nullptr : nodes[pick(static_cast<int>(nodes.size()))];
        // Twelve choices; 9 and 10 both scroll, so scrolling comes up twice as often as the
        // others.
        const int op = pick(12);
        std::string name = std::to_string(step) + " op " + std::to_string(op);
        try {
            switch (op) {
            case 0:
                root->Insert(pick(root->Count() + 1));
                break;
            case 1:
                if (node) node->ChildList()->Insert(pick(node->ChildCount() + 1));
                break;
            case 2:
                // Removal happens with one chance in three to keep the tree from emptying too
                // fast.
                if (node && pick(3) == 0) node->GetOwner()->Remove(node);
                break;
            case 3:
                if (node) node->SetExpanded(!node->Expanded());
                break;
            case 4:
                if (node) node->SetHidden(pick(4) == 0);
                break;
            case 5:
                if (node) node->MoveTo(pick(node->GetOwner()->Count()));
                break;
            case 6:
                // The target list may be the node's own or a descendant's; the step only asks that
                // rows and nodes stay in step afterwards.
                if (node && !nodes.empty()) {
                    Node* target = nodes[pick(static_cast<int>(nodes.size()))];
                    TkvDataList* list = pick(3) == 0 ? root : target->ChildList();
                    node->ChangeOwner(list, pick(list->Count() + 1));
                }
                break;
            case 7:
                if (node && node->ExistingChildList())
                    node->ExistingChildList()->Sort(pick(2) == 0);
                else
                    root->Sort(pick(2) == 0);
                break;
            case 8:
                // One chance in four to append up to 299 virtual top-level items.
                if (pick(4) == 0) root->AddVirtual(pick(300));
                break;
            case 9:
            case 10:
                grid->Root().SetTopRow(pick(grid->Root().YAxis().Count()));
                // LayOutNow loads and unloads rows for the new top row before the check.
                grid->LayOutNow();
                break;
            case 11:
                grid->Root().YAxis().ResetWindow();
                break;
            }
        } catch (const std::exception& e) {
            // Any exception fails the step, named by its number and operation.
            FAIL() << name << ": " << e.what();
        }
        ExpectInStep(name);
        // The run stops at the first failing step, since later steps would start from a broken
        // state.
        if (HasFatalFailure() || HasFailure()) return;
    }
}

// Seeds 1 to 24; the end of the range is not included.
INSTANTIATE_TEST_SUITE_P(Seeds, KvGridTreePropertyTest, ::testing::Range(1u, 25u));

// A top-level node with 600 expanded children comes first, followed by 5000 virtual top-level
// items; jumping near the end must still load the top row and bind it to a node.
TEST_F(KvGridTest, AFarJumpEndsWithTheTargetLoadedWhileTheHostKeepsALargeSubtree) {
    AddColumn("Tree", 150)->SetTreeButton(true);
    grid->SetTreeEnabled(&grid->Root(), true);
    TkvGridTree* tree = grid->GridTree();
    TkvDataList* root = tree->RootList();
    Node* big = static_cast<Node*>(root->Add());
    for (int i = 0; i < 600; ++i)
        big->ChildList()->Add();
    big->SetExpanded(true);
    root->AddVirtual(5000);
    // The host keeps every row of the big subtree.
    grid->OnVirtualUnLoad =
        TOnVirtualUnLoad::Closure([](TBabGridCell*, TAxisContentItem* item, bool, bool, bool& can) {
            Node* node = TkvGrid::NodeOfItem(item);
            // Rows of child nodes and of nodes with children are kept; every other row, including
            // one without node, may go.
            can = !(node && (node->Parent() || node->ChildCount() > 0));
        });
    grid->LayOutNow();
    TAxisContentList& y = grid->Root().YAxis();
    // Ten rows before the end of the whole axis, far past the kept subtree.
    const int target = y.Count() - 10;
    grid->Root().SetTopRow(target);
    grid->LayOutNow();
    ASSERT_TRUE(y.IsLoaded(grid->Root().TopRow()));
    EXPECT_NE(TkvGrid::NodeOfItem(y.Item(grid->Root().TopRow())), nullptr);
}

} // namespace
} // namespace kv::test
