/*
 * Does every sum in 64 bits and saturates only the final 32-bit results, so no intermediate step
 * can wrap.
 */
#include "gantt/GantGeometry.h"

#include <algorithm>

namespace kv::GantGeometry {

int32_t Saturate(int64_t Value) {
    return static_cast<int32_t>(std::clamp<int64_t>(Value, -PixelLimit, PixelLimit));
}

void HorizontalExtent(int32_t StartPixel, int32_t StopPixel, int32_t FixedSize, int32_t& Left, int32_t& Right) {
    if (FixedSize < 1) {
        Left = Saturate(StartPixel);
        Right = Saturate(StopPixel);
        return;
    }
    // E.g. StartPixel 100, FixedSize 7: Left 97, Right 104; the stop pixel is ignored.
    int64_t left = int64_t{StartPixel} - FixedSize / 2;
    Left = Saturate(left);
    Right = Saturate(left + FixedSize);
}

int LaneOf(int LaneCount, bool ByLayer, int32_t SubCol, std::optional<int32_t> LayerLane) {
    if (LaneCount <= 1) return -1;
    int64_t lane;
    if (ByLayer) {
        // Layers beyond the table have no lane: they keep the whole band.
        if (!LayerLane) return -1;
        lane = *LayerLane;
    } else {
        if (SubCol == 0) return -1;
        lane = int64_t{SubCol} - 1;
    }
    // E.g. SubCol 5 among 3 lanes gives lane 4, held to 2; a negative SubCol gives lane 0.
    return static_cast<int>(std::clamp<int64_t>(lane, 0, LaneCount - 1));
}

void VerticalBand(int32_t RowTop, int32_t RowBottom, int LaneCount, int Lane, int32_t& Top, int32_t& Bottom) {
    int64_t top = int64_t{RowTop} + 1;
    int64_t bottom = int64_t{RowBottom} - 1;
    if (Lane >= 0 && LaneCount > 1) {
        // Integer division: RowTop 0, RowBottom 33 with 3 lanes gives top 1, bottom 32, h 10, so
        // lane 2 spans 21 to 31 and pixel 32 stays unused.
        int64_t h = (bottom - top) / LaneCount;
        bottom = top + (Lane + 1) * h;
        top = top + Lane * h;
    }
    Top = Saturate(top);
    Bottom = Saturate(bottom);
}

TRect ItemBox(int32_t Left, int32_t Right, int32_t BandTop, int32_t BandBottom, int64_t TopInset,
              int64_t BottomInset) {
    int64_t top = int64_t{BandTop} + TopInset;
    int64_t bottom = std::max<int64_t>(int64_t{BandBottom} - BottomInset, top);
    // E.g. Left 10, Right 12 gives right 15.
    int64_t right = int64_t{Right} - Left < MinItemWidth ? int64_t{Left} + MinItemWidth : Right;
    return {Saturate(Left), Saturate(top), Saturate(right), Saturate(bottom)};
}

} // namespace kv::GantGeometry
