#include "paint/TSnapHandler.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kv {

bool TSnapHandler::IsSnapStep(TDateTime Snap) {
    return std::isfinite(Snap) && Snap > 0;
}

TDateTime TSnapHandler::SnapToGrid(TDateTime Value, TDateTime Step) {
    if (!IsSnapStep(Step) || !std::isfinite(Value)) return Value;
    const double day = std::trunc(Value);
    const double offset = Value - day;
    // Times are whole milliseconds, and so are the usual steps; counting in
    // milliseconds keeps an exact half a half (08:07:30 on a 5-minute grid
    // would otherwise land a hair below it and always round down).
    const double stepMs = Step * MSecsPerDay;
    const double wholeStepMs = std::nearbyint(stepMs);
    if (wholeStepMs >= 1 && wholeStepMs < 1e15 && std::abs(stepMs - wholeStepMs) < 1e-3) {
        const auto s = static_cast<int64_t>(wholeStepMs);
        const auto t = static_cast<int64_t>(std::nearbyint(offset * MSecsPerDay));
        int64_t q = t / s;
        const int64_t twiceRest = 2 * std::llabs(t % s);
        if (twiceRest > s || (twiceRest == s && q % 2 != 0)) q += t < 0 ? -1 : 1;
        return day + static_cast<double>(q * s) / MSecsPerDay;
    }
    const double steps = std::nearbyint(offset / Step); // halves to even, as Round
    // A step so fine that a day holds more of them than a double can count
    // leaves the time where it is.
    if (!std::isfinite(steps)) return Value;
    return day + Step * steps;
}

TDateTime TSnapHandler::EffectiveSnap(TDateTime Snap) const {
    if (!IsSnapStep(Snap)) return Snap;
    const double coarse = Snap * std::nearbyint(PixelSpan / Snap);
    return std::isfinite(coarse) && coarse > Snap ? coarse : Snap;
}

void TSnapHandler::SnapRange(TDateTime& Start, TDateTime& Stop) const {
    if (LengthSnapONOFF) Stop = SnapToGrid(Stop, EffectiveSnap(LengthSnap));
    if (StartSnapONOFF) Start = SnapToGrid(Start, EffectiveSnap(StartSnap));
}

void TSnapHandler::SnapMove(TDateTime& Start, TDateTime& Stop) const {
    const TDateTime length = Stop - Start;
    SnapRange(Start, Stop);
    if (!LengthSnapOnMoveONOFF) Stop = Start + length;
}

void TSnapHandler::SnapDays(TDateTime& Start, TDateTime& Stop, TDateTime OldStart, TDateTime OldStop) const {
    const TDateTime startShift = Start - OldStart;
    const TDateTime stopShift = Stop - OldStop;
    if (std::abs(startShift) > 0.5 && std::abs(stopShift) > 0.5) {
        Start = OldStart + std::nearbyint(startShift);
        Stop = OldStop + std::nearbyint(stopShift);
    }
}

} // namespace kv
