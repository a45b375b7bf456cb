/*
 * Drives controls with synthetic Headless input and checks mouse event order, wheel routing,
 * capture, cursors, hit testing, ownership and parenting. Each test queues input, calls
 * Headless::Pump to deliver it, then checks the log or state. The clock is advanced between
 * separate clicks so that they do not pair into a double click.
 */
#include "platform/ui/TControl.h"

#include "platform/ui/TCustomControl.h"
#include "platform/ui/TGraphicControl.h"
#include "platform/ui/TPanel.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

// NoteMouse entries carry the client point, as in down@5,6, and +double for a double-click press.
class TControlTest : public UiTest {
protected:
    // Wires every mouse event of c to the log.
    void Record(TControl& c) {
        c.OnMouseDown = NoteMouse("down");
        c.OnMouseUp = NoteMouse("up");
        c.OnClick = Note("click");
        c.OnDblClick = Note("dblclick");
    }
};

// OnClick fires between OnMouseDown and OnMouseUp, and both mouse events report the client point
// given to At.
TEST_F(TControlTest, ClickAndDoubleClickRaiseTheirEventsInOrder) {
    auto* area = new TCustomControl(form.get());
    area->SetParent(form.get());
    area->SetBounds(10, 10, 100, 100);
    Record(*area);
    Headless::Click(At(*area, 5, 6));
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"down@5,6", "click", "up@5,6"}));

    log.clear();
    clock.Advance(2000);
    Headless::DoubleClick(At(*area, 7, 8));
    Headless::Pump();
    // A double click repeats the click sequence, then raises OnDblClick and a second press that is
    // flagged as double.
    EXPECT_EQ(log, (std::vector<std::string>{"down@7,8", "click", "up@7,8", "dblclick", "down+double@7,8",
                                             "up@7,8"}));
}

// The release at x 150 is beyond the 100-wide control, so no click is logged, and the move made
// while the button is held carries ssLeft.
TEST_F(TControlTest, AReleaseOutsideTheControlIsNoClick) {
    auto* area = new TCustomControl(form.get());
    area->SetParent(form.get());
    area->SetBounds(10, 10, 100, 100);
    Record(*area);
    area->OnMouseMove = TMouseMoveEvent::Closure([this](TObject*, TShiftState s, int x, int y) {
        log.push_back("move@" + std::to_string(x) + "," + std::to_string(y) +
                      (s.Contains(ssLeft) ? "+left" : ""));
    });
    Headless::MouseDown(At(*area, 5, 5));
    Headless::Pump();
    EXPECT_TRUE(area->ControlState().Contains(csLButtonDown));
    Headless::MouseMove(At(*area, 150, 5));
    Headless::MouseUp(At(*area, 150, 5));
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"down@5,5", "move@150,5+left", "up@150,5"}));
    EXPECT_FALSE(area->ControlState().Contains(csLButtonDown));
}

// OnMouseWheel sees each notch first, with the screen position. Only if it leaves handled false
// does a negative delta go on to OnMouseWheelDown and a positive one to OnMouseWheelUp.
TEST_F(TControlTest, TheWheelGoesToTheFocusedControlThenToItsUpOrDownEvent) {
    auto* area = new TCustomControl(form.get());
    area->SetParent(form.get());
    area->SetBounds(10, 10, 100, 100);
    bool handle = false;
    area->OnMouseWheel =
        TMouseWheelEvent::Closure([&](TObject*, TShiftState, int delta, TPoint pos, bool& handled) {
            log.push_back("wheel " + std::to_string(delta) + " at " + std::to_string(pos.X));
            handled = handle;
        });
    area->OnMouseWheelDown = TMouseWheelUpDownEvent::Closure([this](TObject*, TShiftState, TPoint, bool& h) {
        log.push_back("wheel down");
        h = true;
    });
    area->OnMouseWheelUp = TMouseWheelUpDownEvent::Closure(
        [this](TObject*, TShiftState, TPoint, bool&) { log.push_back("wheel up"); });
    // The wheel goes to the focused control.
    area->SetFocus();
    TPoint p = At(*area, 5, 5);
    Headless::Wheel(p, -WHEEL_DELTA);
    Headless::Wheel(p, WHEEL_DELTA);
    Headless::Pump();
    handle = true;
    Headless::Wheel(p, -WHEEL_DELTA);
    Headless::Pump();
    std::string at = " at " + std::to_string(p.X);
    EXPECT_EQ(log, (std::vector<std::string>{"wheel -120" + at, "wheel down", "wheel 120" + at, "wheel up",
                                             "wheel -120" + at}));
}

// A windowless control that paints a colour and records its mouse.
struct Swatch : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override {
        Canvas().Brush().SetColor(Color());
        Canvas().FillRect(ClientRect());
    }
};

// The swatch has no window of its own, so its pixels are read from the panel's handle.
TEST_F(TControlTest, AWindowlessControlIsPaintedAndHitTestedByItsParent) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 200, 100);
    panel->SetBevelOuter(bvNone);
    auto* swatch = new Swatch(form.get());
    swatch->SetParent(panel);
    swatch->SetBounds(20, 30, 40, 20);
    swatch->SetColor(clRed);
    swatch->SetCursor(crHSplit);
    Record(*swatch);
    panel->OnMouseDown = NoteMouse("panel down");
    Headless::Pump();
    // The 40x20 swatch at 20,30 covers panel pixels x 20..59 and y 30..49, so x 60 shows the
    // panel's face.
    EXPECT_EQ(Headless::PixelAt(panel->Handle(), {20, 30}), 0xFF0000u);
    EXPECT_EQ(Headless::PixelAt(panel->Handle(), {59, 49}), 0xFF0000u);
    EXPECT_EQ(Headless::PixelAt(panel->Handle(), {60, 30}), Rgb(clBtnFace));

    Headless::MouseMove(At(*swatch, 3, 3));
    Headless::Pump();
    EXPECT_EQ(GetCursor(), crHSplit);
    // The press captures: the release far away still reaches the swatch.
    Headless::MouseDown(At(*swatch, 3, 4));
    Headless::Pump();
    EXPECT_TRUE(swatch->MouseCapture());
    // This point is outside the 40-wide swatch, yet the captured release still reaches it, and no
    // click is logged.
    Headless::MouseUp(At(*swatch, 100, 4));
    Headless::Pump();
    Headless::Click(At(*panel, 150, 80));
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"down@3,4", "up@100,4", "panel down@150,80"}));

    // A disabled windowless control lets the parent have the mouse.
    log.clear();
    // Disabled, the swatch passes its point 3,4 through to the panel, where it arrives as 20+3,
    // 30+4.
    swatch->SetEnabled(false);
    clock.Advance(1000);
    Headless::Click(At(*swatch, 3, 4));
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"panel down@23,34"}));
}

// The handler deletes its own control during dispatch. Its capture must go with it, so the release
// reaches the panel.
TEST_F(TControlTest, FreeingAControlThatHoldsTheMouseLeavesNoCapture) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 200, 100);
    auto* swatch = new Swatch(form.get());
    swatch->SetParent(panel);
    swatch->SetBounds(20, 30, 40, 20);
    swatch->OnMouseDown = TMouseEvent::Closure([&](TObject*, TMouseButton, TShiftState, int, int) {
        delete swatch;
        swatch = nullptr;
    });
    Headless::MouseDown(At(*panel, 25, 35));
    Headless::Pump();
    EXPECT_EQ(swatch, nullptr);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    panel->OnMouseUp = NoteMouse("panel up");
    Headless::MouseUp(At(*panel, 25, 35));
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"panel up@25,35"}));
}

// Deleting second removes it from its owner, leaving 2. Resetting the owner then destroys the rest
// newest first, third before first.
TEST_F(TControlTest, AnOwnerFreesWhatItOwnsNewestFirst) {
    struct Tracked : TControl {
        Tracked(TComponent* owner, std::vector<std::string>& log, std::string name)
            : TControl(owner), log(log), name(std::move(name)) {}
        ~Tracked() override { log.push_back(name); }
        std::vector<std::string>& log;
        std::string name;
    };
    auto owner = std::make_unique<TComponent>(nullptr);
    new Tracked(owner.get(), log, "first");
    auto* second = new Tracked(owner.get(), log, "second");
    new Tracked(owner.get(), log, "third");
    delete second;
    EXPECT_EQ(owner->ComponentCount(), 2);
    owner.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"second", "third", "first"}));
}

// The stack parent dies before the child. That must detach the child and free the window that
// Handle() forced into existence.
TEST_F(TControlTest, AParentFreedBeforeItsChildrenLeavesThemUnparented) {
    auto child = std::make_unique<TPanel>(nullptr);
    {
        TPanel parent(nullptr);
        parent.SetParent(form.get());
        child->SetParent(&parent);
        child->Handle();
    }
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_FALSE(child->HandleAllocated());
}

TEST_F(TControlTest, ARightClickOpensThePopupMenuUpTheParentChain) {
    // See TPopupMenu_test for the menu itself; here only who opens it.
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 200, 100);
    // The handler gets panel client coordinates, and setting handled true claims the right click.
    bool handled = true;
    panel->OnContextPopup = TContextPopupEvent::Closure([&](TObject*, TPoint p, bool& h) {
        log.push_back("context@" + std::to_string(p.X) + "," + std::to_string(p.Y));
        h = handled;
    });
    Headless::Click(At(*panel, 4, 5), MouseButton::Right);
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"context@4,5"}));
}

// Either call would make a cycle, so SetParent throws and outer keeps its old parent.
TEST_F(TControlTest, AControlCannotBecomeItsOwnAncestor) {
    auto* outer = new TPanel(form.get());
    outer->SetParent(form.get());
    auto* inner = new TPanel(form.get());
    inner->SetParent(outer);
    EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
    EXPECT_THROW(outer->SetParent(outer), EInvalidOperation);
    EXPECT_EQ(outer->Parent(), form.get());
}

} // namespace
} // namespace kv::test
