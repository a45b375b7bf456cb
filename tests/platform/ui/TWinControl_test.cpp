/*
 * Checks how windowed controls lay out, move the focus, handle keys, inherit colour and font, and
 * paint. The controls are TPanel children of the fixture's 400 by 300 form. Tests build panels
 * with MakePanel, which parents, sizes and aligns each one. They then compare logical bounds,
 * window rectangles, focus state, the words logged by the fixture's Note handlers and pixels read
 * back from the headless screen. Layout tests build the panel tree between DisableAlign and
 * EnableAlign, so the alignment being checked is that of the finished tree.
 */
#include "platform/ui/TWinControl.h"

#include "platform/ui/TPanel.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

using TWinControlTest = UiTest;

// Creates a panel owned by and parented to parent with the given outer bevel. The size becomes a
// height for alTop and alBottom and a width for alLeft and alRight. For any other alignment it is
// ignored, and the size comes from alignment or a later SetBounds.
TPanel* MakePanel(TWinControl* parent, TAlign align, int size, TBevelCut outer = bvNone) {
    auto* p = new TPanel(parent);
    p->SetParent(parent);
    p->SetBevelOuter(outer);
    // The size is set before SetAlign, so the docked panel keeps this extent across its docking
    // edge while alignment fills the other direction.
    if (align == alTop || align == alBottom) p->SetHeight(size);
    if (align == alLeft || align == alRight) p->SetWidth(size);
    p->SetAlign(align);
    return p;
}

TEST_F(TWinControlTest, RealignsNestedPanelsInsideTheirBevels) {
    // A frame panel with a raised bevel of width 1 holds a top bar and a body;
    // the body holds a left list, a right strip and a client area with its own bevel.
    form->DisableAlign();
    // frame fills the form's 400 by 300 client area, and its raised bevel of width 1 leaves {1, 1,
    // 399, 299} for its children.
    TPanel* frame = MakePanel(form.get(), alClient, 0, bvRaised);
    TPanel* top = MakePanel(frame, alTop, 45);
    TPanel* body = MakePanel(frame, alClient, 0);
    TPanel* left = MakePanel(body, alLeft, 100);
    TPanel* right = MakePanel(body, alRight, 16);
    TPanel* center = MakePanel(body, alClient, 0, bvRaised);
    TPanel* inner = MakePanel(center, alClient, 0);
    form->EnableAlign();

    struct Case {
        const char* name;
        TControl* control;
        TRect bounds;
    } cases[] = {
        {"frame", frame, {0, 0, 400, 300}},   {"top", top, {1, 1, 399, 46}},
        {"body", body, {1, 46, 399, 299}},    {"left", left, {0, 0, 100, 253}},
        {"right", right, {382, 0, 398, 253}}, {"center", center, {100, 0, 382, 253}},
        {"inner", inner, {1, 1, 281, 252}},
    };
    // Worked through: top takes 45 rows below the bevel, down to y 46. body gets the rest, 398 by
    // 253, and its children are placed in body's own coordinates. left runs 0 to 100, right starts
    // at 398 minus 16 = 382, and center lies between them, 282 wide. inner sits 1 px inside
    // center's bevel, at {1, 1, 281, 252}.
    for (const Case& c : cases)
        EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.name;

    // The windows follow the logical bounds.
    TRect window;
    GetWindowRect(inner->Handle(), window);
    // inner's window must sit on the screen at center's client point (1, 1), so window positions
    // follow the nested logical bounds.
    EXPECT_EQ(window.TopLeft(), center->ClientToScreen({1, 1}));

    // A wider left list pushes the client area, not the right strip.
    left->SetWidth(150);
    // After body realigns, center spans 150 to 382 and the right strip keeps its place against
    // body's right edge.
    EXPECT_EQ(center->BoundsRect(), (TRect{150, 0, 382, 253}));
    EXPECT_EQ(right->BoundsRect(), (TRect{382, 0, 398, 253}));
}

TEST_F(TWinControlTest, AlignsTopsAndBottomsByPositionAndBordersShrinkTheClientArea) {
    form->DisableAlign();
    // second is created before first but gets Top 50 while first gets Top 0, so the expected
    // bounds show that alTop panels stack by their Top, not by creation order.
    TPanel* second = MakePanel(form.get(), alTop, 20);
    second->SetTop(50);
    TPanel* first = MakePanel(form.get(), alTop, 10);
    first->SetTop(0);
    TPanel* bottom = MakePanel(form.get(), alBottom, 30);
    form->SetBorderStyle(bsSingle);
    form->EnableAlign();
    // bsSingle takes 2 px from each side, matching the + 2 offset checked below, so the 400 by 300
    // form has a 396 by 296 client area.
    EXPECT_EQ(form->ClientRect(), (TRect{0, 0, 396, 296}));
    EXPECT_EQ(first->BoundsRect(), (TRect{0, 0, 396, 10}));
    EXPECT_EQ(second->BoundsRect(), (TRect{0, 10, 396, 30}));
    // bottom docks to the client's bottom edge: 296 minus its height 30 gives 266.
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 266, 396, 296}));
    // Child windows sit inside the frame.
    EXPECT_EQ(first->ClientToScreen({0, 0}), (TPoint{form->Left() + 2, form->Top() + 2}));
}

TEST_F(TWinControlTest, UpdateBoundsRectChangesOnlyTheLogicalBounds) {
    TPanel* panel = MakePanel(form.get(), alNone, 0);
    panel->SetBounds(10, 10, 100, 50);
    TPanel* child = MakePanel(panel, alClient, 0);
    panel->OnResize = Note("resize");

    // UpdateBoundsRect stores 200 by 100 without firing OnResize, resizing the window or
    // realigning children. So the log stays empty, the window stays 100 wide and the alClient
    // child keeps width 100.
    panel->UpdateBoundsRect({10, 10, 210, 110});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->ClientWidth(), 200);
    TRect window;
    GetWindowRect(panel->Handle(), window);
    EXPECT_EQ(window.Width(), 100) << "the window must not move";
    EXPECT_EQ(child->Width(), 100) << "no realign";

    // SetBounds applies the new size fully: OnResize fires once, the window becomes 120 wide and
    // the child is realigned to match.
    panel->SetBounds(10, 10, 120, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"resize"}));
    GetWindowRect(panel->Handle(), window);
    EXPECT_EQ(window.Width(), 120);
    EXPECT_EQ(child->Width(), 120);
}

TEST_F(TWinControlTest, CanResizeMayRefuseANewSize) {
    TPanel* panel = MakePanel(form.get(), alNone, 0);
    panel->SetBounds(0, 0, 50, 50);
    // The handler refuses by clearing resize: 100 is over 80, so the width stays 50, while 70 is
    // accepted.
    panel->OnCanResize =
        TCanResizeEvent::Closure([](TObject*, int& w, int&, bool& resize) { resize = w <= 80; });
    panel->SetBounds(0, 0, 100, 50);
    EXPECT_EQ(panel->Width(), 50);
    panel->SetBounds(0, 0, 70, 50);
    EXPECT_EQ(panel->Width(), 70);
}

TEST_F(TWinControlTest, TabMovesTheFocusInTabOrderAndAClaimedTabStays) {
    std::vector<TPanel*> p;
    for (int i = 0; i < 3; ++i) {
        p.push_back(MakePanel(form.get(), alNone, 0));
        p.back()->SetBounds(10 + i * 60, 10, 50, 50);
        p.back()->SetTabStop(true);
    }
    // Two Tabs from p[2] should therefore land on p[0] and then p[1], with ActiveControl following
    // the focus.
    p[2]->SetTabOrder(0); // order: 2, 0, 1
    p[2]->SetFocus();
    Headless::Pump();
    Headless::Press(VK_TAB);
    Headless::Pump();
    EXPECT_TRUE(p[0]->Focused());
    Headless::Press(VK_TAB);
    Headless::Pump();
    EXPECT_TRUE(p[1]->Focused());
    EXPECT_EQ(form->ActiveControl(), p[1]);

    // A control that claims Tab keeps the focus and sees the key.
    struct Claiming : TPanel {
        using TPanel::TPanel;
        void WndProc(TMessage& m) override {
            // Answering CM_WANTSPECIALKEY for VK_TAB with Result 1 claims the key. Every other
            // message, including the same query for other keys, gets the normal TPanel handling.
            if (m.Msg == CM_WANTSPECIALKEY && m.WParam == VK_TAB) {
                m.Result = 1;
                return;
            }
            TPanel::WndProc(m);
        }
    };
    auto* claiming = new Claiming(form.get());
    claiming->SetParent(form.get());
    claiming->SetBounds(10, 100, 50, 50);
    claiming->SetTabStop(true);
    claiming->OnKeyDown = TKeyEvent::Closure(
        [this](TObject*, uint16_t& key, TShiftState) { log.push_back("key " + std::to_string(key)); });
    claiming->SetFocus();
    Headless::Pump();
    Headless::Press(VK_TAB);
    Headless::Pump();
    EXPECT_TRUE(claiming->Focused());
    // The log holds OnKeyDown with VK_TAB's value 9, so the claimed Tab arrived as an ordinary key
    // and did not move the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"key 9"}));
}

TEST_F(TWinControlTest, EnterAndExitFollowTheFocus) {
    TPanel* a = MakePanel(form.get(), alNone, 0);
    TPanel* b = MakePanel(form.get(), alNone, 0);
    a->OnEnter = Note("enter a");
    a->OnExit = Note("exit a");
    b->OnEnter = Note("enter b");
    a->SetFocus();
    b->SetFocus();
    // Moving the focus from a to b fires a's OnExit before b's OnEnter. b has no OnExit handler,
    // so nothing else is logged.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    b->Hide();
    // A hidden control cannot take the focus, and asking anyway raises EInvalidOperation instead
    // of being ignored.
    EXPECT_FALSE(b->CanFocus());
    EXPECT_THROW(b->SetFocus(), EInvalidOperation);
}

TEST_F(TWinControlTest, FreeingAFocusedChildClearsTheActiveControl) {
    TPanel* a = MakePanel(form.get(), alNone, 0);
    a->SetFocus();
    EXPECT_EQ(form->ActiveControl(), a);
    // Deleting the focused panel must clear the form's ActiveControl and remove the panel from the
    // form's controls, leaving ControlCount at 0.
    delete a;
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(TWinControlTest, ParentColorAndFontFollowTheParent) {
    TPanel* outer = MakePanel(form.get(), alNone, 0);
    TPanel* inner = MakePanel(outer, alNone, 0);
    inner->SetParentColor(true);
    outer->SetColor(clRed);
    // ParentColor was set before outer changed colour, so inner follows later changes of its
    // parent, not just the value at the time the flag was set.
    EXPECT_EQ(inner->Color(), clRed);
    form->Font().SetSize(12);
    EXPECT_EQ(inner->Font().Size(), 12);
    inner->Font().SetSize(9);
    // Setting a font property on inner turns ParentFont off. The form's next change, to 14, still
    // reaches outer but no longer inner, which keeps 9.
    EXPECT_FALSE(inner->ParentFont());
    form->Font().SetSize(14);
    EXPECT_EQ(inner->Font().Size(), 9);
    EXPECT_EQ(outer->Font().Size(), 14);
}

TEST_F(TWinControlTest, PanelsPaintTheirBevelAndFace) {
    TPanel* panel = MakePanel(form.get(), alNone, 0, bvRaised);
    panel->SetBounds(10, 10, 50, 30);
    panel->SetBevelInner(bvLowered);
    // The pump lets the pending paint run before pixels are read.
    Headless::Pump();
    HWND h = panel->Handle();
    // On the 50 by 30 panel, the raised outer bevel gives a highlight top-left and a shadow at the
    // bottom-right corner (49, 29). The lowered inner bevel starts one pixel in at (1, 1) with a
    // shadow edge, and (25, 5) lies in the face.
    EXPECT_EQ(Headless::PixelAt(h, {0, 0}), Rgb(clBtnHighlight)); // raised: light top-left
    EXPECT_EQ(Headless::PixelAt(h, {49, 29}), Rgb(clBtnShadow));  // dark bottom-right
    EXPECT_EQ(Headless::PixelAt(h, {1, 1}), Rgb(clBtnShadow));    // lowered inner bevel
    EXPECT_EQ(Headless::PixelAt(h, {25, 5}), Rgb(clBtnFace));
}

} // namespace
} // namespace kv::test
