/*
 * Tests a hint window that a panel owns. The cases cover its starting state, the show and hide
 * timers that post ShowNow and HideNow through TDoLater instead of acting at once, and the rule
 * that it shows only while the owner's form is active. They also cover text from OnGetHintText
 * placed in HintArea and cut to the owner, focus cleared on hide, and the removal of queued calls
 * when the hint is freed. Headless::Pump runs messages and queued calls, and Headless::AdvanceTime
 * drives the timers.
 */
#include "paint/TGraphHintWindow.h"

#include <memory>
#include <string>

#include "paint/TDoLater.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TPanel.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

// A hint window in a 200 x 150 panel on the shown form.
class GraphHintTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // TDoLater is started before the hint is built, so the deferred calls that its timers and
        // requests post have a queue to go to.
        TDoLater::Startup();
        owner = new TPanel(form.get());
        owner->SetParent(form.get());
        owner->SetBounds(10, 10, 200, 150);
        hint = new TGraphHintWindow(owner); // owned by the panel
        // Pumped so the panel and the hint have handles and have painted before any test reads
        // them.
        Headless::Pump();
    }
    void TearDown() override {
        // Runs whatever a test left queued while the hint and its panel still exist.
        TDoLater::RunQueue();
        UiTest::TearDown();
    }

    bool Shown() const { return hint->IsHintShown(); }
    // Asks TDoLater whether a call to the given member of this hint, with a null argument, is
    // still pending.
    bool Queued(void (TGraphHintWindow::*call)(TObject*)) const {
        return TDoLater::IsQueued(TDoLaterHandler(hint, call), nullptr);
    }
    // The pixels of the panel's inside that are not the background.
    int Ink() {
        int n = 0;
        // The 3-pixel inset keeps the edge rows and columns out of the count; on the default 120 x
        // 30 window that samples x 3..116 and y 3..26.
        for (int y = 3; y < hint->Height() - 3; ++y)
            for (int x = 3; x < hint->Width() - 3; ++x)
                n += Headless::PixelAt(hint->Handle(), {x, y}) != Rgb(clInfoBk);
        return n;
    }

    TPanel* owner = nullptr;
    TGraphHintWindow* hint = nullptr;
};

// With the defaults the hint waits 1000 ms before showing and 5000 ms before hiding, and neither
// timer runs until something enables it.
TEST_F(GraphHintTest, StartsHiddenInItsOwnerWithBothTimersStopped) {
    EXPECT_EQ(hint->Parent(), owner);
    EXPECT_FALSE(hint->Visible());
    EXPECT_EQ(hint->Width(), 120);
    EXPECT_EQ(hint->Height(), 30);
    EXPECT_EQ(hint->Color(), clInfoBk);
    EXPECT_EQ(hint->ShowTimer()->Interval(), 1000u);
    EXPECT_EQ(hint->HideTimer()->Interval(), 5000u);
    EXPECT_FALSE(hint->ShowTimer()->Running());
    EXPECT_FALSE(hint->HideTimer()->Running());
    EXPECT_FALSE(hint->HintActive);
    EXPECT_TRUE(hint->Tracking);
    EXPECT_EQ(hint->OwnerForm(), form.get());
    // The throwing construction sits inside the braces, so no half-built object is left to
    // destroy.
    EXPECT_THROW({ TGraphHintWindow orphan(nullptr); }, EInvalidArgument);
}

// RequestShow and RequestHide switch the timers off and queue ShowNow or HideNow; visibility
// changes only when the pump runs the queue, and a show starts the hide timer.
TEST_F(GraphHintTest, TimersGoThroughDeferredCalls) {
    hint->ShowTimer()->SetEnabled(true);
    hint->RequestShow();
    EXPECT_FALSE(hint->ShowTimer()->Enabled());
    EXPECT_TRUE(Queued(&TGraphHintWindow::ShowNow));
    EXPECT_FALSE(Shown()) << "shown only when the queue runs";
    Headless::Pump();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(hint->HideTimer()->Running());

    hint->ShowTimer()->SetEnabled(true);
    hint->RequestHide();
    EXPECT_FALSE(hint->ShowTimer()->Enabled());
    EXPECT_FALSE(hint->HideTimer()->Enabled());
    EXPECT_TRUE(Queued(&TGraphHintWindow::HideNow));
    EXPECT_TRUE(Shown()) << "hidden only when the queue runs";
    Headless::Pump();
    EXPECT_FALSE(Shown());
}

// The timeline is in milliseconds. Enabling at 0 shows at 1000 and switches the show timer off.
// Enabling again at 3000 shows again at 4000, which restarts the 5000 ms hide timer, so the hide
// lands at 9000 and not at 6000.
TEST_F(GraphHintTest, ShowsASecondAfterTheStartAndHidesFiveSecondsAfterEachShow) {
    hint->ShowTimer()->SetEnabled(true);
    Headless::AdvanceTime(999);
    EXPECT_FALSE(Shown());
    Headless::AdvanceTime(1); // 1000
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(hint->ShowTimer()->Enabled());
    // Shown again at 4000: the hiding moves to 9000.
    Headless::AdvanceTime(2000);
    hint->ShowTimer()->SetEnabled(true);
    Headless::AdvanceTime(1000); // 4000
    Headless::AdvanceTime(4999);
    EXPECT_TRUE(Shown());
    Headless::AdvanceTime(1); // 9000
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(hint->HideTimer()->Enabled());
    // After the hide both timers are off, so the hint stays hidden however much time passes.
    Headless::AdvanceTime(20000);
    EXPECT_FALSE(Shown()) << "nothing starts the timers again";
}

// While another top-level window is active, ShowNow neither shows the hint nor starts the hide
// timer.
TEST_F(GraphHintTest, ShowsOnlyWhileTheOwnerFormIsActive) {
    TForm other(nullptr);
    other.SetBounds(300, 300, 100, 100);
    other.Show();
    SetActiveWindow(other.Handle());
    Headless::Pump();
    // ASSERT, because the rest of the case depends on the headless window manager having moved
    // activation to the other form.
    ASSERT_EQ(GetActiveWindow(), other.Handle());
    EXPECT_FALSE(hint->OwnerFormActive());
    hint->ShowNow();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(hint->HideTimer()->Running());

    SetActiveWindow(form->Handle());
    Headless::Pump();
    hint->ShowNow();
    EXPECT_TRUE(Shown());

    // An owner on no form shows whatever window is active.
    TPanel loose(nullptr);
    loose.SetBounds(0, 0, 100, 100);
    // Owned by the loose panel, in the same way as the fixture's hint.
    auto* detached = new TGraphHintWindow(&loose);
    SetActiveWindow(other.Handle());
    Headless::Pump();
    EXPECT_EQ(detached->OwnerForm(), nullptr);
    // With no owner form, OwnerFormActive is true whatever window is active, so such a hint is
    // never held back.
    EXPECT_TRUE(detached->OwnerFormActive());
}

// DoGetHintText passes the hint and the item to OnGetHintText, which sets the caption; an empty
// caption paints no ink inside the window.
TEST_F(GraphHintTest, TakesItsTextFromTheSupplierAndSitsInTheHintArea) {
    TObject item, other;
    hint->OnGetHintText = TGetHintTextEvent::Closure([&](TControl* h, TObject* i) {
        h->SetCaption(i == &item ? "240229 08:00:00\n240229 09:30:00\n000000 01:30:00" : "");
    });
    hint->DoGetHintText(&other);
    EXPECT_EQ(hint->Caption(), "");
    hint->ShowNow();
    Headless::Pump();
    EXPECT_EQ(Ink(), 0);
    // The caption changes while shown: the window repaints with the text.
    hint->DoGetHintText(&item);
    EXPECT_EQ(hint->Caption(), "240229 08:00:00\n240229 09:30:00\n000000 01:30:00");
    Headless::Pump();
    EXPECT_GT(Ink(), 0);

    struct Case {
        TRect area;
        std::string text;
        TRect expected; // in the owner's client coordinates; -1: the text's own size
    };
    // The size of a one-line caption at width 149, which is the width of the first area; the first
    // two cases expect the window at this size at the area's corner.
    const TRect oneLine = hint->CalcHintRect(149, "08:00");
    // An area with room gives the text's own size at its corner, and an empty area gives that size
    // at 0,0. Text larger than its area is cut to the area. An area reaching past the 200 x 150
    // owner is cut to the owner, so {150,140,400,400} becomes {150,140,200,150}.
    const Case cases[] = {
        {{1, 1, 150, 45}, "08:00", TRect::FromSize(1, 1, oneLine.Width(), oneLine.Height())},
        {{}, "08:00", TRect::FromSize(0, 0, oneLine.Width(), oneLine.Height())},
        // More than the area holds: cut to the area.
        {{1, 1, 40, 12}, "a long line of hint text\nand another", {1, 1, 40, 12}},
        // Partly beyond the owner: only the part the owner shows.
        {{150, 140, 400, 400}, "a long line of hint text\nand another", {150, 140, 200, 150}},
    };
    for (const Case& c : cases) {
        hint->HintArea = c.area;
        hint->SetCaption(c.text);
        hint->ShowNow();
        Headless::Pump();
        EXPECT_EQ(hint->BoundsRect(), c.expected) << c.text;
        // The hint's client origin matches the owner's client point at the expected corner, so
        // HintArea is read in the owner's client coordinates.
        EXPECT_EQ(hint->ClientToScreen({0, 0}), owner->ClientToScreen(c.expected.TopLeft()));
        EXPECT_TRUE(Shown());
    }
}

// HideNow clears the form's ActiveControl only when that control is the hint itself.
TEST_F(GraphHintTest, HidingClearsTheFormFocusWhenTheHintHadIt) {
    hint->ShowNow();
    hint->SetFocus();
    ASSERT_EQ(form->ActiveControl(), hint);
    hint->HideNow();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_NE(GetFocus(), hint->Handle());

    // Another control's focus stays.
    hint->ShowNow();
    // TabStop is set so that SetFocus on the panel takes the focus away from the hint.
    owner->SetTabStop(true);
    owner->SetFocus();
    hint->HideNow();
    EXPECT_EQ(form->ActiveControl(), owner);
}

// A hint is freed either directly or together with its owner. Either way its pending ShowNow and
// HideNow must leave TDoLater. Time is then advanced and the queue run, so any timer or queued
// call left behind would fire.
TEST_F(GraphHintTest, FreedWithTimersAndCallsPendingNothingReachesIt) {
    for (bool viaOwner : {false, true}) {
        SCOPED_TRACE(viaOwner ? "owner freed" : "hint freed");
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        auto* doomed = new TGraphHintWindow(panel);
        doomed->RequestShow();
        doomed->RequestHide();
        doomed->ShowTimer()->SetEnabled(true);
        doomed->HideTimer()->SetEnabled(true);
        // The handlers are built before the delete so the calls can be looked up afterwards.
        const TDoLaterHandler show(doomed, &TGraphHintWindow::ShowNow);
        const TDoLaterHandler hide(doomed, &TGraphHintWindow::HideNow);
        ASSERT_TRUE(TDoLater::IsQueued(show, nullptr));
        ASSERT_TRUE(TDoLater::IsQueued(hide, nullptr));
        if (viaOwner)
            delete panel;
        else
            delete doomed;
        EXPECT_FALSE(TDoLater::IsQueued(show, nullptr));
        EXPECT_FALSE(TDoLater::IsQueued(hide, nullptr));
        Headless::AdvanceTime(10000);
        TDoLater::RunQueue();
        Headless::Pump();
        // When only the hint was freed, the panel is still the test's to free.
        if (!viaOwner) delete panel;
    }
}

} // namespace
} // namespace kv::test
