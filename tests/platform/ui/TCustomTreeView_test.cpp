/*
 * Exercises TCustomTreeView on a headless window: the node model, change and expansion
 * notifications with their vetoes, mouse and keyboard navigation, scroll bars, label editing,
 * dragging, custom draw, hot tracking and tips. The fixture builds the tree, pumps, then hooks its
 * logging handlers. Tests reach nodes through LabelOf and ButtonOf and pump before each check.
 * Many expectations count rows of 18 pixels, ten to a page.
 */
#include "platform/ui/TCustomTreeView.h"

#include <functional>
#include <utility>

#include "platform/ui/TCustomPanel.h"
#include "platform/ui/TMouse.h"
#include "platform/ui/TScrollBar.h"
#include "platform/ui/TTreeLabelEdit.h"
#include "tests/platform/ui/SolidImage.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

// The tree holds Alpha, with children Alpha one and Alpha two, then Beta. Alpha starts collapsed,
// so two rows show.
class TTreeViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tree = new TCustomTreeView(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(10, 10, 200, 180); // 10 rows of 18
        a = tree->Items().AddChild(nullptr, "Alpha");
        a1 = tree->Items().AddChild(a, "Alpha one");
        a2 = tree->Items().AddChild(a, "Alpha two");
        b = tree->Items().AddChild(nullptr, "Beta");
        // Pumped before the handlers go in, so building the tree leaves the log empty.
        Headless::Pump();
        tree->OnChanging = TTVChangingEvent::Closure([this](TObject*, TTreeNode* n, bool& allow) {
            log.push_back("changing " + (n ? n->Text() : std::string("nil")));
            allow = allowChange;
        });
        tree->OnChange = TTVChangedEvent::Closure([this](TObject*, TTreeNode* n) {
            log.push_back("change " + (n ? n->Text() : std::string("nil")));
        });
        tree->OnExpanding = TTVExpandingEvent::Closure([this](TObject*, TTreeNode* n, bool& allow) {
            log.push_back("expanding " + n->Text());
            allow = allowExpand;
        });
        tree->OnExpanded = TTVExpandedEvent::Closure(
            [this](TObject*, TTreeNode* n) { log.push_back("expanded " + n->Text()); });
        tree->OnCollapsed = TTVExpandedEvent::Closure(
            [this](TObject*, TTreeNode* n) { log.push_back("collapsed " + n->Text()); });
    }
    // The screen point of a node's label (or of its button).
    TPoint LabelOf(TTreeNode* n) {
        // The offsets keep the point inside the label, and At turns the client point into a screen
        // point.
        TRect r = n->DisplayRect(true);
        return At(*tree, r.Left + 4, r.Top + 5);
    }
    TPoint ButtonOf(TTreeNode* n) {
        TRect r = n->DisplayRect(false);
        // For a level-0 node, x is Indent/2, the middle of the first indent column where the
        // button sits.
        int x = (n->Level() + 1 - 1) * tree->Indent() + tree->Indent() / 2;
        return At(*tree, x, r.Top + r.Height() / 2);
    }
    // With a second between them, the next click cannot form a double click.
    void Later() { clock.Advance(1000); }

    TCustomTreeView* tree = nullptr;
    TTreeNode *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
    bool allowChange = true;
    bool allowExpand = true;
};

TEST_F(TTreeViewTest, NodesKnowTheirPlaceAndWalkTheVisibleRows) {
    EXPECT_EQ(tree->Items().Count(), 4);
    EXPECT_EQ(a1->Level(), 1);
    // Absolute indexes count depth-first, so Beta follows Alpha's two children, while Index is the
    // place among siblings.
    EXPECT_EQ(b->AbsoluteIndex(), 3);
    EXPECT_EQ(a2->Index(), 1);
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_EQ(a->GetNextVisible(), b);
    EXPECT_EQ(a1->GetNextVisible(), nullptr); // not shown: no neighbours
    a->Expand(false);
    EXPECT_EQ(a->GetNextVisible(), a1);
    EXPECT_EQ(b->GetPrevVisible(), a2);
    // Expanded, the rows are Alpha, Alpha one, Alpha two and Beta.
    EXPECT_EQ(tree->VisibleRowCount(), 4);

    // Moving into its own subtree does nothing; elsewhere the children travel along.
    a->MoveTo(a1, naAddChild);
    EXPECT_EQ(a->Parent(), nullptr);
    // Alpha moves under Beta with its children, so Alpha one drops to level 2 and Beta becomes the
    // first node.
    a->MoveTo(b, naAddChild);
    EXPECT_EQ(a->Parent(), b);
    EXPECT_EQ(a1->Level(), 2);
    EXPECT_EQ(tree->Items().GetFirstNode(), b);

    // The last child gone, the parent keeps its state for children to come.
    a->DeleteChildren();
    // Alpha stays Expanded with no children. Only Beta's row shows, because Alpha now hangs under
    // collapsed Beta.
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(tree->VisibleRowCount(), 1) << "b is collapsed";
    EXPECT_EQ(tree->Items().Count(), 2);
}

TEST_F(TTreeViewTest, CustomSortOrdersChildrenAndRecurses) {
    tree->Items().AddChild(nullptr, "Aardvark");
    tree->Items().AddChild(a, "Alpha zero");
    auto byText = [](TTreeNode* x, TTreeNode* y) { return x->Text().compare(y->Text()); };
    // byText returns the sign of a string comparison. Without recursion only the top level is
    // sorted, so Alpha's late-added child stays last.
    tree->CustomSort(byText, false);
    EXPECT_EQ(tree->Items().GetFirstNode()->Text(), "Aardvark");
    EXPECT_EQ(a->GetLastChild()->Text(), "Alpha zero"); // not recursive
    // Recursing sorts the children too: one, two, zero in byte order.
    tree->CustomSort(byText, true);
    EXPECT_EQ(a->GetFirstChild()->Text(), "Alpha one");
    EXPECT_EQ(a->Item(1)->Text(), "Alpha two");
    EXPECT_EQ(a->Item(2)->Text(), "Alpha zero");
}

TEST_F(TTreeViewTest, ExpandingAndSelectingFromCodeNotifyOnceAndMayBeRefused) {
    a->SetExpanded(true);
    a->SetExpanded(true); // the same again: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"expanding Alpha", "expanded Alpha"}));
    log.clear();
    allowExpand = false;
    b->SetExpanded(true); // no children: nothing to expand
    // The expansion veto does not stop collapsing, but re-expanding afterwards is refused.
    a->SetExpanded(false);
    EXPECT_FALSE(a->Expanded());
    a->SetExpanded(true);
    EXPECT_FALSE(a->Expanded());
    log.clear();

    // Selecting hidden a1 asks OnChanging, then tries to expand its parent (vetoed, so a1 stays
    // hidden yet selected), then raises OnChange. The repeat call raises nothing.
    tree->SetSelected(a1);
    tree->SetSelected(a1);
    EXPECT_EQ(log, (std::vector<std::string>{"changing Alpha one", "expanding Alpha", "change Alpha one"}))
        << "selecting a hidden node expands its parent (refused here)";
    // With the change vetoed, the selection stays on Alpha one.
    allowChange = false;
    tree->SetSelected(b);
    EXPECT_EQ(tree->Selected(), a1);
}

TEST_F(TTreeViewTest, AButtonHitsNoNodeAndTogglesWhileALabelClickSelects) {
    // The expand button hits no node: clicking it toggles Alpha and leaves the selection empty.
    TPoint button = ButtonOf(a);
    TPoint client = tree->ScreenToClient(button);
    EXPECT_EQ(tree->GetHitTestInfoAt(client.X, client.Y), htOnButton);
    EXPECT_EQ(tree->GetNodeAt(client.X, client.Y), nullptr);
    Headless::Click(button);
    Headless::Pump();
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(tree->Selected(), nullptr);
    Later();
    Headless::Click(LabelOf(a2));
    Headless::Pump();
    EXPECT_EQ(tree->Selected(), a2);
    EXPECT_TRUE(tree->Focused());
    Later();
    // A double click on a label toggles the node. Collapsing hides the selected Alpha two, so the
    // selection moves to Alpha.
    Headless::DoubleClick(LabelOf(a));
    Headless::Pump();
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(tree->Selected(), a) << "collapsing over the selection selects the parent";
    // Row 3 at x 190 lies below the two rows that are left, so nothing is hit.
    TPoint right = At(*tree, 190, 3 * 18 + 5);
    TPoint c = tree->ScreenToClient(right);
    EXPECT_EQ(tree->GetNodeAt(c.X, c.Y), nullptr);
    // With RowSelect the whole row belongs to its node, so x 190 on row 1 hits Beta.
    tree->SetRowSelect(true);
    EXPECT_EQ(tree->GetNodeAt(c.X, 18 + 5), b);
}

TEST_F(TTreeViewTest, KeysMoveTheSelectionAndExpand) {
    for (int i = 0; i < 30; ++i)
        tree->Items().AddChild(b, "Beta " + std::to_string(i));
    tree->SetFocus();
    // Down with nothing selected picks Alpha. Left from a child goes to its parent, and on an
    // expanded node it collapses it. Right expands, then enters the first child. Page keys move
    // nine rows, one less than the ten that fit: Beta at row 3 goes to Beta 8 at row 12, and Beta
    // 29 at row 33 goes back to Beta 20 at row 24.
    struct Step {
        UINT key;
        const char* selected;
        bool aExpanded;
    } steps[] = {
        {VK_DOWN, "Alpha", false},     {VK_ADD, "Alpha", true},       {VK_DOWN, "Alpha one", true},
        {VK_LEFT, "Alpha", true},      {VK_LEFT, "Alpha", false},     {VK_RIGHT, "Alpha", true},
        {VK_RIGHT, "Alpha one", true}, {VK_END, "Beta", true},        {VK_RIGHT, "Beta", true},
        {VK_NEXT, "Beta 8", true},     {VK_END, "Beta 29", true},     {VK_PRIOR, "Beta 20", true},
        {VK_HOME, "Alpha", true},      {VK_SUBTRACT, "Alpha", false}, {VK_UP, "Alpha", false},
    };
    for (const Step& s : steps) {
        Headless::Press(s.key);
        Headless::Pump();
        ASSERT_NE(tree->Selected(), nullptr);
        EXPECT_EQ(tree->Selected()->Text(), s.selected) << "key " << s.key;
        EXPECT_EQ(a->Expanded(), s.aExpanded) << "key " << s.key;
    }
}

TEST_F(TTreeViewTest, ScrollBarsFollowTheRowsAndAHiddenOneStaysHidden) {
    TCustomTreeView::SCROLLINFO info;
    info.fMask = TCustomTreeView::SIF_ALL;
    tree->GetScrollInfo(TCustomTreeView::SB_VERT, info);
    EXPECT_FALSE(tree->ScrollBarShowing(TCustomTreeView::SB_VERT));
    for (int i = 0; i < 40; ++i)
        tree->Items().AddChild(b, "Beta " + std::to_string(i));
    b->Expand(false);
    tree->GetScrollInfo(TCustomTreeView::SB_VERT, info);
    EXPECT_TRUE(tree->ScrollBarShowing(TCustomTreeView::SB_VERT));
    // Alpha, Beta and 40 children make 42 rows, so the range is 0..41 with a page of 10.
    EXPECT_EQ(info.nMax, 41);
    EXPECT_EQ(info.nPage, 10u);

    tree->Perform(WM_VSCROLL, TCustomTreeView::SB_LINEDOWN);
    EXPECT_EQ(tree->TopItem(), b);
    // Page down moves nine rows, from Beta at row 1 to Beta 8 at row 10. SB_BOTTOM stops at row
    // 32, Beta 30, so ten rows still fill the page.
    tree->Perform(WM_VSCROLL, TCustomTreeView::SB_PAGEDOWN);
    EXPECT_EQ(tree->TopItem()->Text(), "Beta 8");
    tree->Perform(WM_VSCROLL, TCustomTreeView::SB_BOTTOM);
    EXPECT_EQ(tree->TopItem()->Text(), "Beta 30") << "the last page stays full";
    tree->SetFocus();
    // One notch up scrolls three rows, from Beta 30 back to Beta 27.
    Headless::Wheel(LabelOf(tree->TopItem()), WHEEL_DELTA);
    Headless::Pump();
    EXPECT_EQ(tree->TopItem()->Text(), "Beta 27");
    tree->SetTopItem(a);
    Headless::Pump();
    tree->GetScrollInfo(TCustomTreeView::SB_VERT, info);
    EXPECT_EQ(info.nPos, 0);

    // A bar hidden with ShowScrollBar stays hidden as rows are added, until it is shown again.
    tree->ShowScrollBar(TCustomTreeView::SB_VERT, false);
    for (int i = 0; i < 40; ++i)
        tree->Items().AddChild(b, "More " + std::to_string(i));
    Headless::Pump();
    tree->GetScrollInfo(TCustomTreeView::SB_VERT, info);
    EXPECT_FALSE(tree->ScrollBarShowing(TCustomTreeView::SB_VERT));
    tree->ShowScrollBar(TCustomTreeView::SB_VERT, true);
    tree->GetScrollInfo(TCustomTreeView::SB_VERT, info);
    EXPECT_TRUE(tree->ScrollBarShowing(TCustomTreeView::SB_VERT));
}

TEST_F(TTreeViewTest, ASecondClickEditsTheLabelEnterCommitsEscapeCancels) {
    std::vector<std::string> edited;
    tree->OnEdited =
        TTVEditedEvent::Closure([&](TObject*, TTreeNode*, std::string& s) { edited.push_back(s); });
    // The first click only selects. A later, separate click on the selected label starts editing
    // only after the double-click time has passed, since it could still become a double click.
    Headless::Click(LabelOf(b));
    Headless::Pump();
    EXPECT_FALSE(tree->IsEditing()) << "the selecting click does not edit";
    Later();
    Headless::Click(LabelOf(b));
    Headless::Pump();
    EXPECT_FALSE(tree->IsEditing()) << "not before the double-click time";
    Headless::AdvanceTime(GetDoubleClickTime() + 10);
    ASSERT_TRUE(tree->IsEditing());
    // End puts the caret after the text, so typing appends.
    Headless::Press(VK_END);
    Headless::TypeText("ü!");
    // Enter commits the text, reports it once to OnEdited and returns the focus to the tree.
    Headless::Press(VK_RETURN);
    Headless::Pump();
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(b->Text(), "Betaü!");
    EXPECT_TRUE(tree->Focused());

    // EditText opens the editor from code. Escape drops the typing and reports nothing.
    ASSERT_TRUE(b->EditText());
    Headless::TypeText("xyz");
    Headless::Press(VK_ESCAPE);
    Headless::Pump();
    EXPECT_EQ(b->Text(), "Betaü!");
    EXPECT_EQ(edited, (std::vector<std::string>{"Betaü!"}));

    // At most 255 characters; deleting the node cancels the edit.
    ASSERT_TRUE(b->EditText());
    // 256 characters are refused and the 255 are kept, so typing at the limit adds nothing.
    EXPECT_TRUE(tree->LabelEditor()->SetEditText(std::string(255, 'x')));
    EXPECT_FALSE(tree->LabelEditor()->SetEditText(std::string(256, 'x')));
    Headless::TypeText("y");
    Headless::Pump();
    EXPECT_EQ(tree->LabelEditor()->EditText(), std::string(255, 'x'));
    // Deleting the edited node ends the edit without reporting it.
    b->Delete();
    EXPECT_FALSE(tree->IsEditing());
    Headless::Pump();
    EXPECT_EQ(edited.size(), 1u);

    // A refusing OnEditing makes EditText return false.
    tree->OnEditing = TTVEditingEvent::Closure([](TObject*, TTreeNode*, bool& allow) { allow = false; });
    EXPECT_FALSE(a->EditText());
}

TEST_F(TTreeViewTest, LosingTheFocusCommitsTheEdit) {
    auto* other = new TCustomTreeView(form.get());
    other->SetParent(form.get());
    other->SetBounds(250, 10, 100, 100);
    ASSERT_TRUE(a->EditText());
    Headless::Press(VK_HOME);
    Headless::TypeText("New ");
    Headless::Pump();
    EXPECT_EQ(tree->LabelEditor()->EditText(), "New Alpha");
    // Moving the focus to the other tree commits the editor's text. Home had put the caret first,
    // so the text is prefixed.
    other->SetFocus();
    Headless::Pump();
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(a->Text(), "New Alpha");
}

TEST_F(TTreeViewTest, TheHorizontalBarFollowsTheWidestLabelSeen) {
    // The 80-character label is wider than the tree, so after painting, the range ends at its
    // right edge.
    TTreeNode* wide = tree->Items().AddChild(nullptr, std::string(80, 'W'));
    tree->Repaint();
    Headless::Pump();
    EXPECT_TRUE(tree->ScrollBarShowing(TCustomTreeView::SB_HORZ));
    TCustomTreeView::SCROLLINFO info;
    info.fMask = TCustomTreeView::SIF_ALL;
    tree->GetScrollInfo(TCustomTreeView::SB_HORZ, info);
    EXPECT_EQ(info.nMax + 1, wide->DisplayRect(true).Right);
    int left = wide->DisplayRect(true).Left;
    // One line step shifts the labels left by Indent.
    tree->Perform(WM_HSCROLL, TCustomTreeView::SB_LINEDOWN);
    EXPECT_EQ(wide->DisplayRect(true).Left, left - tree->Indent());
    info.fMask = TCustomTreeView::SIF_POS;
    info.nPos = 1 << 20; // held at the end
    tree->SetScrollInfo(TCustomTreeView::SB_HORZ, info, true);
    tree->GetScrollInfo(TCustomTreeView::SB_HORZ, info);
    // The oversized position is held at the last page, nMax + 1 - nPage.
    EXPECT_EQ(info.nPos, info.nMax + 1 - static_cast<int>(info.nPage));
}

TEST_F(TTreeViewTest, ADragStartsOnlyPastTheThreshold) {
    tree->SetDragMode(dmAutomatic);
    int begun = 0;
    tree->OnStartDrag = TStartDragEvent::Closure([&](TObject*, TDragObject*&) { ++begun; });
    TPoint p = LabelOf(b);
    int threshold = Mouse().DragThreshold();
    Headless::MouseDown(p);
    // A move of exactly the threshold from the press starts nothing, while one pixel more starts
    // the drag, once.
    Headless::MouseMove({p.X + threshold, p.Y});
    Headless::Pump();
    EXPECT_EQ(begun, 0);
    Headless::MouseMove({p.X + threshold + 1, p.Y});
    Headless::Pump();
    EXPECT_EQ(begun, 1);
    Headless::MouseUp({p.X + threshold + 1, p.Y});
    Headless::Pump();
}

TEST_F(TTreeViewTest, NotificationsOfDeletionAndCustomDrawReachTheHooks) {
    std::vector<std::string> deleted;
    tree->OnDeletion =
        TTVExpandedEvent::Closure([&](TObject*, TTreeNode* n) { deleted.push_back(n->Text()); });
    // The children are reported last first, then Alpha itself, and the top row passes to Beta.
    a->Delete();
    EXPECT_EQ(deleted, (std::vector<std::string>{"Alpha two", "Alpha one", "Alpha"}));
    EXPECT_EQ(tree->TopItem(), b);

    // The hook's brush and font colour are what the label is drawn with.
    tree->OnCustomDrawItem =
        TTVCustomDrawItemEvent::Closure([&](TObject*, TTreeNode*, TCustomDrawState, bool& defaultDraw) {
            tree->Canvas().Brush().SetColor(clYellow);
            defaultDraw = true;
        });
    tree->Repaint();
    Headless::Pump();
    TRect r = b->DisplayRect(true);
    // A pixel just inside Beta's label shows the brush colour the hook set.
    EXPECT_EQ(Headless::PixelAt(tree->Handle(), {r.Left + 1, r.Top + 1}), Rgb(clYellow));
}

TEST_F(TTreeViewTest, ACustomDrawHandlerMayDeleteNodesWhileTheRowsArePainted) {
    a->Expand(false);
    bool done = false;
    tree->OnCustomDrawItem =
        TTVCustomDrawItemEvent::Closure([&](TObject*, TTreeNode* n, TCustomDrawState, bool&) {
            // Deletes Alpha, and with it the node being drawn, in the middle of painting. done
            // keeps this from firing twice.
            if (n == a1 && !done) {
                done = true;
                a->Delete(); // a1 among them
            }
        });
    tree->Repaint();
    Headless::Pump();
    EXPECT_TRUE(done);
    // Painting survives the deletion, leaving only Beta's row.
    EXPECT_EQ(tree->VisibleRowCount(), 1);
    EXPECT_EQ(tree->TopItem(), b);
}

TEST_F(TTreeViewTest, SelectingAHiddenNodeThatItsParentsExpansionDeletesSelectsNothing) {
    tree->OnExpanding = TTVExpandingEvent::Closure([&](TObject*, TTreeNode* n, bool&) {
        // Empties Alpha on its expansion and adds Fresh. The a2 being selected is therefore gone
        // once its parent is expanded for it.
        if (n == a) a->DeleteChildren();
        tree->Items().AddChild(a, "Fresh");
    });
    tree->SetSelected(a2);
    // With the target gone, nothing is selected and Alpha holds only Fresh.
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(a->Count(), 1);
}

TEST_F(TTreeViewTest, PixelsShowButtonsDottedLinesAndTheSelection) {
    a->Expand(false);
    tree->SetSelected(a1);
    tree->SetFocus();
    tree->Repaint();
    Headless::Pump();
    HWND h = tree->Handle();
    const uint32_t white = Rgb(clWindow), grey = Rgb(clGray), black = Rgb(clWindowText);
    // Alpha's button: a 9x9 box at x 5..13, y 5..13 in row 0, with a minus.
    EXPECT_EQ(Headless::PixelAt(h, {5, 5}), grey);
    EXPECT_EQ(Headless::PixelAt(h, {13, 13}), grey);
    // 9,9 is the centre of the box, four pixels in from each side.
    EXPECT_EQ(Headless::PixelAt(h, {9, 9}), black);
    EXPECT_EQ(Headless::PixelAt(h, {9, 7}), white) << "a minus has no vertical bar";
    a->Collapse(false);
    tree->Repaint();
    Headless::Pump();
    // Collapsed, a plus shows with arms two pixels each way from the centre. 9,6 is inside the box
    // but off the cross.
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(Headless::PixelAt(h, {9 + d, 9}), black) << "plus, across " << d;
        EXPECT_EQ(Headless::PixelAt(h, {9, 9 + d}), black) << "plus, down " << d;
    }
    EXPECT_EQ(Headless::PixelAt(h, {9, 6}), white);
    a->Expand(false);
    tree->SetSelected(a1); // collapsing over it had selected the parent
    tree->Repaint();
    Headless::Pump();
    // Beta has no children: no box; its connector runs dotted from the centre.
    EXPECT_NE(Headless::PixelAt(h, {5, 3 * 18 + 5}), grey);
    // The connector on Beta's centre line, y 63, spans the nine pixels x 10..18. Dotted, every
    // other one is grey, giving 4 or 5.
    int dotted = 0;
    for (int x = 10; x < 19; ++x)
        dotted += Headless::PixelAt(h, {x, 3 * 18 + 9}) == grey;
    EXPECT_GE(dotted, 4);
    EXPECT_LE(dotted, 5);
    // Below the last sibling (Beta, Alpha two) no line goes on.
    for (int y = 3 * 18 + 10; y < 4 * 18; ++y)
        EXPECT_EQ(Headless::PixelAt(h, {9, y}), white) << y;
    // Nothing is drawn below the middle of Alpha two's row at x 28 either.
    for (int y = 2 * 18 + 10; y < 3 * 18; ++y)
        EXPECT_EQ(Headless::PixelAt(h, {19 + 9, y}), white) << y;
    // The selected label: highlighted with the focus, grey without it.
    TRect r = a1->DisplayRect(true);
    EXPECT_EQ(Headless::PixelAt(h, {r.Left + 1, r.Top + 3}), Rgb(clHighlight));
    // The focus goes to a second tree. With HideSelection off, the unfocused selection is drawn in
    // the button face colour; with it on, it is not drawn at all.
    form->SetFocus();
    tree->SetHideSelection(false);
    auto* other = new TCustomTreeView(form.get());
    other->SetParent(form.get());
    other->SetBounds(250, 10, 50, 50);
    other->SetFocus();
    tree->Repaint();
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(h, {r.Left + 1, r.Top + 3}), Rgb(clBtnFace));
    tree->SetHideSelection(true);
    tree->Repaint();
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(h, {r.Left + 1, r.Top + 3}), white);
}

TEST_F(TTreeViewTest, AnImageTakesItsPlaceBeforeTheLabelAndSetsTheRowHeight) {
    ImageList images(16, 20);
    AddSolidImage(images, 1, 0, 0);
    tree->SetImages(&images);
    // A 20-pixel image makes rows 22 high, so Beta, on row 1, starts at y 22.
    EXPECT_EQ(tree->ItemHeight(), 22);
    b->SetImageIndex(0);
    tree->Repaint();
    Headless::Pump();
    TRect row = b->DisplayRect(false);
    EXPECT_EQ(row.Top, 22);
    EXPECT_EQ(Headless::PixelAt(tree->Handle(), {19 + 8, row.Top + 10}), 0xFF0000u);
    // The image sits before the label, which moves right to make room for it.
    EXPECT_EQ(b->DisplayRect(true).Left, 19 + 17);
    // The list lives on the stack, so the tree is detached from it before it goes.
    tree->SetImages(nullptr);
}

TEST_F(TTreeViewTest, HotTrackingDrawsTheItemUnderTheMouseAsALinkUntilTheMouseOrTheItemGoes) {
    std::vector<std::string> hot;
    tree->OnCustomDrawItem =
        TTVCustomDrawItemEvent::Closure([&](TObject*, TTreeNode* n, TCustomDrawState s, bool&) {
            if (s.Contains(cdsHot)) hot.push_back(n->Text());
        });
    TRect row = b->DisplayRect(false);
    // Counts pixels in Beta's row whose low byte exceeds the byte at bits 16..23 by more than 40.
    // More than 10 such pixels counts as drawn hot.
    auto highlighted = [&] {
        tree->Repaint();
        int n = 0;
        for (int y = row.Top; y < row.Bottom; ++y)
            for (int x = row.Left; x < row.Right; ++x)
                // The label's text and underline, in the highlight's hue (text is antialiased).
                if (uint32_t p = Headless::PixelAt(tree->Handle(), {x, y});
                    (p & 0xFF) > ((p >> 16) & 0xFF) + 40)
                    ++n;
        return n;
    };
    struct Step {
        bool hotTrack;
        bool overBeta;
        bool drawnHot;
    } steps[] = {{false, true, false}, {true, true, true}, {true, false, false}};
    for (const Step& s : steps) {
        tree->SetHotTrack(s.hotTrack);
        Headless::MouseMove(s.overBeta ? LabelOf(b) : At(*tree, 150, 170));
        Headless::Pump();
        hot.clear();
        EXPECT_EQ(tree->HotNode(), s.overBeta ? b : nullptr);
        EXPECT_EQ(highlighted() > 10, s.drawnHot) << s.hotTrack << s.overBeta;
        EXPECT_EQ(hot, s.drawnHot ? std::vector<std::string>{"Beta"} : std::vector<std::string>{});
    }
    Headless::MouseMove(LabelOf(b));
    Headless::Pump();
    ASSERT_EQ(tree->HotNode(), b);
    // Deleting the hot node clears HotNode.
    b->Delete();
    EXPECT_EQ(tree->HotNode(), nullptr);
    tree->Repaint();
}

TEST_F(TTreeViewTest, ALabelCutOffAtTheRightEdgeShowsWholeInATip) {
    const std::string text = "A label far too long for a tree two hundred pixels wide";
    TTreeNode* wide = tree->Items().AddChild(nullptr, text);
    Headless::Pump();
    // Tips are on by default. The label overruns the 200-pixel tree, so the tip holds the whole
    // text.
    EXPECT_TRUE(tree->ToolTips());
    Headless::MouseMove(LabelOf(wide));
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), text);
    // A label that fits shows none, and a press hides it.
    Headless::MouseMove(LabelOf(b));
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), "");
    Headless::MouseMove(LabelOf(wide));
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), text);
    // A press hides the tip while the pointer stays over the same label.
    Headless::MouseDown(LabelOf(wide));
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), "");
    Headless::MouseUp(LabelOf(wide));
    Headless::Pump();
    // Switched off, nothing shows; the node deleted under the mouse takes its tip along.
    tree->SetToolTips(false);
    // Passing over Beta first makes reaching the long label a fresh entry.
    Headless::MouseMove(LabelOf(b));
    Headless::MouseMove(LabelOf(wide));
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), "");
    tree->SetToolTips(true);
    Headless::MouseMove(LabelOf(b));
    Headless::MouseMove(LabelOf(wide));
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), text);
    // Deleting the node under the pointer removes its tip and its hot state.
    wide->Delete();
    Headless::Pump();
    EXPECT_EQ(tree->ToolTipShown(), "");
    EXPECT_EQ(tree->HotNode(), nullptr);
}

// The hot item and its tip go when the pointer leaves the tree: onto the
// form beside it, onto a control over it, or off the window altogether.
TEST_F(TTreeViewTest, LeavingTheTreeClearsItsHotItemAndTip) {
    const std::string text = "A label far too long for a tree two hundred pixels wide";
    TTreeNode* wide = tree->Items().AddChild(nullptr, text);
    tree->SetHotTrack(true);
    auto* cover = new TCustomPanel(form.get()); // freed by the form
    cover->SetParent(form.get());
    cover->SetBounds(150, 150, 60, 40); // over the tree's lower right corner
    Headless::Pump();
    // Each entry names a way out and performs it. Before each one, the loop puts the pointer back
    // on the long label and checks the hot node and tip.
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"onto the form", [&] { Headless::MouseMove(At(*form, 300, 250)); }},
        {"onto a control over the tree", [&] { Headless::MouseMove(At(*cover, 5, 5)); }},
        {"off the window", [&] { Headless::MouseOut(); }},
    };
    for (const auto& [where, leave] : leaves) {
        Headless::MouseMove(LabelOf(wide));
        Headless::Pump();
        ASSERT_EQ(tree->HotNode(), wide) << where;
        ASSERT_EQ(tree->ToolTipShown(), text) << where;
        leave();
        Headless::Pump();
        EXPECT_EQ(tree->HotNode(), nullptr) << where;
        EXPECT_EQ(tree->ToolTipShown(), "") << where;
    }
}

} // namespace
} // namespace kv::test
