// The Gantt area's mouse, driven by injected input: hit testing and edge
// grabs, selection, moving, copying, resizing and re-rowing items, snapping,
// rubber bands on the window, autoscroll and the dependency drag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gantt/DrawLinkLine.h"
#include "grid/TBabCell.h"
#include "grid/TBabGridCellForViewer.h"
#include "grid/TkvGridTree.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/ui/TDragManager.h"
#include "platform/win/Cursors.h"
#include "platform/win/VirtualKeys.h"
#include "tests/gantt/GantRowsFixture.h"

namespace kv::test {

namespace {
// One minute as a fraction of a day, 1/1440, since TDateTime counts days; for example 120 *
// kMinute is 02:00 after a midnight.
constexpr double kMinute = 1.0 / (24 * 60);
} // namespace

// Fixture over GantRowsTest that turns area pixel coordinates into injected mouse input and
// records the row-change and copy hooks. Most tests first call MinuteScale, so that pixel offsets
// read directly as minutes.
class GantMouseTest : public GantRowsTest {
protected:
    // One pixel a minute from 01:00 of Day0.
    void MinuteScale() {
        // The visible range runs from 01:00 to 01:00 plus as many minutes as the area is wide, so
        // area pixel x stands for minute 60 + x. An item at 120 minutes therefore starts at pixel
        // 60.
        SetRange(Day0 + 60 * kMinute, Day0 + (60 + gant->GA()->Width()) * kMinute);
        // Repainted so that ItemRect and hit tests use the new scale before the test reads any
        // rectangle.
        Paint();
    }
    // Injected input takes screen points, so every helper converts area client coordinates through
    // the fixture's At.
    TPoint Screen(int x, int y) { return At(*gant->GA(), x, y); }
    TRect RectOf(TkvDataEntity_GantTime* item) { return gant->ItemRect(item); }
    // Modifier keys are held only around the press and released after it has been pumped. Any Ctrl
    // behaviour a test checks is therefore decided when the button goes down, not during the later
    // moves or the release.
    void Down(int x, int y, std::initializer_list<UINT> keys = {}) {
        for (UINT k : keys)
            Headless::KeyDown(k);
        Headless::MouseDown(Screen(x, y));
        // The press is delivered while the keys are still down; releasing them before pumping
        // would lose the modifier.
        Headless::Pump();
        for (UINT k : keys)
            Headless::KeyUp(k);
    }
    void Move(int x, int y) {
        Headless::MouseMove(Screen(x, y));
        Headless::Pump();
    }
    void Up(int x, int y) {
        Headless::MouseUp(Screen(x, y));
        // No double click from the next press.
        Headless::AdvanceTime(1000);
        // The repaint refreshes item rectangles, so the next RectOf sees where the release left
        // the item.
        Paint();
    }
    // A press, a move to the integer midpoint, a move to the target and a release. For example,
    // from (100,10) to (130,30) the pointer passes (115,20), so every drag reports at least one
    // move before the last.
    void Drag(TPoint from, TPoint to, std::initializer_list<UINT> keys = {}) {
        Down(from.X, from.Y, keys);
        Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
        Move(to.X, to.Y);
        Up(to.X, to.Y);
    }
    // An item of a minute-scaled chart, From and To in minutes after midnight.
    TkvDataEntity_GantTime* MinuteItem(TkvDataEntity_Tree* node, int from, int to) {
        TkvDataEntity_GantTime* item = gant->AddGantTime(node, 0);
        item->Start = Day0 + from * kMinute;
        item->Stop = Day0 + to * kMinute;
        // Called after both times are set and before the paint, as each item-building helper in
        // these tests does.
        item->DoInfoPush();
        Paint();
        return item;
    }
    static int Minutes(TDateTime t, TDateTime day) {
        // Rounded to the nearest minute because day fractions rarely come out exact; 0.0833333
        // days times 1440 is 119.99995, which reads as 120.
        return static_cast<int>(std::lround((t - day) * 24 * 60));
    }
    // Minutes after Day0, so 135 means 02:15 and 300 means 05:00.
    int M(TDateTime t) { return Minutes(t, Day0); }

    // One hook call, with times already turned into minutes so tests compare plain integers.
    struct HookCall {
        TkvDataEntity_GantTime* Item;
        int Start, Stop;
        TGantRow *NewRow, *OldRow;
    };
    // Both hooks share the same closure signature. Change-row calls go to changeRow and copy calls
    // go to copies, so a test can tell a re-row from a copy.
    void RecordHooks() {
        gant->OnGantTimeChangeRow =
            TGantTimeChangeRowHook::Closure([this](TkvGant_ComBasic*, TkvDataEntity_GantTime* i, TDateTime s,
                                                   TDateTime e, TGantRow* n, TGantRow* o) {
                // Times are recorded as the hook received them; they can differ from the item's
                // own Start and Stop when the item itself is left unchanged.
                changeRow.push_back({i, M(s), M(e), n, o});
            });
        gant->OnGantTimeCopy =
            TGantTimeChangeRowHook::Closure([this](TkvGant_ComBasic*, TkvDataEntity_GantTime* i, TDateTime s,
                                                   TDateTime e, TGantRow* n, TGantRow* o) {
                copies.push_back({i, M(s), M(e), n, o});
            });
    }

    // Filled only after RecordHooks and only cleared where a test does so itself.
    std::vector<HookCall> changeRow, copies;
};

// One session of a user's mouse on a minute-scaled chart, told through the
// events and hooks a host would see.
TEST_F(GantMouseTest, AScenarioOfMoveCopyResizeReRowAndAutoscroll) {
    // Each drag below is checked through the order of click, change and up events and through the
    // hook records. Later gestures depend on the selection and positions left by earlier ones.
    MinuteScale();
    // x spans 02:00 to 03:00 in row a and y spans 05:00 to 05:30 in row b.
    TkvDataEntity_GantTime* x = MinuteItem(a, 120, 180);
    TkvDataEntity_GantTime* y = MinuteItem(b, 300, 330);
    RecordHooks();
    std::vector<std::string> events;
    // Names entities in the event log: x, y, another item as ?, and empty space (null) as -.
    auto name = [&](TkvDataEntity* e) { return std::string(e == x ? "x" : e == y ? "y" : e ? "?" : "-"); };
    gant->OnClickGantArea = TGantEntityEvent::Closure(
        [&](TkvGant_ComBasic*, TkvDataEntity* e) { events.push_back("click " + name(e)); });
    gant->OnRightClickGantArea = TGantEntityEvent::Closure(
        [&](TkvGant_ComBasic*, TkvDataEntity* e) { events.push_back("right " + name(e)); });
    gant->OnValueChanged_GantTime = TGantEntityEvent::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e) {
        auto* t = static_cast<TkvDataEntity_GantTime*>(e);
        events.push_back("changed " + name(e) + " " + std::to_string(M(t->Start)) + "-" +
                         std::to_string(M(t->Stop)));
    });
    gant->OnGantAreaMouseUp =
        TMouseEvent::Closure([&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); });

    // Move x 13 minutes on: the start snaps to 02:15, the length stays.
    int px = RectOf(x).Left + 20;
    // 120 + 13 = 133 snaps to 135, and the 60-minute length gives a stop of 195, which is the
    // "changed x 135-195" event.
    Drag({px, Mid(a)}, {px + 13, Mid(a)});
    // Ctrl-drag y into row c, 30 minutes later: a copy.
    px = RectOf(y).Left + 10;
    // x is still selected from the first drag, so Ctrl adds y and both are copied one row down and
    // 30 minutes later; the copy produces no changed event.
    Drag({px, Mid(b)}, {px + 30, Mid(c)}, {VK_CONTROL});
    // Stretch x's end by 20 minutes.
    px = RectOf(x).Right + 2;
    // The press lands 2 px past x's end, inside the right-edge grab zone, so only the stop moves:
    // 195 + 20 = 215.
    Drag({px, Mid(a)}, {px + 20, Mid(a)});
    // Drag y into row c.
    px = RectOf(y).Left + 10;
    // No horizontal offset, and without MoveInTimeWhenMoveRow only the hook hears of the new row,
    // so y keeps its 05:00 start.
    Drag({px, Mid(b)}, {px, Mid(c)});
    // A right click on empty space.
    Headless::MouseDown(Screen(RectOf(y).Right + 40, Mid(c)), MouseButton::Right);
    Headless::MouseUp(Screen(RectOf(y).Right + 40, Mid(c)), MouseButton::Right);
    Headless::Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"click x", "changed x 135-195", "up", "click y", "up",
                                                "click x", "changed x 135-215", "up", "click y", "up",
                                                "click -", "right -", "up"}));
    // Ctrl added y to the selection: both are copied a row down.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Item, x);
    EXPECT_EQ(copies[0].NewRow, RowOf(b));
    EXPECT_EQ(copies[1].Item, y);
    // 300 + 30 minutes: the copy hook gets the dragged time while y itself stays at 300.
    EXPECT_EQ(copies[1].Start, 330);
    EXPECT_EQ(copies[1].NewRow, RowOf(c));
    // Only the plain re-row of y reaches the change-row hook; the Ctrl-drag went to the copy hook
    // instead.
    ASSERT_EQ(changeRow.size(), 1u);
    EXPECT_EQ(changeRow[0].Item, y);
    EXPECT_EQ(changeRow[0].NewRow, RowOf(c));
    EXPECT_EQ(M(y->Start), 300);

    // Dragged past the right edge, the view steps on; back at the press pixel
    // the item still moves by the time the view stepped.
    TDateTime start = gant->Start();
    // Pressed in the middle of x, taken past the right edge long enough for the scaler to step,
    // then released back on the press pixel.
    px = RectOf(x).Left + 20;
    Down(px, Mid(a));
    Move(gant->GA()->Width() + 5, Mid(a));
    // At the horizontal step of 15 px every 150 ms, 300 ms gives two steps of 15 minutes each,
    // which is the 30 checked below.
    Headless::AdvanceTime(300);
    Move(px, Mid(a));
    Up(px, Mid(a));
    // Measured on the view's start rather than on the pointer, because the pointer ends where it
    // began.
    int stepped = M(gant->Start()) - M(start);
    EXPECT_EQ(stepped, 30);
    // 135 + 30 = 165: the move counts the time the view stepped even though the release pixel
    // equals the press pixel.
    EXPECT_EQ(M(x->Start), 135 + stepped);
}

TEST_F(GantMouseTest, HitItemFindsTheItemOrTheOneEndingUpTo5PixelsLeft) {
    // Day scale: the item spans day 2 to day 5 of row a.
    TkvDataEntity_GantTime* item = Item(a, 2, 5);
    Paint();
    TRect r = RectOf(item);
    int y = Mid(a);
    struct Case {
        int x;
        bool hit, nearRight;
    } cases[] = {{r.Left, true, false},     {r.Right - 1, true, false},  {r.Right + 3, true, true},
                 {r.Right + 4, true, true}, {r.Right + 5, false, false}, {r.Right + 6, false, false}};
    for (const Case& k : cases) {
        // The trace shows the offset from the item's right end, so a failing case reads as e.g. 5.
        SCOPED_TRACE(k.x - r.Right);
        EXPECT_EQ(gant->HitItem(k.x, y), k.hit ? item : nullptr);
        // NearRightEdge reports on the HitItem call just made, so it is read straight after each
        // call.
        EXPECT_EQ(gant->NearRightEdge(), k.nearRight);
    }
}

TEST_F(GantMouseTest, ThePressPointDecidesBetweenResizeAndMove) {
    struct Case {
        const char* what;
        int width;   // pixels
        int pressAt; // offset from the item's left
        bool favourMove;
        TGantMouseMoveMode mode;
    } cases[] = {
        {"3 px right of the end grabs the right edge", 30, 33, false, mmGrowRight},
        {"6 px right of the end hits nothing", 30, 36, false, mmNone},
        {"the middle moves", 30, 15, false, mmMove},
        {"the first pixels grab the left edge", 30, 1, false, mmGrowLeft},
        {"the last pixels grab the right edge", 30, 28, false, mmGrowRight},
        {"an 8-px item is moved when moving is favoured", 8, 1, true, mmMove},
        {"... also at its end", 8, 7, true, mmMove},
        {"a 5-px item pressed at its third pixel grows left", 5, 2, false, mmGrowLeft},
    };
    // On the minute scale each case's width in minutes is also its width in pixels.
    MinuteScale();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Set before the item is made and pressed, since the press decides the mode.
        gant->FavourMoveOverResizeOnSmallTimeItems = k.favourMove;
        // A fresh item per case at the same place, removed at the end so that no case hits an
        // earlier one.
        TkvDataEntity_GantTime* item = MinuteItem(a, 100, 100 + k.width);
        TGantMouseMoveMode seen = mmNone;
        gant->OnGantAreaMouseDown = TMouseEvent::Closure(
            [&](TObject*, TMouseButton, TShiftState, int, int) { seen = gant->MouseMode(); });
        // For example, width 30 pressed at 33 is 3 px past the end and grabs the right edge, while
        // 36 is 6 px past and hits nothing.
        Down(RectOf(item).Left + k.pressAt, Mid(a));
        EXPECT_EQ(seen, k.mode);
        Up(RectOf(item).Left + k.pressAt, Mid(a));
        EXPECT_EQ(gant->MouseMode(), mmNone);
        gant->RemoveTimeItem(item);
        Paint();
    }
}

TEST_F(GantMouseTest, HoverReportsTheItemAndSetsTheCursor) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    std::vector<TkvDataEntity*> hints;
    // Each hint records only the entity under the pointer; null stands for empty space.
    gant->OnHintInfo =
        TOnHintInfo::Closure([&](TkvDataEntity* e, TDateTime, TDateTime, TDateTime) { hints.push_back(e); });
    TRect r = RectOf(item);
    struct Case {
        const char* what;
        int x;
        bool canResize, sticky;
        TkvDataEntity* hint;
        TCursor cursor;
    } cases[] = {
        {"the middle of an item", r.Left + 20, true, false, item, gant->CursorGantArea},
        {"its edge", r.Left + 1, true, false, item, crHSplit},
        {"its edge in a row that forbids resizing", r.Left + 1, false, false, item, gant->CursorGantArea},
        {"beyond its end, within the grab zone", r.Right + 3, true, false, item, crHSplit},
        {"empty space", r.Right + 30, true, false, nullptr, gant->CursorGantArea},
        {"the dependency mode", r.Left + 20, true, true, item, gant->DefaultLinkCursor},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both the row's resize permission and the sticky mode are set before the move, because
        // the hover decides the cursor from them.
        RowOf(a)->TimeItems_CanResize = k.canResize;
        gant->SetStickyMode(k.sticky ? smDependency : smNone);
        hints.clear();
        Move(k.x, Mid(a));
        // Exactly one hint per move, also when the pointer is over empty space.
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0], k.hint);
        // Over an edge of a resizable row the cursor is crHSplit; without resizing it falls back
        // to CursorGantArea, and the dependency mode shows DefaultLinkCursor even over an item's
        // middle.
        EXPECT_EQ(gant->GA()->Cursor(), k.cursor);
        // The last point is stored in area client coordinates, not screen ones.
        EXPECT_EQ(gant->LastMousePoint(), (TPoint{k.x, Mid(a)}));
    }
}

TEST_F(GantMouseTest, SelectionOnPressAndRelease) {
    // Three day-scaled items at the same time in rows a, b and c, so one x pixel hits each of them
    // by row.
    TkvDataEntity_GantTime* x = Item(a, 2, 5);
    TkvDataEntity_GantTime* y = Item(b, 2, 5);
    TkvDataEntity_GantTime* z = Item(c, 2, 5);
    Paint();
    RecordHooks();
    // Selection of x, y and z in that order, so each check compares all three at once.
    auto selected = [&] { return std::vector<bool>{x->Selected(), y->Selected(), z->Selected()}; };
    int px = RectOf(x).Left + 10;

    // A plain click selects only the item.
    Down(px, Mid(a));
    Up(px, Mid(a));
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
    // Ctrl adds; Ctrl on a selected item only defers, then the release toggles it.
    Down(px, Mid(b), {VK_CONTROL});
    Up(px, Mid(b));
    Down(px, Mid(c), {VK_CONTROL});
    Up(px, Mid(c));
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true}));
    // Pressing one of several selected and releasing in place leaves it alone selected.
    Down(px, Mid(b));
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true}));
    Up(px, Mid(b));
    // Released in place, only the pressed item y remains selected.
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    // Moving several keeps all of them selected.
    x->SetSelected(true);
    z->SetSelected(true);
    Drag({px, Mid(b)}, {px + 20, Mid(b)});
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true}));
    // About an hour a pixel: the start snaps to the hour.
    EXPECT_NEAR(x->Start, Day0 + 2 + gant->DateScaler()->PixelLenToDate(20), 1.0 / 24);
    // A click in empty space clears the selection.
    Down(px, Mid(c) + 200);
    Up(px, Mid(c) + 200);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
    // The empty click also leaves no current item.
    EXPECT_EQ(gant->CurrentItem(), nullptr);
}

TEST_F(GantMouseTest, CtrlPressCopiesThroughTheHookAndChangesNoItem) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    RecordHooks();
    int x = RectOf(item).Left + 20;
    // 30 px right and one row down with Ctrl, from an item at 100-160.
    Drag({x, Mid(a)}, {x + 30, Mid(b)}, {VK_CONTROL});
    // The item keeps 100-160; the copy hook alone receives the dragged 130-190 with rows b and a.
    EXPECT_EQ(M(item->Start), 100);
    EXPECT_EQ(M(item->Stop), 160);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Item, item);
    EXPECT_EQ(copies[0].Start, 130);
    EXPECT_EQ(copies[0].Stop, 190);
    EXPECT_EQ(copies[0].NewRow, RowOf(b));
    EXPECT_EQ(copies[0].OldRow, RowOf(a));
    // A Ctrl-drag reaches only the copy hook, never the change-row hook.
    EXPECT_TRUE(changeRow.empty());
    // Ctrl toggled the item on: it is selected.
    EXPECT_TRUE(item->Selected());
}

TEST_F(GantMouseTest, MovesSnapAndKeepTheirLength) {
    struct Case {
        const char* what;
        int from, to, dx;
        bool lengthSnapOnMove, over12Then24;
        int start, stop;
    } cases[] = {
        {"05:03 becomes 05:05, the length kept", 300, 360, 3, false, false, 305, 365},
        {"with LengthSnapOnMove the stop snaps too", 300, 360, 3, true, false, 305, 363},
        {"a start on the grid stays", 300, 361, 5, false, false, 305, 366},
        {"the start never passes the stop when both snap", 301, 302, 2, true, false, 305, 305},
    };
    MinuteScale();
    // The 1-minute item is moved, not resized.
    gant->FavourMoveOverResizeOnSmallTimeItems = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both settings are per case; each case builds its own item and removes it again.
        gant->SnapHandler->LengthSnapOnMoveONOFF = k.lengthSnapOnMove;
        gant->MoveOver12Then24 = k.over12Then24;
        TkvDataEntity_GantTime* item = MinuteItem(a, k.from, k.to);
        // Pressed at the horizontal middle so that even narrow items are taken by the body, not an
        // edge.
        int x = (RectOf(item).Left + RectOf(item).Right) / 2;
        Drag({x, Mid(a)}, {x + k.dx, Mid(a)});
        EXPECT_EQ(M(item->Start), k.start);
        EXPECT_EQ(M(item->Stop), k.stop);
        EXPECT_LE(item->Start, item->Stop);
        gant->RemoveTimeItem(item);
        Paint();
    }
}

TEST_F(GantMouseTest, MoveOver12Then24MovesByWholeDays) {
    // 20 pixels a day: 1 day 3 hours is 22.5 pixels; 23 pixels is 1 day 3.6 hours.
    gant->MoveOver12Then24 = true;
    TkvDataEntity_GantTime* item = Item(a, 2.25, 3.5);
    Paint();
    int x = (RectOf(item).Left + RectOf(item).Right) / 2;
    // 23 px is more than a day and 3 hours, yet the item moves by exactly one day: 2.25 to 3.25
    // and 3.5 to 4.5, with its 1.25-day length kept.
    Drag({x, Mid(a)}, {x + 23, Mid(a)});
    EXPECT_NEAR(item->Start, Day0 + 3.25, 1e-9);
    EXPECT_NEAR(item->Stop, Day0 + 4.5, 1e-9);
}

TEST_F(GantMouseTest, ReRowWithoutMoveInTimeLeavesTheItemAndTellsTheHook) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    RecordHooks();
    int x = RectOf(item).Left + 20;
    // Dragged 30 minutes later and two rows down, to row c.
    Drag({x, Mid(a)}, {x + 30, Mid(c)});
    EXPECT_EQ(M(item->Start), 100);
    // Without MoveInTimeWhenMoveRow the item keeps its row and times; the hook alone learns of the
    // 130-190 it was dropped at.
    EXPECT_EQ(item->Row(), RowOf(a));
    ASSERT_EQ(changeRow.size(), 1u);
    EXPECT_EQ(changeRow[0].Start, 130);
    EXPECT_EQ(changeRow[0].Stop, 190);
    EXPECT_EQ(changeRow[0].NewRow, RowOf(c));
    EXPECT_EQ(changeRow[0].OldRow, RowOf(a));

    // With MoveInTimeWhenMoveRow the item also takes the new times.
    gant->MoveInTimeWhenMoveRow = true;
    // The item is still in row a, so the second drag again starts from a and moves it to b.
    x = RectOf(item).Left + 20;
    Drag({x, Mid(a)}, {x + 30, Mid(b)});
    // With the option set, the item takes the dragged start of 130 as well as being reported to
    // the hook.
    EXPECT_EQ(M(item->Start), 130);
    EXPECT_EQ(changeRow.size(), 2u);
}

TEST_F(GantMouseTest, AnItemTheHookMovesIntoTheNewRowStaysCurrentAndSelected) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    gant->OnGantTimeChangeRow = TGantTimeChangeRowHook::Closure(
        [](TkvGant_ComBasic*, TkvDataEntity_GantTime* i, TDateTime, TDateTime, TGantRow* newRow, TGantRow*) {
            // The hook moves the item itself, into layer 0 of the row it was dropped on.
            i->ChangeOwner(newRow->Layer(0), 0);
        });
    int x = RectOf(item).Left + 20;
    Drag({x, Mid(a)}, {x, Mid(c)});
    // The move made inside the hook sticks, and the item stays both current and selected.
    EXPECT_EQ(item->Row(), RowOf(c));
    EXPECT_EQ(gant->CurrentItem(), item);
    EXPECT_TRUE(item->Selected());
    // Clearing still finds the item in its new row, so the chart's selection follows the item
    // there.
    gant->ClearSelections();
    EXPECT_FALSE(item->Selected());
}

TEST_F(GantMouseTest, ResizesSnapAndNeverTurnAround) {
    struct Case {
        const char* what;
        int from, to;
        bool left;
        int dx;
        int start, stop;
        TDateTime startSnap, lengthSnap;
    } cases[] = {
        {"the right edge snaps to the length grid", 300, 360, false, 11, 300, 370, 5 * kMinute, 5 * kMinute},
        {"the left edge snaps to the start grid", 300, 360, true, 7, 305, 360, 5 * kMinute, kMinute},
        {"the left edge past the right leaves a zero-length item at the stop", 300, 360, true, 90, 360, 360,
         5 * kMinute, kMinute},
        {"the right edge past the left stops at the start", 300, 360, false, -90, 300, 300, 5 * kMinute,
         kMinute},
        // Clamped to 05:04-05:04, the start would snap to 05:05 past the stop.
        {"grids of 5 and 1 minutes keep start at or before stop", 303, 304, true, 3, 304, 304, 5 * kMinute,
         kMinute},
    };
    MinuteScale();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gant->SnapHandler->StartSnap = k.startSnap;
        gant->SnapHandler->LengthSnap = k.lengthSnap;
        TkvDataEntity_GantTime* item = MinuteItem(a, k.from, k.to);
        TRect r = RectOf(item);
        // The left edge is pressed at its first pixel; the right edge at 2 px past the end, inside
        // the grab zone.
        int x = k.left ? r.Left : r.Right + 2;
        Drag({x, Mid(a)}, {x + k.dx, Mid(a)});
        EXPECT_EQ(M(item->Start), k.start);
        EXPECT_EQ(M(item->Stop), k.stop);
        gant->RemoveTimeItem(item);
        Paint();
    }
}

TEST_F(GantMouseTest, RowAndItemPermissions) {
    struct Case {
        const char* what;
        bool canEdit, canMove, canChangeRow, canResize;
        bool grabEdge;
        // A start of 130 means the 30-minute shift was applied; 100 means the item did not move in
        // time.
        int start;   // minutes after the drag
        bool hooked; // the change-row hook was called
    } cases[] = {
        {"all allowed: moved in time and re-rowed", true, true, true, true, false, 130, true},
        {"not editable: nothing", false, true, true, true, false, 100, false},
        {"no time moves: only the row changes", true, false, true, true, false, 100, true},
        {"no row changes: only the time", true, true, false, true, false, 130, false},
        {"no resizing: an edge drag changes nothing", true, true, true, false, true, 100, false},
        {"resizing allowed", true, true, true, true, true, 130, false},
    };
    MinuteScale();
    RecordHooks();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Cleared per case, because each case checks whether the hook was called at all.
        changeRow.clear();
        TGantRow* row = RowOf(a);
        row->TimeItems_CanMove = k.canMove;
        row->TimeItems_CanChangeRow = k.canChangeRow;
        row->TimeItems_CanResize = k.canResize;
        TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
        item->SetCanEdit(k.canEdit);
        // Set so that every case in which time moves are allowed also shifts the item in time.
        gant->MoveInTimeWhenMoveRow = true;
        TRect r = RectOf(item);
        // The edge cases press the item's first pixel, the others press its body.
        int x = k.grabEdge ? r.Left : r.Left + 20;
        Drag({x, Mid(a)}, {x + 30, Mid(b)});
        EXPECT_EQ(M(item->Start), k.start);
        EXPECT_EQ(!changeRow.empty(), k.hooked);
        gant->RemoveTimeItem(item);
        Paint();
    }
}

TEST_F(GantMouseTest, TheSnapshotTakesOnlyEditableItemsEachByItsOwnRow) {
    MinuteScale();
    RecordHooks();
    TkvDataEntity_GantTime* pressed = MinuteItem(a, 100, 160);
    TkvDataEntity_GantTime* locked = MinuteItem(b, 100, 160);
    TkvDataEntity_GantTime* fixedRow = MinuteItem(c, 100, 160);
    // Three selected items: one pressed, one not editable, and one in a row that forbids time
    // moves.
    locked->SetCanEdit(false);
    RowOf(c)->TimeItems_CanMove = false;
    for (auto* i : {pressed, locked, fixedRow})
        i->SetSelected(true);
    Paint();
    int x = RectOf(pressed).Left + 20;
    Down(x, Mid(a));
    // Read while the button is down; of the three selected items, the one that is not editable
    // gets no outline.
    EXPECT_EQ(gant->DragOutlines().size(), 2u);
    Move(x + 30, Mid(a));
    Up(x + 30, Mid(a));
    EXPECT_EQ(M(pressed->Start), 130);
    EXPECT_EQ(M(locked->Start), 100);
    // The outlined item in row c still keeps its start, because its own row forbids time moves,
    // while the pressed item moves to 130.
    EXPECT_EQ(M(fixedRow->Start), 100);
}

TEST_F(GantMouseTest, TheSnapshotFollowsTheRowsWhateverTheOrderOfSelection) {
    MinuteScale();
    TkvDataEntity_GantTime* first = MinuteItem(a, 100, 160);
    TkvDataEntity_GantTime* second = MinuteItem(b, 100, 160);
    TkvDataEntity_GantTime* third = MinuteItem(c, 100, 160);
    // Selected in the order c, a, b.
    for (auto* i : {third, first, second})
        i->SetSelected(true);
    Down(RectOf(second).Left + 20, Mid(b));
    std::vector<TkvDataEntity_GantTime*> order;
    for (const TDrawRect& r : gant->DragOutlines())
        order.push_back(r.Item);
    // The outlines come in row order a, b, c, not in the order of selection.
    EXPECT_EQ(order, (std::vector<TkvDataEntity_GantTime*>{first, second, third}));
    Up(RectOf(second).Left + 20, Mid(b));
}

TEST_F(GantMouseTest, AnItemMovedToAnotherChartLeavesThisOnesSelection) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    TkvDataEntity_GantTime* stays = MinuteItem(b, 100, 160);
    item->SetSelected(true);
    stays->SetSelected(true);
    // A second chart on the same form, given as its child, which frees it.
    auto* other = new TkvGant_ComBasic(form.get()); // freed by the form
    other->SetParent(form.get());
    TkvDataEntity_Tree* node = other->TreeView()->AddEntity(nullptr);
    TGantRow* row = other->RowList->FindRowFromTreeNode(node);
    // The selected item is moved into the other chart's first row.
    item->ChangeOwner(row->Layer(0), 0);
    gant->ClearSelections();
    // This chart's clear no longer reaches the moved item but still deselects the one that stayed.
    EXPECT_TRUE(item->Selected());
    EXPECT_FALSE(stays->Selected());
    // The chart that now owns the item is the one whose clear deselects it.
    other->ClearSelections();
    EXPECT_FALSE(item->Selected());
}

TEST_F(GantMouseTest, AHiddenSelectedItemKeepsItsRow) {
    MinuteScale();
    RecordHooks();
    // A child of c, collapsed, so its row and item are not shown.
    TkvDataEntity_Tree* child = Node(c, "child");
    c->SetExpanded(false);
    Paint();
    TkvDataEntity_GantTime* shown = MinuteItem(a, 100, 160);
    TkvDataEntity_GantTime* hidden = MinuteItem(child, 100, 160);
    shown->SetSelected(true);
    hidden->SetSelected(true);
    Paint();
    gant->MoveInTimeWhenMoveRow = true;
    int x = RectOf(shown).Left + 20;
    // 30 minutes later and one row down, with both the shown and the hidden item selected.
    Drag({x, Mid(a)}, {x + 30, Mid(b)});
    // Only the shown item is reported to the hook, although both move in time.
    ASSERT_EQ(changeRow.size(), 1u);
    EXPECT_EQ(changeRow[0].Item, shown);
    // Moved in time with the others, but no row change is reported for it.
    EXPECT_EQ(M(hidden->Start), 130);
}

TEST_F(GantMouseTest, HandlersThatDeleteItemsDuringTheGestureLeaveNoDanglingReference) {
    MinuteScale();
    struct Case {
        const char* what;
        // Each case installs a handler that removes an item in the middle of the gesture; the drag
        // must still finish with the mouse mode back at mmNone.
        std::function<void(TkvGant_ComBasic*, TkvDataEntity_GantTime*, TkvDataEntity_GantTime*)> install;
    } cases[] = {
        {"the press handler deletes the pressed item",
         [](TkvGant_ComBasic* g, TkvDataEntity_GantTime* pressed, TkvDataEntity_GantTime*) {
             g->OnGantAreaMouseDown = TMouseEvent::Closure(
                 [g, pressed](TObject*, TMouseButton, TShiftState, int, int) { g->RemoveTimeItem(pressed); });
         }},
        {"the move handler deletes another selected item",
         [](TkvGant_ComBasic* g, TkvDataEntity_GantTime*, TkvDataEntity_GantTime* other) {
             g->OnGantAreaMouseMove = TMouseMoveEvent::Closure([g, other](TObject*, TShiftState, int, int) {
                 // Removes the other item only once, on the first move, while it still has an
                 // owner.
                 if (other->GetOwner()) g->RemoveTimeItem(other);
             });
         }},
        {"the change-row hook deletes the next item",
         [](TkvGant_ComBasic* g, TkvDataEntity_GantTime*, TkvDataEntity_GantTime* other) {
             g->OnGantTimeChangeRow =
                 TGantTimeChangeRowHook::Closure([g, other](TkvGant_ComBasic*, TkvDataEntity_GantTime* i,
                                                            TDateTime, TDateTime, TGantRow*, TGantRow*) {
                     // Skips the call for the other item itself, so the removal happens while the
                     // hook reports a different item.
                     if (i != other && other->GetOwner()) g->RemoveTimeItem(other);
                 });
         }},
        {"the value-changed handler deletes the moved item",
         [](TkvGant_ComBasic* g, TkvDataEntity_GantTime*, TkvDataEntity_GantTime*) {
             g->OnValueChanged_GantTime = TGantEntityEvent::Closure([g](TkvGant_ComBasic*, TkvDataEntity* e) {
                 g->RemoveTimeItem(static_cast<TkvDataEntity_GantTime*>(e));
             });
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TkvDataEntity_GantTime* pressed = MinuteItem(a, 100, 160);
        TkvDataEntity_GantTime* other = MinuteItem(b, 100, 160);
        // Kept alive here only so that the handlers can ask whether it is gone.
        ComPtr<TkvDataEntity_GantTime> keepOther(other);
        pressed->SetSelected(true);
        other->SetSelected(true);
        Paint();
        k.install(gant, pressed, other);
        int x = RectOf(pressed).Left + 20;
        Drag({x, Mid(a)}, {x + 30, Mid(c)});
        EXPECT_EQ(gant->MouseMode(), mmNone);
        // Handlers are dropped before the next case, which installs only its own.
        gant->OnGantAreaMouseDown = nullptr;
        gant->OnGantAreaMouseMove = nullptr;
        gant->OnGantTimeChangeRow = nullptr;
        gant->OnValueChanged_GantTime = nullptr;
        // Every layer of every row's time list is cleared, going over the rows from last to first,
        // so the next case starts with no items; null lists are skipped.
        for (int i = gant->AllTimeItems->Count() - 1; i >= 0; --i)
            if (TkvDataList2lev* layers = gant->AllTimeItems->DataList2Lev(i))
                for (int l = 0; l < layers->Count(); ++l)
                    if (TkvDataList* layer = layers->DataList(l)) layer->Clear();
        Paint();
    }
}

TEST_F(GantMouseTest, AFailingHookClosesTheBracketAndStillEndsTheRelease) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    gant->OnGantTimeChangeRow =
        TGantTimeChangeRowHook::Closure([](TkvGant_ComBasic*, TkvDataEntity_GantTime*, TDateTime, TDateTime,
                                           TGantRow*, TGantRow*) { throw Exception("hook failed"); });
    int ups = 0;
    gant->OnGantAreaMouseUp =
        TMouseEvent::Closure([&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; });
    int x = RectOf(item).Left + 20;
    // No horizontal offset, but one row down, so the release calls the throwing hook.
    Drag({x, Mid(a)}, {x, Mid(b)});
    // The mouse-up event still fires, exactly once.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(gant->MouseMode(), mmNone);
    // No update bracket is left open on the area after the exception.
    EXPECT_EQ(gant->GA()->UpdateCount(), 0);
}

TEST_F(GantMouseTest, MouseMoveModeCancelFromThePressHandlerStartsNothing) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    gant->OnGantAreaMouseDown = TMouseEvent::Closure(
        [&](TObject*, TMouseButton, TShiftState, int, int) { gant->MouseMoveModeCancel(); });
    int x = RectOf(item).Left + 20;
    Drag({x, Mid(a)}, {x + 30, Mid(a)});
    // The following moves and the release change nothing: the item keeps its start of 100.
    EXPECT_EQ(M(item->Start), 100);
}

TEST_F(GantMouseTest, RubberBandsAreDrawnOnTheWindowAndErasedExactly) {
    MinuteScale();
    TkvDataEntity_GantTime* item = MinuteItem(a, 100, 160);
    TRect r = RectOf(item);
    HWND h = gant->GA()->Handle();
    int paints = 0;
    // Counts paints that reach the user-drawn foreground, so the test can tell a repaint from
    // drawing straight on the window.
    gant->OnUserDrawForeground =
        TGantDrawEvent::Closure([&](TkvGant_ComBasic*, TRect, TCanvas*) { ++paints; });
    int x = r.Left + 20, y = Mid(a);
    Down(x, y);
    // One more pump so the press has been fully handled before the pixels are sampled.
    Headless::Pump();
    // The outline's top-left corner, 30 px right, is inverted; a pixel beside it is not.
    TPoint corner{r.Left + 30, r.Top}, beside{r.Left + 30, r.Top - 2};
    uint32_t before = Headless::PixelAt(h, corner), besideBefore = Headless::PixelAt(h, beside);
    paints = 0;
    Move(x + 30, y);
    EXPECT_TRUE(gant->OutlineDrawn());
    // The rubber band inverts the pixel: the colour's low 24 bits come back flipped.
    EXPECT_EQ(Headless::PixelAt(h, corner), ~before & 0xFFFFFF);
    EXPECT_EQ(Headless::PixelAt(h, beside), besideBefore);
    // A second inversion at the old place erases the outline exactly before it is drawn 1 px
    // further on, so the old corner returns to its original colour.
    Move(x + 31, y);
    EXPECT_EQ(Headless::PixelAt(h, corner), before);
    // Neither the drawing nor the erasing caused a repaint.
    EXPECT_EQ(paints, 0);
    Headless::MouseUp(Screen(x + 31, y));
    Headless::Pump();
    // Only the release repaints the area.
    EXPECT_GE(paints, 1);
}

TEST_F(GantMouseTest, ARepaintDuringADependencyDragForgetsTheDrawnLine) {
    MinuteScale();
    TkvDataEntity_GantTime* from = MinuteItem(a, 100, 160);
    // The dependency mode makes the press begin drawing a link line instead of moving the item.
    gant->SetStickyMode(smDependency);
    int x = RectOf(from).Left + 20;
    Down(x, Mid(a));
    Move(x + 40, Mid(b));
    EXPECT_TRUE(gant->OutlineDrawn());
    // A repaint has already wiped the inverted line, so the flag must drop; another inversion to
    // erase it would draw it again instead.
    Paint();
    EXPECT_FALSE(gant->OutlineDrawn());
    Up(x + 40, Mid(b));
}

TEST_F(GantMouseTest, DependencyDragReportsBothItemsOnlyWhenReleasedOnAnItem) {
    MinuteScale();
    TkvDataEntity_GantTime* first = MinuteItem(a, 100, 160);
    TkvDataEntity_GantTime* second = MinuteItem(b, 300, 360);
    std::vector<std::pair<TkvDataEntity*, TkvDataEntity*>> actions;
    gant->OnDependencyAction = TOnDependencyAction::Closure([&](TkvDataEntity* f, TkvDataEntity* s) {
        actions.push_back({f, s});
    });
    struct Case {
        TPoint to;
        size_t count;
    } cases[] = {{{RectOf(second).Left + 10, Mid(b)}, 1}, {{RectOf(second).Right + 40, Mid(b)}, 0}};
    for (const Case& k : cases) {
        actions.clear();
        // Set for each case because every dependency drag ends the mode, as the check below shows.
        gant->SetStickyMode(smDependency);
        Drag({RectOf(first).Left + 10, Mid(a)}, k.to);
        ASSERT_EQ(actions.size(), k.count);
        if (k.count) {
            EXPECT_EQ(actions[0], (std::pair<TkvDataEntity*, TkvDataEntity*>{first, second}));
        }
        EXPECT_EQ(gant->StickyMode(), smNone);
        // A dependency drag never moves the item it starts from.
        EXPECT_EQ(M(first->Start), 100);
    }
}

TEST_F(GantMouseTest, HorizontalAutoscrollStepsWhileOutsideAndStopsInside) {
    // Day scale, where one pixel is about an hour.
    TkvDataEntity_GantTime* item = Item(a, 2, 5);
    Paint();
    int x = RectOf(item).Left + 10;
    int width = gant->GA()->Width();
    Down(x, Mid(a));
    // 10 px past the right edge starts the horizontal stepping.
    Move(width + 10, Mid(a));
    TDateTime start = gant->Start();
    // One step is 15 px worth of time, taken every 150 ms.
    double step = gant->DateScaler()->PixelLenToDate(15);
    Headless::AdvanceTime(150);
    EXPECT_NEAR(gant->Start(), start + step, 1e-9);
    Headless::AdvanceTime(150);
    // Two waits of 150 ms give two steps.
    EXPECT_NEAR(gant->Start(), start + 2 * step, 1e-9);
    // Back inside, the stepping stops.
    Move(width - 10, Mid(a));
    TDateTime stopped = gant->Start();
    Headless::AdvanceTime(600);
    EXPECT_EQ(gant->Start(), stopped);
    EXPECT_FALSE(gant->DateScaler()->StepTimer().Enabled());
    // Released at the press pixel after the scaler stepped: the dates decide.
    Up(x, Mid(a));
    // Snapped to the hour grid a pixel of about an hour gives.
    EXPECT_GT(item->Start, Day0 + 2);
    // The item moves by the time the view stepped, within 2 px of slack for the hour snapping.
    EXPECT_NEAR(item->Start, Day0 + 2 + (stopped - start), gant->DateScaler()->PixelLenToDate(2));
}

TEST_F(GantMouseTest, MovesInsideTheAreaNeverStopTheScaler) {
    TkvDataEntity_GantTime* item = Item(a, 2, 5);
    Paint();
    int x = RectOf(item).Left + 10;
    Down(x, Mid(a));
    // A scaler that steps on its own (automation) keeps stepping.
    gant->DateScaler()->StartStepUp();
    Move(x + 5, Mid(a));
    Move(x + 9, Mid(a));
    // Moves inside the area leave a timer that the drag did not start running.
    EXPECT_TRUE(gant->DateScaler()->StepTimer().Enabled());
    Up(x + 9, Mid(a));
    // Stopped by the test itself, since neither the moves nor the release stopped it.
    gant->DateScaler()->StopStep();
}

TEST_F(GantMouseTest, TheReleaseAndACancelStopTheSteppingTheDragStarted) {
    TkvDataEntity_GantTime* item = Item(a, 2, 5);
    Paint();
    int x = RectOf(item).Left + 10;
    // A dependency drag out to the left, released outside.
    gant->SetStickyMode(smDependency);
    Down(x, Mid(a));
    // 20 px left of the area starts the stepping even for a dependency drag.
    Move(-20, Mid(a));
    EXPECT_TRUE(gant->DateScaler()->StepTimer().Enabled());
    Up(-20, Mid(a));
    // The release, outside the area, stops it.
    EXPECT_FALSE(gant->DateScaler()->StepTimer().Enabled());
    // A move cancelled while stepping.
    Down(x, Mid(a));
    Move(-20, Mid(a));
    // Cancelling while stepping stops the timer before any release.
    gant->MouseMoveModeCancel();
    EXPECT_FALSE(gant->DateScaler()->StepTimer().Enabled());
    Up(-20, Mid(a));
}

TEST_F(GantMouseTest, TheVerticalAutoscrollTimerRunsOnlyNearTheTopOrBottom) {
    gant->SetUseGridNotTree(true);
    int steps = 0;
    // The timer's handler is replaced, so the test only counts ticks and the grid is not actually
    // scrolled.
    gant->VertAutoScrollTimer->SetOnTimer(TNotifyEvent::Closure([&](TObject*) { ++steps; }));
    TkvDataEntity_GantTime* item = Item(a, 2, 5);
    Paint();
    // In grid mode, items stand in the grid's rows; without grid rows the
    // press finds nothing, so the check is driven through a drag from a tree row.
    gant->SetUseGridNotTree(false);
    Paint();
    int x = RectOf(item).Left + 10;
    Down(x, Mid(a));
    // 2 px below the area's top lies within the top zone that starts the vertical timer.
    Move(x, 2);
    EXPECT_TRUE(gant->VertAutoScrollTimer->Enabled());
    Headless::AdvanceTime(200);
    // 200 ms at one tick per 50 ms gives 4 ticks.
    EXPECT_EQ(steps, 4);
    // Back at the row's middle the timer is off again.
    Move(x, Mid(a));
    EXPECT_FALSE(gant->VertAutoScrollTimer->Enabled());
    Up(x, Mid(a));
}

TEST_F(GantMouseTest, LeavingTheAreaWithStartDragWhenTimeMoveOutsideStartsAPlatformDrag) {
    gant->StartDragWhenTimeMoveOutside = true;
    int starts = 0;
    gant->OnGantAreaStartDrag = TStartDragEvent::Closure([&](TObject*, TDragObject*&) { ++starts; });
    TkvDataEntity_GantTime* item = Item(a, 2, 5);
    Paint();
    int x = RectOf(item).Left + 10;
    Down(x, Mid(a));
    // 25 px above the area is still a move in the chart.
    Move(x, -25);
    EXPECT_EQ(gant->MouseMode(), mmMove);
    // One more pixel out ends the move mode and starts a single platform drag.
    Move(x, -26);
    EXPECT_EQ(gant->MouseMode(), mmNone);
    EXPECT_EQ(starts, 1);
    Headless::MouseUp(Screen(x, -26));
    Headless::Pump();
    // Ending the gesture as a platform drag leaves the item at its day-2 start.
    EXPECT_DOUBLE_EQ(item->Start, Day0 + 2);
}

TEST(DrawLinkLine, PrintFactorsScaleTheArrowAndATipOutsideTheClipHasNone) {
    struct Case {
        const char* what;
        double factor;
        TRect clip;
        // Path segments and arrow-head segments are drawn as separate LineTo calls.
        size_t lines; // three of the path, three of an arrow head
        TPoint arrowCorner;
    } cases[] = {
        {"on screen", 1.0, {0, 0, 200, 200}, 6, {46, 37}},
        {"printed at twice the size", 2.0, {0, 0, 200, 200}, 6, {43, 34}},
        {"the tip outside the clip", 1.0, {0, 0, 40, 200}, 3, {0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HDC dc = CreateRecordingDC();
        HRGN clip = CreateRectRgn(k.clip.Left, k.clip.Top, k.clip.Right, k.clip.Bottom);
        // The clip region is selected into the DC before drawing, so DrawLinkLine can see where
        // the tip falls.
        SelectClipRgn(dc, clip);
        TCanvas canvas(dc);
        DrawLinkLine({10, 10}, {50, 40}, nullptr, 0, clBlack, tlsDefault, canvas, k.factor, k.factor);
        std::vector<RecordedPrimitive> lines;
        // Only LineTo primitives are kept; lines[3] is the first line of the arrow head.
        for (const auto& p : dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives())
            if (p.type == PrimitiveType::LineTo) lines.push_back(p);
        ASSERT_EQ(lines.size(), k.lines);
        if (k.lines == 6) {
            EXPECT_EQ(lines[3].points[1], k.arrowCorner);
        }
        // The canvas lets go of the DC before the DC and the region are deleted.
        canvas.SetHandle(0);
        DeleteDC(dc);
        DeleteObject(clip);
    }
}

TEST(DrawLinkLine, DrawsEachStyleAsItsPath) {
    struct Case {
        const char* what;
        TPoint p1, p2;
        TLinkStyle style;
        TLinkStartFinishOption option;
        std::vector<TPoint> path;
    } cases[] = {
        {"default, to the right: across the middle, 1 px short, arrow",
         {10, 10},
         {50, 40},
         tlsDefault,
         tlsfNormal,
         {{10, 10}, {29, 10}, {29, 40}, {49, 40}, {46, 37}, {46, 43}, {49, 40}}},
        {"default, to the left",
         {50, 10},
         {10, 40},
         tlsDefault,
         tlsfNormal,
         {{50, 10}, {31, 10}, {31, 40}, {11, 40}, {14, 37}, {14, 43}, {11, 40}}},
        {"start to start goes 7 px left of the earlier start",
         {30, 10},
         {20, 40},
         tlsDefault,
         tlsfSS,
         {{30, 10}, {13, 10}, {13, 40}, {20, 40}, {17, 37}, {17, 43}, {20, 40}}},
        {"project style down onto a lower item",
         {10, 10},
         {50, 40},
         tlsMSProject,
         tlsfNormal,
         {{10, 10}, {53, 10}, {53, 36}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HDC dc = CreateRecordingDC();
        TCanvas canvas(dc);
        // Only the start-to-start case needs a link entity to carry its option; the others pass
        // null.
        auto* link = k.option == tlsfSS ? new TkvDataEntity_Link() : nullptr;
        if (link) link->StartFinishOption = k.option;
        DrawLinkLine(k.p1, k.p2, link, 0, clBlack, k.style, canvas);
        std::vector<TPoint> path;
        std::vector<RecordedPrimitive> polygons;
        for (const auto& p : dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives()) {
            if (p.type == PrimitiveType::LineTo) {
                // Joined LineTo calls are merged into one polyline: a segment's start is added
                // only when it does not continue the previous segment's end.
                if (path.empty() || path.back() != p.points[0]) path.push_back(p.points[0]);
                path.push_back(p.points[1]);
            } else if (p.type == PrimitiveType::Polygon) {
                polygons.push_back(p);
            }
        }
        EXPECT_EQ(path, k.path);
        if (k.style == tlsMSProject) {
            // A filled triangle pointing down, its tip 1 px above the target.
            ASSERT_EQ(polygons.size(), 1u);
            EXPECT_EQ(polygons[0].points, (std::vector<TPoint>{{53, 39}, {50, 36}, {56, 36}}));
        }
        canvas.SetHandle(0);
        DeleteDC(dc);
        // The link entity made for this case is released after drawing.
        if (link) link->DetachAndFree();
    }
}

} // namespace kv::test

namespace kv::test {

// Grid mode: 40 grid rows of one item each, the grid scrolled to row 20.
class GantMouseGridTest : public GantTest {
protected:
    // Builds 40 grid rows with one item each; starts cycle through days 2, 3 and 4 by i % 3, each
    // item lasting 3 days, and the grid is scrolled so that row 20 is the first below the fixed
    // rows.
    void SetUp() override {
        GantTest::SetUp();
        grid = gant->Grid();
        TkvGrid_Column* column = grid->AddColumn();
        column->SetHeaderText("Task");
        column->SetWidth(60);
        grid->ApplyColumns();
        gant->SetUseGridNotTree(true);
        for (int i = 0; i < 40; ++i) {
            auto* node = static_cast<TkvDataEntity_GridTreeNode*>(grid->GridTree()->RootList()->Add());
            items.push_back(gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0));
            items.back()->Start = Day0 + 2 + i % 3;
            items.back()->Stop = Day0 + 5 + i % 3;
            items.back()->DoInfoPush();
        }
        // The top row counts the fixed rows too, so row 20 of the data sits at FixedRows + 20.
        grid->Root().SetTopRow(grid->Root().FixedRows() + 20);
        Paint();
    }
    // The grid's current top row, including fixed rows; autoscroll tests compare it before and
    // after.
    int Top() { return grid->Root().TopRow(); }

    TkvGrid* grid = nullptr;
    std::vector<TkvDataEntity_GantTime*> items;
};

TEST_F(GantMouseGridTest, NearTheTopOrBottomTheGridStepsEvery50ms) {
    TRect r = gant->ItemRect(items[22]);
    // The item must be on screen; a rectangle top of -1 would mean it is not.
    ASSERT_NE(r.Top, -1);
    TPoint press = At(*gant->GA(), r.Left + 5, (r.Top + r.Bottom) / 2);
    Headless::MouseDown(press);
    Headless::Pump();
    int top = Top();
    // 4 px below the area's top lies within the zone that scrolls the grid upward.
    Headless::MouseMove(At(*gant->GA(), r.Left + 5, 4));
    Headless::Pump();
    Headless::AdvanceTime(50);
    // One row after 50 ms, and two more after a further 100 ms: one row every 50 ms.
    EXPECT_EQ(Top(), top - 1);
    Headless::AdvanceTime(100);
    EXPECT_EQ(Top(), top - 3);
    // Inside again: no more steps.
    Headless::MouseMove(At(*gant->GA(), r.Left + 5, 40));
    Headless::Pump();
    Headless::AdvanceTime(200);
    EXPECT_EQ(Top(), top - 3);
    Headless::MouseUp(At(*gant->GA(), r.Left + 5, 40));
    Headless::Pump();
}

TEST_F(GantMouseGridTest, UpAndDownFollowTheGridsRows) {
    gant->SetCurrentItem(items[22]);
    uint16_t key = VK_DOWN;
    // The down key moves from the item in row 22 to the one in row 23, the next grid row.
    gant->GantAreaKeyDown(key, {});
    EXPECT_EQ(gant->CurrentItem(), items[23]);
    TBabCell* focused = grid->Root().FocusedCell();
    ASSERT_NE(focused, nullptr);
    // The grid's focus follows, onto the grid node of the new current item's row.
    EXPECT_EQ(grid->NodeOf(focused), gant->CurrentItem()->Row()->GridNode);
    key = VK_UP;
    gant->GantAreaKeyDown(key, {});
    gant->GantAreaKeyDown(key, {});
    // Two up presses go back from row 23 to row 21.
    EXPECT_EQ(gant->CurrentItem(), items[21]);
}

} // namespace kv::test
