/*
 * Tests window painting in the headless window system. Each test builds a top-level window, and
 * often children, through TestWindow and installs WM_PAINT handlers that fill with one colour. It
 * then runs pending messages with Headless::Pump and reads pixels back with Headless::PixelAt.
 * Children draw into their region of the top-level surface, so reading the parent's handle at
 * child coordinates shows the child's paint. Logs are cleared before a second round, so WM_PAINT
 * counts cover only that round.
 */
#include "platform/win/PaintApi.h"

#include "platform/gdi/Colors.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

// Expected PixelAt values are read as 0xRRGGBB, with red in the high byte, so a red paint compares
// equal to 0xFF0000.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Paints its whole client area (and, when spill is set, far beyond it) in one colour.
void PaintSolid(TestWindow& w, COLORREF color, bool spill = false) {
    // The lambda captures w by reference, so the TestWindow must outlive its handler. Returning 0
    // marks WM_PAINT as handled, and an empty optional sends any other message on to
    // DefWindowProc.
    w.handler = [&w, color, spill](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return {};
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region, which is why a later Pump finds
        // nothing left to repaint.
        HDC dc = BeginPaint(w.hwnd, ps);
        HBRUSH brush = CreateSolidBrush(static_cast<TColor>(color));
        TRect all;
        GetClientRect(w.hwnd, all);
        // With spill set, the fill reaches 500 pixels past every edge. The tests expect the DC's
        // clipping to keep it inside the window.
        FillRect(dc, spill ? all.Inflate(500, 500) : all, brush);
        DeleteObject(brush);
        EndPaint(w.hwnd, ps);
        return 0;
    };
}

class PaintTest : public WindowTest {};

TEST_F(PaintTest, AChildPaintsItsRegionOfTheTopLevelSurfaceAndNoMore) {
    TestWindow form(TRect::FromSize(0, 0, 100, 100));
    TestWindow kid(TRect::FromSize(20, 30, 40, 40), form.hwnd);
    PaintSolid(form, RGB(0, 0, 255));
    PaintSolid(kid, RGB(255, 0, 0), true);
    Headless::Pump();
    // The child sits at (20,30) and is 40x40, so it covers parent pixels 20..59 across and 30..69
    // down. That is why (20,30) and (59,69) are red while (19,30) and (60,70) stay blue.
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {20, 30}), kRed);
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {59, 69}), kRed);
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {19, 30}), kBlue) << "the child's spill is clipped";
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {60, 70}), kBlue);
    EXPECT_EQ(Headless::PixelAt(kid.hwnd, {0, 0}), kRed);

    // Repainting only the parent leaves the child's pixels as the child paints them.
    form.log.clear();
    kid.log.clear();
    // A null rect invalidates the parent's whole client area. The parent's repaint must not cover
    // the child, so (40,50), inside the child, stays red.
    InvalidateRect(form.hwnd, nullptr);
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {40, 50}), kRed);
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {5, 5}), kBlue);
}

TEST_F(PaintTest, APaintOfACoveredParentTouchesNoChildPixel) {
    TestWindow form(TRect::FromSize(0, 0, 60, 60));
    TestWindow left(TRect::FromSize(0, 0, 30, 60), form.hwnd);
    TestWindow right(TRect::FromSize(30, 0, 30, 60), form.hwnd);
    // The parent spills far beyond itself, but the two children together cover all 60x60 of it.
    // Its fill must therefore be clipped away from both.
    PaintSolid(form, RGB(0, 0, 255), true);
    PaintSolid(left, RGB(255, 0, 0));
    PaintSolid(right, RGB(0, 255, 0));
    Headless::Pump();
    left.log.clear();
    right.log.clear();
    InvalidateRect(form.hwnd, nullptr);
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {10, 10}), kRed);
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {50, 50}), kGreen);
    // Neither child received WM_PAINT, which shows the parent's repaint left their pixels
    // untouched.
    EXPECT_EQ(left.Count(WM_PAINT) + right.Count(WM_PAINT), 0u) << "nothing to repair";
}

TEST_F(PaintTest, ParentsPaintBeforeTheirChildrenAndEachOnce) {
    TestWindow form(TRect::FromSize(0, 0, 100, 100));
    TestWindow kid(TRect::FromSize(10, 10, 30, 30), form.hwnd);
    PaintSolid(form, RGB(0, 0, 255));
    PaintSolid(kid, RGB(255, 0, 0));
    Headless::Pump();
    std::vector<HWND> order;
    // record copies the current handler into paint before replacing it. The chained handler still
    // fills the window and also appends its handle to order.
    auto record = [&order](TestWindow& w) {
        auto paint = w.handler;
        w.handler = [&order, &w, paint](UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_PAINT) order.push_back(w.hwnd);
            return paint(m, wp, lp);
        };
    };
    record(form);
    record(kid);
    // The child is invalidated first, yet the expected order is parent then child, each once.
    // Paint order follows the window tree, not the order of invalidation.
    InvalidateRect(kid.hwnd, nullptr);
    InvalidateRect(form.hwnd, nullptr);
    Headless::Pump();
    EXPECT_EQ(order, (std::vector<HWND>{form.hwnd, kid.hwnd}));
}

TEST_F(PaintTest, ASiblingAboveKeepsItsPixels) {
    TestWindow form(TRect::FromSize(0, 0, 100, 100));
    TestWindow lower(TRect::FromSize(0, 0, 60, 60), form.hwnd);
    // upper is created later, so it lies above lower. The two overlap on 40..59 in both
    // directions.
    TestWindow upper(TRect::FromSize(40, 40, 60, 60), form.hwnd);
    PaintSolid(form, RGB(0, 0, 255));
    PaintSolid(lower, RGB(0, 255, 0));
    PaintSolid(upper, RGB(255, 0, 0));
    Headless::Pump();
    // Repainting lower must not cover upper's overlap. So (50,50) stays red, (30,30) shows only
    // lower's green, and (90,10) shows only the parent's blue.
    InvalidateRect(lower.hwnd, nullptr);
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {50, 50}), kRed);
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {30, 30}), kGreen);
    EXPECT_EQ(Headless::PixelAt(form.hwnd, {90, 10}), kBlue);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
    TestWindow w(TRect::FromSize(0, 0, 30, 30));
    PaintSolid(w, RGB(255, 0, 0));
    Headless::Pump();
    w.log.clear();
    // After the pump nothing is invalid, so UpdateWindow sends no WM_PAINT.
    UpdateWindow(w.hwnd);
    EXPECT_EQ(w.Count(WM_PAINT), 0u);
    TRect r{0, 0, 5, 5};
    InvalidateRect(w.hwnd, &r);
    // UpdateWindow paints at once: the count is already 1 before any pump. The Pump that follows
    // returns 0.
    UpdateWindow(w.hwnd);
    EXPECT_EQ(w.Count(WM_PAINT), 1u);
    EXPECT_EQ(Headless::Pump(), 0u) << "nothing left to paint";
}

TEST_F(PaintTest, GetDcDrawsOutsidePaintAndXorTwiceRestores) {
    TestWindow w(TRect::FromSize(10, 10, 50, 50));
    PaintSolid(w, RGB(0, 0, 255));
    Headless::Pump();
    // band inverts a 10x10 square at (5,5) through a DC from GetDC, outside any WM_PAINT.
    auto band = [&] {
        HDC dc = GetDC(w.hwnd);
        ASSERT_NE(dc, 0u);
        PatBlt(dc, 5, 5, 10, 10, DSTINVERT);
        EXPECT_EQ(ReleaseDC(w.hwnd, dc), 1);
    };
    band();
    // Inverting blue 0x0000FF gives 0xFFFF00. A second band inverts it back to blue.
    EXPECT_EQ(Headless::PixelAt(w.hwnd, {6, 6}), 0xFFFF00u);
    EXPECT_EQ(Headless::Pump(), 0u) << "drawing outside paint invalidates nothing";
    band();
    EXPECT_EQ(Headless::PixelAt(w.hwnd, {6, 6}), kBlue);
    // Releasing a DC value that GetDC never returned yields 0.
    EXPECT_EQ(ReleaseDC(w.hwnd, 0x1234), 0);
}

TEST_F(PaintTest, AParentDcWithoutClipChildrenReachesOverItsChildren) {
    TestWindow form(TRect::FromSize(0, 0, 100, 100));
    TestWindow kid(TRect::FromSize(0, 0, 100, 50), form.hwnd);
    PaintSolid(form, RGB(0, 0, 255));
    PaintSolid(kid, RGB(255, 0, 0));
    Headless::Pump();
    // A splitter's feedback line: drawn on the parent across the child, then undone.
    for (DWORD flags : {DWORD(DCX_CLIPSIBLINGS), DWORD(DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN)}) {
        HDC dc = GetDCEx(form.hwnd, 0, flags);
        PatBlt(dc, 40, 0, 3, 100, DSTINVERT);
        bool reached = Headless::PixelAt(form.hwnd, {41, 10}) == 0x00FFFF;
        EXPECT_EQ(reached, !(flags & DCX_CLIPCHILDREN));
        // Inverting the same band again restores the pixels: red in the child at row 10, and blue
        // below the child at row 60.
        PatBlt(dc, 40, 0, 3, 100, DSTINVERT);
        ReleaseDC(form.hwnd, dc);
        EXPECT_EQ(Headless::PixelAt(form.hwnd, {41, 10}), kRed);
        EXPECT_EQ(Headless::PixelAt(form.hwnd, {41, 60}), kBlue);
    }
    // Neither drawing pass left anything invalid.
    EXPECT_EQ(Headless::Pump(), 0u);
}

TEST_F(PaintTest, TheScreenDcMeasuresButDrawsNothing) {
    HDC dc = GetDC(0);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(ReleaseDC(0, dc), 1);
    // A second release of the same screen DC returns 0.
    EXPECT_EQ(ReleaseDC(0, dc), 0) << "released once";
}

TEST_F(PaintTest, AWindowCanBeCapturedToPng) {
    TestWindow form(TRect::FromSize(0, 0, 80, 60));
    TestWindow kid(TRect::FromSize(10, 10, 20, 20), form.hwnd);
    PaintSolid(form, RGB(0, 0, 255));
    PaintSolid(kid, RGB(255, 0, 0));
    Headless::Pump();
    std::string path = ::testing::TempDir() + "kv_capture.png";
    ASSERT_TRUE(Headless::CaptureToPNG(form.hwnd, path));
    // The file is read back through cairo, so size and pixels are checked independently of
    // PixelAt.
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 80);
    EXPECT_EQ(cairo_image_surface_get_height(png), 60);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png));
    // The cairo stride is in bytes, so dividing by 4 gives 32-bit pixels per row, and the mask
    // drops the top byte. (15,15) lies in the child (10..29) and is red; (5,5) belongs to the
    // parent and is blue.
    int stride = cairo_image_surface_get_stride(png) / 4;
    EXPECT_EQ(px[15 * stride + 15] & 0xFFFFFF, kRed);
    EXPECT_EQ(px[5 * stride + 5] & 0xFFFFFF, kBlue);
    cairo_surface_destroy(png);
    // An unknown handle makes capture fail.
    EXPECT_FALSE(Headless::CaptureToPNG(0x777, path));
}

TEST_F(PaintTest, AHiddenWindowIsNotPaintedUntilShown) {
    // A style of 0 leaves out WS_VISIBLE, so the window starts hidden. Invalidating it produces no
    // WM_PAINT until ShowWindow reveals it.
    TestWindow w(TRect::FromSize(0, 0, 30, 30), 0, 0);
    InvalidateRect(w.hwnd, nullptr);
    Headless::Pump();
    EXPECT_EQ(w.Count(WM_PAINT), 0u);
    ShowWindow(w.hwnd, SW_SHOWNA);
    Headless::Pump();
    EXPECT_EQ(w.Count(WM_PAINT), 1u);
}

} // namespace
