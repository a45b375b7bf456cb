/*
 * Checks how the tree brings its platform nodes into line with its entity lists in deferred
 * passes: batching into one update bracket, placeholders for unexpanded children, hiding, moving,
 * sorting, auto-expansion, scroll bars, and keeping the selection, top row and scroll position
 * across a pass even when a handler throws. Further tests check that references the tree holds
 * (range anchor, editing node, last top entity) are dropped when their node or entity goes, and
 * that ChangeOwner, handlers that change the tree mid-pass, and nodes made or deleted by outside
 * code leave a consistent tree. Entities of another tree or detached ones, virtual items and
 * over-long texts are refused. Add, Sync, Rows, Children and the controllable clock come from
 * TreeFixture.
 */
#include "tree/TkvTree_ComBasic.h"

#include "tests/tree/TreeFixture.h"

namespace kv::test {
namespace {

using TkvTreeTest = TreeTest;

TEST_F(TkvTreeTest, AThousandAddsBetweenPaintsRunOnePassInOneUpdateBracket) {
    // The counters are read first, so the checks measure only what the adds below cause.
    int passes = tree->PassCount(), brackets = tree->Items().UpdatesBegun();
    for (int i = 0; i < 1000; ++i)
        Add(nullptr, "Root " + std::to_string(i));
    EXPECT_EQ(tree->Items().Count(), 0) << "the nodes lag until the pass";
    tree->Repaint();
    // Repaint and Pump let the pending pass run; the thousand adds must cost exactly one pass and
    // one BeginUpdate bracket.
    Headless::Pump();
    EXPECT_EQ(tree->PassCount(), passes + 1);
    EXPECT_EQ(tree->Items().UpdatesBegun(), brackets + 1);
    // 1000 roots, each with a placeholder.
    EXPECT_EQ(tree->Items().Count(), 2000);
    // Row 999 is the last root, so the nodes follow list order.
    EXPECT_EQ(tree->VisibleRow(999)->Text(), "Root 999");

    // A pass that finds nothing to change opens no bracket.
    tree->RequestFullSync();
    tree->Repaint();
    Headless::Pump();
    EXPECT_EQ(tree->Items().UpdatesBegun(), brackets + 1);
    EXPECT_EQ(tree->LastPassChanges(), 0);
}

TEST_F(TkvTreeTest, AnEntityWithoutChildrenShowsAButtonUpToMaxLevels) {
    tree->SetMaxLevels(2);
    TkvDataEntity_Tree* root = Add(nullptr, "Root");
    TkvDataEntity_Tree* child = Add(root, "Child");
    Sync();
    // Root has a real child, so it needs no placeholder.
    EXPECT_EQ(root->PlaceholderNode(), nullptr);
    EXPECT_EQ(Children(root->Node()), (std::vector<std::string>{"Child"}));
    EXPECT_EQ(child->Node()->Count(), 0) << "the second level gets no placeholder with MaxLevels 2";
    // -1 lifts the level limit, so a new childless root gets a placeholder node with the text "Not
    // initiated" and no entity behind it.
    tree->SetMaxLevels(-1);
    TkvDataEntity_Tree* other = Add(nullptr, "Other");
    Sync();
    ASSERT_NE(other->PlaceholderNode(), nullptr);
    EXPECT_EQ(other->PlaceholderNode()->Text(), "Not initiated");
    EXPECT_EQ(other->PlaceholderNode()->Data(), nullptr);

    // Expanding while the list is still empty leaves the node without children.
    other->SetExpanded(true);
    Sync();
    EXPECT_EQ(other->PlaceholderNode(), nullptr);
    EXPECT_EQ(other->Node()->Count(), 0);
}

TEST_F(TkvTreeTest, ChildrenAddedInOnExpandingAppear) {
    TkvDataEntity_Tree* root = Add(nullptr, "Root");
    Sync();
    int expandings = 0;
    tree->OnExpanding = TTVExpandingEvent::Closure([&](TObject*, TTreeNode* n, bool&) {
        ++expandings;
        auto* e = static_cast<TkvDataEntity_Tree*>(n->Data());
        if (e && e->SubDataList()->Count() == 0)
            for (const char* t : {"One", "Two"})
                Add(e, t);
    });
    // Expanding the platform node calls OnExpanding, which fills the still-empty list; the new
    // children must show under Root and the entity must take on the expanded state.
    root->Node()->Expand(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Root", "One", "Two"}));
    EXPECT_TRUE(root->Expanded());
    EXPECT_TRUE(root->Node()->Expanded());
    EXPECT_EQ(expandings, 1) << "making the children does not expand again";
}

TEST_F(TkvTreeTest, HideNodeRemovesTheSubtreeAndClearingItBringsItBackInPlace) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* b = Add(nullptr, "B");
    Add(nullptr, "C");
    Add(b, "B1");
    b->SetExpanded(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "B1", "C"}));
    // Hiding B drops its node and with it B1's row.
    b->SetHideNode(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(b->Node(), nullptr);
    b->SetHideNode(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "B1", "C"})) << "back in its place, not last";
    (void)a;
}

TEST_F(TkvTreeTest, MoveAndSortPutTheNodesInListOrder) {
    std::vector<TkvDataEntity_Tree*> e;
    for (const char* t : {"d", "b", "a", "c"})
        e.push_back(Add(nullptr, t));
    Add(e[0], "d1");
    Sync();
    TTreeNode* node = e[0]->Node();
    // MoveTo(3) puts d last among four roots; the tree keeps d's TTreeNode and moves it, so d1
    // comes along.
    e[0]->MoveTo(3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(e[0]->Node(), node) << "the node moves with its subtree";
    EXPECT_EQ(Children(node), (std::vector<std::string>{"d1"}));
    // Move(3, 0) takes the last root, d, back to the front.
    tree->RootList()->Move(3, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d", "b", "a", "c"}));
    // An entity without children keeps its button (its placeholder) when it moves.
    TTreeNode* placeholder = e[1]->PlaceholderNode();
    ASSERT_NE(placeholder, nullptr);
    // b is childless and shows only its placeholder; after the move the same placeholder must
    // still hang under b's node.
    e[1]->MoveTo(3);
    Sync();
    EXPECT_EQ(e[1]->PlaceholderNode(), placeholder);
    EXPECT_EQ(placeholder->Parent(), e[1]->Node());
    Add(e[1], "b1");
    e[1]->SetExpanded(true);
    // Once b1 exists, expanding b shows b1 and no placeholder row.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d", "a", "c", "b", "b1"}));

    tree->OnSortCompare = TOnEntityCompare::Closure([](TkvDataEntity* x, TkvDataEntity* y) {
        return static_cast<TkvDataEntity_Tree*>(x)->Text().compare(
            static_cast<TkvDataEntity_Tree*>(y)->Text());
    });
    // Sort(false) orders the roots by ascending text and Sort(true) descending; b1 stays under b
    // because only the root list is sorted.
    tree->RootList()->Sort(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b", "b1", "c", "d"}));
    tree->RootList()->Sort(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d", "c", "b", "b1", "a"}));
}

TEST_F(TkvTreeTest, AutoExpandLevelsTwoExpandsTheFirstTwoLevels) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* a1 = Add(a, "A1");
    TkvDataEntity_Tree* a11 = Add(a1, "A11");
    Add(a11, "A111");
    // Setting 2 after the entities exist expands A and A1 but not A11, so A111 gets no row; B,
    // added later, is expanded as well.
    tree->SetAutoExpandLevels(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A1", "A11"}));
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    EXPECT_FALSE(a11->Expanded());
    TkvDataEntity_Tree* b = Add(nullptr, "B");
    Add(b, "B1");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A1", "A11", "B", "B1"}));
}

TEST_F(TkvTreeTest, ScrollBarVertFalseKeepsTheBarHiddenAfterResizes) {
    for (int i = 0; i < 50; ++i)
        Add(nullptr, "Row " + std::to_string(i));
    tree->Repaint();
    Headless::Pump();
    // Fifty rows are enough to need a vertical bar before it is switched off.
    EXPECT_TRUE(tree->ScrollBarShowing(TCustomTreeView::SB_VERT));
    tree->SetScrollBarVert(false);
    // Each resize and repaint gives the control a chance to show the bar again; with ScrollBarVert
    // false it must stay hidden at every height.
    for (int h : {100, 300, 150}) {
        tree->SetBounds(10, 10, 300, h);
        tree->Repaint();
        Headless::Pump();
        EXPECT_FALSE(tree->ScrollBarShowing(TCustomTreeView::SB_VERT)) << h;
    }
}

TEST_F(TkvTreeTest, APassKeepsSelectionTopAndHorizontalPositionAlsoWhenAHandlerThrows) {
    std::vector<TkvDataEntity_Tree*> e;
    for (int i = 0; i < 40; ++i)
        e.push_back(Add(nullptr, std::string(i == 5 ? 200 : 5, 'x') + std::to_string(i)));
    tree->Repaint();
    Headless::Pump();
    tree->SetSelected(e[5]->Node());
    tree->SetTopEntity(e[3]);
    TCustomTreeView::SCROLLINFO info;
    info.fMask = TCustomTreeView::SIF_POS;
    info.nPos = 40;
    tree->SetScrollInfo(TCustomTreeView::SB_HORZ, info, true);
    // Inserting a new first root shifts every row down by one, yet the pass must restore the
    // selected entity, the top entity and the horizontal position.
    Add(nullptr, "new first")->MoveTo(0);
    Sync();
    EXPECT_EQ(tree->CurrentEntity(), e[5]);
    EXPECT_EQ(tree->TopEntity(), e[3]);
    tree->GetScrollInfo(TCustomTreeView::SB_HORZ, info);
    EXPECT_EQ(info.nPos, 40);

    tree->OnExpanding =
        TTVExpandingEvent::Closure([](TObject*, TTreeNode*, bool&) { throw Exception("no"); });
    TkvDataEntity_Tree* x = Add(nullptr, "x");
    Add(x, "child");
    EXPECT_THROW(x->SetExpanded(true), Exception); // its node is made, and expanded, by a pass at once
    // After the throw no pass may still be running, the selection and top entity are kept, and
    // UpdateCount is back to 0.
    EXPECT_FALSE(tree->Syncing());
    EXPECT_EQ(tree->CurrentEntity(), e[5]);
    EXPECT_EQ(tree->TopEntity(), e[3]);
    EXPECT_EQ(tree->Items().UpdateCount(), 0) << "the bracket is closed";
}

// ---------------------------------------------------------------------------
// References, order and ownership kept sound through every change

TEST_F(TkvTreeTest, NodeReferencesAreClearedWhenTheirNodeOrEntityGoes) {
    tree->SetMultiSelect(true);
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* b = Add(nullptr, "B");
    Sync();
    // A Ctrl selection sets the range anchor to A's node.
    tree->SelectEntity(a, {ssCtrl});
    EXPECT_EQ(tree->RangeAnchor(), a->Node());
    // Setting B then A makes A the remembered last top entity.
    tree->SetTopEntity(b);
    tree->SetTopEntity(a);
    EXPECT_EQ(tree->LastTopEntity(), a);
    a->SetCanEdit(true);
    // 5000 ms puts the clock past the one-second window after selecting, so EditText may start an
    // edit.
    clock.Advance(5000);
    ASSERT_TRUE(a->Node()->EditText());
    EXPECT_EQ(tree->EditingNode(), a->Node());
    // Each of the three references points at A or its node, so removing A and running a pass must
    // clear them all and end the edit.
    tree->RemoveEntity(a);
    Sync();
    EXPECT_EQ(tree->RangeAnchor(), nullptr);
    EXPECT_EQ(tree->EditingNode(), nullptr);
    EXPECT_EQ(tree->LastTopEntity(), nullptr);
    EXPECT_FALSE(tree->IsEditing());
}

TEST_F(TkvTreeTest, AnEditEndingAfterItsEntityWentChangesNothing) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    Sync();
    int pushes = 0;
    tree->OnValueChanged = TOnInfoPush::Closure([&](TObject*, TkvDataEntity*) { ++pushes; });
    a->SetCanEdit(true);
    clock.Advance(5000);
    TTreeNode* node = a->Node();
    ASSERT_TRUE(node->EditText());
    // The entity leaves; its node waits for the next pass.
    ComPtr<TkvDataEntity> held(a);
    tree->RootList()->Remove(a);
    EXPECT_TRUE(tree->IsEditing());
    // The edit ends while a is out of the tree but its node remains; no value may be pushed and
    // the text must stay "A".
    node->EndEdit(false);
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(a->Text(), "A");
}

TEST_F(TkvTreeTest, ChangeOwnerFollowsIntoTheRootListIntoHiddenParentsAndRefusesItsOwnSubtree) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* b = Add(nullptr, "B");
    TkvDataEntity_Tree* a1 = Add(a, "A1");
    TkvDataEntity_Tree* a2 = Add(a, "A2");
    Add(a1, "A11");
    a->SetExpanded(true);
    a1->SetExpanded(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A1", "A11", "A2", "B"}));
    // Into the root list, between A and B.
    a1->ChangeOwner(tree->RootList(), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A2", "A1", "A11", "B"}));
    EXPECT_EQ(a1->Level(), 0);
    EXPECT_EQ(a1->Node()->Level(), 0);
    // Into a parent that shows only a placeholder: made again once it is shown.
    a1->ChangeOwner(b->SubDataList(), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A2", "B"}));
    b->SetExpanded(true);
    // Expanding B makes A1 and A11 again, under B.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A2", "B", "A1", "A11"}));
    // Into its own subtree: nothing happens.
    b->ChangeOwner(a1->SubDataList(), 0);
    EXPECT_EQ(b->GetOwner(), tree->RootList());
    EXPECT_EQ(b->Level(), 0);
    // Before a sibling: in index order.
    a2->ChangeOwner(b->SubDataList(), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "A2", "A1", "A11"}));
}

TEST_F(TkvTreeTest, ChangeOwnerIntoAnotherTreeHandsOverTheSubtreesLists) {
    auto* other = new TkvTree_ComBasic(form.get());
    other->SetParent(form.get());
    other->SetBounds(320, 10, 60, 100);
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* a1 = Add(a, "A1");
    Add(a1, "A11");
    a1->SetSelected(true);
    Sync();
    // The move hands over A's sub-list and those of A1 and A11: tree keeps its root list only (1),
    // while other has its own root list plus those three (4).
    a->ChangeOwner(other->RootList(), 0);
    Sync();
    other->SyncNow();
    EXPECT_EQ(tree->Items().Count(), 0);
    EXPECT_EQ(tree->AllLists()->Count(), 1);
    EXPECT_EQ(other->AllLists()->Count(), 4);
    EXPECT_EQ(a->Tree(), other);
    EXPECT_EQ(a1->Tree(), other);
    // A1's selection moves with it into the other tree's tracked set.
    EXPECT_EQ(other->SelectedEntities().size(), 1u);
    EXPECT_TRUE(tree->SelectedEntities().empty());
    // tree is set to null after delete so nothing later reaches the freed control.
    delete tree;
    tree = nullptr;
    a1->SubDataList()->Add(); // the lists live on in the other tree
    other->SyncNow();
    // A1 held A11 and now the added entry, so Count is 2.
    EXPECT_EQ(a1->SubDataList()->Count(), 2);
}

TEST_F(TkvTreeTest, SortPassSkipsAListWhoseParentHasNoNode) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    // While hidden, A has no node, so the pass must skip the sort of its sub-list, which has no
    // nodes to reorder.
    a->SetHideNode(true);
    Sync();
    // The comparator is reversed (y against x), so Sort(false) puts y before x.
    tree->OnSortCompare = TOnEntityCompare::Closure([](TkvDataEntity* x, TkvDataEntity* y) {
        return static_cast<TkvDataEntity_Tree*>(y)->Text().compare(
            static_cast<TkvDataEntity_Tree*>(x)->Text());
    });
    Add(a, "x");
    Add(a, "y");
    a->SubDataList()->Sort(false);
    EXPECT_NO_THROW(Sync());
    a->SetHideNode(false);
    a->SetExpanded(true);
    // Unhiding and expanding builds the children in the sorted list order.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "y", "x"}));
}

TEST_F(TkvTreeTest, HandlersInsideAPassOrOperationMayAddDeleteOrClear) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    Add(a, "A1");
    TkvDataEntity_Tree* b = Add(nullptr, "B");
    Sync();
    // Deleting an entity from the handler of another's deletion, and clearing everything.
    tree->OnDeleteItem = TOnDeleteItem::Closure([&](TObject*, TkvDataEntity* e) {
        // The b->GetOwner() test keeps the handler from removing B a second time; removing A thus
        // also removes B, leaving no rows.
        if (e == a && b->GetOwner()) tree->RemoveEntity(b);
    });
    tree->RemoveEntity(a);
    EXPECT_EQ(Rows(), (std::vector<std::string>{}));
    TkvDataEntity_Tree* c = Add(nullptr, "C");
    Add(c, "C1");
    // Clearing everything from inside the deletion handler of C must leave no rows and no failure.
    tree->OnDeleteItem = TOnDeleteItem::Closure([&](TObject*, TkvDataEntity*) { tree->ClearAll(); });
    tree->RemoveEntity(c);
    EXPECT_EQ(Rows(), (std::vector<std::string>{}));
    tree->OnDeleteItem = nullptr;

    // Selection handlers that delete and add while the selection is cleared.
    tree->SetMultiSelect(true);
    std::vector<TkvDataEntity_Tree*> e;
    for (int i = 0; i < 4; ++i)
        e.push_back(Add(nullptr, std::to_string(i)));
    for (auto* x : e)
        x->SetSelected(true);
    // Each unselection deletes the first root while more than two remain and adds one when fewer
    // than three remain, so the list changes while the selection is being cleared.
    tree->OnSelectionChanged = TOnSelectionChanged::Closure([&](TObject*, TkvDataList*, TkvDataEntity* x) {
        if (!x->Selected() && tree->RootList()->Count() > 2) tree->RootList()->Delete(0);
        if (!x->Selected() && tree->RootList()->Count() < 3) Add(nullptr, "added");
    });
    tree->SelectEntity(nullptr, {});
    Sync();
    tree->OnSelectionChanged = nullptr;
    EXPECT_TRUE(tree->SelectedEntities().empty());

    // Children added in OnExpanding while the pass expands their parent.
    TkvDataEntity_Tree* d = Add(nullptr, "D");
    Add(d, "D1");
    // Adds children while the pass expands D, up to three in all; D1 must still appear only once.
    tree->OnExpanding = TTVExpandingEvent::Closure([&](TObject*, TTreeNode*, bool&) {
        if (d->SubDataList()->Count() < 3) Add(d, "D more");
    });
    d->SetExpanded(true);
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "D1"), 1);
    EXPECT_EQ(tree->LastPassChanges() >= 0, true);
    // A full pass after the handler's additions must find nothing left to change.
    tree->RequestFullSync();
    Sync();
    EXPECT_EQ(tree->LastPassChanges(), 0);

    // An entity deleted by the handlers of its own expansion and collapse.
    for (bool expand : {true, false}) {
        TkvDataEntity_Tree* f = Add(nullptr, "F");
        Add(f, "F1");
        // F starts in the opposite state, so SetExpanded(expand) calls OnExpanding when expand is
        // true and OnCollapsed when false, and either handler removes F in the middle of that
        // operation.
        f->SetExpanded(!expand);
        Sync();
        auto remove = [&](TObject*, TTreeNode*) { tree->RemoveEntity(f); };
        tree->OnExpanding =
            TTVExpandingEvent::Closure([&](TObject* s, TTreeNode* n, bool&) { remove(s, n); });
        tree->OnCollapsed = TTVExpandedEvent::Closure(remove);
        f->SetExpanded(expand);
        tree->OnExpanding = nullptr;
        tree->OnCollapsed = nullptr;
        rows = Rows();
        // F must be gone from the rows in both directions.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "F"), 0) << expand;
    }
}

TEST_F(TkvTreeTest, NeighboursAndRowsOfEntitiesWithoutNodesAreNil) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* a1 = Add(a, "A1");
    TkvDataEntity_Tree* b = Add(nullptr, "B");
    Sync();
    EXPECT_EQ(tree->NextVisible(a), b);
    EXPECT_EQ(tree->PrevVisible(b), a);
    // A is collapsed, so A1 has no shown row.
    EXPECT_EQ(a1->Node() ? a1->Node()->IsVisible() : false, false);
    // Hidden, B has no node: both of its neighbours are null, and row 1 lies past A, the only row.
    b->SetHideNode(true);
    Sync();
    EXPECT_EQ(tree->NextVisible(b), nullptr);
    EXPECT_EQ(tree->PrevVisible(b), nullptr);
    EXPECT_EQ(tree->EntityAtVisibleRow(-1), nullptr);
    EXPECT_EQ(tree->EntityAtVisibleRow(0), a);
    EXPECT_EQ(tree->EntityAtVisibleRow(1), nullptr);
}

TEST_F(TkvTreeTest, EntitiesOfAnotherTreeOrDetachedAreRefused) {
    auto* other = new TkvTree_ComBasic(form.get());
    TkvDataEntity_Tree* foreign = other->AddEntity(nullptr);
    TkvDataEntity_Tree* mine = Add(nullptr, "mine");
    Sync();
    // held keeps mine alive after its removal, so it serves as a detached entity.
    ComPtr<TkvDataEntity> held(mine);
    TkvDataEntity_Tree* gone = mine;
    tree->RootList()->Remove(mine);
    // For the other tree's entity and the detached one alike, each call must throw and ItemRect
    // must return the rectangle of -1s; neither root list gains or loses an entry.
    for (TkvDataEntity_Tree* e : {foreign, gone}) {
        EXPECT_THROW(tree->AddEntity(e), Exception);
        EXPECT_THROW(tree->SelectEntity(e, {}), Exception);
        EXPECT_THROW(tree->SetTopEntity(e), Exception);
        EXPECT_THROW(tree->RemoveEntity(e), Exception);
        EXPECT_EQ(tree->ItemRect(e), (TRect{-1, -1, -1, -1}));
    }
    EXPECT_EQ(tree->RootList()->Count(), 0);
    EXPECT_EQ(other->RootList()->Count(), 1);
}

TEST_F(TkvTreeTest, ExpandingAnEntityWhoseChildrenCameWhileItsBranchWasHiddenShowsThem) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    TkvDataEntity_Tree* a1 = Add(a, "A1");
    Sync(); // A collapsed: A1 has a node, not shown, with a placeholder
    ASSERT_NE(a1->PlaceholderNode(), nullptr);
    // A11 and A12 arrive while A1 shows only a placeholder under the collapsed A; expanding A1 and
    // then A must show both of them.
    Add(a1, "A11");
    Add(a1, "A12");
    Sync();
    a1->SetExpanded(true);
    a->SetExpanded(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A1", "A11", "A12"}));
}

TEST_F(TkvTreeTest, NodesMadeByOthersMakeThePassStartAfresh) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    Sync();
    // A node added straight to Items sets ForeignNodes; the pass run by Rows starts afresh, drops
    // the stray node, clears the flag and leaves A's node tied to A.
    tree->Items().AddChild(nullptr, "stray");
    EXPECT_TRUE(tree->ForeignNodes());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(tree->ForeignNodes());
    EXPECT_EQ(a->Node()->Data(), a);
    // Nodes deleted by others are made again.
    Add(a, "A1");
    a->SetExpanded(true);
    Sync();
    // Deleting A1's node from outside, and then clearing all nodes, each end with the rows rebuilt
    // from the lists.
    a->Node()->GetFirstChild()->Delete();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A1"}));
    tree->Items().Clear();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A1"}));
}

TEST_F(TkvTreeTest, TheTopEntityIsReportedWhenItChanges) {
    std::vector<TkvDataEntity_Tree*> e;
    for (int i = 0; i < 30; ++i)
        e.push_back(Add(nullptr, std::to_string(i)));
    Sync();
    int reports = 0;
    tree->OnTopItemChanged = TNotifyEvent::Closure([&](TObject*) { ++reports; });
    tree->SetTopEntity(e[5]);
    // Setting the same top entity again reports nothing.
    tree->SetTopEntity(e[5]);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(tree->TopEntity(), e[5]);
    // One line down moves the top from entry 5 to entry 6 and reports it.
    tree->Perform(WM_VSCROLL, TCustomTreeView::SB_LINEDOWN);
    EXPECT_EQ(tree->TopEntity(), e[6]);
    EXPECT_EQ(reports, 2);
    // The top entity leaving: its neighbour comes up to the top.
    tree->RemoveEntity(e[6]);
    Sync();
    EXPECT_EQ(tree->TopEntity(), e[7]);
    // LastTopEntity must no longer point at the removed entity.
    EXPECT_NE(tree->LastTopEntity(), e[6]);
}

class TaskEntity : public TkvDataEntity_Tree {};
class TaskList : public TkvDataList_Tree {};
// Supplies its own list and entity classes through ListClass and EntityClass and counts the calls
// to CreateAllLists.
class TaskTree : public TkvTree_ComBasic {
public:
    explicit TaskTree(TComponent* owner) : TkvTree_ComBasic(owner) {
        ListClass = [] { return static_cast<TkvDataList_Tree*>(new TaskList()); };
        EntityClass = EntityClassOf<TaskEntity>();
        // ReinitData runs after both factories are set, so the lists made from here on are
        // TaskList.
        ReinitData();
    }
    int madeAllLists = 0;

protected:
    TkvDataList2lev* CreateAllLists() override {
        ++madeAllLists;
        return TkvTree_ComBasic::CreateAllLists();
    }
};

TEST_F(TkvTreeTest, ASubclassMakesItsOwnListsAndEntities) {
    auto* tasks = new TaskTree(form.get());
    tasks->SetParent(form.get());
    // CreateAllLists ran once, during construction.
    EXPECT_EQ(tasks->madeAllLists, 1);
    EXPECT_NE(dynamic_cast<TaskList*>(tasks->RootList()), nullptr);
    TkvDataEntity_Tree* e = tasks->AddEntity(nullptr);
    EXPECT_NE(dynamic_cast<TaskEntity*>(e), nullptr);
    EXPECT_NE(dynamic_cast<TaskList*>(e->SubDataList()), nullptr);
    EXPECT_NE(dynamic_cast<TaskEntity*>(tasks->AddEntity(e)), nullptr);
    tasks->SyncNow();
    // The child added through AddEntity(e) gives e's node exactly one child after SyncNow.
    EXPECT_EQ(e->Node()->Count(), 1);
}

TEST_F(TkvTreeTest, TreeListsRefuseVirtualItems) {
    // AddVirtual throws EListError and leaves the list empty.
    EXPECT_THROW(tree->RootList()->AddVirtual(5), EListError);
    EXPECT_EQ(tree->RootList()->Count(), 0);
}

TEST_F(TkvTreeTest, TextsOfMoreThan255CharactersAreRefused) {
    TkvDataEntity_Tree* a = Add(nullptr, "A");
    Sync();
    std::string max;
    // 255 copies of a two-byte UTF-8 character are accepted, so the limit counts characters rather
    // than UTF-8 bytes.
    for (int i = 0; i < 255; ++i)
        max += "é";
    a->SetText(max);
    EXPECT_EQ(a->Node()->Text(), max);
    try {
        // The 256th character makes SetText throw, leaving both the entity's and the node's text
        // unchanged.
        a->SetText(max + "é");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Treenodes only allow strings smaller than 255 chars");
    }
    EXPECT_EQ(a->Text(), max);
    EXPECT_EQ(a->Node()->Text(), max);
}

} // namespace
} // namespace kv::test
