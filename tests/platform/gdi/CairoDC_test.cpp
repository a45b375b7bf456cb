#include "platform/gdi/CairoDC.h"

#include <gtest/gtest.h>

#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

TEST(CairoDC, FillRectCoversExactlyItsPixels) {
    MemoryCanvas c(20, 20);
    HBRUSH red = CreateSolidBrush(clRed);
    FillRect(c.dc, {0, 0, 10, 10}, red);
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 100);
    EXPECT_EQ(c.Ink(), (TRect{0, 0, 10, 10}));
    DeleteObject(red);
}

TEST(CairoDC, LineToLeavesOutItsEndPoint) {
    MemoryCanvas c(20, 20);
    MoveToEx(c.dc, 2, 5);
    LineTo(c.dc, 12, 5);
    EXPECT_EQ(c.Count(kBlack), 10);
    EXPECT_EQ(c.Pixel(2, 5), kBlack);
    EXPECT_EQ(c.Pixel(11, 5), kBlack);
    EXPECT_EQ(c.Pixel(12, 5), kWhite);

    MemoryCanvas dot(20, 20);
    MoveToEx(dot.dc, 7, 7);
    LineTo(dot.dc, 7, 7);
    EXPECT_EQ(dot.CountOther(kWhite), 0) << "a line from P to P draws nothing";
}
