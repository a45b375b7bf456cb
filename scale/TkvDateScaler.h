#pragma once
// TkvDateScaler: the time axis shared by the Gantt chart, the schedule view
// and printing. It shows a window of time from Start to Stop along its width
// (Horizontal) or height, converts between dates and pixel offsets, leaves
// hidden weekdays and hours out altogether, draws two rows of marks, and lets
// the user pan, zoom and step the window. Owners learn of a change through
// OnChange, once, after the paint that shows it.
//
// The state and the mapping live in a TimeAxis, the marks are made by a
// ScaleMarkBuilder and drawn by a ScalePainter; the control composes them.
#include <memory>
#include <string>
#include <vector>

#include "paint/TkvOffscreenPaint.h"
#include "platform/ui/TTimer.h"
#include "scale/ScaleMarkBuilder.h"
#include "scale/ScalePainter.h"
#include "scale/ScaleTypes.h"
#include "scale/TimeAxis.h"

namespace kv {

class TkvDateScaler;

// Posted to the scaler itself after a paint that owes a change notice.
constexpr UINT CM_SCALERCHANGE = 3022;

// Asked after every ZoomAt; true refuses the new window.
using TOnLimitScaling =
    TMethod<bool(TkvDateScaler* caller, TDateTime aStart, TDateTime aStop, double aScale)>;
using TOnScalerUserDraw = TMethod<void(TkvDateScaler* caller, TCanvas* aCanvas, TRect aRect)>;

class TkvDateScaler : public TkvOffscreenPaint, private TimeAxisHost {
public:
    explicit TkvDateScaler(TComponent* AOwner);
    ~TkvDateScaler() override;

    // The window.
    TDateTime Start() const { return m_axis.Start(); }
    void SetStart(TDateTime Value) { m_axis.SetStart(Value); }
    TDateTime Stop() const { return m_axis.Stop(); }
    void SetStop(TDateTime Value) { m_axis.SetStop(Value); }
    // Visible days per pixel.
    double Scale() { return m_axis.Scale(); }
    virtual void SetScale(double Value) { m_axis.SetScale(Value); }
    // New scale with ADate kept at Pixel, subject to OnLimitScaling.
    virtual void ZoomAt(int Pixel, double NewScale, TDateTime ADate);
    TDateTime MinStart() const { return m_axis.MinStart(); }
    void SetMinStart(TDateTime Value) { m_axis.SetMinStart(Value); }
    TDateTime MaxStop() const { return m_axis.MaxStop(); }
    void SetMaxStop(TDateTime Value) { m_axis.SetMaxStop(Value); }

    // Hidden time.
    TkvHiddenDays HiddenDays() const { return m_axis.HiddenDays(); }
    void SetHiddenDays(TkvHiddenDays Value) { m_axis.SetHiddenDays(Value); }
    TkvHiddenHours HiddenHours() const { return m_axis.HiddenHours(); }
    void SetHiddenHours(TkvHiddenHours Value) { m_axis.SetHiddenHours(Value); }
    int HiddenDayCount() const { return m_axis.HiddenDayCount(); }
    int HiddenHourCount() const { return m_axis.HiddenHourCount(); }
    bool IsHiddenHour(unsigned Hour) const { return m_axis.IsHiddenHour(Hour); }
    bool IsHiddenWeekday(TDateTime Day) const { return m_axis.IsHiddenWeekday(Day); }

    // Conversions; pixels are offsets along the axis.
    virtual int GetScaleLen();
    virtual double PixelLenToDate(int N);
    double VisibleSpan() { return m_axis.VisibleSpan(); }
    double VisibleDuration(TDateTime From, TDateTime To) { return m_axis.VisibleDuration(From, To); }
    TDateTime AddVisible(TDateTime Date, double Duration) { return m_axis.AddVisible(Date, Duration); }
    TDateTime SkipHiddenForward(TDateTime Date) const { return m_axis.SkipHiddenForward(Date); }
    TDateTime SkipHiddenBackward(TDateTime Date) const { return m_axis.SkipHiddenBackward(Date); }
    double PixelDistance(TDateTime From, TDateTime To) { return m_axis.PixelDistance(From, To); }
    int DateToPixel(TDateTime Date) { return m_axis.DateToPixel(Date); }
    TDateTime PixelToDate(int Pixel) { return m_axis.PixelToDate(Pixel); }
    bool WithinLimits(TDateTime AStart, TDateTime AStop) { return m_axis.WithinLimits(AStart, AStop); }

    // The marks.
    void RebuildMarks();
    const std::vector<TScaleMark>& LowerMarks() const { return m_axis.LowerMarks; }
    const std::vector<TScaleMark>& UpperMarks() const { return m_axis.UpperMarks; }
    double LowerStep() const { return m_axis.LowerStep; }
    double UpperStep() const { return m_axis.UpperStep; }
    int FirstUpperNumber() const { return m_axis.FirstUpperNumber; }
    double TenPixelDuration() const { return m_axis.TenPixelDuration; }
    const std::vector<int>& LowerTickPixels() const { return m_painter.LowerTickPixels; }
    const std::vector<int>& UpperTickPixels() const { return m_painter.UpperTickPixels; }
    // The print scale of the tick lists: a print of the scaler leaves them in
    // print pixels until the next screen paint.
    double TickPixelScale() const { return m_painter.TickPixelScale; }
    TDateTime AlignToStep(double S, TDateTime D) const { return m_marks.AlignToStep(S, D); }
    int WeekNumber(TDateTime D, bool& InNextYear) const { return m_marks.WeekNumber(D, InNextYear); }

    // Display settings.
    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool Value) { m_horizontal = Value; }
    int FirstDayOfWeek() const { return m_marks.FirstDayOfWeek(); }
    void SetFirstDayOfWeek(int Value) { m_marks.SetFirstDayOfWeek(Value); }
    int PixelsForModeSwitch() const { return m_marks.PixelsForModeSwitch; }
    void SetPixelsForModeSwitch(int Value) { m_marks.PixelsForModeSwitch = Value; }
    const std::string& DateFormat() const { return m_marks.DateFormat; }
    void SetDateFormat(const std::string& Value) { m_marks.DateFormat = Value; }
    const std::string& TimeFormat() const { return m_marks.TimeFormat; }
    void SetTimeFormat(const std::string& Value) { m_marks.TimeFormat = Value; }
    bool WeekNumbers() const { return m_marks.WeekNumbers; }
    void SetWeekNumbers(bool Value) { m_marks.WeekNumbers = Value; }
    const std::string& WeekPrefix() const { return m_marks.WeekPrefix; }
    void SetWeekPrefix(const std::string& Value) { m_marks.WeekPrefix = Value; }
    const std::string& WeekYearFormat() const { return m_marks.WeekYearFormat; }
    void SetWeekYearFormat(const std::string& Value) { m_marks.WeekYearFormat = Value; }
    const std::string& QuarterPrefix() const { return m_marks.QuarterPrefix; }
    void SetQuarterPrefix(const std::string& Value) { m_marks.QuarterPrefix = Value; }
    TFont& TextFont1() { return m_painter.TextFont1; }
    void SetTextFont1(const TFont& Value) { m_painter.TextFont1.Assign(Value); }
    TFont& TextFont2() { return m_painter.TextFont2; }
    void SetTextFont2(const TFont& Value) { m_painter.TextFont2.Assign(Value); }
    TFont& TextFont3() { return m_painter.TextFont3; }
    void SetTextFont3(const TFont& Value) { m_painter.TextFont3.Assign(Value); }
    bool IndicatorOn() const { return m_painter.IndicatorOn; }
    void SetIndicatorOn(bool Value) { m_painter.IndicatorOn = Value; }
    TIndicatorStyle IndicatorStyle() const { return m_painter.IndicatorStyle; }
    void SetIndicatorStyle(TIndicatorStyle Value) { m_painter.IndicatorStyle = Value; }
    bool LongDatesToLeftEnd() const { return m_painter.LongDatesToLeftEnd; }
    void SetLongDatesToLeftEnd(bool Value) { m_painter.LongDatesToLeftEnd = Value; }
    TLookAndFeel LookAndFeel() const { return m_painter.LookAndFeel; }
    void SetLookAndFeel(TLookAndFeel Value);
    TScrollButtons ScrollButtons() const { return m_painter.ScrollButtons; }
    void SetScrollButtons(TScrollButtons Value);
    bool VerticalText() const { return m_painter.VerticalText; }
    void SetVerticalText(bool Value) { m_painter.VerticalText = Value; }
    bool RescaleWithCtrl() const { return m_rescaleWithCtrl; }
    void SetRescaleWithCtrl(bool Value) { m_rescaleWithCtrl = Value; }
    // Kept for the owner; the scaler itself does not use it.
    double ZoomFactor() const { return m_zoomFactor; }
    void SetZoomFactor(double Value) { m_zoomFactor = Value; }

    // Update lock: the end rebuilds the marks and invalidates.
    void EndUpdate() override;
    // Prints with the marks laid out in print pixels.
    void PaintToHdc(HDC DC, int X, int Y, double ScaleX, double ScaleY, bool Scaled) override;

    // Stepping and animations.
    void StartStepUp();
    void StartStepDown();
    void StopStep();
    void AnimateScaleTransition(double aEndScale, int aSteps);
    void AnimateScaleTransition_Date(TDateTime aEndingStart, TDateTime aEndingStop, int aSteps);

    // Gesture and stepping state.
    bool ChangePending() const { return m_axis.ChangePending; }
    bool MouseIsDown() const { return m_mouseIsDown; }
    bool RescaleDragging() const { return m_rescaleDragging; }
    bool SteppingBack() const { return m_painter.SteppingBack; }
    bool SteppingForward() const { return m_painter.SteppingForward; }
    bool AutomationStepping() const { return m_automationStepping; }
    const TRect& BackButtonRect() const { return m_painter.BackButtonRect; }
    const TRect& ForwardButtonRect() const { return m_painter.ForwardButtonRect; }
    TTimer& StepTimer() { return *m_stepTimer; }
    TDateTime MouseDownDate() const { return m_mouseDownDate; }
    int MouseDownPixel() const { return m_mouseDownPixel; }

    // Events.
    TNotifyEvent OnChange;
    TNotifyEvent OnAnimateChange;
    TOnLimitScaling OnLimitScaling;
    TOnScalerUserDraw OnUserDrawBackground;
    TOnScalerUserDraw OnUserDrawForeground;
    TOnUserStringEvent& OnUserStringShort() { return m_marks.OnUserStringShort; }
    TOnUserStringEvent& OnUserStringLong() { return m_marks.OnUserStringLong; }
    TOnUserStringEvent& OnUserStringShortSub() { return m_marks.OnUserStringShortSub; }
    TOnInfoStringEvent& OnInfoStringEvent() { return m_painter.OnInfoStringEvent; }

protected:
    void PaintContent() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WndProc(TMessage& Message) override;

private:
    int AxisScaleLen() override { return GetScaleLen(); }
    double AxisPixelLenToDate(int N) override { return PixelLenToDate(N); }
    double AxisPrintScale() override { return m_horizontal ? EffectiveScaleX() : EffectiveScaleY(); }
    void AxisSetScale(double Value) override { SetScale(Value); }
    void AxisRebuildMarks() override { RebuildMarks(); }
    void AxisInvalidate() override { Invalidate(); }
    bool AxisLimitScaling(TDateTime AStart, TDateTime AStop, double AScale) override;

    void StepTimerTick(TObject* Sender);
    void Pan(int Delta);
    void AnnounceChange();
    void AnimatedZoom(int Pixel, int Steps, double EndScale);
    void ShowAnimationStep();
    void StartAutomationStepping(bool Forward);

    TimeAxis m_axis{*this};
    ScaleMarkBuilder m_marks;
    ScalePainter m_painter;
    std::unique_ptr<TTimer> m_stepTimer;
    bool m_horizontal{false};
    bool m_rescaleWithCtrl{false};
    double m_zoomFactor{0.9};
    bool m_mouseIsDown{false};
    bool m_rescaleDragging{false};
    bool m_automationStepping{false};
    int m_lastMouseX{0};
    int m_lastMouseY{0};
    double m_scaleAtMouseDown{0};
    TShiftState m_shiftAtMouseDown;
    int m_mouseDownPixel{0};
    TDateTime m_mouseDownDate{0};
    TDateTime m_pressTime{0};
};

} // namespace kv
