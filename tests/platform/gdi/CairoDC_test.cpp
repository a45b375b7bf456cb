/*
 * Checks that the Cairo-backed drawing functions follow GDI's pixel rules. Each test draws through
 * handle-level calls on a fresh MemoryCanvas, whose untouched pixels the tests expect to read as
 * kWhite, and then inspects the result with Pixel, Count, Ink and Pixels. Lines and rectangles are
 * tested as end-exclusive. The tests also cover pen styles, raster mixes that undo themselves when
 * repeated, pattern brushes tiled from the device origin, clipping kept in device coordinates and
 * blits. The last group covers DCs laid over an external cairo surface, either as one rectangle or
 * as a union of rectangles.
 */
#include "platform/gdi/CairoDC.h"

#include <gtest/gtest.h>

#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

TEST(CairoDC, FillRectCoversExactlyItsPixels) {
    MemoryCanvas c(20, 20);
    HBRUSH red = CreateSolidBrush(clRed);
    FillRect(c.dc, {0, 0, 10, 10}, red);
    // The rectangle is half-open, so {0,0,10,10} covers columns and rows 0 to 9, which is 10 * 10
    // = 100 pixels, and the ink box has the same exclusive right and bottom.
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 100);
    EXPECT_EQ(c.Ink(), (TRect{0, 0, 10, 10}));
    DeleteObject(red);
}

// The default pen draws from the current position up to, but not including, the end point.
TEST(CairoDC, LineToLeavesOutItsEndPoint) {
    MemoryCanvas c(20, 20);
    MoveToEx(c.dc, 2, 5);
    LineTo(c.dc, 12, 5);
    // From x 2 to x 12 the line paints 2 through 11, so 12 - 2 = 10 black pixels.
    EXPECT_EQ(c.Count(kBlack), 10);
    EXPECT_EQ(c.Pixel(2, 5), kBlack);
    EXPECT_EQ(c.Pixel(11, 5), kBlack);
    EXPECT_EQ(c.Pixel(12, 5), kWhite);

    MemoryCanvas dot(20, 20);
    MoveToEx(dot.dc, 7, 7);
    // With the end point excluded, a line that starts and ends at the same point has nothing left
    // to paint.
    LineTo(dot.dc, 7, 7);
    EXPECT_EQ(dot.CountOther(kWhite), 0) << "a line from P to P draws nothing";
}

TEST(CairoDC, LinesCoverOnePixelPerMajorStepInEveryDirection) {
    struct Case {
        TPoint from, to;
        int pixels;
    };
    // The expected count is the larger of |dx| and |dy|, one pixel per step along the major axis,
    // with the end pixel left out. For example, (10,10) to (19,13) gives 9 and (10,10) to (7,0)
    // gives 10. Every end point lies inside the 21 by 21 canvas.
    const Case cases[] = {
        {{10, 10}, {20, 10}, 10}, {{10, 10}, {0, 10}, 10}, {{10, 10}, {10, 18}, 8}, {{10, 10}, {10, 2}, 8},
        {{10, 10}, {16, 16}, 6},  {{10, 10}, {4, 16}, 6},  {{10, 10}, {19, 13}, 9}, {{10, 10}, {7, 0}, 10},
    };
    for (const Case& k : cases) {
        MemoryCanvas c(21, 21);
        MoveToEx(c.dc, k.from.X, k.from.Y);
        LineTo(c.dc, k.to.X, k.to.Y);
        EXPECT_EQ(c.Count(kBlack), k.pixels) << k.to.X << "," << k.to.Y;
        EXPECT_EQ(c.Pixel(k.from.X, k.from.Y), kBlack);
        EXPECT_EQ(c.Pixel(k.to.X, k.to.Y), kWhite);
        TPoint pos;
        // LineTo leaves the current position at its end point, which lets a second LineTo continue
        // the path.
        GetCurrentPositionEx(c.dc, &pos);
        EXPECT_EQ(pos, k.to);
    }
}

TEST(CairoDC, DottedPenAlternatesPixelsAcrossSegments) {
    MemoryCanvas c(30, 10);
    // TRANSPARENT leaves the gaps of the dotted pattern untouched, so they stay white.
    SetBkMode(c.dc, TRANSPARENT);
    HPEN dot = CreatePen(PS_DOT, 1, clBlack);
    SelectObject(c.dc, dot);
    MoveToEx(c.dc, 0, 2);
    // The first segment paints x 0 to 8, with dots at 0, 2, 4, 6 and 8. The second segment starts
    // at 9, and pixel 9 can only stay white if the pattern carries on from there instead of
    // restarting.
    LineTo(c.dc, 9, 2);
    LineTo(c.dc, 20, 2); // continues the pattern where the first segment stopped
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(c.Pixel(x, 2), x % 2 == 0 ? kBlack : kWhite) << x;
    EXPECT_EQ(c.Pixel(20, 2), kWhite);

    // In opaque mode the gaps take the background colour.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, clRed);
    MoveToEx(c.dc, 0, 5);
    // Dots fall on the even x and gaps on the odd x, and the gaps now take the red background
    // colour.
    LineTo(c.dc, 6, 5);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(c.Pixel(x, 5), x % 2 == 0 ? kBlack : RGB(255, 0, 0)) << x;
    DeleteObject(dot);
}

TEST(CairoDC, RectangleFrameAndInteriorExcludeRightAndBottom) {
    MemoryCanvas c(20, 20);
    HBRUSH blue = CreateSolidBrush(clBlue);
    SelectObject(c.dc, blue);
    Rectangle(c.dc, 2, 3, 8, 10);
    EXPECT_EQ(c.Ink(), (TRect{2, 3, 8, 10}));
    // The pen frame spans x 2 to 7 and y 3 to 9. The top and bottom rows have 6 pixels each, and
    // the side columns have 5 pixels each between those rows, so the frame has 2*6 + 2*5 = 22
    // pixels.
    EXPECT_EQ(c.Count(kBlack), 2 * 6 + 2 * 5);
    // The brush fills the inside: columns 3 to 6 by rows 4 to 8, which is 4 * 5 = 20 pixels.
    EXPECT_EQ(c.Count(RGB(0, 0, 255)), 4 * 5);

    // Without a pen the interior is one pixel short on the right and bottom.
    MemoryCanvas n(20, 20);
    SelectObject(n.dc, blue);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    Rectangle(n.dc, 2, 3, 8, 10);
    // Without a frame, the fill covers x 2 to 6 and y 3 to 8, which gives the ink box {2,3,7,9}.
    EXPECT_EQ(n.Ink(), (TRect{2, 3, 7, 9}));
    DeleteObject(blue);
}

TEST(CairoDC, WidePenFrameIsCentredOnTheOutline) {
    MemoryCanvas c(30, 30);
    HPEN wide = CreatePen(PS_SOLID, 3, clBlack);
    SelectObject(c.dc, wide);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 10, 10, 20, 20);
    // A 3-pixel pen centres on the one-pixel outline at 10 to 19, adding one pixel on each side.
    // That gives 9 to 20, which is the ink box {9,9,21,21}.
    EXPECT_EQ(c.Ink(), (TRect{9, 9, 21, 21}));
    // The frame's inner edge is at 11, and the null brush leaves 12 onwards white.
    EXPECT_EQ(c.Pixel(12, 12), kWhite);
    EXPECT_EQ(c.Pixel(11, 11), kBlack);
    DeleteObject(wide);
}

TEST(CairoDC, FocusRectAndNotPolygonUndoThemselves) {
    MemoryCanvas c(40, 40);
    HBRUSH stripes = CreateSolidBrush(RGB(10, 200, 30));
    // A green half and one fuchsia pixel make the background uneven, so the tests check inversion
    // against more than one colour.
    FillRect(c.dc, {0, 0, 20, 40}, stripes);
    SetPixel(c.dc, 25, 25, clFuchsia);
    const auto before = c.Pixels();

    DrawFocusRect(c.dc, {3, 4, 33, 21});
    EXPECT_NE(c.Pixels(), before);
    // Dotted: neighbours along an edge differ.
    EXPECT_NE(c.Pixel(3, 4) == before[4 * 40 + 3], c.Pixel(4, 4) == before[4 * 40 + 4]);
    DrawFocusRect(c.dc, {3, 4, 33, 21});
    EXPECT_EQ(c.Pixels(), before);

    // R2_NOT inverts the destination whatever the pen and brush colours are. Drawing the
    // self-crossing star twice must therefore restore both its fill and its outline.
    SetROP2(c.dc, R2_NOT);
    SelectObject(c.dc, stripes);
    const TPoint star[] = {{5, 2}, {35, 30}, {2, 20}, {38, 8}, {12, 37}};
    Polygon(c.dc, star, 5);
    EXPECT_NE(c.Pixels(), before);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.Pixels(), before);

    // The same holds for the other shapes, wide and styled pens and XOR.
    SetROP2(c.dc, R2_XORPEN);
    HPEN wide = CreatePen(PS_SOLID, 4, clRed);
    HPEN dot = CreatePen(PS_DOT, 1, clBlue);
    for (HPEN pen : {wide, dot}) {
        SelectObject(c.dc, pen);
        // Each shape is drawn once per pass, so after two passes every shape has been applied
        // twice before the snapshot comparison for that pen.
        for (int pass = 0; pass < 2; ++pass) {
            Ellipse(c.dc, 3, 5, 31, 27);
            RoundRect(c.dc, 4, 4, 36, 30, 12, 9);
            Rectangle(c.dc, 6, 6, 30, 33);
            MoveToEx(c.dc, 1, 1);
            LineTo(c.dc, 37, 23);
            const TPoint zigzag[] = {{0, 39}, {20, 0}, {20, 39}, {39, 0}};
            Polyline(c.dc, zigzag, 4);
            // PATINVERT XORs the selected brush, which is stripes from the star step, into the
            // destination.
            PatBlt(c.dc, 2, 2, 17, 9, PATINVERT);
        }
        EXPECT_EQ(c.Pixels(), before);
    }
    // The created pens are swapped out for a stock pen before they are deleted.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
    DeleteObject(dot);
    DeleteObject(stripes);
}

TEST(CairoDC, PatternBrushIsTiledFromTheDeviceOrigin) {
    const COLORREF tile[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
    HBITMAP bits = CreateBitmap(2, 2, tile);
    HBRUSH checker = CreatePatternBrush(bits);
    DeleteObject(bits); // the brush keeps its own copy

    // The origins include offsets of odd parity and a negative one.
    for (TPoint origin : {TPoint{0, 0}, TPoint{1, 0}, TPoint{3, 7}, TPoint{-5, 2}}) {
        MemoryCanvas c(16, 16);
        SetViewportOrgEx(c.dc, origin.X, origin.Y);
        // Offsetting by minus the origin makes the fill cover device pixels 0 to 15 whatever the
        // viewport origin is.
        FillRect(c.dc, TRect{0, 0, 16, 16}.Offset(-origin.X, -origin.Y), checker);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(c.Pixel(x, y), (x + y) % 2 == 0 ? kBlack : kWhite)
                    << origin.X << " " << x << "," << y;
    }
    DeleteObject(checker);
}

TEST(CairoDC, APatternWiderThanTwoRunsOnAcrossSpansOfAnyStartAndLength) {
    const COLORREF tile[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                             RGB(9, 9, 9),   RGB(8, 8, 8),   RGB(7, 7, 7)};
    HBITMAP bits = CreateBitmap(3, 2, tile);
    HBRUSH brush = CreatePatternBrush(bits);
    DeleteObject(bits);
    // The rectangles start at tile columns 2, 1, 1 and 2 and are 1, 7, 29 and 2 pixels wide, so
    // the spans start partway into the tile and cross its edges.
    for (TRect r : {TRect{5, 1, 6, 3}, TRect{4, 2, 11, 5}, TRect{1, 0, 30, 9}, TRect{2, 3, 4, 4}}) {
        MemoryCanvas c(32, 12);
        FillRect(c.dc, r, brush);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                // The tile is read row-major. For example, x 5, y 1 gives index (1)*3 + 2 = 5,
                // which is RGB(7,7,7).
                ASSERT_EQ(c.Pixel(x, y), inside ? tile[(y % 2) * 3 + x % 3] : kWhite)
                    << r.Left << ".." << r.Right << " at " << x << "," << y;
            }
    }
    DeleteObject(brush);
}

TEST(CairoDC, ClipRegionStopsEveryPrimitive) {
    MemoryCanvas c(60, 40);
    HRGN clip = CreateRectRgn(10, 10, 30, 25);
    // The clip covers device columns 10 to 29 and rows 10 to 24.
    SelectClipRgn(c.dc, clip);
    HBRUSH red = CreateSolidBrush(clRed);
    SelectObject(c.dc, red);
    FillRect(c.dc, {0, 0, 60, 40}, red);
    EXPECT_EQ(c.Ink(), (TRect{10, 10, 30, 25}));

    MemoryCanvas d(60, 40);
    SelectClipRgn(d.dc, clip);
    // With origin (5,5), logical (-5,-5) maps to device (0,0), so every primitive below would
    // reach the corner of the bitmap if the clip were not there.
    SetViewportOrgEx(d.dc, 5, 5); // the clip stays in device coordinates
    SelectObject(d.dc, red);
    MoveToEx(d.dc, -5, -5);
    LineTo(d.dc, 55, 35);
    Rectangle(d.dc, -5, -5, 50, 30);
    Ellipse(d.dc, 0, 0, 50, 30);
    const TPoint tri[] = {{-5, -5}, {50, 0}, {0, 30}};
    Polygon(d.dc, tri, 3);
    PatBlt(d.dc, -5, -5, 60, 40, PATINVERT);
    DrawFocusRect(d.dc, {-4, -4, 50, 30});
    // Logical (0,0) is device (5,5), which lies outside the clip, so nothing is set there.
    SetPixel(d.dc, 0, 0, clBlue);
    // A 30-pixel font makes the glyphs larger than the 20 by 15 clip, so text has to be clipped as
    // well.
    HFONT big = CreateFontIndirect(LOGFONT{.lfHeight = -30});
    SelectObject(d.dc, big);
    TextOut(d.dc, -5, -5, "WWWWWWWW");
    TRect box{-5, -5, 55, 35};
    DrawText(d.dc, "MMMM MMMM MMMM", box, DT_WORDBREAK);
    // At least one pixel changed, so the bounds checks below cannot pass just because nothing was
    // drawn.
    EXPECT_GT(d.CountOther(kWhite), 0);
    TRect ink = d.Ink();
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Right, 30);
    EXPECT_LE(ink.Bottom, 25);
    // GetPixel uses the same logical-to-device mapping and refuses to read outside the clip.
    EXPECT_EQ(GetPixel(d.dc, 0, 0), CLR_INVALID) << "outside the clip";

    // Removing the clip frees the whole bitmap again.
    SelectClipRgn(d.dc, 0);
    SetViewportOrgEx(d.dc, 0, 0);
    SetPixel(d.dc, 0, 0, clBlue);
    EXPECT_EQ(d.Pixel(0, 0), RGB(0, 0, 255));
    DeleteObject(big);
    DeleteObject(clip);
    DeleteObject(red);
}

TEST(CairoDC, EllipseStaysInsideItsBoxAndIsSymmetric) {
    MemoryCanvas c(30, 30);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // The box is columns 5 to 14 and rows 5 to 24, and the outline must stay within it.
    Ellipse(c.dc, 5, 5, 15, 25);
    EXPECT_EQ(c.Ink(), (TRect{5, 5, 15, 25}));
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 15; ++x)
            EXPECT_EQ(c.Pixel(x, y), c.Pixel(19 - x, y)) << x << "," << y;
    EXPECT_EQ(c.Pixel(10, 15), kWhite) << "a null brush leaves the inside alone";
}

TEST(CairoDC, RoundRectRoundsOnlyItsCorners) {
    MemoryCanvas c(40, 30);
    HBRUSH yellow = CreateSolidBrush(clYellow);
    SelectObject(c.dc, yellow);
    // The corner ellipse is 10 by 8.
    RoundRect(c.dc, 5, 5, 35, 25, 10, 8);
    EXPECT_EQ(c.Ink(), (TRect{5, 5, 35, 25}));
    EXPECT_EQ(c.Pixel(5, 5), kWhite) << "the corner is cut";
    EXPECT_EQ(c.Pixel(20, 5), kBlack) << "the straight top edge";
    EXPECT_EQ(c.Pixel(5, 15), kBlack);
    EXPECT_EQ(c.Pixel(20, 15), RGB(255, 255, 0));
    // No rounding is a Rectangle; full rounding is an Ellipse.
    MemoryCanvas square(40, 30), rectangle(40, 30), round(40, 30), ellipse(40, 30);
    SelectObject(square.dc, yellow);
    SelectObject(rectangle.dc, yellow);
    SelectObject(round.dc, yellow);
    SelectObject(ellipse.dc, yellow);
    // A zero corner size must match Rectangle pixel for pixel.
    RoundRect(square.dc, 5, 5, 35, 25, 0, 0);
    Rectangle(rectangle.dc, 5, 5, 35, 25);
    // A corner size of 30 by 20 equals the whole box (35 - 5 by 25 - 5), so the result must match
    // Ellipse.
    RoundRect(round.dc, 5, 5, 35, 25, 30, 20);
    Ellipse(ellipse.dc, 5, 5, 35, 25);
    EXPECT_EQ(square.Pixels(), rectangle.Pixels());
    EXPECT_EQ(round.Pixels(), ellipse.Pixels());
    DeleteObject(yellow);
}

TEST(CairoDC, BitBltAndStretchBltCopyPixels) {
    MemoryCanvas source(8, 8), target(40, 40);
    SetPixel(source.dc, 0, 0, clRed);
    SetPixel(source.dc, 7, 7, clBlue);
    // The source is white except its corners (0,0) and (7,7), which land on (10,10) and (17,17).
    BitBlt(target.dc, 10, 10, 8, 8, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(target.Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(target.Pixel(17, 17), RGB(0, 0, 255));
    // The ink box covers the full 8 by 8 block only because the two coloured source pixels sit at
    // opposite corners.
    EXPECT_EQ(target.Ink(), (TRect{10, 10, 18, 18}));

    // Stretching 8 to 16 doubles each pixel. Source (0,0) fills 20 to 21, source (1,1), which is
    // white, lands on 22, and source (7,7) fills 34 to 35.
    StretchBlt(target.dc, 20, 20, 16, 16, source.dc, 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(target.Pixel(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(target.Pixel(21, 21), RGB(255, 0, 0));
    EXPECT_EQ(target.Pixel(22, 22), kWhite);
    EXPECT_EQ(target.Pixel(35, 35), RGB(0, 0, 255));
    EXPECT_EQ(target.Pixel(34, 34), RGB(0, 0, 255));

    // A degenerate stretch draws nothing and breaks nothing after it.
    SetStretchBltMode(target.dc, HALFTONE);
    // A zero width draws nothing.
    StretchBlt(target.dc, 0, 0, 0, 5, source.dc, 0, 0, 8, 8, SRCCOPY);
    StretchBlt(target.dc, 0, 30, 4, 4, source.dc, 0, 0, 8, 8, SRCCOPY);
    // The 8 to 4 shrink in HALFTONE mode must leave the target pixel non-white, given the red
    // corner pixel of the source.
    EXPECT_NE(target.Pixel(0, 30), kWhite);
    SetStretchBltMode(target.dc, COLORONCOLOR);

    // Negative widths mirror: x 15 with width -16 covers 15 down to 0.
    MemoryCanvas mirrored(16, 8);
    // The mirrored copy still doubles in x. Source (0,0) lands on x 15 and 14, and source (7,7)
    // lands on x 0 to 1 in row 7, because the height is not scaled.
    StretchBlt(mirrored.dc, 15, 0, -16, 8, source.dc, 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(mirrored.Pixel(15, 0), RGB(255, 0, 0));
    EXPECT_EQ(mirrored.Pixel(14, 0), RGB(255, 0, 0));
    EXPECT_EQ(mirrored.Pixel(0, 7), RGB(0, 0, 255));

    // A copy within one bitmap that overlaps itself reads the pixels before the copy.
    MemoryCanvas self(10, 1);
    for (int x = 0; x < 10; ++x)
        SetPixel(self.dc, x, 0, static_cast<TColor>(RGB(x * 20, 0, 0)));
    // Columns 0 to 7 are copied onto 2 to 9. Reading from pixels that had already been overwritten
    // would repeat the first two values down the row instead of giving (x - 2) * 20.
    BitBlt(self.dc, 2, 0, 8, 1, self.dc, 0, 0, SRCCOPY);
    for (int x = 2; x < 10; ++x)
        EXPECT_EQ(self.Pixel(x, 0), RGB((x - 2) * 20, 0, 0));

    // SRCINVERT twice restores.
    const auto before = target.Pixels();
    // SRCINVERT XORs the source into the target, so a second identical blit cancels the first.
    BitBlt(target.dc, 5, 5, 8, 8, source.dc, 0, 0, SRCINVERT);
    BitBlt(target.dc, 5, 5, 8, 8, source.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(target.Pixels(), before);
}

TEST(CairoDC, SurfaceDCDrawsInsideItsRegionOfASharedSurface) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 80);
    // The DC is placed at surface offset (30,20) with a 40 by 30 region, so DC (0,0) is surface
    // (30,20).
    HDC dc = CreateSurfaceDC(surface, {30, 20}, {0, 0, 40, 30});
    cairo_surface_destroy(surface); // the DC holds its own reference
    HBRUSH red = CreateSolidBrush(clRed);
    // The oversized fill is clipped to the region, which is surface columns 30 to 69 and rows 20
    // to 49.
    FillRect(dc, {-100, -100, 200, 200}, red);
    TRect box;
    GetClipBox(dc, box);
    EXPECT_EQ(box, (TRect{0, 0, 40, 30}));
    SetPixel(dc, 0, 0, clBlue);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    // x 40 lies just past the region's width of 40.
    EXPECT_EQ(GetPixel(dc, 40, 0), CLR_INVALID);

    // Moved over the whole surface, the DC finds its earlier drawing in place.
    SetSurfaceDCRegion(dc, {0, 0}, {0, 0, 100, 80});
    int red_pixels = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            red_pixels += GetPixel(dc, x, y) == RGB(255, 0, 0);
    // The 40 * 30 = 1200 filled pixels minus the single blue one give 1199.
    EXPECT_EQ(red_pixels, 40 * 30 - 1);
    EXPECT_EQ(GetPixel(dc, 30, 20), RGB(0, 0, 255));
    DeleteDC(dc);
    DeleteObject(red);
}

TEST(CairoDC, SurfaceRegionDCDrawsOnlyIntoItsParts) {
    // An L-shaped visible region: the window's area minus a sibling above it
    // at the bottom right, given as overlapping rectangles.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
    // The first two parts overlap in {0,0,20,20}, and the third lies inside the first. The union
    // is 800 + 800 - 400 = 1200 pixels.
    const std::vector<TRect> parts = {{0, 0, 40, 20}, {0, 0, 20, 40}, {10, 10, 30, 15}};
    // DC (0,0) is surface (10,10).
    HDC dc = CreateSurfaceRegionDC(surface, {10, 10}, parts);
    HBRUSH white = CreateSolidBrush(clWhite);
    FillRect(dc, {-10, -10, 50, 50}, white);
    auto inside = [&](int x, int y) {
        for (const TRect& p : parts)
            if (p.Contains({x, y})) return true;
        return false;
    };
    int whites = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // The loop covers the whole surface, so DC coordinates run from -10 to 49. Pixels
            // outside the union must not read white.
            bool white_pixel = GetPixel(dc, x - 10, y - 10) == RGB(255, 255, 255);
            EXPECT_EQ(white_pixel, inside(x - 10, y - 10)) << x << "," << y;
            whites += white_pixel;
        }
    EXPECT_EQ(whites, 40 * 20 + 20 * 20);
    TRect box;
    GetClipBox(dc, box);
    // The clip box is the bounding box of the union.
    EXPECT_EQ(box, (TRect{0, 0, 40, 40}));

    // Everything drawn twice in XOR comes back, text aside, even across the overlaps.
    std::vector<COLORREF> before;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            before.push_back(GetPixel(dc, x, y));
    SetROP2(dc, R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        Rectangle(dc, 5, 5, 35, 35);
        MoveToEx(dc, 0, 0);
        LineTo(dc, 39, 39);
        DrawFocusRect(dc, {2, 2, 38, 38});
        const TPoint tri[] = {{0, 39}, {39, 0}, {20, 20}};
        Polygon(dc, tri, 3);
    }
    std::vector<COLORREF> after;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            after.push_back(GetPixel(dc, x, y));
    EXPECT_EQ(after, before);

    // Text stays inside the region too.
    SetROP2(dc, R2_COPYPEN);
    SetTextColor(dc, clRed);
    SetBkMode(dc, TRANSPARENT);
    LOGFONT log;
    log.lfHeight = -30;
    HFONT big = CreateFontIndirect(log);
    SelectObject(dc, big);
    TextOut(dc, 0, 10, "WWW");
    cairo_surface_flush(surface);
    // The ARGB32 surface starts zeroed and is read directly, after the flush has completed pending
    // drawing. Any non-zero pixel outside the union means text leaked out.
    auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    // The stride is in bytes, so dividing by 4 gives it in 32-bit pixels.
    int stride = cairo_image_surface_get_stride(surface) / 4, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (!inside(x - 10, y - 10)) outside += data[y * stride + x] != 0;
    EXPECT_EQ(outside, 0);
    EXPECT_THROW(CreateSurfaceRegionDC(nullptr, {}, parts), EInvalidArgument);

    DeleteDC(dc);
    DeleteObject(white);
    DeleteObject(big);
    cairo_surface_destroy(surface);
}

TEST(CairoDC, EveryMixCombinesPenAndDestinationBitwise) {
    // In the red channel, 0xF0 against 0xAA already gives the pen and destination bit pairs (1,1),
    // (1,0), (0,1) and (0,0). Each of the 16 mixes therefore yields a different expected value.
    const COLORREF P = RGB(0xF0, 0xCC, 0x0F), D = RGB(0xAA, 0x3C, 0x55);
    struct Case {
        int rop2;
        COLORREF expected;
    };
    const Case cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(P | D) & 0xFFFFFF},
        {R2_MASKNOTPEN, ~P & D & 0xFFFFFF},
        {R2_NOTCOPYPEN, ~P & 0xFFFFFF},
        {R2_MASKPENNOT, P & ~D & 0xFFFFFF},
        {R2_NOT, ~D & 0xFFFFFF},
        {R2_XORPEN, P ^ D},
        {R2_NOTMASKPEN, ~(P & D) & 0xFFFFFF},
        {R2_MASKPEN, P & D},
        {R2_NOTXORPEN, ~(P ^ D) & 0xFFFFFF},
        {R2_NOP, D},
        {R2_MERGENOTPEN, (~P | D) & 0xFFFFFF},
        {R2_COPYPEN, P},
        {R2_MERGEPENNOT, (P | ~D) & 0xFFFFFF},
        {R2_MERGEPEN, P | D},
        {R2_WHITE, 0xFFFFFF},
    };
    MemoryCanvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, static_cast<TColor>(P));
    SelectObject(c.dc, pen);
    for (const Case& k : cases) {
        // The destination is reset before each mix because the previous case overwrote it.
        SetPixel(c.dc, 1, 1, static_cast<TColor>(D));
        SetROP2(c.dc, k.rop2);
        MoveToEx(c.dc, 1, 1);
        // The end point is excluded, so this line touches only (1,1).
        LineTo(c.dc, 2, 1);
        EXPECT_EQ(c.Pixel(1, 1), k.expected) << "mix " << k.rop2;
    }
    DeleteObject(pen);
}
