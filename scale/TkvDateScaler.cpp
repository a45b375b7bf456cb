/*
 * The control that puts a TimeAxis on screen. It serves as the axis's host, supplying the pixel
 * length, the duration per pixel, scale setting, mark rebuilding and invalidation. It turns
 * presses, drags, timer ticks and animations into calls that move or rescale the window, mostly
 * inside the Updating lock, whose end (EndUpdate) rebuilds the marks and invalidates. Each screen
 * paint first applies a pending resize, draws through the painter and records the stop. It may
 * then post CM_SCALERCHANGE so that OnChange runs later from the message loop. Printing lays the
 * marks out in print pixels and rebuilds them in screen pixels afterwards, even when painting
 * throws.
 */
#include "scale/TkvDateScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Clock.h"
#include "platform/win/InputApi.h"
#include "platform/win/MessageApi.h"

namespace kv {

namespace {

// Durations in days: two seconds is 2/86400 of a day and one minute is 1/1440.
constexpr double TwoSeconds = 2.0 / 86400;
constexpr double FiveSeconds = 5.0 / 86400;
constexpr double OneMinute = 1.0 / 1440;

} // namespace

TkvDateScaler::TkvDateScaler(TComponent* AOwner) : TkvOffscreenPaint(AOwner) {
    // InitWindow sets both ends without limits or a rebuild, so the marks are built once, at the
    // end of the constructor.
    m_axis.InitWindow(Date(), Date() + 7);
    m_stepTimer = std::make_unique<TTimer>(nullptr);
    m_stepTimer->SetEnabled(false);
    m_stepTimer->SetInterval(50);
    m_stepTimer->SetOnTimer(TNotifyEvent(this, &TkvDateScaler::StepTimerTick));
    // Shrinks the window to one day from its start and simulates a left release, which clears
    // every drag and stepping flag.
    m_marks.OnStepOverflow = [this] {
        SetStop(Start() + 1);
        MouseUp(mbLeft, {}, -1, -1);
    };
    RebuildMarks();
}

TkvDateScaler::~TkvDateScaler() {
    // Stops the timer first, so that no further tick reaches StepTimerTick.
    m_stepTimer->SetEnabled(false);
}

int TkvDateScaler::GetScaleLen() {
    return m_horizontal ? Width() : Height();
}

double TkvDateScaler::PixelLenToDate(int N) {
    // For example, at a scale of 0.01 days per pixel, 15 pixels are 0.15 days. Because this is
    // virtual, the axis sees a subclass's version through AxisPixelLenToDate.
    return Scale() * N;
}

void TkvDateScaler::RebuildMarks() {
    m_marks.RebuildMarks(m_axis, *this);
}

bool TkvDateScaler::AxisLimitScaling(TDateTime AStart, TDateTime AStop, double AScale) {
    // Without a handler, no zoom is refused.
    return OnLimitScaling && OnLimitScaling(this, AStart, AStop, AScale);
}

void TkvDateScaler::ZoomAt(int Pixel, double NewScale, TDateTime ADate) {
    Updating([&] { m_axis.ZoomAt(Pixel, NewScale, ADate); });
}

void TkvDateScaler::SetLookAndFeel(TLookAndFeel Value) {
    m_painter.LookAndFeel = Value;
    Invalidate();
}

void TkvDateScaler::SetScrollButtons(TScrollButtons Value) {
    m_painter.ScrollButtons = Value;
    Invalidate();
}

void TkvDateScaler::EndUpdate() {
    TkvOffscreenPaint::EndUpdate();
    RebuildMarks();
    Invalidate();
}

void TkvDateScaler::PaintToHdc(HDC DC, int X, int Y, double ScaleX, double ScaleY, bool Scaled) {
    BeginPrint();
    try {
        SetPrintScaleX(ScaleX);
        SetPrintScaleY(ScaleY);
        RebuildMarks(); // in print pixels
        TkvOffscreenPaint::PaintToHdc(DC, X, Y, ScaleX, ScaleY, Scaled);
    } catch (...) {
        // EndPrint comes before the rebuild here as on the normal path, so the marks return to
        // screen pixels either way.
        EndPrint();
        RebuildMarks();
        throw;
    }
    EndPrint();
    RebuildMarks(); // back in screen pixels
}

void TkvDateScaler::Resize() {
    TkvOffscreenPaint::Resize();
    m_axis.ResizePending = true;
}

void TkvDateScaler::PaintContent() {
    // A pending resize is applied only on screen paints, so printing never rescales the window.
    if (!IsPrinting()) m_axis.ApplyPendingResize();
    ScalePaintContext ctx;
    ctx.Width = Width();
    ctx.Height = Height();
    ctx.ScaleLen = GetScaleLen();
    ctx.Horizontal = m_horizontal;
    ctx.EffectiveScaleX = EffectiveScaleX();
    ctx.EffectiveScaleY = EffectiveScaleY();
    ctx.Printing = IsPrinting();
    ctx.Focused = Focused();
    ctx.Color = Color();
    ctx.ScalePrintFont = [this](TCanvas&) { ScalePrintFont(); };
    if (OnUserDrawBackground)
        ctx.UserDrawBackground = [this](TCanvas& C, const TRect& R) { OnUserDrawBackground(this, &C, R); };
    if (OnUserDrawForeground)
        ctx.UserDrawForeground = [this](TCanvas& C, const TRect& R) { OnUserDrawForeground(this, &C, R); };
    ctx.AnnounceChange = [this] { AnnounceChange(); };
    m_painter.DrawAll(DrawCanvas(), {0, 0, Width(), Height()}, m_axis, m_marks, ctx);
    // The next ApplyPendingResize compares against this value: it restores RememberedScale only
    // while the stop is unchanged since this paint.
    m_axis.StopAtLastPaint = Stop();
}

void TkvDateScaler::AnnounceChange() {
    // Owners hear of a change once per paint, after the new window is drawn,
    // and never in the middle of a rescaling drag.
    if (m_axis.ChangePending && OnChange && !m_rescaleDragging) {
        // The flag is cleared before posting, so later paints post nothing until a new change sets
        // it again.
        m_axis.ChangePending = false;
        PostMessage(Handle(), CM_SCALERCHANGE, 0, 0);
    }
}

void TkvDateScaler::WndProc(TMessage& Message) {
    if (Message.Msg == CM_SCALERCHANGE) {
        if (OnChange) OnChange(this);
        return;
    }
    TkvOffscreenPaint::WndProc(Message);
}

void TkvDateScaler::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The press time is kept from the first press of a held sequence; the stepping acceleration
    // counts from it.
    if (!m_mouseIsDown) m_pressTime = Now();
    m_mouseIsDown = true;
    m_lastMouseX = X;
    m_lastMouseY = Y;
    m_scaleAtMouseDown = Scale();
    m_shiftAtMouseDown = Shift;
    m_mouseDownPixel = m_horizontal ? X : Y;
    // The date under the press is the fixed point of a rescaling drag.
    m_mouseDownDate = PixelToDate(m_mouseDownPixel);
    TkvOffscreenPaint::MouseDown(Button, Shift, X, Y);
    if (ForwardButtonRect().Contains({X, Y})) {
        m_painter.SteppingForward = true;
        m_stepTimer->SetEnabled(true);
    }
    if (BackButtonRect().Contains({X, Y})) {
        m_painter.SteppingBack = true;
        m_stepTimer->SetEnabled(true);
    }
    if (CanFocus()) SetFocus();
    // A rescale keeps a mark boundary under the mouse. Without marks there is no step to align to.
    if (Button == mbLeft && m_axis.LowerStep > 0)
        m_mouseDownDate = AlignToStep(m_axis.LowerStep, m_mouseDownDate);
}

void TkvDateScaler::MouseMove(TShiftState Shift, int X, int Y) {
    TkvOffscreenPaint::MouseMove(Shift, X, Y);
    if (ComponentState().Contains(csDestroying) || m_stepTimer->Enabled()) return;
    const int Delta = m_horizontal ? X - m_lastMouseX : Y - m_lastMouseY;
    if (!m_mouseIsDown) return;
    // The modifier as it was at the press decides for the whole drag.
    const bool rescale = m_rescaleWithCtrl == m_shiftAtMouseDown.Contains(ssCtrl);
    if (rescale) {
        m_rescaleDragging = true;
        // Delta counts from the press: each pixel adds or takes 1 % of the scale at the press.
        if (m_scaleAtMouseDown > 0 && Delta != 0) {
            // For example, a scale of 0.01 at the press with Delta 20 gives 0.012; Delta -100
            // gives 0, which is refused.
            const double NewScale = m_scaleAtMouseDown + 0.01 * m_scaleAtMouseDown * Delta;
            if (NewScale > 0) ZoomAt(m_mouseDownPixel, NewScale, m_mouseDownDate);
        }
        return;
    }
    // Pan gets the movement since the last move, because m_lastMouseX/Y advance only here; while
    // rescaling they stay at the press.
    Pan(Delta);
    m_lastMouseX = X;
    m_lastMouseY = Y;
}

void TkvDateScaler::Pan(int Delta) {
    Updating([&] {
        const double Span = VisibleSpan();
        // Each pixel moves the start by a tenth of TenPixelDuration. Dragging toward higher pixels
        // (Delta > 0) moves the start earlier.
        const double move = Delta * m_axis.TenPixelDuration / 10;
        // The start leaves hidden time both before and after the move, skipping in the direction
        // of travel.
        TDateTime NewStart = Delta > 0 ? SkipHiddenBackward(SkipHiddenBackward(Start()) - move)
                                       : SkipHiddenForward(SkipHiddenForward(Start()) - move);
        // The window may overhang each limit by half the axis; a drag against one stops 10 pixels short.
        const int Half = GetScaleLen() / 2;
        // For example, on an axis of 400 pixels, a start more than 200 pixels' duration before
        // MinStart is put back to 190 pixels' duration before it.
        if (MinStart() - PixelLenToDate(Half) > NewStart) NewStart = MinStart() - PixelLenToDate(Half - 10);
        if (NewStart + Span > PixelLenToDate(Half) + MaxStop())
            NewStart = PixelLenToDate(Half - 10) + (MaxStop() - Span);
        if (WithinLimits(NewStart, NewStart + Span)) {
            SetStart(NewStart);
            // The stop is set again from the new start, with the visible span measured before the
            // move.
            SetStop(AddVisible(Start(), Span));
        }
    });
}

void TkvDateScaler::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TkvOffscreenPaint::MouseUp(Button, Shift, X, Y);
    m_mouseIsDown = false;
    m_stepTimer->SetEnabled(false);
    m_painter.SteppingBack = false;
    m_painter.SteppingForward = false;
    m_rescaleDragging = false;
    Refresh(); // posts the change a rescaling drag held back
}

void TkvDateScaler::StepTimerTick(TObject*) {
    const TPoint p = ScreenToClient(GetCursorPos());
    // Automation stepping goes on wherever the cursor is.
    if (!BackButtonRect().Contains(p) && !ForwardButtonRect().Contains(p) && !m_automationStepping) {
        // Leaving a held button ends the stepping.
        StopStep();
        return;
    }
    if (!m_stepTimer->Enabled()) return;
    Updating([&] {
        double Step = PixelLenToDate(15);
        const double held = Now() - m_pressTime;
        // The step grows with the hold time: 15 pixels at first, 45 after two seconds, 315 after
        // five seconds.
        if (held > TwoSeconds) Step *= 3;
        if (held > FiveSeconds) Step *= 7;
        // Automation always steps by a fixed 15 pixels.
        if (m_automationStepping) Step = PixelLenToDate(15);
        TDateTime NewStart = Start();
        if (SteppingForward())
            NewStart = AddVisible(Start(), Step);
        else if (SteppingBack())
            NewStart = AddVisible(Start(), -Step);
        // SetStart keeps the visible span, so only the new start needs the limit check.
        if (NewStart != Start() && WithinLimits(NewStart, VisibleSpan() + NewStart)) SetStart(NewStart);
    });
}

void TkvDateScaler::StartStepUp() {
    StartAutomationStepping(true);
}

void TkvDateScaler::StartStepDown() {
    StartAutomationStepping(false);
}

void TkvDateScaler::StartAutomationStepping(bool Forward) {
    // StopStep restores the 50 ms interval of a mouse-held button.
    m_stepTimer->SetInterval(150);
    m_automationStepping = true;
    m_painter.SteppingForward = Forward;
    m_painter.SteppingBack = !Forward;
    m_stepTimer->SetEnabled(true);
}

void TkvDateScaler::StopStep() {
    m_automationStepping = false;
    m_painter.SteppingForward = false;
    m_painter.SteppingBack = false;
    m_stepTimer->SetEnabled(false);
    m_stepTimer->SetInterval(50);
    m_mouseIsDown = false;
    m_rescaleDragging = false;
    // A change the stepping made is still owed to the owner and follows the next paint.
    Invalidate();
}

// An animation waits 10 ms a step and services nothing meanwhile; a host's
// step count is held to what can be seen, so no call blocks for long.
constexpr int MaxAnimationSteps = 1000;

// One step of an animation is announced and shown.
void TkvDateScaler::ShowAnimationStep() {
    if (OnAnimateChange) OnAnimateChange(this);
    m_axis.ChangePending = true;
    Refresh();
}

void TkvDateScaler::AnimateScaleTransition(double aEndScale, int aSteps) {
    AnimatedZoom(0, aSteps, aEndScale);
}

void TkvDateScaler::AnimatedZoom(int Pixel, int Steps, double EndScale) {
    if (!(EndScale > 0) || Steps <= 0) return;
    Steps = std::min(Steps, MaxAnimationSteps);
    // The scale moves linearly; for example, from 0.01 to 0.02 in 10 steps gives 0.001 per step.
    const double Increment = (EndScale - Scale()) / Steps;
    // The date under Pixel is taken once and held there through every step.
    const TDateTime D = PixelToDate(Pixel);
    double Previous = 0;
    for (int i = 0; i < Steps; ++i) {
        Updating([&] { ZoomAt(Pixel, Scale() + Increment, D); });
        // Done, or no progress (a refused step).
        if (std::fabs(Scale() - EndScale) < 1e-8 || std::fabs(Scale() - Previous) < 1e-8) break;
        ShowAnimationStep();
        Previous = Scale();
        // This call blocks the calling thread; the Refresh in ShowAnimationStep is what makes each
        // step visible.
        CurrentClock().Sleep(10);
    }
}

void TkvDateScaler::AnimateScaleTransition_Date(TDateTime aEndingStart, TDateTime aEndingStop, int aSteps) {
    // An empty or inverted target becomes one day from aEndingStart. The next test then only
    // rejects an end that is not a number, or a step count that is not positive.
    if (aEndingStart >= aEndingStop) aEndingStop = aEndingStart + 1;
    if (!(aEndingStart < aEndingStop) || aSteps <= 0) return;
    aSteps = std::min(aSteps, MaxAnimationSteps);
    const double DStart = (aEndingStart - Start()) / aSteps;
    // For example, a stop moving by 3 days over 30 steps moves 0.1 days per step.
    const double DStop = (aEndingStop - Stop()) / aSteps;
    // Small moves take fewer, larger steps.
    if (std::fabs(DStart) < OneMinute && aSteps > 1) {
        // Halving the step count doubles DStart. For example, a start moving 2 minutes in 8 steps
        // is retried with 4 steps, then runs in 2 steps of one minute each.
        AnimateScaleTransition_Date(aEndingStart, aEndingStop, aSteps / 2);
        return;
    }
    for (int i = 0; i < aSteps; ++i) {
        const TDateTime NewStop = Stop() + DStop;
        // The animation ends at the first step that would leave the limits; the steps already
        // taken remain.
        if (!WithinLimits(Start() + DStart, NewStop)) break;
        Updating([&] {
            SetStart(Start() + DStart);
            SetStop(NewStop);
        });
        ShowAnimationStep();
        CurrentClock().Sleep(10);
    }
}

} // namespace kv
