/*
 * Draws a scaler with ScalePainter onto a recording DC and inspects the recorded primitives. The
 * tests cover ticks, labels, boxed look, step buttons, the range indicator, vertical text and the
 * focus frame. PaintFixture ties an AxisFixture, whose length follows the orientation, to a
 * TCanvas over the recording DC and to a ScalePaintContext. Each Draw clears the recording, calls
 * DrawAll over the whole control rectangle and returns what was drawn. Most tests switch off the
 * indicator or the buttons so that only the part under test draws, and they read the tick pixel
 * lists the painter keeps after drawing.
 */
#include "scale/ScalePainter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Math.h"
#include "tests/scale/AxisFixture.h"

using namespace kv;

namespace {

// A scaler's drawing on a recording DC.
struct PaintFixture {
    // The axis length is the width for a horizontal scaler and the height for a vertical one, and
    // ctx.ScaleLen repeats that choice.
    explicit PaintFixture(int width = 700, int height = 45, bool horizontal = true)
        : axis(horizontal ? width : height), dc(CreateRecordingDC()), canvas(dc) {
        ctx.Width = width;
        ctx.Height = height;
        ctx.ScaleLen = horizontal ? width : height;
        ctx.Horizontal = horizontal;
    }
    ~PaintFixture() {
        // Detaches the canvas from the DC before DeleteDC, so the canvas does not keep a deleted
        // handle.
        canvas.SetHandle(0);
        DeleteDC(dc);
    }
    const std::vector<RecordedPrimitive>& Draw() {
        // Clearing first makes each Draw return only its own primitives.
        Recording().Clear();
        painter.DrawAll(canvas, {0, 0, ctx.Width, ctx.Height}, axis.Axis, axis.Marks, ctx);
        return Recording().Primitives();
    }
    // The reference dynamic_cast throws std::bad_cast if the DC is not recording.
    RecordingDC& Recording() { return dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)); }
    std::vector<const RecordedPrimitive*> Of(PrimitiveType type) {
        std::vector<const RecordedPrimitive*> out;
        for (const auto& p : Recording().Primitives())
            if (p.type == type) out.push_back(&p);
        return out;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (auto* p : Of(PrimitiveType::TextOut))
            out.push_back(p->text);
        return out;
    }
    // Matches a LineTo with exactly these two points. Colours are compared through ColorToRGB, so
    // system colours and RGB values match alike.
    bool HasLine(TPoint a, TPoint b, TColor color) {
        for (auto* p : Of(PrimitiveType::LineTo))
            if (p->points == std::vector<TPoint>{a, b} && ColorToRGB(p->pen.lopnColor) == ColorToRGB(color))
                return true;
        return false;
    }

    AxisFixture axis;
    HDC dc;
    TCanvas canvas;
    ScalePaintContext ctx;
    ScalePainter painter;
};

} // namespace

// Seven days on 700 pixels are 100 pixels each. With the weekend hidden, the stop moves to January
// 10, and January 6, 7 and 8 all fall on pixel 500.
TEST(ScalePainter, TicksRiseFromTheBottomAndHiddenMarksKeepOnlyTheirPosition) {
    PaintFixture f;
    f.painter.IndicatorOn = false;
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.axis.Axis.SetHiddenDays(DayBit(thdSAT) | DayBit(thdSUN));
    f.Draw();
    // Days at 100 px, the weekend squeezed to one spot.
    const std::vector<int> lower{0, 100, 200, 300, 400, 500, 500, 500, 600, 700};
    EXPECT_EQ(f.painter.LowerTickPixels, lower);
    // Day ticks rise 5 pixels from the bottom (45 to 40); the week tick at 0 rises 15.
    for (int x : {0, 100, 400, 500, 600})
        EXPECT_TRUE(f.HasLine({x, 45}, {x, 40}, clBlack)) << x;
    EXPECT_TRUE(f.HasLine({0, 45}, {0, 30}, clBlack)) << "the week's tick is 15 pixels";
    // The only short tick at 500 is Monday's, so a hidden mark keeps its position in the list but
    // draws nothing.
    int ticksAt500 = 0;
    for (auto* p : f.Of(PrimitiveType::LineTo))
        ticksAt500 += p->points == std::vector<TPoint>{{500, 45}, {500, 40}};
    EXPECT_EQ(ticksAt500, 1) << "Saturday and Sunday draw no tick";
}

TEST(ScalePainter, LabelsStandInTheirIntervalsOrOnTheirTicks) {
    PaintFixture f;
    f.painter.IndicatorOn = false;
    f.painter.ScrollButtons = tsbOff;
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Draw();
    auto texts = f.Of(PrimitiveType::TextOut);
    ASSERT_FALSE(texts.empty());
    const RecordedPrimitive* mon = texts[0];
    EXPECT_EQ(mon->text, "Mon");
    const int w = f.canvas.TextWidth("Mon");
    // Monday spans pixels 0 to 100, so its label is centred on 50, on the lower row at y 30.
    EXPECT_EQ(mon->points[0], (TPoint{50 - w / 2, 30})) << "day labels are centred in their day";
    const auto all = f.Texts();
    EXPECT_EQ(std::count(all.begin(), all.end(), "Sun"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Mon"), 1) << "the Monday at the axis end is not shown";

    PaintFixture hours;
    hours.painter.IndicatorOn = false;
    // A window from 00:30 to 00:30 the next day chooses hours, so the first lower tick is 01:00.
    hours.axis.Show(At(2024, 1, 1, 0, 30), At(2024, 1, 2, 0, 30));
    hours.Draw();
    const auto h = hours.Of(PrimitiveType::TextOut);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0]->text, "01");
    const int tick = hours.painter.LowerTickPixels[0]; // 00:30 aligns to 01:00
    // Hour labels are centred on their tick, not in their interval.
    EXPECT_EQ(h[0]->points[0].X, tick - hours.canvas.TextWidth("01") / 2)
        << "hour labels are centred on the tick";
}

TEST(ScalePainter, LabelsThatWouldCrowdAreLeftOut) {
    PaintFixture f;
    f.painter.IndicatorOn = false;
    // The hook lengthens every lower label, so seven of them cannot fit in seven 100-pixel days.
    f.axis.Marks.OnUserStringShort = TOnUserStringEvent::Closure(
        [](TDateTime, TDateTime, std::string& s, TScalerFont&) { s = "a rather long label " + s; });
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Draw();
    std::vector<const RecordedPrimitive*> lower;
    for (auto* p : f.Of(PrimitiveType::TextOut))
        if (p->points[0].Y == 30) lower.push_back(p);
    ASSERT_GE(lower.size(), 2u);
    EXPECT_LT(lower.size(), 7u);
    for (size_t i = 1; i < lower.size(); ++i) {
        const int w = f.canvas.TextWidth(lower[i]->text);
        // Each kept label starts more than its own width plus 6 pixels right of the label before
        // it.
        EXPECT_GT(lower[i]->points[0].X, lower[i - 1]->points[0].X + w + 6);
    }
}

TEST(ScalePainter, LongDatesToLeftEndStartFivePixelsRightOfTheTick) {
    PaintFixture f;
    f.painter.IndicatorOn = false;
    f.painter.LongDatesToLeftEnd = true;
    // Four weeks; with LongDatesToLeftEnd, week labels start 5 pixels right of their tick instead
    // of being centred.
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 29));
    f.Draw();
    std::vector<int> xs;
    for (auto* p : f.Of(PrimitiveType::TextOut))
        if (p->points[0].Y == 15) xs.push_back(p->points[0].X);
    std::vector<int> expected;
    for (int tick : f.painter.UpperTickPixels)
        if (tick < 700) expected.push_back(tick + 5); // the week after the axis end gets no label
    EXPECT_EQ(xs, expected);
}

// The boxed look draws gray row dividers at y 15 and 30 across the full width, and gray day boxes.
// No black tick appears, but the tick pixel list still has one entry per mark.
TEST(ScalePainter, BoxedLookDrawsBoxesInsteadOfTicks) {
    PaintFixture f;
    f.painter.IndicatorOn = false;
    f.painter.ScrollButtons = tsbOff;
    f.painter.LookAndFeel = tlfBoxed;
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Draw();
    EXPECT_TRUE(f.HasLine({0, 15}, {700, 15}, clGray));
    EXPECT_TRUE(f.HasLine({0, 30}, {700, 30}, clGray));
    EXPECT_TRUE(f.HasLine({100, 30}, {100, 45}, clGray)) << "a day box";
    for (auto* p : f.Of(PrimitiveType::LineTo))
        EXPECT_NE(p->pen.lopnColor, static_cast<TColor>(clBlack)) << Describe(*p);
    EXPECT_EQ(f.painter.LowerTickPixels.size(), f.axis.Axis.LowerMarks.size());
}

TEST(ScalePainter, StepButtonsShowTheirDirectionAndPressedState) {
    struct Case {
        bool horizontal;
        TScrollButtons buttons;
        bool pressedBack;
        TRect back, forward;
        TPoint baseA, baseB;
        TColor backBase;
    };
    // Classic buttons are 19 pixels square and small ones 11. A vertical scaler puts the forward
    // button at the bottom. Pressing back turns the line at the back button's inner edge from gray
    // to white.
    const Case cases[] = {
        {true, tsbClassic, false, {1, 1, 20, 20}, {681, 1, 700, 20}, {20, 1}, {20, 20}, clGray},
        {true, tsbClassic, true, {1, 1, 20, 20}, {681, 1, 700, 20}, {20, 1}, {20, 20}, clWhite},
        {true, tsbSmall, false, {1, 1, 12, 12}, {689, 1, 700, 12}, {12, 1}, {12, 12}, clGray},
        {false, tsbClassic, false, {1, 1, 20, 20}, {1, 680, 20, 700}, {1, 20}, {20, 20}, clGray},
    };
    for (const Case& c : cases) {
        PaintFixture f(c.horizontal ? 700 : 60, c.horizontal ? 45 : 700, c.horizontal);
        f.painter.IndicatorOn = false;
        f.painter.ScrollButtons = c.buttons;
        f.painter.SteppingBack = c.pressedBack;
        f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
        f.Draw();
        EXPECT_EQ(f.painter.BackButtonRect, c.back);
        EXPECT_EQ(f.painter.ForwardButtonRect, c.forward);
        EXPECT_TRUE(f.HasLine(c.baseA, c.baseB, c.backBase)) << c.horizontal << c.pressedBack;
    }
    // With buttons off, the rectangles are all -1 and only black tick lines are drawn.
    PaintFixture off;
    off.painter.ScrollButtons = tsbOff;
    off.painter.IndicatorOn = false;
    off.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    off.Draw();
    EXPECT_EQ(off.painter.BackButtonRect, (TRect{-1, -1, -1, -1}));
    for (auto* p : off.Of(PrimitiveType::LineTo))
        EXPECT_EQ(p->pen.lopnColor, static_cast<TColor>(clBlack)) << "no button lines: " << Describe(*p);
}

// January 1 to 8 shows the indicator text "2024 Jan-Feb" as the last text drawn. The bar runs from
// L to 667, which is 700 − 33. It has a highlight at y 5 and a shadow at y 6, and a green part
// covering 7/31 of its length.
TEST(ScalePainter, RangeIndicatorShowsTheWindowInsideItsMonthsOrYears) {
    PaintFixture f;
    f.painter.ScrollButtons = tsbOff;
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Draw();
    const auto texts = f.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "2024 Jan-Feb");
    // The bar starts right of the text and ends 33 pixels before the right edge.
    const auto lines = f.Of(PrimitiveType::LineTo);
    auto bar = std::find_if(lines.begin(), lines.end(), [](auto* p) {
        return p->points[1] == TPoint{667, 5};
    });
    ASSERT_NE(bar, lines.end());
    const int L = (*bar)->points[0].X, E = 667;
    // L lies past the 33 pixels and the 43-pixel gap, so the text takes some width left of the
    // bar.
    EXPECT_GT(L, 33 + 43);
    EXPECT_TRUE(f.HasLine({L, 5}, {E, 5}, clBtnHighlight));
    EXPECT_TRUE(f.HasLine({L, 6}, {E, 6}, clBtnShadow));
    EXPECT_TRUE(f.HasLine({L, 5}, {L + static_cast<int>(Round((E - L) * 7.0 / 31)) + 1, 5}, clGreen))
        << "January 1 to 8 of January 1 to February 1";

    // On paper at three device pixels a screen pixel the indicator keeps its place:
    // text and bar move and stretch with the page, the bar still right of the text.
    f.ctx.Printing = true;
    // On paper the context triples the scale and the print font. The text's origin (33, 2) becomes
    // (99, 6), and the bar ends at 2001 on y 15.
    f.ctx.EffectiveScaleX = f.ctx.EffectiveScaleY = 3;
    f.ctx.ScalePrintFont = [](TCanvas& C) { C.Font().SetSize(C.Font().Size() * 3); };
    f.Draw();
    const auto printed = f.Of(PrimitiveType::TextOut);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back()->points.at(0), (TPoint{99, 6}));
    const auto paperLines = f.Of(PrimitiveType::LineTo);
    auto paperBar = std::find_if(paperLines.begin(), paperLines.end(), [](auto* p) {
        return p->points[1] == TPoint{2001, 15} && ColorToRGB(p->pen.lopnColor) == ColorToRGB(clBtnHighlight);
    });
    ASSERT_NE(paperBar, paperLines.end());
    // The gap after the text is 43 screen pixels on paper too, after the text's printed width.
    const int paperL = (*paperBar)->points[0].X;
    // This bound holds only if the printed text is wider than on screen, that is, measured in the
    // tripled font.
    EXPECT_GT(paperL - 43 * 3, 2 * (L - 43)) << "measured in the tripled font";
    EXPECT_TRUE(f.HasLine({paperL, 18}, {2001, 18}, clBtnShadow));
    f.ctx.Printing = false;
    f.ctx.EffectiveScaleX = f.ctx.EffectiveScaleY = 1;
    f.ctx.ScalePrintFont = nullptr;

    // March 2024 to February 2025 shows a range of years instead of months.
    f.axis.Show(Day(2024, 3, 1), Day(2025, 2, 1));
    f.Draw();
    EXPECT_EQ(f.Texts().back(), "2024-2026");

    // The sober style writes the months out in full, and the info hook wraps the result in
    // brackets.
    f.painter.IndicatorStyle = isSober;
    f.painter.OnInfoStringEvent =
        TOnInfoStringEvent::Closure([](std::string& s, TScalerFont& font) { s = "[" + s + "]"; });
    f.Draw();
    EXPECT_EQ(f.Texts().back(), "[March 2024 - February 2025]");

    // The colourful style fills four bars. The first, a year of days, spans 250 to 450 between y 5
    // and 9 and is framed; the fourth is blue.
    f.painter.IndicatorStyle = isColorfull;
    f.Draw();
    const auto fills = f.Of(PrimitiveType::FillRect);
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(fills[0]->rect, (TRect{250, 5, 450, 9})) << "a year of days fills the day bar";
    EXPECT_EQ(fills[3]->brush.lbColor, clBlue);
    EXPECT_EQ(f.Of(PrimitiveType::FrameRect).at(0)->rect, (TRect{250, 5, 450, 9}));
}

// A vertical scaler with VerticalText draws every label at escapement 900, that is, 90 degrees.
// Lower labels stand at x 40, and focus frames the whole control.
TEST(ScalePainter, VerticalTextTurnsTheLabelsAndFocusGetsAFrame) {
    PaintFixture f(60, 700, false);
    f.painter.VerticalText = true;
    f.painter.IndicatorOn = false;
    f.ctx.Focused = true;
    f.axis.Show(Day(2024, 1, 1), Day(2024, 1, 8));
    f.Draw();
    const auto texts = f.Of(PrimitiveType::TextOut);
    ASSERT_FALSE(texts.empty());
    for (auto* t : texts)
        EXPECT_EQ(t->font.lfEscapement, 900) << t->text;
    EXPECT_EQ(texts[0]->points[0].X, 40) << "lower labels stand 40 pixels from the left";
    const auto focus = f.Of(PrimitiveType::DrawFocusRect);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0]->rect, (TRect{0, 0, 60, 700}));

    // The same drawing in print mode leaves out the focus frame.
    f.ctx.Printing = true;
    f.Draw();
    EXPECT_TRUE(f.Of(PrimitiveType::DrawFocusRect).empty()) << "no focus frame and no buttons in print";
}
