// The item styles drawn on a white memory bitmap and probed pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gantt/TkvTimeDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/ImageList.h"

namespace kv::test {
namespace {

constexpr TColor kItem = 0x2050C0;

class TimeDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        bitmap = CreateBitmap(200, 80);
        dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        canvas = std::make_unique<TCanvas>(dc);
        Clear();
    }
    void Clear() {
        canvas->Brush().SetColor(clWhite);
        canvas->FillRect({0, 0, 200, 80});
    }
    void TearDown() override {
        canvas.reset();
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // The rows of column x in colour c.
    std::vector<int> RowsIn(int x, COLORREF c, int from = 0, int to = 80) const {
        std::vector<int> rows;
        for (int y = from; y < to; ++y)
            if (At(x, y) == c) rows.push_back(y);
        return rows;
    }
    bool ColumnIsWhite(int x) const { return RowsIn(x, clWhite).size() == 80; }

    HBITMAP bitmap = 0;
    HDC dc = 0;
    std::unique_ptr<TCanvas> canvas;
};

TEST_F(TimeDrawTest, NormalIsFilledAndFramedInBlack) {
    TkvTimeDraw::DrawNormal(*canvas, kItem, {10, 10, 60, 30});
    EXPECT_EQ(At(30, 20), kItem);
    for (TPoint p : {TPoint{10, 20}, {59, 20}, {30, 10}, {30, 29}})
        EXPECT_EQ(At(p.X, p.Y), clBlack) << p.X << "," << p.Y;
    EXPECT_EQ(At(60, 20), clWhite);
    EXPECT_EQ(At(30, 30), clWhite);
}

TEST_F(TimeDrawTest, SpanIsAFourPixelBarWithATriangleUnderEachEnd) {
    TkvTimeDraw::DrawSpan(*canvas, kItem, {10, 10, 70, 30}, 1);
    // The bar: rows 10..13, framed.
    EXPECT_EQ(RowsIn(40, clBlack), (std::vector{10, 13}));
    EXPECT_EQ(RowsIn(40, kItem), (std::vector{11, 12}));
    // The left triangle hangs from the bar around x 15 (10 + 5/2 + 3), the
    // right one around x 64 (65 + 5/2 - 3); both end in a tip two rows under
    // their box (rows 14..16), above which they widen a pixel per row.
    EXPECT_EQ(At(15, 15), kItem);
    EXPECT_EQ(At(64, 15), kItem);
    EXPECT_NE(At(15, 18), clWhite);
    EXPECT_EQ(At(15, 20), clWhite);
    EXPECT_EQ(At(12, 18), clWhite);
    EXPECT_NE(At(12, 15), clWhite);
    // Nothing below the bar between the ends, nothing below the tips.
    EXPECT_EQ(RowsIn(40, clWhite, 14, 80).size(), 66u);
    for (int x = 0; x < 200; ++x)
        EXPECT_EQ(RowsIn(x, clWhite, 20, 80).size(), 60u) << x;
}

TEST_F(TimeDrawTest, LineIsThreePixelsInAFrameFourHighAndEndBarsSpanTheBand) {
    struct Case {
        bool endBars;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        Clear();
        // A 20-pixel band: the middle is row 20.
        TkvTimeDraw::DrawLine(*canvas, kItem, {10, 10, 60, 30}, 1, c.endBars);
        // The frame covers rows 18..21, the line rows 19..21 inside it.
        EXPECT_EQ(RowsIn(30, clBlack), (std::vector{18, 21})) << c.endBars;
        EXPECT_EQ(RowsIn(30, kItem), (std::vector{19, 20})) << c.endBars;
        EXPECT_EQ(canvas->Pen().Width(), 1);
        std::vector<int> fullHeight;
        for (int y = 10; y < 30; ++y)
            fullHeight.push_back(y);
        for (int x : {10, 11, 58, 59})
            if (c.endBars)
                EXPECT_EQ(RowsIn(x, clBlack), fullHeight) << x;
            else
                EXPECT_EQ(RowsIn(x, clBlack, 10, 18).size(), 0u) << x;
    }
}

TEST_F(TimeDrawTest, WaveIsOneSinePeriodStartingAtItsFirstPoint) {
    // 80 wide, 20 high: points every 4 pixels from x 14, the crest at x 30
    // (row 30), the trough at x 70 (row 10).
    TkvTimeDraw::DrawWave(*canvas, kItem, {10, 10, 90, 30});
    for (int x = 0; x < 13; ++x)
        EXPECT_TRUE(ColumnIsWhite(x)) << x;
    EXPECT_FALSE(RowsIn(30, kItem).empty());
    EXPECT_GE(RowsIn(30, kItem).back(), 29);
    EXPECT_LE(RowsIn(70, kItem).front(), 11);
    EXPECT_FALSE(RowsIn(50, kItem, 18, 23).empty());
    EXPECT_EQ(canvas->Pen().Width(), 1);
}

TEST_F(TimeDrawTest, RombIsTheOutlineThroughTheMiddlesOfTheEdges) {
    TkvTimeDraw::DrawRomb(*canvas, kItem, {10, 10, 50, 30});
    for (TPoint p : {TPoint{10, 20}, {30, 10}, {50, 20}, {30, 30}})
        EXPECT_EQ(At(p.X, p.Y), kItem) << p.X << "," << p.Y;
    EXPECT_EQ(At(30, 20), clWhite);
    EXPECT_EQ(At(20, 20), clWhite);
    EXPECT_EQ(canvas->Pen().Width(), 1);
}

TEST_F(TimeDrawTest, ImageAtItsSizeOnScreenStretchedToASquareInPrintAndNothingWithoutOne) {
    ImageList images(8, 8);
    {
        HBITMAP b = CreateBitmap(8, 8);
        HDC bdc = CreateCompatibleDC(0);
        SelectObject(bdc, b);
        TCanvas c(bdc);
        c.Brush().SetColor(clRed);
        c.FillRect({0, 0, 8, 8});
        images.Add(GdiBitmap(cairo_surface_reference(GetBitmapSurface(b))), nullptr);
        DeleteDC(bdc);
        DeleteObject(b);
    }
    TkvTimeDraw::DrawImage(*canvas, &images, 0, false, {10, 10, 60, 30});
    EXPECT_EQ(At(11, 11), clRed);
    EXPECT_EQ(At(17, 17), clRed);
    EXPECT_EQ(At(19, 11), clWhite);
    TkvTimeDraw::DrawImage(*canvas, &images, 0, true, {100, 10, 150, 30});
    EXPECT_EQ(At(118, 28), clRed); // the square 100..120 x 10..30
    EXPECT_EQ(At(121, 15), clWhite);
    // No list, or an index it does not hold: the item shows no image and nothing fails.
    for (int index : {-1, 1, 1000}) {
        TkvTimeDraw::DrawImage(*canvas, &images, index, false, {10, 40, 60, 60});
        EXPECT_EQ(At(11, 41), clWhite) << index;
    }
    TkvTimeDraw::DrawImage(*canvas, nullptr, 0, false, {10, 40, 60, 60});
    EXPECT_EQ(At(11, 41), clWhite);
}

TEST_F(TimeDrawTest, PipeIsDarkestAtTwoThirdsOfItsHeight) {
    TkvTimeDraw::DrawPipe(*canvas, 0xC0C0C0, {10, 10, 60, 40});
    int darkest = -1, darkestValue = 1 << 30;
    for (int y = 10; y < 40; ++y) {
        COLORREF c = At(30, y);
        int value = GetRValue(c) + GetGValue(c) + GetBValue(c);
        if (value < darkestValue) darkest = y, darkestValue = value;
    }
    EXPECT_GE(darkest, 10 + 19);
    EXPECT_LE(darkest, 10 + 22);
    EXPECT_EQ(At(30, 9), clWhite);
    EXPECT_EQ(At(30, 40), clWhite);
}

TEST_F(TimeDrawTest, SelectHandlesAreFiveByFiveInTheCornersInTheirColour) {
    TkvTimeDraw::DrawSelectHandles(*canvas, clRed, {10, 10, 60, 30});
    for (TPoint p : {TPoint{10, 10}, {14, 14}, {55, 10}, {59, 14}, {10, 25}, {14, 29}, {55, 25}, {59, 29}})
        EXPECT_EQ(At(p.X, p.Y), clRed) << p.X << "," << p.Y;
    for (TPoint p : {TPoint{15, 10}, {10, 15}, {54, 14}, {30, 20}})
        EXPECT_EQ(At(p.X, p.Y), clWhite) << p.X << "," << p.Y;
}

TEST(TimeDrawCut, OnlyARectangleFromFarLeftToFarRightIsCut) {
    struct Case {
        TRect in, out;
    } cases[] = {
        {{-600, 0, 2100, 10}, {-500, 0, 2000, 10}},
        {{-600, 0, 1900, 10}, {-600, 0, 1900, 10}},
        {{-400, 0, 2100, 10}, {-400, 0, 2100, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TkvTimeDraw::CutLong(c.in), c.out) << c.in.Left << ".." << c.in.Right;
}

} // namespace
} // namespace kv::test
