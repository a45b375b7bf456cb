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

} // namespace
} // namespace kv::test
