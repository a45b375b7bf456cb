#include "scale/TimeAxis.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/rtl/Math.h"

namespace kv {

namespace {

// The calendar's range; dates beyond it are treated as its ends so that the
// day loops stay bounded whatever a caller passes.
constexpr double FirstCalendarDay = -693593.0;
constexpr double LastCalendarDay = 2958466.0;

double ClampToCalendar(double X) {
    return std::clamp(X, FirstCalendarDay, LastCalendarDay);
}

// Milliseconds since midnight of the time of day of X, rounded to the
// millisecond; a time that rounds up to midnight reads as 0.
int32_t MillisecondOfDay(double X) {
    return static_cast<int32_t>(Round(std::fabs(Frac(X)) * MSecsPerDay) % MSecsPerDay);
}

constexpr int32_t MsPerHour = 3600000;
constexpr double HourLength = 1.0 / 24.0;

// Bounds the hidden-time searches; every search ends within a week of hours.
constexpr int SkipLimit = 8 * 25;
// Bounds AddVisible; it converges in a few rounds.
constexpr int AddVisibleLimit = 10000;

} // namespace

double TimeAxis::VisibleDayLength(TDateTime Day) const {
    if (IsHiddenWeekday(Day)) return 0;
    return (24.0 - m_hiddenHourCount) / 24.0;
}

double TimeAxis::VisibleWeekLength() {
    if (m_weekLengthDirty) {
        // Seven consecutive days hold each weekday once.
        const double first = static_cast<double>(Trunc(EncodeDate(2002, 1, 1)));
        m_weekLengthCache = 0;
        for (int I = 0; I < 7; ++I)
            m_weekLengthCache += VisibleDayLength(first + I);
        m_weekLengthDirty = false;
    }
    return m_weekLengthCache;
}

double TimeAxis::VisibleInDay(TDateTime Day, double S, double L) const {
    if (IsHiddenWeekday(Day)) return 0;
    L = Frac(L);
    S = Frac(S);
    if (L <= 0 || L >= 1) return L;
    const int32_t startMs = MillisecondOfDay(S);
    const int H1 = startMs / MsPerHour;
    double Head = 0;
    int First = H1;
    if (startMs % MsPerHour != 0) {
        Head = HourLength - static_cast<double>(startMs % MsPerHour) / MSecsPerDay;
        First = H1 + 1;
    }
    double Tail;
    int Last, H2;
    if (S + L >= 1) {
        Tail = 0;
        Last = 23;
        H2 = 24;
    } else {
        const int32_t endMs = MillisecondOfDay(S + L);
        H2 = endMs / MsPerHour;
        Tail = static_cast<double>(endMs % MsPerHour) / MSecsPerDay;
        Last = H2 - 1;
    }
    if (H2 == H1) {
        Head = 0;
        Tail = L;
    }
    if (First >= 1 && IsHiddenHour(static_cast<unsigned>(First - 1))) Head = 0;
    if (IsHiddenHour(static_cast<unsigned>(Last + 1))) Tail = 0;
    // The whole hours from First to Last that are not hidden.
    const int Count = Last >= First ? m_visibleHoursBefore[Last + 1] - m_visibleHoursBefore[First] : 0;
    if (Count == 24) return 1;
    return Count / 24.0 + Tail + Head;
}

double TimeAxis::VisibleDuration(TDateTime From, TDateTime To) {
    if (std::isnan(From) || std::isnan(To)) return 0;
    // Without hidden time every moment is visible.
    if (m_hiddenDayCount == 0 && m_hiddenHourCount == 0) return To - From;
    double Sign = 1;
    double A = ClampToCalendar(From), B = ClampToCalendar(To);
    if (B - A < 0) {
        std::swap(A, B);
        Sign = -1;
    }
    const double ta = static_cast<double>(Trunc(A)), tb = static_cast<double>(Trunc(B));
    double Acc;
    if (ta == tb) {
        Acc = VisibleInDay(tb, Frac(A), Frac(B) - Frac(A));
    } else {
        double Head = 1 - Frac(A);
        if (Head == 1) Head = 0;
        Acc = VisibleInDay(ta, Frac(A), Head) + VisibleInDay(tb, 0, Frac(B));
    }
    double D = Frac(A) == 0 ? ta : static_cast<double>(Trunc(A + 1));
    const double Last = static_cast<double>(Trunc(B - 1));
    while (D <= Last) {
        // Any seven consecutive days make one week of visible time.
        if (Last - D > 13) {
            const double K = std::floor((Last - D) / 7);
            Acc += K * VisibleWeekLength();
            D += 7 * K;
        } else {
            Acc += VisibleDayLength(D);
            D += 1;
        }
    }
    Acc = Sign * Acc;
    if (B - A < Acc) Acc = B - A;
    return Acc;
}

double TimeAxis::VisibleSpan() {
    if (!m_spanCacheValid || m_start != m_spanCacheStart || m_stop != m_spanCacheStop) {
        m_spanCacheStart = m_start;
        m_spanCacheStop = m_stop;
        m_spanCache = VisibleDuration(m_start, m_stop);
        m_spanCacheValid = true;
    }
    return m_spanCache;
}

double TimeAxis::Scale() {
    const int len = m_host.AxisScaleLen();
    if (len < 1) return 0;
    const double s = VisibleSpan() / len;
    return s > 0 ? s : 0;
}

TDateTime TimeAxis::SkipHiddenForward(TDateTime X) const {
    if (!std::isfinite(X)) return X;
    for (int guard = 0; guard < SkipLimit; ++guard) {
        const double day = static_cast<double>(Trunc(X));
        if (IsHiddenWeekday(day)) {
            X = day + 1;
            continue;
        }
        const int H = MillisecondOfDay(X) / MsPerHour;
        if (IsHiddenHour(static_cast<unsigned>(H))) {
            X = day + H / 24.0 + HourLength;
            continue;
        }
        break;
    }
    return X;
}

TDateTime TimeAxis::SkipHiddenBackward(TDateTime X) const {
    if (!std::isfinite(X)) return X;
    for (int guard = 0; guard < SkipLimit; ++guard) {
        if (X < 0) return 0;
        const double day = static_cast<double>(Trunc(X));
        if (IsHiddenWeekday(day)) {
            X = X != day ? day : day - OneMillisecond;
            continue;
        }
        const int H = MillisecondOfDay(X) / MsPerHour;
        if (IsHiddenHour(static_cast<unsigned>(H))) {
            X = day + H / 24.0 - OneMillisecond;
            continue;
        }
        break;
    }
    return X;
}

TDateTime TimeAxis::AddVisible(TDateTime Date, double Duration) {
    for (int guard = 0; guard < AddVisibleLimit; ++guard) {
        double R = Date + Duration;
        if (R < 0) return 0;
        const double M = VisibleDuration(Date, R);
        if (!(std::fabs(Duration - M) >= TenSeconds)) return R;
        if (M == 0) R = Duration > 0 ? SkipHiddenForward(R) : SkipHiddenBackward(R);
        Date = R;
        Duration -= M;
    }
    return Date + Duration;
}

double TimeAxis::PixelDistance(TDateTime From, TDateTime To) {
    const double span = VisibleSpan();
    if (span == 0) return 0;
    return m_host.AxisScaleLen() * VisibleDuration(From, To) / span * m_host.AxisPrintScale();
}

int TimeAxis::DateToPixel(TDateTime X) {
    // An empty or inverted window has no scale: everything lies at 0.
    if (!(VisibleSpan() > 0)) return 0;
    // The anchor: the last lower mark at or before X.
    auto it = std::upper_bound(LowerMarks.begin(), LowerMarks.end(), X,
                               [](TDateTime d, const TScaleMark& m) { return d < m.Date; });
    if (it == LowerMarks.begin()) return RoundPixel(PixelDistance(m_start, X));
    const TScaleMark& anchor = *(it - 1);
    return RoundPixel(anchor.Position + PixelDistance(anchor.Date, X));
}

TDateTime TimeAxis::Bisect(int P, TDateTime LoDate, double LoPix, TDateTime HiDate, double HiPix) {
    // Halves the bracket until a date lands on P or the bracket is under 1 ms.
    for (;;) {
        const TDateTime Mid = LoDate + (HiDate - LoDate) / 2;
        double MidPix = DateToPixel(Mid);
        if (!(std::fabs(LoDate - HiDate) >= OneMillisecond)) return LoDate;
        if (MidPix == P) return Mid;
        if (P < MidPix) {
            if (MidPix == HiPix) MidPix -= 1;
            HiDate = Mid;
            HiPix = MidPix;
        } else {
            if (MidPix == LoPix) MidPix += 1;
            LoDate = Mid;
            LoPix = MidPix;
        }
    }
}

TDateTime TimeAxis::PixelToDate(int P) {
    // Next: the first mark beyond P; Prev: the one before it.
    auto next = std::upper_bound(LowerMarks.begin(), LowerMarks.end(), static_cast<double>(P),
                                 [](double p, const TScaleMark& m) { return p < m.Position; });
    const bool hasPrev = next != LowerMarks.begin();
    const TDateTime LoDate = hasPrev ? (next - 1)->Date : m_start;
    const double LoPix = hasPrev ? (next - 1)->Position : 0;
    const TDateTime HiDate = next != LowerMarks.end() ? next->Date : m_stop;
    const double HiPix = next != LowerMarks.end() ? next->Position : m_host.AxisScaleLen();
    if (LoPix < P && P < HiPix) return SkipHiddenBackward(Bisect(P, LoDate, LoPix, HiDate, HiPix));
    // A pixel right on a mark (or on the start) is that mark's date.
    if (LoPix == P && (hasPrev || P == 0)) return SkipHiddenForward(LoDate);
    if (P < 0) return m_start + P * Scale();
    return m_stop + (P - m_host.AxisScaleLen()) * Scale();
}

bool TimeAxis::WithinLimits(TDateTime AStart, TDateTime AStop) {
    const double H = m_host.AxisPixelLenToDate(m_host.AxisScaleLen() / 2);
    return AStart >= m_minStart - H && AStop <= m_maxStop + H;
}

void TimeAxis::InitWindow(TDateTime AStart, TDateTime AStop) {
    m_start = AStart;
    m_stop = AStop;
    ChangePending = true;
}

void TimeAxis::SetStart(TDateTime X) {
    // Not a date: nothing to move to.
    if (X == m_start || std::isnan(X)) return;
    if (X < 0) X = 0;
    const double Span = VisibleSpan();
    const TDateTime Low = AddVisible(m_minStart, -m_host.AxisPixelLenToDate(m_host.AxisScaleLen() / 2));
    m_start = X > Low ? X : Low;
    // Neither end goes beyond the last date; a start pushed there leaves the window short or empty.
    if (!(m_start <= ScalerLastDate)) m_start = ScalerLastDate;
    m_stop = std::min(AddVisible(m_start, Span), ScalerLastDate);
    m_host.AxisRebuildMarks();
    ChangePending = true;
    m_host.AxisInvalidate();
}

void TimeAxis::SetStop(TDateTime X) {
    if (X == m_stop || std::isnan(X)) return;
    const TDateTime High = AddVisible(m_maxStop, m_host.AxisPixelLenToDate(m_host.AxisScaleLen() / 2));
    m_stop = X < High ? X : High;
    if (m_stop > ScalerLastDate) m_stop = ScalerLastDate;
    // Dates before 1899-12-30 are no window ends: a stop below it leaves the window empty or inverted.
    if (!(m_stop >= 0)) m_stop = 0;
    m_host.AxisRebuildMarks();
    ChangePending = true;
    RememberedScale = Scale();
    m_host.AxisInvalidate();
}

void TimeAxis::SetScale(double V) {
    if (std::isnan(V)) return;
    const TDateTime oldStop = m_stop, oldStart = m_start;
    SetStop(AddVisible(m_start, m_host.AxisScaleLen() * V));
    if (!(VisibleSpan() >= TenSeconds)) {
        SetStop(oldStop);
        SetStart(oldStart);
    }
    m_host.AxisRebuildMarks();
    ChangePending = true;
    m_host.AxisInvalidate();
}

void TimeAxis::ZoomAt(int Pixel, double NewScale, TDateTime ADate) {
    // No scale or no date to keep: refused like a window too short.
    if (!(NewScale > 0) || std::isnan(ADate)) return;
    const TDateTime OldStart = m_start;
    const double OldScale = Scale();
    const int len = m_host.AxisScaleLen();
    const double allowed = 2 * (m_maxStop - m_minStart);
    TDateTime NewStart;
    if (allowed >= len * NewScale) {
        NewStart = SkipHiddenForward(AddVisible(ADate, -Pixel * NewScale));
    } else {
        // The new window would be more than twice the allowed range.
        NewScale = len > 0 ? allowed / len : 0;
        NewStart = m_minStart - m_host.AxisPixelLenToDate(len / 4);
    }
    SetStart(NewStart);
    m_host.AxisSetScale(NewScale);
    const bool Limit = m_host.AxisLimitScaling(m_start, m_stop, Scale());
    if (Limit || !(VisibleSpan() >= TenSeconds)) {
        SetStart(OldStart);
        m_host.AxisSetScale(OldScale);
    }
}

void TimeAxis::SetHiddenDays(TkvHiddenDays V) {
    V &= 0x7F;
    // Hiding every day would leave no time at all.
    if (V == 0x7F) V = 0;
    m_hiddenDays = V;
    m_hiddenDayCount = std::popcount(static_cast<unsigned>(V));
    AfterHiddenTimeChange();
}

void TimeAxis::SetHiddenHours(TkvHiddenHours V) {
    V &= 0xFFFFFFu;
    if (V == 0xFFFFFFu) V = 0;
    m_hiddenHours = V;
    m_hiddenHourCount = std::popcount(V);
    for (int h = 0; h < 24; ++h)
        m_visibleHoursBefore[h + 1] =
            static_cast<uint8_t>(m_visibleHoursBefore[h] + (IsHiddenHour(h) ? 0 : 1));
    AfterHiddenTimeChange();
}

void TimeAxis::AfterHiddenTimeChange() {
    m_weekLengthDirty = true;
    // The span cache still holds the old visible span, so the marks are laid
    // out at the old scale and the end of the axis names the date that keeps it.
    m_host.AxisRebuildMarks();
    const TDateTime before = m_stop;
    SetStop(PixelToDate(m_host.AxisScaleLen()));
    if (m_stop == before) {
        // The end did not move; the span and the marks must still be measured anew.
        m_spanCacheValid = false;
        m_host.AxisRebuildMarks();
    }
    ChangePending = true;
    m_host.AxisInvalidate();
}

void TimeAxis::ApplyPendingResize() {
    if (ResizePending) {
        // A window that had no scale yet (no pixels at the last paint) keeps its dates.
        if (m_stop == StopAtLastPaint && RememberedScale > 0)
            SetStop(AddVisible(m_start, m_host.AxisScaleLen() * RememberedScale));
        else
            m_host.AxisRebuildMarks();
    }
    ResizePending = false;
    RememberedScale = Scale();
}

} // namespace kv
