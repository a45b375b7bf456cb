// The handle-level interface: object lifetime, bad input, DC state.
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

// Every invented value must raise EInvalidHandle instead of being used. That includes 0, all bits
// set and a live handle of the wrong kind.
TEST(Gdi, BadHandlesAreRefusedNeverFollowed) {
    HDC dc = CreateCompatibleDC(0);
    HPEN pen = CreatePen(PS_SOLID, 1, clRed);
    const HGDIOBJ invented[] = {0u, 1u, 0xFFFFFFFFu, 12345u, pen /* a pen is not a DC */};
    for (HGDIOBJ bad : invented) {
        EXPECT_THROW(LineTo(bad, 1, 1), EInvalidHandle) << bad;
        EXPECT_THROW(FillRect(dc, {0, 0, 1, 1}, bad), EInvalidHandle) << bad;
    }
    EXPECT_THROW(SelectObject(dc, dc), EInvalidHandle) << "a DC is not a drawing object";
    EXPECT_TRUE(DeleteObject(pen));
    // A second delete of the same handle returns false.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_THROW(SelectObject(dc, pen), EInvalidHandle) << "stale after deletion";
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_THROW(Rectangle(dc, 0, 0, 2, 2), EInvalidHandle);
    // Stock objects refuse deletion and keep their handle.
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    EXPECT_NE(GetStockObject(BLACK_PEN), 0u);
}

TEST(Gdi, DeletingASelectedObjectLeavesTheDCUsable) {
    MemoryCanvas c(10, 10);
    HBRUSH red = CreateSolidBrush(clRed);
    SelectObject(c.dc, red);
    DeleteObject(red);
    // The brush was deleted while selected, yet the DC still paints with its red.
    Rectangle(c.dc, 0, 0, 5, 5);
    EXPECT_EQ(c.Pixel(2, 2), RGB(255, 0, 0));
}

TEST(Gdi, BadSizesAndArgumentsAreErrors) {
    EXPECT_THROW(CreateBitmap(-1, 5), EInvalidArgument);
    // 100000 * 100000 is 10^10 pixels, so the request is refused instead of attempted.
    EXPECT_THROW(CreateBitmap(100000, 100000), EInvalidArgument);
    EXPECT_THROW(CreatePen(PS_SOLID, -2, clRed), EInvalidArgument);
    EXPECT_THROW(CreatePen(42, 1, clRed), EInvalidArgument);
    EXPECT_THROW(CreateBrushIndirect(LOGBRUSH{77, 0, 0, 0}), EInvalidArgument);
    EXPECT_THROW(CreateHatchBrush(99, clRed), EInvalidArgument);
    EXPECT_THROW(CreatePatternBrush(0), EInvalidHandle);
    EXPECT_THROW(CreateSurfaceDC(nullptr, {}, {}), EInvalidArgument);
    HDC dc = CreateCompatibleDC(0);
    EXPECT_THROW(SetROP2(dc, 99), EInvalidArgument);
    EXPECT_THROW(SetBkMode(dc, 7), EInvalidArgument);
    EXPECT_THROW(Polygon(dc, nullptr, 3), EInvalidArgument);
    EXPECT_THROW(Polyline(dc, nullptr, -1), EInvalidArgument);
    EXPECT_THROW(PatBlt(dc, 0, 0, 1, 1, 0x12345678), EInvalidArgument);
    // A count of zero returns false even with a null pointer. A null pointer with a positive or
    // negative count throws.
    EXPECT_FALSE(Polygon(dc, nullptr, 0));
    EXPECT_THROW(SetSurfaceDCRegion(dc, {}, {}), EInvalidArgument) << "a memory DC has no surface region";
    // A 0 by 0 bitmap can be selected and drawn on without effect, but it cannot be saved.
    HBITMAP empty = CreateBitmap(0, 0);
    EXPECT_NO_THROW(SelectObject(dc, empty));
    EXPECT_NO_THROW(Rectangle(dc, 0, 0, 10, 10)) << "drawing on an empty bitmap draws nothing";
    EXPECT_THROW(SaveBitmapPNG(empty, "/tmp/never.png"), EInvalidArgument);
    DeleteDC(dc);
    DeleteObject(empty);
}

TEST(Gdi, HugeCoordinatesAreClippedNotWalked) {
    MemoryCanvas c(50, 50);
    MoveToEx(c.dc, -2000000000, 25);
    // From -2000000000 to 2000000000 the line spans 4000000000 pixels, beyond INT_MAX
    // (2147483647). It must be clipped to the 50 visible pixels instead of being stepped through.
    LineTo(c.dc, 2000000000, 25);
    EXPECT_EQ(c.Count(kBlack), 50);
    MoveToEx(c.dc, -2000000000, -2000000000);
    LineTo(c.dc, 2000000000, 2000000000);
    Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000);
    const TPoint far[] = {{-2000000000, 0}, {2000000000, 10}, {0, 2000000000}};
    Polygon(c.dc, far, 3);
    // These calls pass simply by returning without a crash or hang.
    SUCCEED();
}

TEST(Gdi, SaveAndRestoreBringBackTheState) {
    HDC dc = CreateCompatibleDC(0);
    HPEN red = CreatePen(PS_SOLID, 1, clRed);
    HRGN clip = CreateRectRgn(1, 2, 3, 4);
    // SaveDC returns the new depth, starting at 1.
    int depth = SaveDC(dc);
    EXPECT_EQ(depth, 1);
    SelectObject(dc, red);
    SetTextColor(dc, clBlue);
    SetViewportOrgEx(dc, 7, 8);
    SelectClipRgn(dc, clip);
    SetROP2(dc, R2_XORPEN);
    EXPECT_EQ(SaveDC(dc), 2);
    SetROP2(dc, R2_NOT);
    // RestoreDC(-1) pops only the most recent level, bringing back R2_XORPEN.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    // Restoring to level 1 brings back the defaults from before the first save: R2_COPYPEN, black
    // text, origin (0,0), no clip and no pen selected.
    EXPECT_TRUE(RestoreDC(dc, depth));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    TPoint origin;
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin, (TPoint{0, 0}));
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    EXPECT_EQ(GetCurrentObject(dc, kHandleKindPen), 0u);
    // Restoring level 1 also removed it, so it cannot be restored again.
    EXPECT_FALSE(RestoreDC(dc, 1)) << "that level is gone";
    EXPECT_FALSE(RestoreDC(dc, 0));
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(clip);
}

TEST(Gdi, ClipRegionsIntersectAndReportInDeviceCoordinates) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateBitmap(100, 100);
    SelectObject(dc, b);
    HRGN region = CreateRectRgn(10, 10, 60, 60);
    EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
    // The DC took a copy of the region, so changing the original does not affect the clip.
    SetRectRgn(region, 0, 0, 1, 1); // the DC holds a copy
    SetViewportOrgEx(dc, 5, 5);
    // Logical {20,0,100,30} plus the origin (5,5) is device {25,5,105,35}. Intersected with
    // {10,10,60,60}, that gives {25,10,60,35}.
    EXPECT_EQ(IntersectClipRect(dc, 20, 0, 100, 30), SIMPLEREGION);
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, current), 1);
    TRect box;
    GetRgnBox(current, box);
    EXPECT_EQ(box, (TRect{25, 10, 60, 35}));
    GetClipBox(dc, box);
    // Subtracting the origin gives {20,5,55,30}.
    EXPECT_EQ(box, (TRect{20, 5, 55, 30})) << "the clip box is logical";
    // Logical {0,0,1,1} is device {5,5,6,6}, which misses the clip entirely.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1, 1), NULLREGION);
    SelectClipRgn(dc, 0);
    GetClipBox(dc, box);
    // With no clip, the clip box is the 100 by 100 bitmap shifted by minus the origin.
    EXPECT_EQ(box, (TRect{-5, -5, 95, 95}));
    DeleteDC(dc);
    DeleteObject(b);
    DeleteObject(region);
    DeleteObject(current);
}

TEST(Gdi, SaveBitmapPNGWritesWhatWasDrawn) {
    MemoryCanvas c(12, 7);
    SetPixel(c.dc, 3, 4, clRed);
    // The process id in the name keeps concurrent test runs from sharing the file.
    auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-saved.png");
    SaveBitmapPNG(c.bitmap, path.string());
    HBITMAP loaded = LoadBitmapPNG(path.string());
    BITMAP info;
    ASSERT_TRUE(GetObject(loaded, info));
    EXPECT_EQ(info.bmWidth, 12);
    EXPECT_EQ(info.bmHeight, 7);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, loaded);
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    DeleteDC(dc);
    DeleteObject(loaded);
    std::filesystem::remove(path);
    // Once the file is removed, loading it throws. Saving into a directory that does not exist
    // throws as well.
    EXPECT_THROW(LoadBitmapPNG(path.string()), Exception);
    EXPECT_THROW(SaveBitmapPNG(c.bitmap, "/nonexistent-dir/x.png"), Exception);
}

TEST(Gdi, NullDCMeasuresButDrawsNothing) {
    HDC dc = CreateNullDC();
    EXPECT_NO_THROW(Rectangle(dc, 0, 0, 10, 10));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    TSize size;
    // Text can still be measured on a null DC.
    GetTextExtentPoint32(dc, "abc", size);
    EXPECT_GT(size.cx, 0);
    DeleteDC(dc);
}

TEST(Gdi, HugeSizesAndTextPositionsSaturate) {
    MemoryCanvas c(30, 30);
    HBRUSH red = CreateSolidBrush(clRed);
    SelectObject(c.dc, red);
    // 10 + 2147483647 would exceed int, yet the fill ends at the canvas edge.
    PatBlt(c.dc, 10, 10, 2147483647, 2147483647, PATCOPY);
    EXPECT_EQ(c.Ink(), (TRect{10, 10, 30, 30}));
    TextOut(c.dc, 2147483000, -2147483000, "far away");
    // The width of this rectangle, 2 * 2147483647, does not fit in an int.
    TRect r{-2147483647, -2147483647, 2147483647, 2147483647};
    DrawText(c.dc, "everywhere", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    TRect calc{2147483000, 0, 2147483647, 0};
    DrawText(c.dc, "wide", calc, DT_CALCRECT);
    // The computed rectangle must not wrap its Right edge below Left.
    EXPECT_GE(calc.Right, calc.Left);
    DeleteObject(red);
}
