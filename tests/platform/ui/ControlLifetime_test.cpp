// Calls that free or move controls from inside their own events, and values
// at the edge of what the framework takes: none may crash or leave a
// reference to a freed control behind.
#include <climits>

#include "platform/ui/TCustomControl.h"
#include "platform/ui/TGraphicControl.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScrollBar.h"
#include "platform/ui/TTimer.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

// Make passes the test form to the constructor as owner and then sets a separate parent and
// bounds, so a control can be owned by the form while it sits in a panel.
class ControlLifetimeTest : public UiTest {
protected:
    template <class T> T* Make(TWinControl* parent, int x = 10, int y = 10, int w = 100, int h = 80) {
        auto* c = new T(form.get());
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
};

// Each event gets a fresh control whose handler deletes it and nulls the local pointer. Afterwards
// the pointer must be null, which shows the event fired, and no control may keep mouse capture.
// The closing delete does nothing when the handler ran and frees the control when it did not.
TEST_F(ControlLifetimeTest, AControlMayFreeItselfInAnyOfItsMouseEvents) {
    enum Event { Down, Click, Up, DblClick };
    for (Event which : {Down, Click, Up, DblClick}) {
        auto* area = Make<TCustomControl>(form.get());
        // Captures area by reference, so it deletes the current iteration's control and clears the
        // same variable that the checks read.
        TNotifyEvent freeIt = TNotifyEvent::Closure([&](TObject*) {
            delete area;
            area = nullptr;
        });
        TMouseEvent freeOnMouse =
            TMouseEvent::Closure([&](TObject* s, TMouseButton, TShiftState, int, int) { freeIt(s); });
        if (which == Down) area->OnMouseDown = freeOnMouse;
        if (which == Up) area->OnMouseUp = freeOnMouse;
        if (which == Click) area->OnClick = freeIt;
        if (which == DblClick) area->OnDblClick = freeIt;
        TPoint p = At(*area, 5, 5);
        // Moving the test clock on by 2000 ms keeps this click from joining the previous
        // iteration's click as a double click.
        clock.Advance(2000);
        if (which == DblClick)
            Headless::DoubleClick(p);
        else
            Headless::Click(p);
        Headless::Pump();
        EXPECT_EQ(area, nullptr) << which;
        EXPECT_EQ(GetCaptureControl(), nullptr) << which;
        delete area;
    }
}

// The child has no window of its own and is created with the panel as owner and parent. Its
// mouse-down deletes that panel, and the child with it, while the child's own event is still
// running; capture must not be left on either.
TEST_F(ControlLifetimeTest, AWindowlessControlMayFreeItsParentOnMouseDown) {
    auto* panel = Make<TPanel>(form.get(), 10, 10, 200, 100);
    auto* child = new TGraphicControl(panel);
    child->SetParent(panel);
    child->SetBounds(5, 5, 50, 50);
    child->OnMouseDown = TMouseEvent::Closure([&](TObject*, TMouseButton, TShiftState, int, int) {
        delete panel;
        panel = nullptr;
    });
    Headless::Click(At(*child, 5, 5));
    Headless::Pump();
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

// Two focusable controls, so Exit can be triggered by moving focus to the second one. For every
// event except Enter, area is focused first and the pump settles it, so the key press or focus
// move reaches it. For Enter the handler is attached before SetFocus so that the focus change
// itself frees the control.
TEST_F(ControlLifetimeTest, AControlMayFreeItselfInItsKeyAndFocusEvents) {
    enum Event { KeyDown, KeyUp, KeyPress, Enter, Exit };
    for (Event which : {KeyDown, KeyUp, KeyPress, Enter, Exit}) {
        auto* area = Make<TCustomControl>(form.get());
        area->SetTabStop(true);
        auto* other = Make<TCustomControl>(form.get(), 150, 10);
        other->SetTabStop(true);
        TNotifyEvent freeIt = TNotifyEvent::Closure([&](TObject*) {
            delete area;
            area = nullptr;
        });
        TKeyEvent freeOnKey = TKeyEvent::Closure([&](TObject* s, uint16_t&, TShiftState) { freeIt(s); });
        if (which == KeyDown) area->OnKeyDown = freeOnKey;
        if (which == KeyUp) area->OnKeyUp = freeOnKey;
        if (which == KeyPress)
            area->OnKeyPress = TKeyPressEvent::Closure([&](TObject* s, char32_t&) { freeIt(s); });
        if (which == Exit) area->OnExit = freeIt;
        if (which != Enter) {
            area->SetFocus();
            Headless::Pump();
        } else {
            area->OnEnter = freeIt;
        }
        if (which == Enter)
            area->SetFocus();
        else if (which == Exit)
            other->SetFocus();
        else
            Headless::Press('A');
        Headless::Pump();
        EXPECT_EQ(area, nullptr) << which;
        delete area;
        delete other;
    }
}

// Unparenting the focused control and then deleting it must clear the form's active control. Hide
// and Show afterwards run the path that refocuses the active control with none set.
TEST_F(ControlLifetimeTest, AFocusedControlTakenOutOfItsFormAndFreedIsNoLongerItsActiveControl) {
    auto* area = Make<TCustomControl>(form.get());
    area->SetTabStop(true);
    area->SetFocus();
    Headless::Pump();
    ASSERT_EQ(form->ActiveControl(), area);
    area->SetParent(nullptr);
    delete area;
    EXPECT_EQ(form->ActiveControl(), nullptr);
    form->Hide();
    form->Show(); // focuses the active control
    Headless::Pump();
}

// Three top-aligned children each ask for INT_MAX height inside a 100-pixel panel. The
// client-aligned panel must still end with a non-negative size, not a sum that wrapped around.
TEST_F(ControlLifetimeTest, HugeBoundsAndMoreFixedChildrenThanRoomStayWithinRange) {
    auto* panel = Make<TPanel>(form.get(), 0, 0, 200, 100);
    for (int i = 0; i < 3; ++i) {
        auto* c = Make<TPanel>(panel, 0, 0, 50, INT_MAX);
        c->SetAlign(alTop);
    }
    auto* client = Make<TPanel>(panel);
    client->SetAlign(alClient);
    EXPECT_GE(client->Width(), 0);
    EXPECT_GE(client->Height(), 0);
    // Every field at INT_MAX is clamped to MaxControlCoordinate. ClientToScreen on that control
    // must still give a point beyond the clamp, and Invalidate with a pump must cope with it.
    auto* far = Make<TPanel>(form.get(), INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(far->BoundsRect(), TRect::FromSize(MaxControlCoordinate, MaxControlCoordinate,
                                                 MaxControlCoordinate, MaxControlCoordinate));
    far->Invalidate();
    EXPECT_GT(far->ClientToScreen({10, 10}).X, MaxControlCoordinate);
    Headless::Pump();
    // Coordinates at INT_MIN clamp to -MaxControlCoordinate and negative sizes become 0. A
    // rectangle spanning the whole int range keeps the width within the limit.
    auto* neg = Make<TPanel>(form.get(), INT_MIN, INT_MIN, -5, -5);
    EXPECT_EQ(neg->BoundsRect(), TRect::FromSize(-MaxControlCoordinate, -MaxControlCoordinate, 0, 0));
    neg->UpdateBoundsRect(TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_LE(neg->Width(), MaxControlCoordinate);
    Headless::Pump();
}

// Every value given to SetParams, and the page size and both change steps, sit at INT_MIN or
// INT_MAX. Stepping below the start must stay at INT_MIN, and stepping past the end from INT_MAX
// must stay at INT_MAX, with no wraparound. The click near the left end tracks on the full-range
// bar.
TEST_F(ControlLifetimeTest, ScrollBarAtTheEdgesOfTheIntegerRange) {
    auto* bar = Make<TScrollBar>(form.get(), 10, 10, 200, 16);
    bar->SetParams(INT_MIN, INT_MIN, INT_MAX);
    bar->SetPageSize(INT_MAX);
    bar->SetSmallChange(INT_MAX);
    bar->SetLargeChange(INT_MAX);
    bar->SetFocus();
    Headless::Press(VK_LEFT);
    Headless::Press(VK_PRIOR);
    Headless::Pump();
    EXPECT_EQ(bar->Position(), INT_MIN);
    Headless::Click(bar->ClientToScreen({2, 5}));
    Headless::Pump();
    bar->SetPosition(INT_MAX);
    Headless::Press(VK_RIGHT);
    Headless::Press(VK_NEXT);
    Headless::Pump();
    EXPECT_EQ(bar->Position(), INT_MAX);
    (void)bar->ThumbRect();
    // The page size drops to 0 before the range collapses to one value, and then becomes 1.
    // ThumbRect and a click in the middle must then work on a bar with no range left.
    bar->SetPageSize(0);
    bar->SetParams(INT_MIN, INT_MIN, INT_MIN);
    bar->SetPageSize(1);
    (void)bar->ThumbRect();
    Headless::Click(bar->ClientToScreen({100, 5}));
    Headless::Pump();
}

// A click 2 pixels inside the down arrow fires both OnScroll and OnChange. Each iteration sets
// only one of them to delete the bar, and the pointer must be null afterwards.
TEST_F(ControlLifetimeTest, AScrollBarMayBeFreedByItsOwnScrollEvents) {
    enum Event { Scroll, Change };
    for (Event which : {Scroll, Change}) {
        auto* bar = Make<TScrollBar>(form.get(), 10, 10, 200, 16);
        TNotifyEvent freeIt = TNotifyEvent::Closure([&](TObject*) {
            delete bar;
            bar = nullptr;
        });
        if (which == Scroll)
            bar->OnScroll = TScrollEvent::Closure([&](TObject* s, TScrollCode, int&) { freeIt(s); });
        else
            bar->OnChange = freeIt;
        Headless::Click(At(*bar, bar->DownArrowRect().Left + 2, 5));
        Headless::Pump();
        EXPECT_EQ(bar, nullptr) << which;
        delete bar;
    }
}

// Deleting the active page makes the next page active and visible. Detaching that page falls back
// to the first one, which leaves a single page.
TEST_F(ControlLifetimeTest, PageControlLosingItsActivePageOrFreedOnChange) {
    auto* pages = Make<TPageControl>(form.get(), 10, 10, 300, 200);
    TTabSheet* sheet[3];
    for (int i = 0; i < 3; ++i) {
        sheet[i] = new TTabSheet(form.get());
        sheet[i]->SetCaption("Page " + std::to_string(i));
        sheet[i]->SetPageControl(pages);
    }
    pages->SetActivePage(sheet[1]);
    delete sheet[1];
    EXPECT_EQ(pages->ActivePage(), sheet[2]);
    EXPECT_TRUE(sheet[2]->Visible());
    sheet[2]->SetPageControl(nullptr);
    EXPECT_EQ(pages->ActivePage(), sheet[0]);
    EXPECT_EQ(pages->PageCount(), 1);
    delete sheet[2];

    // Reuses the freed slot for a second page, so there is a tab to click that changes the active
    // page.
    sheet[1] = new TTabSheet(form.get());
    sheet[1]->SetCaption("Other");
    sheet[1]->SetPageControl(pages);
    // OnChange deletes the whole page control during the tab click. The remaining sheet, owned by
    // the form, must no longer point to it.
    pages->OnChange = TNotifyEvent::Closure([&](TObject*) {
        delete pages;
        pages = nullptr;
    });
    TRect tab = pages->TabRect(1);
    Headless::Click(At(*pages, tab.Left + 3, tab.Top + 3));
    Headless::Pump();
    EXPECT_EQ(pages, nullptr);
    EXPECT_EQ(sheet[0]->PageControl(), nullptr);
}

// The menu has no owner, so only the OnClose handler or the closing delete frees it. Down and
// Return choose the item, which closes the menu; the test checks that OnClose freed it and that
// nothing after that touches it.
TEST_F(ControlLifetimeTest, AMenuClosedHandlerMayFreeTheMenuBeforeTheItemRuns) {
    auto* menu = new TPopupMenu(nullptr);
    auto* item = new TMenuItem(menu);
    item->SetCaption("One");
    menu->Items().Add(item);
    item->OnClick = Note("item");
    menu->OnClose = TNotifyEvent::Closure([&](TObject*) {
        delete menu;
        menu = nullptr;
    });
    menu->Popup(100, 100);
    Headless::Pump();
    Headless::KeyDown(VK_DOWN);
    Headless::Press(VK_RETURN);
    Headless::Pump();
    EXPECT_EQ(menu, nullptr);
    delete menu;
}

// Taking in one's own owner, or oneself, would make an ownership cycle, so both calls throw. Only
// a is deleted, because b was created with a as its owner.
TEST_F(ControlLifetimeTest, AComponentCannotOwnItsOwnOwner) {
    auto* a = new TComponent(nullptr);
    auto* b = new TComponent(a);
    EXPECT_THROW(b->InsertComponent(a), EInvalidOperation);
    EXPECT_THROW(a->InsertComponent(a), EInvalidOperation);
    delete a;
}

// Widening the form realigns both top-aligned panels in order. The first panel's OnResize deletes
// the second before its turn comes, and the realign must skip the freed panel while still giving
// the first the form's full client width.
TEST_F(ControlLifetimeTest, AResizeHandlerMayFreeASiblingLaterInTheRealign) {
    auto* first = Make<TPanel>(form.get(), 0, 0, 100, 20);
    first->SetAlign(alTop);
    auto* second = Make<TPanel>(form.get(), 0, 30, 100, 20);
    second->SetAlign(alTop);
    first->OnResize = TNotifyEvent::Closure([&](TObject*) {
        delete second;
        second = nullptr;
    });
    form->SetBounds(form->Left(), form->Top(), 500, 360); // both widen, the first one first
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first->Width(), form->ClientWidth());
}

} // namespace
} // namespace kv::test
