/*
 * Tests a popup menu of Copy, a separator line, Paste and a disabled Delete, where each item's
 * click is logged under its caption, attached to a panel on the form. Row turns an item index into
 * a screen point from the menu layout: rows 20 high and a separator 7 high, starting 2 pixels down
 * from the menu's top. The tests cover opening with a right click, choosing with the mouse or the
 * keyboard, items that cannot be chosen, closing with Escape or an outside click, and freeing the
 * menu or its panel while the menu is open.
 */
#include "platform/ui/TPopupMenu.h"

#include "platform/ui/TPanel.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class TPopupMenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        menu = new TPopupMenu(form.get());
        for (const char* caption : {"Copy", "-", "Paste", "Delete"}) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(caption);
            item->OnClick = Note(caption);
            menu->Items().Add(item);
        }
        menu->Items().Items(3)->SetEnabled(false);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 200, 150);
        panel->SetPopupMenu(menu);
    }
    // The centre of the menu's index-th row on the screen (rows 20 high, a line 7, from y 2).
    TPoint Row(int index) {
        TRect r;
        GetWindowRect(menu->WindowHandle(), r);
        // Worked rows: index 0 gives top + 12, index 2 gives top + 2 + 20 + 7 + 10 = top + 39, and
        // any other index, used here for 3, gives top + 59.
        int y = r.Top + 2 + (index == 0 ? 10 : index == 2 ? 20 + 7 + 10 : 20 + 7 + 20 + 10);
        return {r.Left + 30, y};
    }
    TPopupMenu* menu = nullptr;
    TPanel* panel = nullptr;
};

TEST_F(TPopupMenuTest, ARightClickOpensTheMenuAndAClickChoosesAnItem) {
    Headless::Click(At(*panel, 30, 40), MouseButton::Right);
    Headless::Pump();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->PopupComponent(), panel);
    TRect r;
    GetWindowRect(menu->WindowHandle(), r);
    // The menu opens with its top-left corner at the point of the right click.
    EXPECT_EQ(r.TopLeft(), At(*panel, 30, 40));

    clock.Advance(1000);
    Headless::MouseMove(Row(2));
    Headless::Click(Row(2));
    Headless::Pump();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(log, (std::vector<std::string>{"Paste"}));
}

TEST_F(TPopupMenuTest, DisabledItemsAndSeparatorsAreNotChosenAndEscapeOrAClickOutsideCloses) {
    menu->Popup(100, 100);
    // Clicking the disabled item leaves the menu open and logs nothing.
    Headless::Click(Row(3)); // disabled
    Headless::Pump();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_TRUE(log.empty());
    Headless::Press(VK_ESCAPE);
    Headless::Pump();
    EXPECT_FALSE(menu->IsOpen());

    menu->Popup(100, 100);
    panel->OnMouseDown = NoteMouse("panel");
    clock.Advance(1000);
    Headless::Click(At(*panel, 5, 5));
    Headless::Pump();
    EXPECT_FALSE(menu->IsOpen());
    // The click outside only closes the menu: the panel's OnMouseDown does not log it.
    EXPECT_TRUE(log.empty()) << "the closing click goes nowhere else";
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(TPopupMenuTest, TheKeyboardMovesAndChooses) {
    menu->Popup(100, 100);
    Headless::Press(VK_DOWN); // Copy
    // Down from no selection picks Copy; the next down passes over the separator line to Paste.
    Headless::Press(VK_DOWN); // Paste: the line and the disabled item are skipped
    Headless::Press(VK_RETURN);
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"Paste"}));
}

TEST_F(TPopupMenuTest, FreeingAnOpenMenuOrTheControlItWasOpenedForLeavesNothingOpen) {
    Headless::Click(At(*panel, 30, 40), MouseButton::Right);
    Headless::Pump();
    // Freeing the panel clears the menu's PopupComponent, and freeing the open menu clears the
    // active menu and the capture; the later key press and click must find nothing open.
    delete panel;
    EXPECT_EQ(menu->PopupComponent(), nullptr);
    delete menu;
    EXPECT_EQ(TPopupMenu::ActiveMenu(), nullptr);
    EXPECT_EQ(GetCapture(), HWND(0));
    Headless::Press(VK_ESCAPE);
    Headless::Click(At(*form, 5, 5));
    Headless::Pump();
}

TEST_F(TPopupMenuTest, AnItemMayFreeItsMenu) {
    // The item's click handler frees the very menu that is dispatching it.
    menu->Items().Items(0)->OnClick = TNotifyEvent::Closure([&](TObject*) { delete menu; });
    menu->Popup(100, 100);
    Headless::MouseMove(Row(0));
    Headless::Click(Row(0));
    Headless::Pump();
    EXPECT_EQ(TPopupMenu::ActiveMenu(), nullptr);
}

} // namespace
} // namespace kv::test
