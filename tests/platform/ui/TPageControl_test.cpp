/*
 * Builds a page control with two tab sheets and checks that the first sheet is active and shown
 * and that each sheet gets the control's inner area. A click on the second tab goes through
 * OnChanging, which can refuse the change; a change that is allowed shows the new page, hides the
 * old one and fires OnChange once. Freeing the active sheet makes the remaining one active.
 */
#include "platform/ui/TPageControl.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

using TPageControlTest = UiTest;

TEST_F(TPageControlTest, AClickOnATabShowsItsPageAndOnChangingMayRefuse) {
    auto* pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    pages->SetBounds(10, 10, 300, 200);
    std::vector<TTabSheet*> sheets;
    for (const char* caption : {"Gant", "Grid"}) {
        auto* sheet = new TTabSheet(form.get());
        sheet->SetCaption(caption);
        sheet->SetPageControl(pages);
        sheets.push_back(sheet);
    }
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    // Each page fills the 300 by 200 control less 2 pixels at the sides and bottom and 22 at the
    // top, where the tabs are.
    EXPECT_EQ(sheets[1]->BoundsRect(), (TRect{2, 22, 298, 198}));

    bool allow = false;
    pages->OnChanging = TTabChangingEvent::Closure([&](TObject*, bool& a) { a = allow; });
    pages->OnChange = Note("change");
    TRect tab = pages->TabRect(1);
    // The click lands 3 pixels inside the second tab's left edge, 5 pixels down.
    Headless::Click(At(*pages, tab.Left + 3, 5));
    Headless::Pump();
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    allow = true;
    clock.Advance(1000);
    Headless::Click(At(*pages, tab.Left + 3, 5));
    Headless::Pump();
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_FALSE(sheets[0]->Visible());
    // The refused click logged no change, so there is exactly one entry.
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));

    // Freeing the active page makes a neighbour active.
    delete sheets[1];
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_EQ(pages->PageCount(), 1);
}

} // namespace
} // namespace kv::test
