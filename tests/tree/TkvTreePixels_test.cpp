/*
 * Paints a tree control headlessly and checks single pixels: grid lines under each row, the
 * selection highlight with and without focus, and an item's image drawn before its label. At reads
 * a pixel of the tree's window, and Paint repaints and pumps so the read sees the finished paint.
 */
#include "tests/platform/ui/SolidImage.h"
#include "tests/tree/TreeFixture.h"

namespace kv::test {
namespace {

class TkvTreePixelsTest : public TreeTest {
protected:
    uint32_t At(int x, int y) { return Headless::PixelAt(tree->Handle(), {x, y}); }
    void Paint() {
        tree->Repaint();
        Headless::Pump();
    }
};

TEST_F(TkvTreePixelsTest, GridLinesPartTheRowsAndNoneRunsAboveTheFirst) {
    TkvDataEntity_Tree* a = Add(nullptr, "Alpha");
    Add(nullptr, "Beta");
    Add(nullptr, "Gamma");
    tree->SetDrawGridLines(true);
    Paint();
    TRect first = a->Node()->DisplayRect(true);
    const uint32_t grid = Rgb(clBtnFace), white = Rgb(clWindow);
    for (int row = 0; row < 3; ++row) {
        // Rows are 18 pixels high and the grid line takes each row's last pixel, so row 0 ends at
        // 17 and row 1 at 35.
        int bottom = (row + 1) * 18 - 1;
        EXPECT_EQ(At(first.Left + 1, bottom), grid) << row;
        EXPECT_EQ(At(280, bottom), grid) << "to the row's right end, row " << row;
        EXPECT_EQ(At(first.Left + 1, bottom - 1), white) << "one pixel, row " << row;
    }
    for (int x = first.Left; x < 280; x += 7)
        EXPECT_EQ(At(x, 0), white) << "nothing above the first node";
    tree->SetDrawGridLines(false);
    Paint();
    EXPECT_EQ(At(280, 17), white);
}

TEST_F(TkvTreePixelsTest, SelectedEntitiesAreHighlightedWithTheFocusAndGreyWithout) {
    tree->SetMultiSelect(true);
    TkvDataEntity_Tree* a = Add(nullptr, "Alpha");
    TkvDataEntity_Tree* b = Add(nullptr, "Beta");
    TkvDataEntity_Tree* c = Add(nullptr, "Gamma");
    a->SetSelected(true);
    c->SetSelected(true);
    tree->SetFocus();
    Paint();
    auto inside = [&](TkvDataEntity_Tree* e) {
        TRect r = e->Node()->DisplayRect(true);
        return At(r.Left + 1, r.Top + 3);
    };
    EXPECT_EQ(inside(a), Rgb(clHighlight));
    EXPECT_EQ(inside(b), Rgb(clWindow));
    EXPECT_EQ(inside(c), Rgb(clHighlight));
    // Moving the focus to the form turns the selected rows from the highlight colour to button
    // face.
    form->SetFocus();
    Paint();
    EXPECT_EQ(inside(a), Rgb(clBtnFace));
    EXPECT_EQ(inside(c), Rgb(clBtnFace));
}

TEST_F(TkvTreePixelsTest, AnEntitysImageIsDrawnBeforeItsLabel) {
    ImageList images(16, 16);
    AddSolidImage(images, 0, 0, 1);
    AddSolidImage(images, 0, 0, 1);
    tree->SetImages(&images);
    TkvDataEntity_Tree* a = Add(nullptr, "Alpha");
    a->SetImageIndex(1);
    Paint();
    TRect r = a->Node()->DisplayRect(false);
    // The image starts at x 19 and is 16 wide, so x 27 samples its middle. Index 1 is the second
    // solid image added.
    EXPECT_EQ(At(19 + 8, r.Top + 9), 0x0000FFu);
    a->SetImageIndex(5); // beyond the list: no image
    Paint();
    EXPECT_EQ(At(19 + 8, r.Top + 9), Rgb(clWindow));
    tree->SetImages(nullptr);
}

} // namespace
} // namespace kv::test
