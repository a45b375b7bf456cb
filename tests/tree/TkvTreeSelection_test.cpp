/*
 * Tests selection, the current entity, keyboard handling, label editing and notification filtering
 * of a tree holding five root entities A to E made in SetUp. Clicks and keys go through the
 * Headless input helpers, and results are read back as the concatenated texts of SelectedTexts and
 * the current entity's text, or "-" when there is none. Headless::Pump runs after input so
 * deferred work, such as a selection applied on release or a SelectEntityLater request, has
 * happened before the checks. A recorder subclass counts which tree-view notifications reach the
 * base handler.
 */
#include "platform/ui/TTreeLabelEdit.h"
#include "tests/tree/TreeFixture.h"

namespace kv::test {
namespace {

class TkvTreeSelectionTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        for (const char* t : {"A", "B", "C", "D", "E"})
            e.push_back(Add(nullptr, t));
        // Sync gives the five roots their nodes before clicks aim at their labels, and focus lets
        // key presses reach the tree.
        Sync();
        tree->SetFocus();
        Headless::Pump();
    }
    // Maps 'A'..'E' to index 0..4 of e.
    TkvDataEntity_Tree* Named(char c) { return e[c - 'A']; }
    std::string Current() {
        TkvDataEntity_Tree* current = tree->CurrentEntity();
        return current ? current->Text() : "-";
    }
    std::string Selection() {
        std::string s;
        for (const std::string& t : SelectedTexts())
            s += t;
        return s;
    }

    std::vector<TkvDataEntity_Tree*> e;
};

TEST_F(TkvTreeSelectionTest, ClicksWithShiftAndCtrlFollowMultiSelect) {
    // Each step clicks a letter with keys held. In the multi column, Shift-clicking E after the
    // third step yields BCDE, so the range starts at B, the last clicked entity, even though that
    // click unselected it.
    struct Step {
        char target;
        std::initializer_list<UINT> keys;
        const char* multi;  // the selection afterwards, MultiSelect on
        const char* single; // and off
    } steps[] = {
        {'B', {}, "B", "B"},
        {'D', {VK_CONTROL}, "BD", "D"},
        {'B', {VK_CONTROL}, "D", "B"}, // on a selected one: acts on release
        {'E', {VK_SHIFT}, "BCDE", "E"},
        {'A', {VK_SHIFT, VK_CONTROL}, "ABCDE", "A"},
        {'C', {}, "C", "C"},
        {'A', {VK_SHIFT}, "ABC", "A"},
    };
    // Both modes replay the same clicks from an empty selection; with MultiSelect off each step
    // leaves only the clicked entity selected whatever keys are held.
    for (bool multi : {true, false}) {
        tree->SetMultiSelect(multi);
        tree->SelectEntity(nullptr, {});
        for (const Step& s : steps) {
            ClickWith(Named(s.target), s.keys);
            Headless::Pump();
            EXPECT_EQ(Selection(), multi ? s.multi : s.single) << "multi " << multi << " step " << s.target;
            EXPECT_EQ(Current(), std::string(1, s.target)) << "multi " << multi;
        }
    }
}

TEST_F(TkvTreeSelectionTest, AShiftRangeTakesTheRowsShownOnly) {
    tree->SetMultiSelect(true);
    TkvDataEntity_Tree* b1 = Add(Named('B'), "b1");
    Named('B')->SetExpanded(true);
    Sync();
    Named('B')->SetExpanded(false); // b1 keeps its node but is not shown
    Sync();
    // Asserting that b1 keeps a node makes the check meaningful: it is there to be picked up yet
    // must stay outside the Shift range.
    ASSERT_NE(b1->Node(), nullptr);
    ClickWith(Named('A'), {});
    ClickWith(Named('C'), {VK_SHIFT});
    EXPECT_EQ(Selection(), "ABC");
    EXPECT_FALSE(b1->Selected());
}

TEST_F(TkvTreeSelectionTest, ADragFromASelectionKeepsIt) {
    tree->SetMultiSelect(true);
    ClickWith(Named('B'), {});
    ClickWith(Named('C'), {VK_CONTROL});
    // Pressing on the selected C and moving 40 pixels before release makes a drag, which must keep
    // both B and C selected.
    TPoint p = LabelOf(Named('C'));
    Headless::MouseDown(p);
    Headless::MouseMove({p.X, p.Y + 40});
    Headless::MouseUp({p.X, p.Y + 40});
    Headless::Pump();
    EXPECT_EQ(Selection(), "BC");
}

TEST_F(TkvTreeSelectionTest, ARightClickSelectsAnUnselectedEntityAloneAndKeepsASelection) {
    tree->SetMultiSelect(true);
    tree->SetRightClickSelect(true);
    std::vector<std::string> rightClicks;
    tree->OnRightClick = TOnCurrentDataEntityChange::Closure(
        [&](TkvTree_ComBasic*, TkvDataEntity_Tree* x) { rightClicks.push_back(x ? x->Text() : "-"); });
    ClickWith(Named('B'), {});
    ClickWith(Named('C'), {VK_CONTROL});
    // The third argument makes it a right click; on an entity already in the selection it only
    // moves the current entity.
    ClickWith(Named('C'), {}, true);
    Headless::Pump();
    EXPECT_EQ(Selection(), "BC");
    EXPECT_EQ(Current(), "C");
    // On an unselected entity the right click replaces the selection with that entity alone.
    ClickWith(Named('E'), {}, true);
    Headless::Pump();
    EXPECT_EQ(Selection(), "E");
    EXPECT_EQ(Current(), "E");
    // OnRightClick fires once for each right click, with the clicked entity.
    EXPECT_EQ(rightClicks, (std::vector<std::string>{"C", "E"}));
}

TEST_F(TkvTreeSelectionTest, KeysMoveTheSelectionAndKeysThatStayKeepIt) {
    tree->SetMultiSelect(true);
    ClickWith(Named('B'), {});
    ClickWith(Named('C'), {VK_CONTROL});
    // From B and C selected with C current: Ctrl+C and Escape keep the selection, plain Down
    // replaces it with D, Shift+Down extends it from D to E, and Home moves to the first row, A.
    struct Step {
        std::initializer_list<UINT> held;
        UINT key;
        const char* selection;
        const char* current;
    } steps[] = {
        {{VK_CONTROL}, 'C', "BC", "C"}, {{}, VK_ESCAPE, "BC", "C"},
        {{}, VK_F1 + 1, "BC", "C"}, // F2: an edit (refused here), the selection stays
        {{}, VK_DOWN, "D", "D"},        {{VK_SHIFT}, VK_DOWN, "DE", "E"},
        {{}, VK_HOME, "A", "A"},
    };
    for (const Step& s : steps) {
        // Held keys go down before the press and up after it, so the tree sees the modifier state
        // while it handles the key.
        for (UINT k : s.held)
            Headless::KeyDown(k);
        Headless::Press(s.key);
        for (UINT k : s.held)
            Headless::KeyUp(k);
        Headless::Pump();
        EXPECT_EQ(Selection(), s.selection) << s.key;
        EXPECT_EQ(Current(), s.current) << s.key;
    }
}

TEST_F(TkvTreeSelectionTest, EditingIsRefusedRightAfterASelectingClickOrWhenTheHostFails) {
    for (auto* x : e)
        x->SetCanEdit(true);
    std::vector<std::string> pushed;
    tree->OnValueChanged = TOnInfoPush::Closure(
        [&](TObject*, TkvDataEntity* x) { pushed.push_back(static_cast<TkvDataEntity_Tree*>(x)->Text()); });
    Headless::Click(LabelOf(Named('B')));
    Headless::Pump();
    // 500 ms after the selecting click lies inside the one-second window named in the message
    // below.
    clock.Advance(500);
    EXPECT_FALSE(Named('B')->Node()->EditText()) << "within a second of selecting";
    // 600 ms more makes 1100 ms, past that window, so only the throwing OnBeforeCanEditItem can
    // refuse the next edit.
    clock.Advance(600);
    tree->OnBeforeCanEditItem =
        TOnBeforeCanEditItem::Closure([](TObject*, TkvDataEntity*) { throw Exception("x"); });
    // The handler's exception does not escape EditText; the edit is refused and false is returned.
    EXPECT_FALSE(Named('B')->Node()->EditText()) << "the host's handler failed";
    tree->OnBeforeCanEditItem = nullptr;
    Headless::Press(VK_F1 + 1); // F2
    Headless::Pump();
    ASSERT_TRUE(tree->IsEditing());
    EXPECT_EQ(tree->EditingNode(), Named('B')->Node());
    // A non-ASCII character checks that the text comes back from the editor unchanged and that
    // OnValueChanged fires exactly once with it.
    Headless::TypeText("ß");
    Headless::Press(VK_RETURN);
    Headless::Pump();
    EXPECT_EQ(Named('B')->Text(), "Bß");
    EXPECT_EQ(pushed, (std::vector<std::string>{"Bß"}));
}

TEST_F(TkvTreeSelectionTest, TheCurrentEntityIsReportedBeforeThePlatformsChange) {
    std::vector<std::string> events;
    tree->OnCurrentDataEntityChange =
        TOnCurrentDataEntityChange::Closure([&](TkvTree_ComBasic*, TkvDataEntity_Tree* x) {
            events.push_back("current " + (x ? x->Text() : "-"));
        });
    tree->OnChange = TTVChangedEvent::Closure([&](TObject*, TTreeNode*) { events.push_back("change"); });
    // SelectEntityLater only queues the request; both events arrive on Pump,
    // OnCurrentDataEntityChange before the platform's OnChange.
    tree->SelectEntityLater(Named('D'));
    EXPECT_TRUE(events.empty()) << "deferred";
    Headless::Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"current D", "change"}));
    EXPECT_EQ(tree->CurrentEntity(), Named('D'));
    // A later request for an entity that has gone selects nothing.
    tree->SelectEntityLater(Named('E'));
    tree->RemoveEntity(Named('E'));
    Headless::Pump();
    EXPECT_EQ(tree->CurrentEntity(), nullptr);
}

// Records the code of each notification that reaches CNNotify before passing it on, so the test
// can count which codes get past the tree's filter.
class NotifyRecorder : public TkvTree_ComBasic {
public:
    using TkvTree_ComBasic::TkvTree_ComBasic;
    std::vector<int> handled;

protected:
    void CNNotify(TMessage& message) override {
        // LParam carries the address of the TTreeViewNotify built by the test, so the cast reads
        // its Code.
        handled.push_back(reinterpret_cast<TTreeViewNotify*>(message.LParam)->Code);
        TkvTree_ComBasic::CNNotify(message);
    }
};

TEST_F(TkvTreeSelectionTest, TheNotificationFilterDropsWhatItDoesNotKnowExceptInDesignMode) {
    auto* recorder = new NotifyRecorder(form.get());
    recorder->SetParent(form.get());
    // Codes in listed must arrive in both modes; codes in others only arrive while designing.
    const int listed[] = {-401, -450, -402, -451, -403, -404, -405, -406, -407, -409, -410, -411, -12, -5};
    const int others[] = {-2, -3, -408, -412, -413, -460};
    for (bool designing : {false, true}) {
        recorder->SetDesigning(designing);
        recorder->handled.clear();
        for (int code : listed) {
            TCustomTreeView::TTreeViewNotify n;
            n.Code = code;
            recorder->Perform(TCustomTreeView::CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        }
        for (int code : others) {
            TCustomTreeView::TTreeViewNotify n;
            n.Code = code;
            recorder->Perform(TCustomTreeView::CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        }
        // Outside design mode only the 14 listed codes arrive; while designing all 20 do.
        size_t expected = std::size(listed) + (designing ? std::size(others) : 0);
        EXPECT_EQ(recorder->handled.size(), expected) << "designing " << designing;
    }
    recorder->SetDesigning(false);
}

} // namespace
} // namespace kv::test
