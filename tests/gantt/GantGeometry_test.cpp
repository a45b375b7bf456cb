// The arithmetic of item rectangles, on plain numbers.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "gantt/GantGeometry.h"

namespace kv::test {
namespace G = GantGeometry;

// One horizontal case: the item's start and stop pixels and its FixedSize go in, and left and
// right are the edges the rectangle is expected to end up with.
struct SpanCase {
    const char* name;
    int32_t start, stop, fixedSize;
    int32_t left, right;
};

TEST(GantGeometry, HorizontalExtentAndTheMinimumWidth) {
    // A FixedSize centres a box of that width on the start and ignores the stop. For example, 10
    // gives 100 - 5 = 95 to 105, while 9 halves down to 4 and gives 96 to 105. No box comes out
    // narrower than 5 pixels.
    const SpanCase cases[] = {
        {"start equals stop: 5 wide", 100, 100, 0, 100, 105},
        {"plain span", 40, 90, 0, 40, 90},
        {"FixedSize 10 centred on the start", 100, 400, 10, 95, 105},
        {"FixedSize 9 rounds the half down", 100, 400, 9, 96, 105},
        {"FixedSize 1 still 5 wide", 100, 400, 1, 100, 105},
        {"start at the 32-bit limit stays far right", INT32_MAX, INT32_MAX, 0, G::PixelLimit, G::PixelLimit},
        {"huge FixedSize does not wrap", 100, 100, INT32_MAX, 100 - INT32_MAX / 2, G::PixelLimit},
        {"far left start stays far left, 5 wide", INT32_MIN, 0, 20, -G::PixelLimit, -G::PixelLimit + 5},
    };
    for (const SpanCase& c : cases) {
        int32_t left, right;
        // Both steps run in turn, on a 20..40 band with no insets, so each expected edge is
        // checked after HorizontalExtent and ItemBox together, including any clamp to PixelLimit.
        G::HorizontalExtent(c.start, c.stop, c.fixedSize, left, right);
        TRect r = G::ItemBox(left, right, 20, 40, 0, 0);
        EXPECT_EQ(r.Left, c.left) << c.name;
        EXPECT_EQ(r.Right, c.right) << c.name;
        EXPECT_GE(r.Width(), 0) << c.name;
    }
}

// One lane case: the lane count, whether lanes come from the layer table, the item's SubCol, the
// table's lane for its layer (empty when the layer has none), and the expected band.
struct BandCase {
    const char* name;
    int lanes;
    bool byLayer;
    int32_t subCol;
    std::optional<int32_t> layerLane;
    int32_t top, bottom;
};

// A SubCol or table lane out of range is pulled to the first or last lane. SubCol 0, no lanes, one
// lane, or a layer without an entry keeps the whole band. With 6-pixel lanes, lane 3 ends at 38,
// and 38..40 is left unused.
TEST(GantGeometry, LanesStayInsideTheRow) {
    // The row's line runs from 19 to 41: its band is 20..40, 6 pixels a lane of 3.
    const BandCase cases[] = {
        {"SubCol 1", 3, false, 1, {}, 20, 26},
        {"SubCol 2", 3, false, 2, {}, 26, 32},
        {"SubCol 3", 3, false, 3, {}, 32, 38},
        {"SubCol 0 keeps the whole band", 3, false, 0, {}, 20, 40},
        {"SubCol 5 of 3 stays in the last lane", 3, false, 5, {}, 32, 38},
        {"SubCol -1 while recomputing stays in the first lane", 3, false, -1, {}, 20, 26},
        {"no lanes", 0, false, 2, {}, 20, 40},
        {"one lane is no split", 1, false, 2, {}, 20, 40},
        {"by layer: the table's lane", 3, true, 0, 1, 26, 32},
        {"by layer: an entry out of range stays in the last lane", 3, true, 0, 9, 32, 38},
        {"by layer: a negative entry stays in the first lane", 3, true, 0, -4, 20, 26},
        {"by layer: a layer without an entry keeps the whole band", 3, true, 0, {}, 20, 40},
    };
    for (const BandCase& c : cases) {
        // The lane is chosen first and only then placed in the row's band, so LaneOf's clamping
        // and VerticalBand's split are tested together.
        int lane = G::LaneOf(c.lanes, c.byLayer, c.subCol, c.layerLane);
        int32_t top, bottom;
        G::VerticalBand(19, 41, c.lanes, lane, top, bottom);
        EXPECT_EQ(top, c.top) << c.name;
        EXPECT_EQ(bottom, c.bottom) << c.name;
    }
}

TEST(GantGeometry, InsetsNeverTurnTheItemUpsideDown) {
    struct Case {
        const char* name;
        int64_t topInset, bottomInset;
        int32_t top, bottom;
    } cases[] = {
        {"3 and 3 on a 4-pixel band", 3, 3, 23, 23},
        {"no insets", 0, 0, 20, 24},
        {"a huge top inset saturates", INT32_MAX, 0, G::PixelLimit, G::PixelLimit},
        {"a huge bottom inset", 0, INT32_MAX, 20, 20},
        {"negative insets grow the item", -2, -2, 18, 26},
    };
    for (const Case& c : cases) {
        TRect r = G::ItemBox(10, 50, 20, 24, c.topInset, c.bottomInset);
        EXPECT_EQ(r.Top, c.top) << c.name;
        EXPECT_EQ(r.Bottom, c.bottom) << c.name;
        EXPECT_GE(r.Height(), 0) << c.name;
    }
}

} // namespace kv::test
