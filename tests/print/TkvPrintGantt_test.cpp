// Printing the Gantt chart: the page loop, the grid and tree parts, what a
// page holds and what the control looks like afterwards.
#include <cmath>
#include <functional>

#include "platform/com/ComPtr.h"
#include "platform/rtl/Exceptions.h"
#include "tests/print/PrintFixture.h"

namespace kv::test {
namespace {

// Every test in this group prints in grid mode.
class PrintGridTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        GridMode();
    }
};

TEST_F(PrintGridTest, AHundredRowsGoOnFivePagesEachStartingAfterThePreviousOne) {
    for (int i = 0; i < 100; ++i)
        GridRow();
    PagesOf(500);
    Print();
    ASSERT_EQ(pages.size(), 5u);
    // A page 500 high holds the 45-pixel scale and 22 rows of 20 (485, or 486 with the grid's last
    // line), so pages begin at r1, r23, r45, r67 and r89.
    const int firsts[] = {1, 23, 45, 67, 89};
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(RowsDrawn(pages[p]), Names(firsts[p], p + 1 < pages.size() ? firsts[p + 1] - 1 : 100)) << p;
}

TEST_F(PrintGridTest, AFullPageUsesTheScaleAndTheRowsThatFitPlusTheGridsLastLine) {
    for (int i = 0; i < 100; ++i)
        GridRow();
    // The handler refuses page 2, so pageNumbers shows that page 2 was asked for but only page 1
    // was printed.
    PagesOf(500, 1);
    Print();
    EXPECT_EQ(pageNumbers, (std::vector<int>{1, 2}));
    // 45 + 22 x 20 fits under 500, 45 + 23 x 20 does not.
    EXPECT_EQ(usedHeight, 486);
    // The 120-pixel tree plus the 400-pixel scale.
    EXPECT_EQ(usedWidth, 520);
}

TEST_F(PrintGridTest, CollapsedBranchesAreSkippedAndPagesFollowOnFromTheLastRowPrinted) {
    std::vector<std::string> shown;
    for (int i = 0; i < 40; ++i) {
        TkvDataEntity_GridTreeNode* node = GridRow();
        // Names are read right after GridRow, so each one is that top row's name. The children
        // take names too, which is why r7 to r14 never appear in shown.
        shown.push_back("r" + std::to_string(made));
        if (i == 5 || i == 30) {
            for (int c = 0; c < 8; ++c)
                GridRow(node);
            // Rows r6 and r31 each hide eight children, so 40 of the 56 rows are visible.
            node->SetExpanded(false);
        }
    }
    ASSERT_EQ(made, 56);
    PagesOf(500);
    Print();
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> printed;
    for (HDC page : pages) {
        std::vector<std::string> rows = RowsDrawn(page);
        printed.insert(printed.end(), rows.begin(), rows.end());
    }
    // 22 of the 40 visible rows go on page 1 and the other 18 on page 2.
    EXPECT_EQ(RowsDrawn(pages[0]).size(), 22u);
    EXPECT_EQ(printed, shown);
}

TEST_F(PrintGridTest, TheHandlersAnswersDecideWhatIsDrawnAndCounted) {
    for (int i = 0; i < 100; ++i)
        GridRow();
    struct Case {
        const char* name;
        bool goaheadOnFirst;
        bool renderFirst;
        size_t pages;
        int firstDrawn; // the first row on the second page; 0 for no second page
    };
    // Refusing page 1 prints nothing at all. Not rendering page 1 still uses up its 22 rows, so
    // page 2 starts at r23 and five pages are handed out.
    for (const Case& c : {Case{"goahead false on page 1", false, true, 0, 0},
                          Case{"render false on page 1", true, false, 5, 23}}) {
        SCOPED_TRACE(c.name);
        std::vector<HDC> drawn;
        gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
            [&](TkvGant_ComBasic* g, int no, int& height, int&, bool& goahead, bool& render) {
                height = 500;
                goahead = no > 1 || c.goaheadOnFirst;
                render = no > 1 || c.renderFirst;
                // A refused page gets no DC.
                if (!goahead) return;
                drawn.push_back(CreateRecordingDC());
                g->HdcToUseOnNewPage = static_cast<int>(drawn.back());
            });
        request.aHDC = CreateRecordingDC();
        // Starting at -1 shows that the print writes both sizes, 0 and 0 when nothing is printed.
        usedWidth = usedHeight = -1;
        Print();
        // With a handler, each page draws on the DC it hands over and never on the request's own
        // DC.
        EXPECT_TRUE(Recording(request.aHDC).Primitives().empty());
        if (c.pages == 0) {
            EXPECT_EQ(usedWidth + usedHeight, 0) << "nothing used";
        }
        EXPECT_EQ(drawn.size(), c.pages);
        if (!drawn.empty()) {
            EXPECT_TRUE(Recording(drawn[0]).Primitives().empty()) << "a page not rendered draws nothing";
            EXPECT_EQ(RowsDrawn(drawn[1]).front(), "r" + std::to_string(c.firstDrawn));
        }
        for (HDC dc : drawn)
            DeleteDC(dc);
        DeleteDC(request.aHDC);
        request.aHDC = 0;
    }
}

TEST_F(PrintGridTest, APageAlwaysTakesItsFirstRowAndANegativePageHeightIsNoLimit) {
    for (int i = 0; i < 4; ++i)
        GridRow();
    // Not even the first row fits under the scale: each page takes one, cut.
    PagesOf(50);
    // A height of 50 is less than 45 + 20, so each page takes just one row, and the used height is
    // cut to the page's 50.
    Print();
    ASSERT_EQ(pages.size(), 4u);
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(RowsDrawn(pages[p]), Names(int(p) + 1, int(p) + 1)) << p;
    EXPECT_EQ(usedHeight, 50);

    // A handler that sets only the width limits nothing vertically.
    for (HDC dc : pages)
        DeleteDC(dc);
    pages.clear();
    // This handler sets only the width and leaves the height as it was passed in, so all four rows
    // land on one page.
    gant->OnPrintToHdcNewPage =
        TOnPrintToHdcNewPage::Closure([&](TkvGant_ComBasic* g, int, int&, int& width, bool&, bool&) {
            width = 700;
            pages.push_back(CreateRecordingDC());
            g->HdcToUseOnNewPage = static_cast<int>(pages.back());
        });
    Print();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(RowsDrawn(pages[0]), Names(1, 4));
}

TEST_F(PrintGridTest, RowsAskedForBeyondTheLastOneAddEmptyHeight) {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 100; ++i)
        nodes.push_back(GridRow());
    // Starting at r98 and asking for five rows gives three real rows and two empty ones: 45 + 60 +
    // 40 + 1 = 146.
    request.theStartRow = nodes[97];
    request.theCountOfRowsToPrint = 5;
    Print();
    EXPECT_EQ(RowsDrawn(request.aHDC), Names(98, 100));
    EXPECT_EQ(usedHeight, 45 + 3 * 20 + 2 * 20 + 1);

    // However many are asked for, the padding stops at the working height.
    request.theCountOfRowsToPrint = INT32_MAX;
    // Even for INT32_MAX rows, the height stays within 10001 under the scale.
    Print();
    EXPECT_LE(usedHeight, 45 + 10001);
}

TEST_F(PrintGridTest, WithoutAHandlerEveryRowAskedForIsPrintedAtPrinterResolution) {
    for (int i = 0; i < 200; ++i)
        GridRow();
    // At scale 3 the scale is 135 high and each row is 60, all drawn on request.aHDC: 135 + 12000
    // + 1 = 12136.
    request.yScale = request.xScale = 3;
    Print();
    EXPECT_EQ(RowsDrawn(request.aHDC), Names(1, 200));
    EXPECT_EQ(usedHeight, 135 + 200 * 60 + 1);
}

TEST_F(PrintGridTest, ExpandAllPrintsACollapsedSubtreeOfThreeLevelsAndCollapsesItAfter) {
    TkvDataEntity_GridTreeNode* top = GridRow();
    TkvDataEntity_GridTreeNode* middle = GridRow(top);
    TkvDataEntity_GridTreeNode* low = GridRow(middle);
    GridRow(low);
    GridRow();
    for (auto* node : {low, middle, top})
        node->SetExpanded(false);
    // Expand all opens r1, r2 and r3 for the print only. Afterwards all three are collapsed again,
    // and r2, under the collapsed r1, is hidden.
    request.theExpandAll = true;
    PagesOf(500);
    Print();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(RowsDrawn(pages[0]), Names(1, 5));
    for (auto* node : {low, middle, top})
        EXPECT_FALSE(node->Expanded());
    EXPECT_FALSE(middle->IsShown());
}

// What a print may change and must give back.
struct ControlState {
    // Everything a print may set for itself: dates, bounds, scroll position, font size, page
    // offset, the printing flags and each listed node's expanded flag.
    TDateTime start, stop;
    TRect scaler, area, grid;
    int topRow, leftCol, fontSize, offset, scalerHeight;
    bool gridPrinting, areaPrinting, running;
    std::vector<bool> expanded;
    // The defaulted comparison checks every field, and the expanded flags element by element.
    bool operator==(const ControlState&) const = default;
};

// The expanded flags follow the order of nodes, so two snapshots only compare equal when they are
// taken with the same list.
ControlState StateOf(TkvGant_ComBasic* g, const std::vector<TkvDataEntity_GridTreeNode*>& nodes) {
    ControlState s{g->Start(),
                   g->Stop(),
                   g->DateScaler()->BoundsRect(),
                   g->GA()->BoundsRect(),
                   g->Grid()->BoundsRect(),
                   g->Grid()->Root().TopRow(),
                   g->Grid()->Root().LeftCol(),
                   g->Grid()->Font().Size(),
                   g->PrintPageOffsetY,
                   g->ScalerHeight(),
                   g->Grid()->IsPrinting(),
                   g->GA()->IsPrinting(),
                   g->PrintRunning,
                   {}};
    for (auto* node : nodes)
        s.expanded.push_back(node->Expanded());
    return s;
}

TEST_F(PrintGridTest, TheControlComesBackAsItWasAfterAPrintAndAfterAHookThatFailsOnPage2) {
    gant->SetGrid_HasHeaders(true);
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 60; ++i)
        nodes.push_back(GridRow());
    for (int c = 0; c < 3; ++c)
        GridRow(nodes[3]);
    nodes[3]->SetExpanded(false);
    // Scrolls seven rows down, so the print must restore a top row other than the first.
    grid->Root().SetTopRow(grid->Root().TopRow() + 7);
    Paint();
    const ControlState before = StateOf(gant, nodes);
    request.theExpandAll = true;
    request.theStartDate = Day0 + 40;
    request.theStopDate = Day0 + 90;
    request.thePixLengthOfScale = 900;
    // Every setting differs from the screen's: days 40 to 90, a 900-pixel scale, scale 2.5, and
    // expand all opening nodes[3].
    request.xScale = request.yScale = 2.5;

    PagesOf(700);
    Print();
    EXPECT_GT(pages.size(), 2u);
    EXPECT_EQ(StateOf(gant, nodes), before);

    int paints = 0;
    gant->OnUserDrawForeground = TGantDrawEvent::Closure([&](TkvGant_ComBasic*, TRect, TCanvas*) {
        // Throws from the second paint, partway through the print; the control must still come
        // back as it was.
        if (++paints == 2) throw Exception("hook failed");
    });
    EXPECT_THROW(Print(), Exception);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(StateOf(gant, nodes), before);
    // The screen paints again at its own size.
    gant->OnUserDrawForeground = nullptr;
    Paint();
    EXPECT_EQ(StateOf(gant, nodes), before);
}

TEST_F(PrintGridTest, BadRequestsFailWithAPlainErrorAndChangeNothing) {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 5; ++i)
        nodes.push_back(GridRow());
    // hidden sits under the collapsed r2, so it is not a visible start row.
    TkvDataEntity_GridTreeNode* hidden = GridRow(nodes[1]);
    nodes[1]->SetExpanded(false);
    TkvDataEntity_Tree* treeNode = Node();
    // A second control, so foreign belongs to a different grid.
    TkvGant_ComBasic* other = new TkvGant_ComBasic(form.get());
    other->SetParent(form.get());
    auto* foreign = static_cast<TkvDataEntity_GridTreeNode*>(other->Grid()->GridTree()->RootList()->Add());
    // The ComPtr keeps the node alive after the next line removes it from the root list, which
    // leaves it detached.
    ComPtr<TkvDataEntity_GridTreeNode> detached(GridRow());
    grid->GridTree()->RootList()->Delete(grid->GridTree()->RootList()->Count() - 1);
    Paint();
    const ControlState before = StateOf(gant, nodes);

    struct Case {
        const char* name;
        std::function<void(TPrintToHdcRequest&)> spoil;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a tree node in grid mode", [&](auto& r) { r.theStartRow = treeNode; }},
        {"another control's node", [&](auto& r) { r.theStartRow = foreign; }},
        {"a detached node", [&](auto& r) { r.theStartRow = detached.Get(); }},
        {"a node in a collapsed branch", [&](auto& r) { r.theStartRow = hidden; }},
        {"no DC", [](auto& r) { r.aHDC = 0; }},
        {"a handle that is no DC", [](auto& r) { r.aHDC = 0x7fff1234; }},
        {"a scale not a number", [&](auto& r) { r.xScale = nan; }},
        {"an infinite scale", [](auto& r) { r.yScale = INFINITY; }},
        {"a negative scale", [](auto& r) { r.yScale = -1; }},
        {"a negative tree width", [](auto& r) { r.theTreewidth = -1; }},
        {"a negative scale length", [](auto& r) { r.thePixLengthOfScale = -5; }},
        {"a negative scale height", [](auto& r) { r.thePixHeightOfScale = -5; }},
        {"a size past the coordinate range", [](auto& r) { r.thePixLengthOfScale = 1 << 30; }},
        {"the stop before the start", [&](auto& r) { r.theStopDate = r.theStartDate - 1; }},
        {"the stop at the start", [&](auto& r) { r.theStopDate = r.theStartDate; }},
        {"a date not a number", [&](auto& r) { r.theStartDate = nan; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh copy with its own recording DC, so one case cannot affect the
        // next.
        TPrintToHdcRequest r = request;
        HDC dc = CreateRecordingDC();
        r.aHDC = dc;
        c.spoil(r);
        try {
            TkvPrintGantt::PrintGridMode(gant, r, usedWidth, usedHeight);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        // A rejected request draws nothing and leaves the control as it was.
        EXPECT_TRUE(Recording(dc).Primitives().empty());
        EXPECT_EQ(StateOf(gant, nodes), before);
        DeleteDC(dc);
    }

    // A scale of 0 reads as 1.
    request.xScale = request.yScale = 0;
    // A width of 520 is 120 + 400, the same as at scale 1.
    Print();
    EXPECT_EQ(usedWidth, 520);
}

TEST_F(PrintGridTest, APageDCThatIsNoDCADeletedStartRowAndANestedPrintFailAfterRestoring) {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 50; ++i)
        nodes.push_back(GridRow());
    Paint();
    const ControlState before = StateOf(gant, nodes);
    gant->OnPrintToHdcNewPage =
        TOnPrintToHdcNewPage::Closure([&](TkvGant_ComBasic* g, int no, int& height, int&, bool&, bool&) {
            height = 500;
            pages.push_back(CreateRecordingDC());
            // Page 2 gets a handle that is no DC. This must raise EInvalidHandle, with the control
            // restored.
            g->HdcToUseOnNewPage = no == 2 ? 0x7fff1234 : static_cast<int>(pages.back());
        });
    EXPECT_THROW(Print(), EInvalidHandle);
    EXPECT_EQ(StateOf(gant, nodes), before);

    // A handler that deletes the row the next page starts with.
    gant->OnPrintToHdcNewPage =
        TOnPrintToHdcNewPage::Closure([&](TkvGant_ComBasic* g, int no, int& height, int&, bool&, bool&) {
            height = 500;
            // Deletes root item 22, which is r23, the row that page 2 starts with.
            if (no == 2) grid->GridTree()->RootList()->Delete(22);
            pages.push_back(CreateRecordingDC());
            g->HdcToUseOnNewPage = static_cast<int>(pages.back());
        });
    // The expected state drops the deleted row: one node and one expanded flag fewer.
    nodes.erase(nodes.begin() + 22);
    ControlState without = before;
    without.expanded.pop_back();
    EXPECT_THROW(Print(), Exception);
    EXPECT_EQ(StateOf(gant, nodes), without);

    std::string nested;
    gant->OnPrintToHdcNewPage =
        TOnPrintToHdcNewPage::Closure([&](TkvGant_ComBasic* g, int no, int& height, int&, bool&, bool&) {
            height = 500;
            // A print started from inside a running print of the same control must fail with the
            // message below and leave the outer print going.
            if (no == 2) try {
                    int w = 0, h = 0;
                    TkvPrintGantt::PrintGridMode(g, request, w, h);
                } catch (const Exception& e) {
                    nested = e.what();
                }
            pages.push_back(CreateRecordingDC());
            g->HdcToUseOnNewPage = static_cast<int>(pages.back());
        });
    for (HDC dc : pages)
        DeleteDC(dc);
    pages.clear();
    Print();
    EXPECT_EQ(nested, "A print of this control is already running");
    // The 49 remaining rows go 22, 22 and 5 to a page; r23 is gone, so page 2 starts at r24.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(RowsDrawn(pages[1]).front(), "r24") << "the outer print goes on undisturbed";
    EXPECT_EQ(StateOf(gant, nodes), without);
}

constexpr TColor kItem = 0x20A020;

// Pixels are read through the DC's origin: a printout that followed it
// shows the same at the same logical points.
TEST_F(PrintGridTest, ItemsLieInTheirRowsOnTheirPageWhereverTheHostPutsTheOrigin) {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 60; ++i)
        nodes.push_back(GridRow());
    // r23 runs from day 1 to day 3 and r24 from day 1 to day 4. Both fall on page 2, whose first
    // row is r23.
    for (int row : {22, 23}) {
        TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(nodes[row]), 0);
        item->Start = Day0 + 1;
        item->Stop = Day0 + 3 + row - 22;
        item->Color = kItem;
        item->DoInfoPush();
    }
    gant->GA()->SetFocus();
    Paint();
    for (TPoint origin : {TPoint{0, 0}, TPoint{50, 30}}) {
        SCOPED_TRACE(origin.X);
        pages.clear();
        bitmaps.clear();
        PaperPagesOf(500, origin);
        Print();
        ASSERT_GE(pages.size(), 2u);
        HDC page = pages[1];
        auto at = [&](int x, int y) { return PixelAt(page, x, y); };
        // 20 pixels a day from x 120; the page's first rows from y 45.
        EXPECT_EQ(at(160, 45 + 10), ColorToRGB(kItem)) << "r23";
        EXPECT_EQ(at(170, 45 + 30), ColorToRGB(kItem)) << "r24";
        EXPECT_NE(at(200, 45 + 10), ColorToRGB(kItem)) << "r23 ends at day 3";
        EXPECT_NE(at(170, 45 + 50), ColorToRGB(kItem)) << "r25 has none";
        EXPECT_NE(at(170, 10), ColorToRGB(kItem)) << "the scale";
        EXPECT_EQ(at(5, 475), ColorToRGB(clWhite)) << "below the rows";
        EXPECT_EQ(at(650, 100), ColorToRGB(clWhite)) << "right of the printout";
        if (origin.X > 0) {
            // With origin (50, 30), negative logical points fall in the margin to the left of and
            // above the printout.
            EXPECT_EQ(PixelAt(page, -30, -10), ColorToRGB(clWhite)) << "the margin the host kept";
            EXPECT_EQ(PixelAt(page, 50, -20), ColorToRGB(clWhite));
        }
        // The scale's and the area's focus shows on screen only.
        for (HDC p : pages)
            for (int x = 122; x < 500; x += 37)
                EXPECT_NE(PixelAt(p, x, 45 + 2), ColorToRGB(clBlack)) << x;
    }
}

TEST_F(PrintGridTest, AtScale1ThePaperShowsTheScreensItemsWithTheHeaderBesideTheScalesFoot) {
    gant->SetGrid_HasHeaders(true);
    gant->SetScalerHeight(45);
    std::vector<TkvDataEntity_GantTime*> items;
    for (int i = 0; i < 12; ++i) {
        TkvDataEntity_GridTreeNode* node = GridRow();
        TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0);
        item->Start = Day0 + i;
        item->Stop = Day0 + i + 2.5;
        item->Color = kItem;
        item->DoInfoPush();
        items.push_back(item);
    }
    Paint();
    // The request copies the screen's dates, area width and tree width. At scale 1 a point in the
    // area then maps to the paper shifted by the tree width and the 45-pixel scale.
    request.theStartDate = gant->Start();
    request.theStopDate = gant->Stop();
    request.thePixLengthOfScale = gant->GA()->Width();
    request.theTreewidth = gant->TreeWidth();
    request.aHDC = Paper(1000, 700);
    Print();
    const int areaLeft = request.theTreewidth, areaTop = 45;
    for (TkvDataEntity_GantTime* item : items) {
        // Points one pixel inside each item's corners are compared with the screen pixel at the
        // same point.
        const TRect r = gant->ItemRect(item);
        for (TPoint p : {TPoint{r.Left + 1, r.Top + 1}, TPoint{r.Right - 2, r.Bottom - 2}})
            EXPECT_EQ(PixelAt(request.aHDC, areaLeft + p.X, areaTop + p.Y),
                      Headless::PixelAt(gant->GA()->Handle(), p))
                << p.X << "," << p.Y;
    }
    // The header row ends where the scale does; the first row starts there.
    const int header = grid->RowHeight(0);
    // With headers on, the header row sits beside the scale's foot and ends at y 45.
    EXPECT_EQ(PixelAt(request.aHDC, 30, areaTop - header / 2), ColorToRGB(clBtnFace));
    EXPECT_NE(PixelAt(request.aHDC, 30, areaTop + 5), ColorToRGB(clBtnFace));
}

} // namespace
} // namespace kv::test
