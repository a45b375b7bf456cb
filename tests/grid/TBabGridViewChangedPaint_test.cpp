// A screen paint after the view only scrolled, moved its focus or changed
// its selection moves the rows that only moved and draws the rest: its
// image must be the one a whole paint gives, pixel for pixel.
#include <cairo.h>

#include "grid/TBabGridView_Custom.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/VirtualKeys.h"
#include "tests/grid/GridViewFixture.h"

namespace kv::test {
namespace {

class GridChangedPaintTest : public GridViewTest {
protected:
    void SetUp() override {
        GridViewTest::SetUp();
        Fill(6, 1000);
        Focus();
        view->Root().SetFocusedCell(Cell(1, 1));
        Headless::Pump();
    }
    // The buffer's pixels, as a host reading its DC would see them.
    std::vector<uint32_t> Image() {
        const int w = view->Width(), h = view->Height();
        HBITMAP bitmap = CreateBitmap(w, h);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, w, h, view->DrawCanvas().Handle(), 0, 0, SRCCOPY);
        cairo_surface_t* surface = GetBitmapSurface(bitmap);
        cairo_surface_flush(surface);
        const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            pixels.insert(pixels.end(), data + y * stride, data + y * stride + w);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return pixels;
    }
    // The first pixel where the image differs from a whole paint; a note of it.
    std::string DifferenceFromWholePaint() {
        const std::vector<uint32_t> changed = Image();
        view->Invalidate();
        Headless::Pump();
        const std::vector<uint32_t> whole = Image();
        for (size_t i = 0; i < whole.size(); ++i)
            if (changed[i] != whole[i])
                return "pixel (" + std::to_string(i % view->Width()) + ", " +
                       std::to_string(i / view->Width()) + ")";
        return "";
    }
    // Marks a pixel of the buffer that a paint of everything would clear.
    void Mark(int x, int y) {
        HDC dc = view->DrawCanvas().Handle();
        SetPixel(dc, x, y, TColor(0xFF00FF));
    }
    bool Marked(int x, int y) { return GetPixel(view->DrawCanvas().Handle(), x, y) == 0xFF00FFu; }
};

TEST_F(GridChangedPaintTest, ScrollingByKeysGivesTheImageOfAWholePaint) {
    struct Case {
        const char* what;
        UINT key;
        bool shift;
        int steps;
    };
    const Case cases[] = {
        {"down past the last row, one row a step", VK_DOWN, false, 20},
        {"up past the first row", VK_UP, false, 25},
        {"down with a growing selection", VK_DOWN, true, 16},
        {"sideways on the same row", VK_RIGHT, false, 3},
        {"a page at a time", VK_NEXT, false, 3},
    };
    for (const Case& c : cases) {
        for (int step = 1; step <= c.steps; ++step) {
            if (c.shift) Headless::KeyDown(VK_SHIFT);
            Key(c.key);
            if (c.shift) Headless::KeyUp(VK_SHIFT);
            Headless::Pump();
            // Two changed paints in a row before each comparison: the
            // second builds on what the first left.
            if (step % 2 == 0) {
                ASSERT_EQ(DifferenceFromWholePaint(), "") << c.what << ", step " << step;
            }
        }
    }
}

TEST_F(GridChangedPaintTest, RowsThatOnlyMovedAreMovedNotDrawnAgain) {
    TBabGridCellForViewer& root = view->Root();
    // The focus on the last whole row: each Down scrolls by one row of 20 pixels.
    root.SetFocusedCell(Cell(1, root.VisibleRowCount - 1));
    Headless::Pump();
    const HDC buffer = view->DrawCanvas().Handle();
    Mark(330, 105); // inside a row far from the focus
    Key(VK_DOWN);
    EXPECT_TRUE(Marked(330, 85)) << "moved up with its row";
    EXPECT_EQ(view->DrawCanvas().Handle(), buffer) << "hosts keep drawing from the same DC";
    Mark(330, 105);
    view->Invalidate();
    Headless::Pump();
    EXPECT_FALSE(Marked(330, 105)) << "any other request paints everything";
}

TEST_F(GridChangedPaintTest, ATextChangedWithoutARequestShowsAtTheNextScroll) {
    TBabGridCellForViewer& root = view->Root();
    root.SetFocusedCell(Cell(1, root.VisibleRowCount - 1));
    Headless::Pump();
    // The row that will stand at the top of the moved rows after one step.
    SetText(3, root.TopRow() + 4, "changed");
    Key(VK_DOWN);
    EXPECT_EQ(DifferenceFromWholePaint(), "");
}

TEST_F(GridChangedPaintTest, MergedRunsArePaintedWhole) {
    view->group = [](TBabCell* above, TBabCell* cell) {
        return above->ColIndex() == 2 && cell->ColIndex() == 2;
    };
    view->Invalidate();
    Headless::Pump();
    TBabGridCellForViewer& root = view->Root();
    root.SetFocusedCell(Cell(1, root.VisibleRowCount - 1));
    Headless::Pump();
    for (int step = 0; step < 4; ++step) {
        Key(VK_DOWN);
        ASSERT_EQ(DifferenceFromWholePaint(), "") << "step " << step;
    }
}

} // namespace
} // namespace kv::test
