// Sub-grids in the view, icons, and the host's own drawing of a cell.
#include "grid/TBabGridView_Custom.h"
#include "platform/gdi/Gdi.h"
#include "tests/grid/GridViewFixture.h"

namespace kv::test {
namespace {

// Fixture whose root grid holds a 2 x 2 sub-grid in column 1 of each row with index 1 or more; row
// 0 stays an ordinary cell.
class SubGridViewTest : public GridViewTest {
protected:
    // The kind callback is installed before Fill so the cells Fill creates in column 1 are already
    // grid cells. OnVirtualLoad fills the sub-grids of root rows loaded later, and the loop fills
    // the rows loaded now, indexes 1 up to VirtualBefore + LoadedCount - 1.
    void SetUp() override {
        GridViewTest::SetUp();
        // Column 1 of every data row holds a grid of 2 x 2 cells.
        view->Root().OnGetCellKind =
            TOnGetCellKind::Closure([](TBabGridCell* grid, TAxisContentItem* col, TAxisContentItem* row) {
                return grid->Parent == nullptr && col->Index() == 1 && row->Index() >= 1 ? 1 : 0;
            });
        Fill(3, 50);
        view->OnVirtualLoad =
            TOnVirtualLoad::Closure([this](TBabGridCell* grid, TAxisContentItem* item, bool isRow) {
                // Only loads of the root grid (no Parent) fill a sub-grid; loads inside a sub-grid
                // are ignored.
                if (isRow && !grid->Parent) FillSub(item->Index());
            });
        TAxisContentList& rows = view->Root().YAxis();
        for (int r = 1; r < rows.VirtualBefore + rows.LoadedCount(); ++r)
            FillSub(r);
        Headless::Pump();
    }
    // The cast holds only where the kind callback returned 1, that is for rows 1 and up.
    TBabGridCell* Sub(int row) { return static_cast<TBabGridCell*>(Cell(1, row)); }
    // Each call appends two columns and two rows, so a second call on the same row would grow the
    // sub-grid again; texts are "a" in column 0 and "b" in column 1.
    void FillSub(int row) {
        TBabGridCell* sub = Sub(row);
        for (int i = 0; i < 2; ++i) {
            sub->XAxis().Add();
            sub->YAxis().Add();
        }
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r)
                static_cast<TBabSimpleCellStringData*>(sub->Matrix().Cell(c, r)->Data())
                    ->SetText(c ? "b" : "a");
    }
};

TEST_F(SubGridViewTest, ASubGridGrowsItsRowAndTakesClicks) {
    Focus();
    EXPECT_EQ(view->Root().YAxis().Item(1)->Size, 40) << "two rows of 20";
    // Row 1 spans 20 to 60; the sub-grid's second column starts 20 pixels into column 1.
    Click(105, 45);
    // The focused leaf is the innermost cell hit, not the sub-grid cell that holds it.
    TBabCell* leaf = view->Root().FocusedLeaf();
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Parent, Sub(1));
    EXPECT_EQ(leaf->ColIndex(), 1);
    EXPECT_EQ(leaf->RowIndex(), 1);
    EXPECT_TRUE(leaf->GetSelected());
    // The point 110,50 lies inside the clicked sub-cell, which paints in the highlight colour once
    // selected.
    EXPECT_EQ(Pixel(110, 50), Rgb(clHighlight));
    // The first left step stays in the sub-grid, moving from its column 1 to its column 0 of the
    // same row.
    Key(VK_LEFT);
    EXPECT_EQ(view->Root().FocusedLeaf(), Sub(1)->Matrix().Cell(0, 1));
    Key(VK_LEFT);
    EXPECT_EQ(view->Root().FocusedLeaf(), Cell(0, 1)) << "out of the sub-grid into the parent";
}

// The callback runs for each cell painted; only for cell (2,3) does it fill lime and clear
// defaultDraw, so the view leaves that cell's own drawing out.
TEST_F(SubGridViewTest, TheHostMayDrawACellItself) {
    int calls = 0;
    view->OnUserRenderCell = TOnUserRenderCell::Closure(
        [&](TBabGridView_Custom*, TCanvas& canvas, TBabCell* cell, const std::string& text, bool, bool isText,
            TBabDrawStateSet, const TRect& rect, bool& defaultDraw) {
            ++calls;
            if (cell != Cell(2, 3)) return;
            EXPECT_EQ(text, "r3 c2");
            EXPECT_TRUE(isText);
            canvas.Brush().SetColor(clLime);
            canvas.FillRect(rect);
            defaultDraw = false;
        });
    view->Invalidate();
    Headless::Pump();
    // More than ten calls shows the callback is asked for many cells, not just the one it draws.
    EXPECT_GT(calls, 10);
    const TRect r = Cell(2, 3)->DrawnRect();
    // A point inside the cell's drawn rectangle is still lime after the paint.
    EXPECT_EQ(Pixel(r.Left + 40, r.Top + 10), Rgb(clLime));
}

TEST_F(SubGridViewTest, IconsTakeTheirWidthOffTheText) {
    class IconView : public RecordingGridView {
    public:
        using RecordingGridView::RecordingGridView;
        // Only non-fixed cells of column 0 report an icon, and all of them use image 0.
        bool CellHasIcon(TBabCell* Cell) override { return Cell->ColIndex() == 0 && !Cell->IsFixed(); }
        int CellIconIndex(TBabCell*) override { return 0; }
    };
    HIMAGELIST list = ImageList_Create(12, 12);
    HBITMAP red = CreateBitmap(12, 12);
    {
        // A temporary DC paints the bitmap red and is deleted before the bitmap goes into the
        // image list.
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, red);
        TCanvas canvas(dc);
        canvas.Brush().SetColor(clRed);
        canvas.FillRect({0, 0, 12, 12});
        DeleteDC(dc);
    }
    ImageList_Add(list, red, 0);
    auto icons = std::make_unique<IconView>(nullptr);
    icons->SetParent(form.get());
    icons->SetBounds(0, 0, 300, 200);
    icons->SetImageList(list);
    icons->Root().XAxis().Add()->SetUserSize(0);
    icons->Root().YAxis().Add();
    static_cast<TBabSimpleCellStringData*>(icons->Root().Matrix().Cell(0, 0)->Data())->SetText("x");
    Headless::Pump();
    TRect content, button, icon;
    icons->SplitContent(icons->Root().Matrix().Cell(0, 0), {}, {10, 10, 60, 30}, false, button, icon,
                        content);
    // The icon takes its 12 pixel width from the left of 10,10,60,30 and keeps the full height: 10
    // + 12 = 22.
    EXPECT_EQ(icon, (TRect{10, 10, 22, 30}));
    EXPECT_EQ(content.Left, 24) << "one pixel after the icon, then the inset";
    // frame is half of the outer minus client width, so frame + 5 is five pixels into the client
    // area, where the red icon of cell (0,0) is painted.
    const int frame = (icons->Width() - icons->ClientWidth()) / 2;
    EXPECT_EQ(Headless::PixelAt(icons->Handle(), {frame + 5, frame + 5}), Rgb(clRed));
    // The view goes before the image list and bitmap it draws with are destroyed.
    icons.reset();
    ImageList_Destroy(list);
    DeleteObject(red);
}

} // namespace
} // namespace kv::test
