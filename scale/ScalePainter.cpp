/*
 * Paints the date scaler from the two rows of marks that a TimeAxis holds. DrawAll wraps the
 * canvas, rectangle, axis, mark builder and context in a Pass and draws in a fixed order: ticks of
 * both rows, the user background hook, labels, boxed lines, step buttons, the indicator, the
 * change hook, the user foreground hook and the focus frame. Ticks refills LowerTickPixels and
 * UpperTickPixels with one rounded position per mark, and Buttons stores where the buttons went.
 * XF and YF scale tick positions and lengths, while EffectiveScaleX and EffectiveScaleY scale the
 * fixed row and indicator offsets.
 */
#include "scale/ScalePainter.h"

#include <algorithm>

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Math.h"
#include "scale/ScaleMarkBuilder.h"
#include "scale/TimeAxis.h"

namespace kv {

// The state of one DrawAll.
struct ScalePainter::Pass {
    TCanvas& C;
    TRect R;
    TimeAxis& Axis;
    const ScaleMarkBuilder& Marks;
    const ScalePaintContext& Ctx;
    // Whole-number ratio of the paint width to Ctx.Width, or 0 when Width is 0: a 2000-pixel
    // rectangle for a 500-pixel control gives 4.
    int XF;
    // The same ratio for height, or 0 when the rectangle or Ctx.Height has no height.
    int YF;
};

namespace {

std::string Text(std::string_view Fmt, TDateTime D) {
    return FormatDateTime(Fmt, D);
}

void Line(TCanvas& C, int x1, int y1, int x2, int y2) {
    C.MoveTo(x1, y1);
    C.LineTo(x2, y2);
}

void Segment(TCanvas& C, TColor Color, TPoint A, TPoint B) {
    C.Pen().SetColor(Color);
    Line(C, A.X, A.Y, B.X, B.Y);
}

enum class Arrow { Left, Right, Up, Down };

// A triangle outline: the base, the edge from the base's end to the point and
// the edge back, in the two shades that make it look raised or pressed.
void DrawArrow(TCanvas& C, const TRect& r, Arrow a, bool Pressed) {
    const int midY = r.Top + (r.Bottom - r.Top) / 2, midX = r.Left + (r.Right - r.Left) / 2;
    TPoint b1, b2, tip;
    TColor base, toTip, back;
    switch (a) {
    case Arrow::Left:
        b1 = {r.Right, r.Top}, b2 = {r.Right, r.Bottom}, tip = {r.Left, midY};
        // Pressed swaps white and gray on the edges, so the shading flips between raised and
        // pressed.
        base = Pressed ? clWhite : clGray, toTip = clGray, back = Pressed ? clGray : clWhite;
        break;
    case Arrow::Right:
        b1 = {r.Left, r.Top}, b2 = {r.Left, r.Bottom}, tip = {r.Right, midY};
        base = Pressed ? clGray : clWhite, toTip = back = Pressed ? clWhite : clGray;
        break;
    case Arrow::Up:
        b1 = {r.Left, r.Bottom}, b2 = {r.Right, r.Bottom}, tip = {midX, r.Top};
        base = Pressed ? clWhite : clGray, toTip = back = Pressed ? clGray : clWhite;
        break;
    case Arrow::Down:
        b1 = {r.Left, r.Top}, b2 = {r.Right, r.Top}, tip = {midX, r.Bottom};
        base = Pressed ? clGray : clWhite, toTip = back = Pressed ? clWhite : clGray;
        break;
    }
    Segment(C, base, b1, b2);
    Segment(C, toTip, b2, tip);
    Segment(C, back, tip, b1);
}

} // namespace

ScalePainter::ScalePainter() {
    // All three label fonts start as Arial at size 7.
    for (TFont* f : {&TextFont1, &TextFont2, &TextFont3}) {
        f->SetName("Arial");
        f->SetSize(7);
    }
}

void ScalePainter::DrawAll(TCanvas& C, const TRect& R, TimeAxis& Axis, const ScaleMarkBuilder& Marks,
                           const ScalePaintContext& Ctx) {
    C.Brush().SetColor(Ctx.Color);
    const int W = R.Right - R.Left, H = R.Bottom - R.Top;
    // A rectangle without width, or with negative height, gets only the brush colour. A
    // zero-height one still paints, with YF at 0.
    if (W <= 0 || H < 0) return;
    Pass p{C, R, Axis, Marks, Ctx, Ctx.Width ? W / Ctx.Width : 0, (H > 0 && Ctx.Height) ? H / Ctx.Height : 0};
    C.Pen().SetColor(clBlack);
    C.Pen().SetWidth(1);
    LowerTickPixels.clear();
    UpperTickPixels.clear();
    // Records the scale the tick lists were measured at, taken along the direction the axis runs.
    TickPixelScale = Ctx.Horizontal ? Ctx.EffectiveScaleX : Ctx.EffectiveScaleY;
    Ticks(p, true);
    Ticks(p, false);
    if (Ctx.UserDrawBackground) Ctx.UserDrawBackground(C, R);
    Labels(p, true);
    Labels(p, false);
    if (LookAndFeel == tlfBoxed) BoxLines(p);
    if (!Ctx.Printing) Buttons(p);
    if (IndicatorOn) Indicator(p);
    if (Ctx.AnnounceChange) Ctx.AnnounceChange();
    if (Ctx.UserDrawForeground) Ctx.UserDrawForeground(C, R);
    if (Ctx.Focused && !Ctx.Printing) {
        C.Brush().SetColor(clRed);
        C.DrawFocusRect({0, 0, Ctx.Width, Ctx.Height});
    }
}

void ScalePainter::Ticks(Pass& p, bool Lower) {
    // Every mark's rounded position is recorded before the hidden and boxed tests, so the lists
    // keep one entry per mark in row order. Lower ticks are 5 units long and upper ones 15, times
    // YF or XF: with Height 40 and YF 1, a horizontal lower tick runs from the bottom up to Top +
    // 35.
    const std::vector<TScaleMark>& row = Lower ? p.Axis.LowerMarks : p.Axis.UpperMarks;
    std::vector<int>& ticks = Lower ? LowerTickPixels : UpperTickPixels;
    const int Length = Lower ? 5 : 15;
    p.C.Pen().SetColor(clBlack);
    for (const TScaleMark& m : row) {
        ticks.push_back(RoundPixel(m.Position));
        if (m.Hidden || LookAndFeel == tlfBoxed) continue;
        if (p.Ctx.Horizontal) {
            const int X = p.R.Left + RoundPixel(p.XF * m.Position);
            Line(p.C, X, p.R.Bottom, X, p.R.Top + (p.Ctx.Height - Length) * p.YF);
        } else {
            const int Y = p.R.Top + RoundPixel(p.YF * m.Position);
            Line(p.C, p.R.Right, Y, p.R.Right - p.XF * Length, Y);
        }
    }
}

int ScalePainter::LabelPos(Pass& p, bool Lower, size_t I) {
    const std::vector<TScaleMark>& row = Lower ? p.Axis.LowerMarks : p.Axis.UpperMarks;
    const int This = RoundPixel(row[I].Position);
    // The next mark's pixel, or ScaleLen for the last mark, closes the interval: marks at 100 and
    // 160 put a day label at 130. Left-aligned upper labels stay on the tick instead.
    const int Next = I + 1 < row.size() ? RoundPixel(row[I + 1].Position) : p.Ctx.ScaleLen;
    const double step = Lower ? p.Axis.LowerStep : p.Axis.UpperStep;
    // Time labels stand centred on their tick, day and longer ones in their interval.
    if (step < 1) return This;
    const bool leftAligned = !Lower && LongDatesToLeftEnd && p.Ctx.Horizontal && p.Axis.UpperStep >= 1;
    return leftAligned ? This : This + (Next - This) / 2;
}

int ScalePainter::BoxPos(Pass& p, bool Lower, size_t I) {
    const std::vector<TScaleMark>& row = Lower ? p.Axis.LowerMarks : p.Axis.UpperMarks;
    const double This = row[I].Position;
    const double Next = I + 1 < row.size() ? row[I + 1].Position : p.Ctx.ScaleLen;
    const double step = Lower ? p.Axis.LowerStep : p.Axis.UpperStep;
    // This is the reverse of LabelPos. Steps under a day get their box line midway between marks,
    // so the tick-centred label sits inside a box, while longer steps draw the line on the mark
    // itself.
    return step < 1 ? RoundPixel(This + (Next - This) / 2) : RoundPixel(This);
}

void ScalePainter::UseFont(Pass& p, TScalerFont FontIndex) {
    // Picks one of the three label fonts, lets the print hook rescale it, then turns it for a
    // vertical scaler with VerticalText.
    switch (FontIndex) {
    case sTextFont1:
        p.C.Font().Assign(TextFont1);
        break;
    case sTextFont2:
        p.C.Font().Assign(TextFont2);
        break;
    case sTextFont3:
        p.C.Font().Assign(TextFont3);
        break;
    default:
        break; // any other value keeps the current font
    }
    if (p.Ctx.ScalePrintFont) p.Ctx.ScalePrintFont(p.C);
    if (!p.Ctx.Horizontal && VerticalText) p.C.Font().SetOrientation(900);
}

void ScalePainter::Labels(Pass& p, bool Lower) {
    const std::vector<TScaleMark>& row = Lower ? p.Axis.LowerMarks : p.Axis.UpperMarks;
    p.C.Font().SetColor(clBlack);
    // Each row has its own text line: 15 and 30 scaled units below the top for upper and lower, or
    // 20 and 40 from the left when vertical.
    int Base;
    if (p.Ctx.Horizontal)
        Base = p.R.Top + RoundPixel(p.Ctx.EffectiveScaleY * (Lower ? 30 : 15));
    else
        Base = p.R.Left + RoundPixel(p.Ctx.EffectiveScaleX * (Lower ? 40 : 20));
    // Starting far below 0 keeps the first label from being held back by a label before it.
    int Last = -1000;
    const bool leftAligned = !Lower && LongDatesToLeftEnd && p.Ctx.Horizontal && p.Axis.UpperStep >= 1;
    const double step = Lower ? p.Axis.LowerStep : p.Axis.UpperStep;
    for (size_t I = 0; I < row.size(); ++I) {
        const TScaleMark& m = row[I];
        if (m.Hidden) continue;
        // An interval that begins at the end of the axis shows nothing to name.
        if (step >= 1 && RoundPixel(m.Position) >= p.Ctx.ScaleLen) continue;
        const int P = LabelPos(p, Lower, I);
        if (Lower) {
            // Sub-texts are only kept clear of the main label before them.
            int subLast = Last;
            // Sub-texts go 10 pixels below the main line of the lower row.
            DrawLabel(p, m.SubText, m.SubTextFont, false, false, subLast, Base + 10, P);
        }
        // Last carries over from label to label, so a label that is left out does not move the
        // crowding boundary.
        DrawLabel(p, m.Text, m.TextFont, leftAligned, !Lower, Last, Base, P);
    }
}

void ScalePainter::DrawLabel(Pass& p, std::string Text, TScalerFont FontIndex, bool LeftAligned, bool Upper,
                             int& Last, int Base, int P) {
    // Empty text draws nothing and leaves Last untouched.
    if (Text.empty()) return;
    TCanvas& C = p.C;
    C.Brush().SetStyle(bsClear);
    UseFont(p, FontIndex);
    const TRect& R = p.R;
    if (p.Ctx.Horizontal) {
        const int W = C.TextWidth(Text);
        // Left-aligned labels start 5 pixels after P and skip the crowding test.
        if (LeftAligned) {
            const int X = P + 5;
            C.TextOut(R.Left + X, Base, Text);
            Last = X;
            return;
        }
        const int X = P - W / 2;
        // A label that would crowd the one before it is left out.
        if (X > 0 && X > Last + W + 6) {
            C.TextOut(R.Left + X, Base, Text);
            Last = X;
        }
    } else if (VerticalText) {
        const int W = C.TextWidth(Text);
        const int Y = P + W / 2; // the turned text runs upward from Y
        // Turned text must fit above the top edge (Y - W > 0) and keep a gap of its width plus 10
        // from the previous label.
        if (Y - W > 0 && Y > Last + W + 10) {
            C.TextOut(Base, R.Top + Y, Text);
            Last = Y;
        }
    } else {
        const int TH = C.TextHeight(Text);
        const int Y = P - TH / 2;
        if (Y - TH > 0 && Y > Last + TH + 10) {
            // Upper-row labels in an unturned vertical scaler get two trailing spaces.
            if (Upper) Text += "  ";
            C.TextOut(Base, R.Top + Y, Text);
            Last = Y;
        }
    }
}

void ScalePainter::BoxLines(Pass& p) {
    TCanvas& C = p.C;
    const TRect& R = p.R;
    C.Pen().SetColor(clGray);
    C.Pen().SetWidth(1);
    const auto& upper = p.Axis.UpperMarks;
    const auto& lower = p.Axis.LowerMarks;
    // Two lines split the rows. Then each visible mark except the last gets a divider across its
    // own row: upper ones between the two lines, lower ones from the second line to the edge.
    if (p.Ctx.Horizontal) {
        const int Y1 = R.Top + RoundPixel(p.Ctx.EffectiveScaleY * 15),
                  Y2 = R.Top + RoundPixel(p.Ctx.EffectiveScaleY * 30);
        Line(C, 0, Y1, R.Right, Y1);
        Line(C, 0, Y2, R.Right, Y2);
        for (size_t I = 0; I + 1 < upper.size(); ++I)
            if (!upper[I].Hidden) {
                const int X = BoxPos(p, false, I);
                Line(C, X, Y1, X, Y2);
            }
        for (size_t I = 0; I + 1 < lower.size(); ++I)
            if (!lower[I].Hidden) {
                const int X = BoxPos(p, true, I);
                Line(C, X, Y2, X, R.Bottom);
            }
    } else {
        const int X1 = R.Left + RoundPixel(p.Ctx.EffectiveScaleX * 20),
                  X2 = R.Left + RoundPixel(p.Ctx.EffectiveScaleX * 40);
        Line(C, X1, 0, X1, R.Bottom);
        Line(C, X2, 0, X2, R.Bottom);
        for (size_t I = 0; I + 1 < upper.size(); ++I)
            if (!upper[I].Hidden) {
                const int Y = BoxPos(p, false, I);
                Line(C, X1, Y, X2, Y);
            }
        for (size_t I = 0; I + 1 < lower.size(); ++I)
            if (!lower[I].Hidden) {
                const int Y = BoxPos(p, true, I);
                Line(C, X2, Y, R.Right, Y);
            }
    }
}

void ScalePainter::Buttons(Pass& p) {
    // With buttons off, both rectangles are reset to -1 and nothing is drawn.
    if (ScrollButtons == tsbOff) {
        BackButtonRect = ForwardButtonRect = {-1, -1, -1, -1};
        return;
    }
    // Classic buttons are 20 pixels square and small ones 12. The back button sits top-left, and
    // the forward button sits at the right end, or at the bottom when the scaler is vertical.
    const int S = ScrollButtons == tsbClassic ? 20 : 12;
    const int Width = p.Ctx.Width, Height = p.Ctx.Height;
    p.C.Pen().SetWidth(1);
    BackButtonRect = {1, 1, S, S};
    if (p.Ctx.Horizontal) {
        ForwardButtonRect = {Width - S + 1, 1, Width, S};
        DrawArrow(p.C, BackButtonRect, Arrow::Left, SteppingBack);
        DrawArrow(p.C, ForwardButtonRect, Arrow::Right, SteppingForward);
    } else {
        ForwardButtonRect = {1, Height - S, S, Height};
        DrawArrow(p.C, BackButtonRect, Arrow::Up, SteppingBack);
        DrawArrow(p.C, ForwardButtonRect, Arrow::Down, SteppingForward);
    }
}

std::string ScalePainter::SoberText(TDateTime Start, TDateTime Stop) {
    // Picks the coarsest useful form. Over 365 days it shows two years; else, for different months
    // or over 30 days, two month-and-year texts; else, over 3 days, two "dddddd" dates; otherwise
    // the start date alone. Example: 3 to 5 March spans 2 days and yields one date.
    const double Span = Stop - Start;
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(Start, y1, m1, d1);
    DecodeDate(Stop, y2, m2, d2);
    if (Span > 365) return Text("YYYY", DateOf(Start)) + " - " + Text("YYYY", DateOf(Stop));
    if (m1 != m2 || Span > 30) return Text("mmmm YYYY", Start) + " - " + Text("mmmm YYYY", Stop);
    if (Span > 3) return Text("dddddd", Start) + " - " + Text("dddddd", Stop);
    return Text("dddddd", DateOf(Start));
}

void ScalePainter::Indicator(Pass& p) {
    TCanvas& C = p.C;
    C.Brush().SetStyle(bsClear);
    const TDateTime Start = p.Axis.Start(), Stop = p.Axis.Stop();
    const int Width = p.Ctx.Width, Height = p.Ctx.Height;
    // Placed in screen pixels; a print maps them to the page as the marks are.
    auto PX = [&](int v) { return RoundPixel(v * p.Ctx.EffectiveScaleX); };
    auto PY = [&](int v) { return RoundPixel(v * p.Ctx.EffectiveScaleY); };
    // The sober style writes SoberText at fixed offsets. The normal style draws its text and a
    // two-tone bar with a green stretch for the window. The colourful style draws four nested bars
    // and is skipped when printing.
    switch (IndicatorStyle) {
    case isNone:
        return;
    case isSober: {
        std::string text = SoberText(Start, Stop);
        TScalerFont font = sTextFont1;
        if (OnInfoStringEvent) OnInfoStringEvent(text, font);
        UseFont(p, font);
        if (p.Ctx.Horizontal)
            C.TextOut(PX(33), PY(2), text);
        else if (VerticalText)
            C.TextOut(PX(2), PY(Height - 33), text);
        else
            C.TextOut(PX(2), PY(33), text);
        return;
    }
    case isNormal: {
        const double span = p.Axis.VisibleSpan();
        const TDateTime Mid = Start + span / 2;
        TDateTime Q, P;
        std::string text;
        // Over 30 days the bar spans whole years, otherwise whole months. Q and P start at the
        // period of Mid and step back and forward, realigning each time, until Q is at or before
        // Start and P at or after Stop.
        if (span > 30) {
            Q = P = p.Marks.AlignToStep(ScaleStep::Year, Mid);
            while (Start < Q)
                Q = p.Marks.AlignToStep(ScaleStep::Year, Q - 366);
            while (Stop > P)
                P = p.Marks.AlignToStep(ScaleStep::Year, P + 366);
            text = Text("YYYY", Q) + "-" + Text("YYYY", P);
        } else {
            Q = P = p.Marks.AlignToStep(ScaleStep::Month, Mid);
            while (Start < Q)
                Q = p.Marks.AlignToStep(ScaleStep::Month, Q - 32);
            while (Stop > P)
                P = p.Marks.AlignToStep(ScaleStep::Month, P + 32);
            text = Text("YYYY", Start) + " " + Text("mmm", Q) + "-" + Text("mmm", P);
        }
        // F1 and F2 place Start and Stop within Q..P as fractions. When P equals Q they fall back
        // to the full bar, 0 and 1.
        const double F1 = P > Q ? (Start - Q) / (P - Q) : 0, F2 = P > Q ? (Stop - Q) / (P - Q) : 1;
        TScalerFont font = sTextFont1;
        if (OnInfoStringEvent) OnInfoStringEvent(text, font);
        // Makes the same font choice as UseFont, without the vertical turn, and sets the colour
        // before the print hook runs.
        switch (font) {
        case sTextFont1:
            C.Font().Assign(TextFont1);
            break;
        case sTextFont2:
            C.Font().Assign(TextFont2);
            break;
        case sTextFont3:
            C.Font().Assign(TextFont3);
            break;
        default:
            break;
        }
        C.Font().SetColor(clBtnShadow);
        if (p.Ctx.ScalePrintFont) p.Ctx.ScalePrintFont(C);
        // Measured in the font that draws it, so on paper the bar starts after the text.
        const int TW = C.TextWidth(text);
        if (p.Ctx.Horizontal) {
            C.TextOut(PX(33), PY(2), text);
            // The bar begins about 10 scaled pixels after the text, which starts at PX(33), and
            // ends 33 pixels from the right edge. The shadow line lies at least one pixel below
            // the highlight.
            const int L = TW + PX(43), E = PX(Width - 33), Y1 = PY(5), Y2 = Y1 + std::max(1, PY(1));
            Segment(C, clBtnHighlight, {L, Y1}, {E, Y1});
            Segment(C, clBtnShadow, {L, Y2}, {E, Y2});
            // The + 1 lengthens the green stretch by a pixel, so it never has zero length.
            Segment(C, clGreen, {L + RoundPixel((E - L) * F1), Y1}, {L + RoundPixel((E - L) * F2) + 1, Y1});
        } else {
            C.TextOut(PX(2), PY(33), text);
            const int X1 = PX(5), X2 = X1 + std::max(1, PX(1)), T = PY(55), B = PY(Height - 33);
            Segment(C, clBtnHighlight, {X1, T}, {X1, B});
            Segment(C, clBtnShadow, {X2, T}, {X2, B});
            Segment(C, clGreen, {X1, T + RoundPixel((B - T) * F1)}, {X1, T + 1 + RoundPixel((B - T) * F2)});
        }
        return;
    }
    case isColorfull: {
        if (p.Ctx.Printing) return;
        const double span = p.Axis.VisibleSpan();
        // Bars stand for a day, a week, 30 days and a year, each with half-width span * 100 / unit
        // capped at 100. A 3.5-day window gives 100, 50, 12 and 1, and each shorter bar is painted
        // over the longer ones.
        const struct {
            double unit;
            TColor color;
        } bars[] = {{1, clGreen}, {7, clYellow}, {30, clRed}, {365, clBlue}};
        const int cx = Width / 2, cy = Height / 2;
        for (const auto& b : bars) {
            const int half = static_cast<int>(std::min<int64_t>(100, Round(span * 100 / b.unit)));
            C.Brush().SetStyle(bsSolid);
            C.Brush().SetColor(b.color);
            C.FillRect(p.Ctx.Horizontal ? TRect{cx - half, 5, cx + half, 9}
                                        : TRect{1, cy - half, 5, cy + half});
        }
        C.Brush().SetColor(clBlack);
        // The black frame outlines the full 200-unit width that the bars can reach.
        C.FrameRect(p.Ctx.Horizontal ? TRect{cx - 100, 5, cx + 100, 9} : TRect{1, cy - 100, 5, cy + 100});
        C.Brush().SetStyle(bsClear);
        return;
    }
    }
}

} // namespace kv
