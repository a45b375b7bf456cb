#pragma once
#include <cmath>
#include <cstdint>

namespace kv {

// Rounds to the nearest integer, halves to the even neighbour. Used for every
// conversion of a floating-point pixel or size to an integer. Values beyond
// the 64-bit range saturate instead of being undefined.
inline int64_t Round(double value) {
    // Below 2^51 in magnitude, adding and taking away 1.5 * 2^52 leaves an
    // integer rounded to nearest, halves to even, as nearbyint does in the
    // default rounding mode, without a library call.
    constexpr double Magic = 6755399441055744.0;
    if (std::fabs(value) < 2251799813685248.0) return static_cast<int64_t>((value + Magic) - Magic);
    double r = std::nearbyint(value); // the default rounding mode is to-nearest-even
    if (std::isnan(r)) return 0;
    if (r >= 9.2233720368547758e18) return INT64_MAX;
    if (r <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Round to a 32-bit pixel, saturating.
inline int32_t RoundPixel(double value) {
    int64_t r = Round(value);
    if (r > INT32_MAX) return INT32_MAX;
    if (r < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(r);
}

} // namespace kv
