#pragma once
// The time axis of the date scaler: the window of time from Start to Stop laid
// along GetScaleLen pixels, the weekdays and hours that take no pixels, and
// the conversions between dates and pixel offsets.
//
// The lower marks serve as anchors of the mapping, so a conversion never walks
// more than one mark interval of time. The marks themselves are built by a
// ScaleMarkBuilder; the axis only keeps them.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "scale/ScaleTypes.h"
#include "scale/TimeAxisHost.h"

namespace kv {

// 4000-01-01, the last date a window may reach.
constexpr TDateTime ScalerLastDate = 767011.0;
constexpr double OneMillisecond = 1.0 / 86400000.0;
constexpr double TenSeconds = 10.0 / 86400.0;

class TimeAxis {
public:
    explicit TimeAxis(TimeAxisHost& Host) : m_host(Host) {}
    TimeAxis(const TimeAxis&) = delete;
    TimeAxis& operator=(const TimeAxis&) = delete;

    // The window.
    TDateTime Start() const { return m_start; }
    TDateTime Stop() const { return m_stop; }
    // Moves the window to a new start, keeping its visible span.
    void SetStart(TDateTime X);
    // Moves the end of the window, changing the scale.
    void SetStop(TDateTime X);
    // Sets both ends without limits or notices (construction).
    void InitWindow(TDateTime AStart, TDateTime AStop);
    // Visible days per pixel, 0 for an axis without pixels or an empty or inverted window.
    double Scale();
    void SetScale(double Value);
    // The core of a zoom: the new scale with ADate at Pixel, subject to the
    // host's limit. The caller brackets it with its update lock.
    void ZoomAt(int Pixel, double NewScale, TDateTime ADate);

    TDateTime MinStart() const { return m_minStart; }
    // A limit that is not a number is ignored.
    void SetMinStart(TDateTime Value) {
        if (Value == Value) m_minStart = Value;
    }
    TDateTime MaxStop() const { return m_maxStop; }
    void SetMaxStop(TDateTime Value) {
        if (Value == Value) m_maxStop = Value;
    }

    // Hidden time.
    TkvHiddenDays HiddenDays() const { return m_hiddenDays; }
    void SetHiddenDays(TkvHiddenDays Value);
    TkvHiddenHours HiddenHours() const { return m_hiddenHours; }
    void SetHiddenHours(TkvHiddenHours Value);
    int HiddenDayCount() const { return m_hiddenDayCount; }
    int HiddenHourCount() const { return m_hiddenHourCount; }
    bool IsHiddenHour(unsigned Hour) const { return Hour <= 31 && (m_hiddenHours >> Hour) & 1u; }
    bool IsHiddenWeekday(TDateTime Day) const { return (m_hiddenDays >> (WeekdayOf(Day) - 1)) & 1u; }

    // Visible time.
    double VisibleDayLength(TDateTime Day) const;
    double VisibleWeekLength();
    double VisibleInDay(TDateTime Day, double StartOfStretch, double Length) const;
    double VisibleDuration(TDateTime From, TDateTime To);
    double VisibleSpan();
    TDateTime AddVisible(TDateTime Date, double Duration);
    TDateTime SkipHiddenForward(TDateTime Date) const;
    TDateTime SkipHiddenBackward(TDateTime Date) const;

    // Conversions; pixels are offsets along the axis.
    double PixelDistance(TDateTime From, TDateTime To);
    int DateToPixel(TDateTime Date);
    TDateTime PixelToDate(int Pixel);
    bool WithinLimits(TDateTime AStart, TDateTime AStop);

    // The marks, kept for the mapping and the drawing.
    std::vector<TScaleMark> LowerMarks;
    std::vector<TScaleMark> UpperMarks;
    double LowerStep{0};
    double UpperStep{0};
    int FirstUpperNumber{0};
    double TenPixelDuration{1};

    // The window changed and a change notice is owed.
    bool ChangePending{false};
    // The scale to keep across a resize.
    double RememberedScale{0};
    TDateTime StopAtLastPaint{0};
    bool ResizePending{false};
    // Run before a screen paint: keeps the scale across a resize.
    void ApplyPendingResize();

private:
    TimeAxisHost& m_host;
    TDateTime m_start{0};
    TDateTime m_stop{0};
    TDateTime m_minStart{0};
    TDateTime m_maxStop{ScalerLastDate};
    TDateTime m_spanCacheStart{0};
    TDateTime m_spanCacheStop{0};
    double m_spanCache{0};
    bool m_spanCacheValid{false};
    bool m_weekLengthDirty{true};
    double m_weekLengthCache{0};
    TkvHiddenHours m_hiddenHours{0};
    TkvHiddenDays m_hiddenDays{0};
    int m_hiddenDayCount{0};
    int m_hiddenHourCount{0};
    // The visible whole hours before each hour of the day: entry h counts the
    // hours 0..h-1 that are not hidden.
    std::array<uint8_t, 25> m_visibleHoursBefore{IdentityHours()};
    static constexpr std::array<uint8_t, 25> IdentityHours() {
        std::array<uint8_t, 25> a{};
        for (int h = 0; h < 25; ++h)
            a[h] = static_cast<uint8_t>(h);
        return a;
    }

    void AfterHiddenTimeChange();
    TDateTime Bisect(int P, TDateTime LoDate, double LoPix, TDateTime HiDate, double HiPix);
};

} // namespace kv
