/*
 * Tests drag and drop between two panels on the test form, a source and a target, whose handlers
 * write each step to the shared log so a test can compare the exact order of events. SetUp saves
 * the mouse's drag threshold and immediate flag, and TearDown restores them, because some tests
 * change these global settings. The tests cover a drag that starts only past the threshold, a
 * refused drop, a drag cancelled with Escape, and freeing the source, the target or a control
 * under the mouse in the middle of a drag.
 */
#include "platform/ui/TDragManager.h"

#include <algorithm>

#include "platform/ui/TMouse.h"
#include "platform/ui/TPanel.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

class TDragManagerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        source = new TPanel(form.get());
        source->SetParent(form.get());
        source->SetBounds(10, 10, 100, 100);
        target = new TPanel(form.get());
        target->SetParent(form.get());
        target->SetBounds(200, 10, 100, 100);
        source->OnStartDrag =
            TStartDragEvent::Closure([this](TObject*, TDragObject*&) { log.push_back("start"); });
        // The end handler logs "target" only when the control it is given is this fixture's target
        // panel, and "none" otherwise, followed by the end point.
        source->OnEndDrag = TEndDragEvent::Closure([this](TObject*, TObject* t, int x, int y) {
            log.push_back(std::string("end ") + (t == target ? "target" : "none") + " " + std::to_string(x) +
                          "," + std::to_string(y));
        });
        target->OnDragOver =
            TDragOverEvent::Closure([this](TObject*, TObject* src, int, int, TDragState state, bool& accept) {
                log.push_back(state == dsDragEnter ? "enter" : state == dsDragLeave ? "leave" : "over");
                // A drop is accepted only from this fixture's source panel while acceptDrop is
                // set; the refused case clears acceptDrop.
                accept = src == source && acceptDrop;
            });
        target->OnDragDrop = TDragDropEvent::Closure([this](TObject*, TObject*, int x, int y) {
            log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
        });
        // These are process-wide mouse settings, so they are read before any test changes them and
        // put back in TearDown.
        savedThreshold = Mouse().DragThreshold();
        savedImmediate = Mouse().DragImmediate();
    }
    void TearDown() override {
        Mouse().SetDragThreshold(savedThreshold);
        Mouse().SetDragImmediate(savedImmediate);
        UiTest::TearDown();
    }
    TPanel* source = nullptr;
    TPanel* target = nullptr;
    bool acceptDrop = true;
    int savedThreshold = 5;
    bool savedImmediate = true;
};

TEST_F(TDragManagerTest, AnAutomaticDragStartsOnlyAfterTheThreshold) {
    // With a threshold of 15 and immediate dragging off, the move from x 10 to 24 (14 pixels) must
    // not start a drag, and the move to 25 (15 pixels) must.
    Mouse().SetDragThreshold(15);
    Mouse().SetDragImmediate(false);
    source->SetDragMode(dmAutomatic);
    Headless::MouseDown(At(*source, 10, 10));
    Headless::MouseMove(At(*source, 24, 10));
    Headless::Pump();
    EXPECT_FALSE(source->Dragging()) << "14 pixels";
    EXPECT_TRUE(log.empty());
    Headless::MouseMove(At(*source, 25, 10));
    Headless::Pump();
    EXPECT_TRUE(source->Dragging()) << "15 pixels";
    // The mouse is still over the source, which has no drag-over handler that accepts, so the
    // cursor shows no-drop; over the accepting target it becomes the drag cursor.
    EXPECT_EQ(GetCursor(), crNoDrop);
    Headless::MouseMove(At(*target, 5, 6));
    Headless::Pump();
    EXPECT_EQ(GetCursor(), crDrag);
    Headless::MouseMove(At(*target, 7, 8));
    Headless::MouseUp(At(*target, 7, 8));
    Headless::Pump();
    EXPECT_FALSE(source->Dragging());
    // The first move over the target is the enter and the second is an over; the release sends a
    // leave before the drop, and the end handler gets the same point as the drop.
    EXPECT_EQ(log,
              (std::vector<std::string>{"start", "enter", "over", "leave", "drop 7,8", "end target 7,8"}));
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(TDragManagerTest, ARefusedDropOrEscapeEndsTheDragWithoutTarget) {
    struct Case {
        const char* name;
        bool accept;
        bool escape;
        std::vector<std::string> expected;
    } cases[] = {
        {"refused", false, false, {"start", "enter", "leave", "end none 5,5"}},
        {"escape", true, true, {"start", "enter", "leave", "end none 5,5"}},
    };
    for (const Case& c : cases) {
        log.clear();
        acceptDrop = c.accept;
        clock.Advance(1000);
        source->SetFocus();
        Headless::MouseDown(At(*source, 10, 10));
        Headless::Pump();
        // BeginDrag(true) starts the drag at once, without waiting for the threshold.
        source->BeginDrag(true);
        Headless::MouseMove(At(*target, 5, 5));
        Headless::Pump();
        // Both cases expect the same log: no over and no drop, and the end handler gets no target.
        if (c.escape) Headless::Press(VK_ESCAPE);
        Headless::MouseUp(At(*target, 5, 5));
        Headless::Pump();
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_FALSE(source->Dragging()) << c.name;
    }
}

TEST_F(TDragManagerTest, FreeingTheSourceOrTheTargetMidDragLeavesNothingDangling) {
    Headless::MouseDown(At(*source, 10, 10));
    Headless::Pump();
    source->BeginDrag(true);
    Headless::MouseMove(At(*target, 5, 5));
    Headless::Pump();
    // The target is freed while it is the current drag target; the next move and the freeing of
    // the source must not reach either object, and afterwards nothing is pending and the capture
    // is released.
    delete target;
    target = nullptr;
    Headless::MouseMove(At(*form, 250, 50));
    Headless::Pump();
    delete source;
    source = nullptr;
    EXPECT_FALSE(TDragManager::Instance().Pending());
    Headless::MouseUp(At(*form, 250, 50));
    Headless::Pump();
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(TDragManagerTest, ALeaveHandlerThatFreesTheNextTargetLeavesNothingDangling) {
    auto* next = new TPanel(form.get());
    next->SetParent(form.get());
    next->SetBounds(10, 150, 100, 100);
    next->OnDragOver = TDragOverEvent::Closure(
        [this](TObject*, TObject*, int, int, TDragState, bool& accept) { log.push_back("next"); });
    // The lambda captures next by reference, so the nullptr set here is what the EXPECT below
    // sees.
    target->OnDragOver = TDragOverEvent::Closure([&](TObject*, TObject*, int, int, TDragState state, bool&) {
        if (state == dsDragLeave) {
            delete next;
            next = nullptr;
        }
    });
    Headless::MouseDown(At(*source, 10, 10));
    Headless::Pump();
    source->BeginDrag(true);
    Headless::MouseMove(At(*target, 5, 5));
    Headless::Pump();
    // The next panel covers form x 10 to 110 and y 150 to 250, so the point 50,200 lies on it;
    // once it is freed, the form itself becomes the target and next's handler never runs.
    Headless::MouseMove(At(*form, 50, 200)); // over the next target, which the leave frees
    Headless::Pump();
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(TDragManager::Instance().Target(), form.get());
    Headless::MouseUp(At(*form, 50, 200));
    Headless::Pump();
    EXPECT_TRUE(std::find(log.begin(), log.end(), "next") == log.end());
}

} // namespace
} // namespace kv::test
