#pragma once
// TDateTime: days since 1899-12-30, the time of day as the fraction.

namespace kv {

using TDateTime = double;

// 1970-01-01 as a TDateTime.
constexpr TDateTime UnixDateDelta = 25569.0;

} // namespace kv
