#pragma once
// One drag outline: a selected item's rectangle when the drag began.
#include <cstdint>

#include "platform/gdi/Geometry.h"

namespace kv {

class TkvDataEntity_GantTime;

struct TDrawRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    // Not owned; nil once the item has left the chart.
    TkvDataEntity_GantTime* Item = nullptr;

    TRect Rect() const { return {Left, Top, Right, Bottom}; }
};

} // namespace kv
