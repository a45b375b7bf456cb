// Printing the Gantt chart: the page loop, the grid and tree parts, what a
// page holds and what the control looks like afterwards.
#include "tests/print/PrintFixture.h"

namespace kv::test {
namespace {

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
    const int firsts[] = {1, 23, 45, 67, 89};
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(RowsDrawn(pages[p]), Names(firsts[p], p + 1 < pages.size() ? firsts[p + 1] - 1 : 100)) << p;
}

TEST_F(PrintGridTest, AFullPageUsesTheScaleAndTheRowsThatFitPlusTheGridsLastLine) {
    for (int i = 0; i < 100; ++i)
        GridRow();
    PagesOf(500, 1);
    Print();
    EXPECT_EQ(pageNumbers, (std::vector<int>{1, 2}));
    // 45 + 22 x 20 fits under 500, 45 + 23 x 20 does not.
    EXPECT_EQ(usedHeight, 486);
    EXPECT_EQ(usedWidth, 520);
}

TEST_F(PrintGridTest, CollapsedBranchesAreSkippedAndPagesFollowOnFromTheLastRowPrinted) {
    std::vector<std::string> shown;
    for (int i = 0; i < 40; ++i) {
        TkvDataEntity_GridTreeNode* node = GridRow();
        shown.push_back("r" + std::to_string(made));
        if (i == 5 || i == 30) {
            for (int c = 0; c < 8; ++c)
                GridRow(node);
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
    for (const Case& c : {Case{"goahead false on page 1", false, true, 0, 0},
                          Case{"render false on page 1", true, false, 5, 23}}) {
        SCOPED_TRACE(c.name);
        std::vector<HDC> drawn;
        gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
            [&](TkvGant_ComBasic* g, int no, int& height, int&, bool& goahead, bool& render) {
                height = 500;
                goahead = no > 1 || c.goaheadOnFirst;
                render = no > 1 || c.renderFirst;
                if (!goahead) return;
                drawn.push_back(CreateRecordingDC());
                g->HdcToUseOnNewPage = static_cast<int>(drawn.back());
            });
        request.aHDC = CreateRecordingDC();
        Print();
        EXPECT_TRUE(Recording(request.aHDC).Primitives().empty());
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

TEST_F(PrintGridTest, RowsAskedForBeyondTheLastOneAddEmptyHeight) {
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 100; ++i)
        nodes.push_back(GridRow());
    request.theStartRow = nodes[97];
    request.theCountOfRowsToPrint = 5;
    Print();
    EXPECT_EQ(RowsDrawn(request.aHDC), Names(98, 100));
    EXPECT_EQ(usedHeight, 45 + 3 * 20 + 2 * 20 + 1);

    // However many are asked for, the padding stops at the working height.
    request.theCountOfRowsToPrint = INT32_MAX;
    Print();
    EXPECT_LE(usedHeight, 45 + 10001);
}

TEST_F(PrintGridTest, WithoutAHandlerEveryRowAskedForIsPrintedAtPrinterResolution) {
    for (int i = 0; i < 200; ++i)
        GridRow();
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
    request.theExpandAll = true;
    PagesOf(500);
    Print();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(RowsDrawn(pages[0]), Names(1, 5));
    for (auto* node : {low, middle, top})
        EXPECT_FALSE(node->Expanded());
    EXPECT_FALSE(middle->IsShown());
}

} // namespace
} // namespace kv::test
