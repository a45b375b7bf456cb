#pragma once
#include <cmath>
#include <cstdint>

namespace kv {

// Rounds to the nearest integer, halves to the even neighbour. Used for every
// conversion of a floating-point pixel or size to an integer. Values beyond
// the 64-bit range saturate instead of being undefined.
inline int64_t Round(double value) {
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
