/*
 * Drives a horizontal TkvDateScaler on a headless form with simulated mouse, key and timer input,
 * and checks its date window, scale, painted pixels and change notices. Each test starts from a
 * 700-pixel-wide scaler showing one week, so the scale starts at 7/700 = 0.01 days per pixel.
 * OnChange bumps a counter that is reset after setup. The mouse helpers take points in the
 * scaler's own coordinates and pump messages after each event, so paints and deferred notices run
 * before the next check. PixelsMoved turns a start shift back into pixels at the current scale.
 */
#include "scale/TkvDateScaler.h"

#include <climits>
#include <cmath>
#include <limits>

#include "tests/platform/ui/UiTest.h"
#include "tests/scale/AxisFixture.h"

namespace kv::test {
namespace {

class DateScalerTest : public UiTest {
protected:
    // The pump lets the first layout and paint run, and their notices fire then. Resetting the
    // counter afterwards means every test counts its own notices from zero.
    void SetUp() override {
        UiTest::SetUp();
        form->SetBounds(20, 20, 800, 300);
        scaler = std::make_unique<TkvDateScaler>(nullptr);
        scaler->SetParent(form.get());
        scaler->SetHorizontal(true);
        scaler->SetBounds(0, 0, 700, 45);
        scaler->SetStart(Day(2024, 1, 1));
        scaler->SetStop(Day(2024, 1, 8));
        scaler->OnChange = TNotifyEvent::Closure([this](TObject*) { ++changes; });
        Headless::Pump();
        changes = 0;
    }
    void TearDown() override {
        // The scaler is destroyed before the base TearDown runs, so it goes while its parent form
        // still exists.
        scaler.reset();
        UiTest::TearDown();
    }
    TPoint Screen(int x, int y) { return At(*scaler, x, y); }
    void Down(int x, int y) {
        Headless::MouseDown(Screen(x, y));
        Headless::Pump();
    }
    void Move(int x, int y) {
        Headless::MouseMove(Screen(x, y));
        Headless::Pump();
    }
    void Up(int x, int y) {
        Headless::MouseUp(Screen(x, y));
        Headless::Pump();
    }
    // Divides the start's shift in days by days per pixel. At 0.01, a start 0.1 days later gives
    // 10, and positive means later dates came into view. This only holds if the scale did not
    // change since before was taken.
    double PixelsMoved(TDateTime before) { return (scaler->Start() - before) / scaler->Scale(); }

    std::unique_ptr<TkvDateScaler> scaler;
    int changes = 0;
};

TEST_F(DateScalerTest, ChangesAreAnnouncedOnceAfterTheNextPaint) {
    // Setters only mark the change. The single notice comes with the paint that the next pump
    // runs, and both setters together yield one notice.
    scaler->SetStart(Day(2024, 2, 1));
    scaler->SetStop(Day(2024, 2, 15));
    EXPECT_EQ(changes, 0) << "nothing before the paint";
    Headless::Pump();
    EXPECT_EQ(changes, 1);
    // Setting the start to its current value must not queue a second notice.
    scaler->SetStart(scaler->Start());
    Headless::Pump();
    EXPECT_EQ(changes, 1) << "an unchanged start owes nothing";
}

TEST_F(DateScalerTest, PaintShowsTicksOnTheBackground) {
    // With the indicator off, only background and ticks remain at the probed points.
    scaler->SetIndicatorOn(false);
    const HWND h = scaler->Handle();
    // Every paint starts from a clean background, not only the first.
    for (TLookAndFeel look : {tlfBoxed, tlfClassic}) {
        scaler->SetLookAndFeel(look);
        Headless::Pump();
    }
    // 1 January 2024 sits at pixel 0 and each day spans 1 / 0.01 = 100 pixels, so the 2nd's tick
    // is at x 100. Pixel 150 lies midway between ticks and must show the background colour.
    EXPECT_EQ(Headless::PixelAt(h, {100, 43}), Rgb(clBlack)) << "the Tuesday tick";
    EXPECT_EQ(Headless::PixelAt(h, {150, 43}), Rgb(scaler->Color()));
    EXPECT_EQ(Headless::PixelAt(h, {150, 30}), Rgb(scaler->Color())) << "no box line left from before";
    EXPECT_EQ(Headless::PixelAt(h, {0, 32}), Rgb(clBlack)) << "the week's tall tick";
    // Every lower mark gets exactly one tick pixel.
    EXPECT_EQ(scaler->LowerTickPixels().size(), scaler->LowerMarks().size());
}

TEST_F(DateScalerTest, ResizeKeepsTheScale) {
    const double scale = scaler->Scale();
    // Widening from 700 to 1400 pixels keeps 0.01 days per pixel and the start, so the stop moves
    // out by 700 × 0.01 = 7 days, to the 15th.
    scaler->SetBounds(0, 0, 1400, 45);
    Headless::Pump();
    EXPECT_NEAR(scaler->Scale(), scale, 1e-12);
    EXPECT_NEAR(scaler->Stop(), Day(2024, 1, 15), 1e-9);
}

TEST_F(DateScalerTest, ADragPansByTheDraggedPixels) {
    scaler->SetRescaleWithCtrl(true); // a plain drag pans
    const TDateTime start = scaler->Start();
    const double span = scaler->Stop() - scaler->Start();
    // A 10-pixel drag toward the end shifts the start 0.1 days earlier and keeps the 7-day span.
    // The notice comes only once, after the release.
    Down(300, 30);
    Move(310, 30);
    Up(310, 30);
    Headless::Pump();
    EXPECT_NEAR(PixelsMoved(start), -10, 1e-6) << "dragged toward the end: earlier dates come in";
    EXPECT_NEAR(scaler->Stop() - scaler->Start(), span, 1e-9);
    EXPECT_EQ(changes, 1);
}

TEST_F(DateScalerTest, ARescaleDragZoomsAboutThePressedDate) {
    const double scale = scaler->Scale();
    // With RescaleWithCtrl off, a plain drag rescales by 1% per pixel from the press: at x 400 the
    // factor is 1 + 0.01 × 100 = 2. The window shifts so that the pressed date keeps mapping to
    // pixel 300.
    Down(300, 30);
    const TDateTime pressed = scaler->MouseDownDate();
    for (int x : {320, 350, 400}) {
        Move(x, 30);
        EXPECT_NEAR(scaler->Scale(), scale * (1 + 0.01 * (x - 300)), 1e-12);
        EXPECT_EQ(scaler->DateToPixel(pressed), 300) << "the pressed date stays under the mouse";
    }
    Headless::Pump();
    EXPECT_EQ(changes, 0) << "held back during the drag";
    Move(200, 30); // zero scale: ignored
    // At x 200 the factor would be 1 + 0.01 × (−100) = 0, which is refused, so the last accepted
    // 2× scale stays.
    EXPECT_NEAR(scaler->Scale(), 2 * scale, 1e-12);
    Up(200, 30);
    Headless::Pump();
    // The notice held back during the drag fires once after the release.
    EXPECT_EQ(changes, 1);
}

TEST_F(DateScalerTest, CtrlChoosesBetweenPanAndRescaleAtThePress) {
    // A drag pans exactly when RescaleWithCtrl and Ctrl differ. Ctrl is released before the move,
    // so the key state at the press decides the mode.
    const struct {
        bool rescaleWithCtrl;
        bool ctrl;
        bool pans;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "RescaleWithCtrl " << c.rescaleWithCtrl << ", Ctrl " << c.ctrl);
        scaler->SetRescaleWithCtrl(c.rescaleWithCtrl);
        // Each case resets the week, so every case measures from the same start and scale.
        scaler->SetStart(Day(2024, 1, 1));
        scaler->SetStop(Day(2024, 1, 8));
        const TDateTime start = scaler->Start();
        const double scale = scaler->Scale();
        if (c.ctrl) Headless::KeyDown(VK_CONTROL);
        Down(300, 30);
        if (c.ctrl) Headless::KeyUp(VK_CONTROL); // let go during the drag: the press decided
        Move(320, 30);
        Up(320, 30);
        if (c.pans) {
            EXPECT_NEAR(PixelsMoved(start), -20, 1e-6);
            EXPECT_NEAR(scaler->Scale(), scale, 1e-12);
        } else {
            // A 20-pixel rescale drag gives a factor of 1 + 0.01 × 20 = 1.2.
            EXPECT_NEAR(scaler->Scale(), scale * 1.2, 1e-12);
        }
    }
}

TEST_F(DateScalerTest, AVerticalScalerFollowsTheMouseDownItsHeight) {
    scaler->SetHorizontal(false);
    scaler->SetBounds(0, 0, 60, 280);
    Headless::Pump(); // the resize keeps the scale; the window is set afresh below
    // Setting the week afresh spreads it over the 280-pixel height: 7 / 280 = 0.025 days per
    // pixel.
    scaler->SetStart(Day(2024, 1, 1));
    scaler->SetStop(Day(2024, 1, 8));
    Headless::Pump();
    ASSERT_NEAR(scaler->Scale(), 7.0 / 280, 1e-12) << "the axis runs along the height";

    scaler->SetRescaleWithCtrl(true); // a plain drag pans
    TDateTime start = scaler->Start();
    Down(30, 100);
    Move(50, 100);
    EXPECT_DOUBLE_EQ(scaler->Start(), start) << "across the axis nothing moves";
    Move(50, 110);
    Up(50, 110);
    // Only the 10 pixels down the axis count, so the pan equals 10 pixels earlier.
    EXPECT_NEAR(PixelsMoved(start), -10, 1e-6);

    scaler->SetRescaleWithCtrl(false);
    const double scale = scaler->Scale();
    Down(30, 140);
    const TDateTime pressed = scaler->MouseDownDate();
    Move(30, 168);
    // A 28-pixel drag down the height gives a factor of 1 + 0.01 × 28 = 1.28.
    EXPECT_NEAR(scaler->Scale(), scale * 1.28, 1e-12);
    EXPECT_EQ(scaler->DateToPixel(pressed), 140) << "the pressed date stays under the mouse";
    Up(30, 168);
}

TEST_F(DateScalerTest, PrintingAtTwiceTheSizeStaysInsideItsRectangle) {
    // The indicator and scroll buttons are off, so only ticks and labels are drawn.
    scaler->SetIndicatorOn(false);
    scaler->SetScrollButtons(tsbOff);
    // An unusual paper colour makes any drawn pixel differ from it.
    const COLORREF paper = RGB(1, 2, 3);
    const int W = 1600, H = 200, X = 50, Y = 20;
    std::vector<COLORREF> pixels(W * H, paper);
    HBITMAP bitmap = CreateBitmap(W, H, pixels.data());
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);

    // Printing at 2 × 2 maps the 700 × 45 scaler onto 1400 × 90 pixels at (50, 20). That rectangle
    // is the region the loop below counts as inside.
    scaler->PaintToHdc(dc, X, Y, 2, 2, true);
    // Days lie 200 print pixels apart; the marks are back in screen pixels afterwards.
    const std::vector<int> printed{0, 200, 400, 600, 800, 1000, 1200, 1400};
    EXPECT_EQ(scaler->LowerTickPixels(), printed);
    // Y + 88 lies within the 90 printed rows, at the bottom where the ticks stand.
    EXPECT_EQ(GetPixel(dc, X + 200, Y + 88), ColorToRGB(clBlack)) << "the Tuesday tick at the bottom";
    EXPECT_EQ(scaler->LowerMarks()[1].Position, 100);
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool drawn = GetPixel(dc, x, y) != paper;
            (x >= X && x < X + 1400 && y >= Y && y < Y + 90 ? inside : outside) += drawn;
        }
    EXPECT_GT(inside, 500) << "ticks and labels";
    EXPECT_EQ(outside, 0) << "nothing beyond the scaled rectangle";
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(DateScalerTest, AHeldStepButtonAcceleratesAfterTwoAndFiveSeconds) {
    // The step buttons are placed by a paint, so a paint is forced before reading the forward
    // button's 19 × 19 rectangle at the right edge.
    scaler->Invalidate();
    Headless::Pump(); // the buttons are placed by the paint
    ASSERT_EQ(scaler->ForwardButtonRect(), (TRect{681, 1, 700, 20}));
    Down(690, 10);
    std::vector<double> steps;
    // Each 50 ms tick records the pixels stepped. Entry i is read after (i + 1) × 50 ms.
    for (int tick = 0; tick < 120; ++tick) {
        const TDateTime before = scaler->Start();
        Headless::AdvanceTime(50);
        steps.push_back(PixelsMoved(before));
    }
    Up(690, 10);
    // The step is 15 pixels until 2 s, 45 until 5 s, then 315. Entries 38/41 sit either side of 2
    // s (1950 and 2100 ms), and entries 98/101 either side of 5 s (4950 and 5100 ms), skipping the
    // ticks at the switch.
    EXPECT_NEAR(steps[0], 15, 1e-6);
    EXPECT_NEAR(steps[38], 15, 1e-6);
    EXPECT_NEAR(steps[41], 45, 1e-6);
    EXPECT_NEAR(steps[98], 45, 1e-6);
    EXPECT_NEAR(steps[101], 315, 1e-6);
    EXPECT_NEAR(steps[119], 315, 1e-6);

    // Leaving the button ends the stepping at the next tick.
    Down(690, 10);
    // The mouse leaves the button while still pressed, and the next tick turns the step timer off.
    Move(400, 10);
    Headless::AdvanceTime(50);
    EXPECT_FALSE(scaler->StepTimer().Enabled());
}

TEST_F(DateScalerTest, AutomationSteppingKeepsItsPaceAndItsChangeNotice) {
    const TDateTime start = scaler->Start();
    // Automation stepping never speeds up: 1500 ms yields ten 15-pixel steps, so one step lands
    // every 150 ms.
    scaler->StartStepUp();
    Headless::AdvanceTime(1500);
    EXPECT_NEAR(PixelsMoved(start), 150, 1e-6) << "ten steps of 15 pixels, no acceleration";
    const TDateTime mid = scaler->Start();
    // Starting the opposite direction mid-run replaces the running step: one 150 ms tick moves 15
    // pixels back.
    scaler->StartStepDown(); // started while a step runs
    Headless::AdvanceTime(150);
    scaler->StopStep();
    EXPECT_NEAR(PixelsMoved(mid), -15, 1e-6);
    Headless::Pump();
    // The change made while stepping is still announced at the next paint.
    EXPECT_GE(changes, 1) << "the change the stepping made is still announced";
}

TEST_F(DateScalerTest, AnimatedScaleTransitionSleepsOnTheClock) {
    const TDateTime start = scaler->Start();
    const double scale = scaler->Scale();
    int steps = 0;
    scaler->OnAnimateChange = TNotifyEvent::Closure([&](TObject*) { ++steps; });
    const uint64_t t0 = clock.TickMs();
    // Asked for 10 steps, the scale ends at the target while the start stays put. OnAnimateChange
    // fires at least nine times, and the test clock advances exactly 10 ms per call, so the
    // waiting runs on that clock.
    scaler->AnimateScaleTransition(2 * scale, 10);
    EXPECT_NEAR(scaler->Scale(), 2 * scale, 1e-9);
    EXPECT_DOUBLE_EQ(scaler->Start(), start);
    EXPECT_GE(steps, 9);
    EXPECT_EQ(clock.TickMs() - t0, 10u * steps);

    // The date form of the animation ends exactly on the requested window.
    scaler->AnimateScaleTransition_Date(Day(2024, 3, 1), Day(2024, 3, 8), 4);
    EXPECT_NEAR(scaler->Start(), Day(2024, 3, 1), 1e-9);
    EXPECT_NEAR(scaler->Stop(), Day(2024, 3, 8), 1e-9);
}

TEST_F(DateScalerTest, AnAnimationThatFailsReleasesItsUpdateLock) {
    // OnLimitScaling throws from inside the animation. The exception must reach the caller, and
    // UpdateCount must be back at zero so later updates still run.
    scaler->OnLimitScaling = TOnLimitScaling::Closure(
        [](TkvDateScaler*, TDateTime, TDateTime, double) -> bool { throw Exception("refused"); });
    EXPECT_THROW(scaler->AnimateScaleTransition(2 * scaler->Scale(), 5), Exception);
    EXPECT_EQ(scaler->UpdateCount(), 0);
}

TEST_F(DateScalerTest, AHugeStepCountStillEndsAnAnimationSoon) {
    int steps = 0;
    scaler->OnAnimateChange = TNotifyEvent::Closure([&](TObject*) { ++steps; });
    const uint64_t t0 = clock.TickMs();
    // With INT_MAX steps, an animation stops after at most 1000 steps. Both animations together
    // stay within 2000 steps and 20 s of test clock.
    scaler->AnimateScaleTransition_Date(Day(2025, 3, 1), Day(2025, 3, 8), INT_MAX);
    EXPECT_NEAR(scaler->Start(), Day(2025, 3, 1), 1e-6);
    EXPECT_LE(steps, 1000);
    scaler->AnimateScaleTransition(3 * scaler->Scale(), INT_MAX);
    EXPECT_LE(steps, 2000);
    EXPECT_LE(clock.TickMs() - t0, 20000u) << "twenty seconds of waiting at the most";
}

// A scaler that redefines SetScale sees the scales a zoom sets.
TEST_F(DateScalerTest, ZoomGoesThroughARedefinedSetScale) {
    // Records every scale passed to the virtual SetScale before handing it on.
    struct Recording : TkvDateScaler {
        using TkvDateScaler::TkvDateScaler;
        void SetScale(double Value) override {
            scales.push_back(Value);
            TkvDateScaler::SetScale(Value);
        }
        std::vector<double> scales;
    } recording(nullptr);
    recording.SetParent(form.get());
    recording.SetHorizontal(true);
    recording.SetBounds(0, 50, 700, 45);
    // ZoomAt must set its new scale through the overridden SetScale, exactly once.
    recording.ZoomAt(100, 0.02, Day(2024, 1, 3));
    EXPECT_EQ(recording.scales, std::vector<double>{0.02});
}

// Whatever a host passes to a setter, the window stays finite and inside the
// calendar, the marks stay few, and painting and the conversions return.
TEST_F(DateScalerTest, HostileSettingsLeaveASaneWindow) {
    static constexpr double inf = std::numeric_limits<double>::infinity();
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    using Call = void (*)(TkvDateScaler&);
    // Each case names a hostile call. keepsWindow marks calls that are refused outright and must
    // leave the week untouched.
    const struct {
        const char* what;
        Call call;
        bool keepsWindow = false; // refused: the window stays as it was
    } cases[] = {
        {"Start NaN", [](TkvDateScaler& s) { s.SetStart(nan); }, true},
        {"Start +inf", [](TkvDateScaler& s) { s.SetStart(inf); }},
        {"Start -inf", [](TkvDateScaler& s) { s.SetStart(-inf); }},
        {"Start huge", [](TkvDateScaler& s) { s.SetStart(1e300); }},
        {"Start after 4000", [](TkvDateScaler& s) { s.SetStart(800000); }},
        {"Stop NaN", [](TkvDateScaler& s) { s.SetStop(nan); }, true},
        {"Stop +inf", [](TkvDateScaler& s) { s.SetStop(inf); }},
        {"Stop -inf", [](TkvDateScaler& s) { s.SetStop(-inf); }},
        {"Stop before Start", [](TkvDateScaler& s) { s.SetStop(Day(2023, 1, 1)); }},
        {"Scale NaN", [](TkvDateScaler& s) { s.SetScale(nan); }, true},
        {"Scale +inf", [](TkvDateScaler& s) { s.SetScale(inf); }},
        {"Scale 0", [](TkvDateScaler& s) { s.SetScale(0); }, true},
        {"Scale negative", [](TkvDateScaler& s) { s.SetScale(-3); }, true},
        {"Scale huge", [](TkvDateScaler& s) { s.SetScale(1e300); }},
        {"ZoomAt NaN", [](TkvDateScaler& s) { s.ZoomAt(100, nan, Day(2024, 1, 3)); }, true},
        {"ZoomAt negative", [](TkvDateScaler& s) { s.ZoomAt(100, -0.01, Day(2024, 1, 3)); }, true},
        {"ZoomAt 0", [](TkvDateScaler& s) { s.ZoomAt(100, 0, Day(2024, 1, 3)); }, true},
        {"ZoomAt +inf", [](TkvDateScaler& s) { s.ZoomAt(100, inf, Day(2024, 1, 3)); }},
        {"ZoomAt date NaN", [](TkvDateScaler& s) { s.ZoomAt(100, 0.02, nan); }, true},
        {"ZoomAt date far", [](TkvDateScaler& s) { s.ZoomAt(100, 0.02, 1e12); }},
        {"MinStart NaN",
         [](TkvDateScaler& s) {
             // A NaN lower limit must not stop a later ordinary start from leaving a finite
             // window.
             s.SetMinStart(nan);
             s.SetStart(Day(2024, 2, 1));
         }},
        {"MaxStop NaN",
         [](TkvDateScaler& s) {
             s.SetMaxStop(nan);
             s.SetStop(Day(2024, 2, 1));
         }},
        {"MinStart after MaxStop",
         [](TkvDateScaler& s) {
             // Limits that cross each other are set before ordinary start and stop values.
             s.SetMinStart(Day(2030, 1, 1));
             s.SetMaxStop(Day(2020, 1, 1));
             s.SetStart(Day(2024, 2, 1));
             s.SetStop(Day(2024, 3, 1));
         }},
        {"MaxStop huge",
         [](TkvDateScaler& s) {
             s.SetMaxStop(1e300);
             s.SetStop(1e200);
         }},
        {"all days hidden", [](TkvDateScaler& s) { s.SetHiddenDays(0xFF); }},
        {"all hours hidden", [](TkvDateScaler& s) { s.SetHiddenHours(0xFFFFFFFFu); }},
        {"six days and 23 hours hidden",
         [](TkvDateScaler& s) {
             s.SetHiddenDays(0x7E);
             s.SetHiddenHours(0xFFFFFFu & ~(1u << 12));
         }},
        {"hidden time on a wide window",
         [](TkvDateScaler& s) {
             s.SetStop(700000);
             s.SetHiddenDays(0x3E);
             s.SetHiddenHours(0xFFFFFFu & ~(1u << 3));
         }},
        {"hidden time near 4000",
         [](TkvDateScaler& s) {
             s.SetStart(767000);
             s.SetHiddenDays(0x41);
             s.SetHiddenHours(0xFF0000u);
         }},
        {"FirstDayOfWeek extremes",
         [](TkvDateScaler& s) {
             // Both integer extremes for the first day of the week must still let marks be
             // rebuilt.
             s.SetFirstDayOfWeek(INT_MIN);
             s.SetStop(Day(2024, 3, 1));
             s.SetFirstDayOfWeek(INT_MAX);
             s.RebuildMarks();
         }},
        {"PixelsForModeSwitch extremes",
         [](TkvDateScaler& s) {
             // Extreme and negative mode-switch pixel counts must each still rebuild a bounded set
             // of marks.
             s.SetPixelsForModeSwitch(INT_MAX);
             s.RebuildMarks();
             s.SetPixelsForModeSwitch(-5);
             s.RebuildMarks();
             s.SetPixelsForModeSwitch(1);
             s.RebuildMarks();
         }},
        {"no pixels",
         [](TkvDateScaler& s) {
             // A zero-width scaler must survive later start and scale changes.
             s.SetBounds(0, 0, 0, 45);
             s.SetStart(Day(2024, 2, 1));
             s.SetScale(0.01);
         }},
        {"one pixel",
         [](TkvDateScaler& s) {
             s.SetBounds(0, 0, 1, 45);
             s.SetStart(Day(2024, 2, 1));
             s.SetScale(0.01);
             s.SetHiddenDays(0x41);
         }},
        {"animation without steps",
         [](TkvDateScaler& s) {
             // Zero and negative step counts must return without hanging.
             s.AnimateScaleTransition(0.02, 0);
             s.AnimateScaleTransition(0.02, -4);
             s.AnimateScaleTransition_Date(Day(2024, 2, 1), Day(2024, 2, 5), 0);
             s.AnimateScaleTransition_Date(Day(2024, 2, 1), Day(2024, 2, 5), -1);
         }},
        {"animation to NaN or infinity",
         [](TkvDateScaler& s) {
             s.AnimateScaleTransition(nan, 5);
             s.AnimateScaleTransition(inf, 3);
             s.AnimateScaleTransition_Date(nan, nan, 3);
             s.AnimateScaleTransition_Date(-inf, inf, 3);
         }},
    };
    // Every case starts from the same state: 700 pixels, full calendar limits, nothing hidden,
    // first day 2, 15 mode-switch pixels and the fixture's week. Settings from one case therefore
    // cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scaler->SetBounds(0, 0, 700, 45);
        scaler->SetMinStart(0);
        scaler->SetMaxStop(ScalerLastDate);
        scaler->SetHiddenDays(0);
        scaler->SetHiddenHours(0);
        scaler->SetFirstDayOfWeek(2);
        scaler->SetPixelsForModeSwitch(15);
        scaler->SetStart(Day(2024, 1, 1));
        scaler->SetStop(Day(2024, 1, 8));
        Headless::Pump();
        // An exception becomes a recorded failure but the loop goes on, so the remaining checks
        // still run for this case.
        try {
            c.call(*scaler);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw " << e.what();
        }
        Headless::Pump();
        if (c.keepsWindow) {
            EXPECT_EQ(scaler->Start(), Day(2024, 1, 1));
            EXPECT_EQ(scaler->Stop(), Day(2024, 1, 8));
        }
        // Whatever the call, start and stop must stay finite and within 0 to ScalerLastDate, and
        // each mark list must stay at 20000 entries or fewer.
        EXPECT_TRUE(std::isfinite(scaler->Start())) << scaler->Start();
        EXPECT_TRUE(std::isfinite(scaler->Stop())) << scaler->Stop();
        EXPECT_GE(scaler->Start(), 0);
        EXPECT_LE(scaler->Stop(), ScalerLastDate);
        EXPECT_LE(scaler->LowerMarks().size(), 20000u);
        EXPECT_LE(scaler->UpperMarks().size(), 20000u);
        EXPECT_TRUE(std::isfinite(scaler->Scale()));
        // The conversions must return for far-off pixels and for NaN, infinite and out-of-calendar
        // dates. Their results are not checked.
        for (int p : {-100000, -1, 0, 1, 350, 699, 700, 100000}) {
            const TDateTime d = scaler->PixelToDate(p);
            scaler->DateToPixel(d);
        }
        for (TDateTime d : {nan, inf, -inf, -1e300, 1e300, 0.0, ScalerLastDate, 3e6, -7e5})
            scaler->DateToPixel(d);
    }
}

} // namespace
} // namespace kv::test
