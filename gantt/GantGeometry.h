#pragma once
// The arithmetic that turns a time item into pixels, apart from the rows and
// the control so that every rule can be checked on plain numbers. Every
// result saturates at the 32-bit pixel range: an item far out, or with a huge
// size or inset, stays far out instead of wrapping into view.
#include <cstdint>
#include <optional>

#include "platform/gdi/Geometry.h"

namespace kv {

namespace GantGeometry {

// An item is never narrower than this.
constexpr int MinItemWidth = 5;
constexpr int32_t PixelLimit = 0x3FFFFFFF;
// The layers the lane table has an entry for.
constexpr int LaneTableSize = 10;

int32_t Saturate(int64_t Value);

// Left and right of an item from the pixels of its start and stop; a
// FixedSize of 1 or more centres that many pixels on the start.
void HorizontalExtent(int32_t StartPixel, int32_t StopPixel, int32_t FixedSize, int32_t& Left, int32_t& Right);

// The lane (from 0) an item takes among LaneCount lanes, or -1 for the whole
// band. ByLayer places it by LayerLane (the table's entry for its layer;
// none for a layer beyond the table), otherwise by SubCol (0: the whole band). The lane
// is held inside the row whatever the inputs.
int LaneOf(int LaneCount, bool ByLayer, int32_t SubCol, std::optional<int32_t> LayerLane);

// The band of lane Lane (-1: all of it) of a row whose line runs from
// RowTop to RowBottom; the row's edge lines are left out.
void VerticalBand(int32_t RowTop, int32_t RowBottom, int LaneCount, int Lane, int32_t& Top, int32_t& Bottom);

// The item's rectangle from its extents and insets (already scaled); the
// bottom never rises above the top, and the width is at least MinItemWidth.
TRect ItemBox(int32_t Left, int32_t Right, int32_t BandTop, int32_t BandBottom, int64_t TopInset,
              int64_t BottomInset);

} // namespace GantGeometry

} // namespace kv
