// The Gantt area's keyboard: walking a layer in time, row to row, the
// keyboard click, bringing the item into view, and the layer a host names.
#include <gtest/gtest.h>

#include "platform/win/VirtualKeys.h"
#include "tests/gantt/GantRowsFixture.h"

namespace kv::test {

// Row a holds three items in layer 0, at days 2–3, 5–6 and 8–9; row b holds one at days 7–8.
class GantKeysTest : public GantRowsTest {
protected:
    void SetUp() override {
        GantRowsTest::SetUp();
        early = Item(a, 2, 3);
        middle = Item(a, 5, 6);
        late = Item(a, 8, 9);
        below = Item(b, 7, 8);
        Paint();
    }
    // Calls the Gantt area's key handler directly, without going through a window message.
    void Key(UINT vk, TShiftState shift = {}) {
        uint16_t key = static_cast<uint16_t>(vk);
        gant->GantAreaKeyDown(key, shift);
    }

    TkvDataEntity_GantTime *early = nullptr, *middle = nullptr, *late = nullptr, *below = nullptr;
};

TEST_F(GantKeysTest, KeysWalkTheLayerInTime) {
    struct Case {
        const char* what;
        TkvDataEntity_GantTime* from;
        UINT key;
        TkvDataEntity_GantTime* to;
    } cases[] = {
        {"Right: the next in time", middle, VK_RIGHT, late},
        {"Right with no later item changes nothing", late, VK_RIGHT, late},
        {"Left: the previous", middle, VK_LEFT, early},
        {"Home: the first", late, VK_HOME, early},
        {"End: the last", early, VK_END, late},
        {"Down: the nearest in the row below", middle, VK_DOWN, below},
        {"Up from the first row: no row, the current item goes", middle, VK_UP, nullptr},
        {"Down onto a row without the layer clears the current item", below, VK_DOWN, nullptr},
        {"another key does nothing", middle, VK_RETURN, middle},
    };
    // Each case starts from its own current item, and the selection is cleared afterwards so that
    // the cases do not affect each other.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gant->SetCurrentItem(k.from);
        Key(k.key);
        EXPECT_EQ(gant->CurrentItem(), k.to);
        // A move to a new item selects it and drops the old one.
        if (k.to && k.to != k.from) {
            EXPECT_TRUE(k.to->Selected());
            EXPECT_FALSE(k.from->Selected());
        }
        gant->ClearSelections();
    }
}

TEST_F(GantKeysTest, SpaceTogglesAndShiftKeepsTheSelection) {
    gant->SetCurrentItem(middle);
    Key(VK_SPACE);
    EXPECT_TRUE(middle->Selected());
    // Without Ctrl the selection is cleared first: Space selects again.
    Key(VK_SPACE);
    EXPECT_TRUE(middle->Selected());
    Key(VK_SPACE, TShiftState{ssCtrl});
    EXPECT_FALSE(middle->Selected());
    early->SetSelected(true);
    // With Shift, early stays selected and the move to late adds late to the selection.
    Key(VK_RIGHT, TShiftState{ssShift});
    EXPECT_TRUE(early->Selected());
    EXPECT_TRUE(late->Selected());
}

TEST_F(GantKeysTest, WithoutACurrentItemTheTreesRowIsTheStart) {
    // With no current item, the tree's current row (a) is where Home and Down start from.
    gant->TreeView()->SelectEntity(a, {});
    Headless::Pump();
    ASSERT_EQ(gant->TreeView()->CurrentEntity(), a);
    gant->SetCurrentItem(nullptr);
    Key(VK_HOME);
    EXPECT_EQ(gant->CurrentItem(), early);
    gant->SetCurrentItem(nullptr);
    Key(VK_DOWN);
    EXPECT_EQ(gant->CurrentItem(), below);
}

TEST_F(GantKeysTest, TheArrowKeysReachTheAreaThroughTheWindow) {
    // A real click makes middle current; the arrow key after it then travels the window's message
    // path.
    Headless::Click(At(*gant->GA(), gant->ItemRect(middle).Left + 2, gant->ItemRect(middle).Top + 2));
    Headless::Pump();
    ASSERT_EQ(gant->CurrentItem(), middle);
    Headless::Press(VK_RIGHT);
    Headless::Pump();
    EXPECT_EQ(gant->CurrentItem(), late);
}

TEST_F(GantKeysTest, TheItemIsBroughtIntoView) {
    struct Case {
        const char* what;
        double itemFrom, itemTo;
        double start, stop; // the scaler's range after, in days from Day0
    } cases[] = {
        {"wider than the view: the view becomes the item", -1, 25, -1, 25},
        {"starting before: shifted back by the difference", -3, 1, -3, 17},
        {"ending after: shifted on by the difference", 18, 23, 3, 23},
        {"inside: nothing", 4, 6, 0, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a 20-day view. For "starting before" (-3 to 1), the view moves
        // back 3 days to -3…17.
        SetRange(Day0, Day0 + 20);
        TkvDataEntity_GantTime* item = Item(c, k.itemFrom, k.itemTo);
        gant->SetCurrentItem(item);
        Key(VK_SPACE);
        EXPECT_NEAR(gant->Start(), Day0 + k.start, 1e-9);
        EXPECT_NEAR(gant->Stop(), Day0 + k.stop, 1e-9);
        // The item is removed so that the next case finds row c as it was.
        gant->RemoveTimeItem(item);
    }
}

TEST_F(GantKeysTest, ALayerOutsideTheRowGivesNoListAndMakesNone) {
    // -1, 5 and 1000000 are all outside the row's one layer. The keys must leave the current item
    // as it is and add no layer.
    for (int layer : {-1, 5, 1000000}) {
        SCOPED_TRACE(layer);
        gant->OnKeyNavigateDataList =
            TOnKeyNavigateDataList::Closure([layer](TkvGant_ComBasic*, TGantRow*) { return layer; });
        gant->SetCurrentItem(middle);
        Key(VK_RIGHT);
        Key(VK_HOME);
        EXPECT_EQ(gant->CurrentItem(), middle);
        EXPECT_EQ(RowOf(a)->LayerCount(), 1);
    }
}

} // namespace kv::test
