// Real printed documents: the chart on A4 pages at 300 dpi through the PDF
// printer DC, read back with the poppler tools as any reader would.
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/rtl/Math.h"
#include "tests/print/PrintFixture.h"

namespace kv::test {
namespace {

constexpr TColor kItem = 0x20A020;
constexpr int kDpi = 300;
// Printer pixels per screen pixel: 300 / 96 = 3.125. A 20-pixel row therefore prints 62.5 device
// pixels tall before rounding.
constexpr double kScale = kDpi / 96.0;
// Device pixels left empty at the page's left and top; the request's origin is placed there.
constexpr int kMargin = 150;

// Returns the command's standard output. When popen fails it returns an empty string, which Pages
// reads as -1 and the text checks read as no rows.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

std::vector<std::string> RowNames(const std::string& text) {
    std::vector<std::string> names;
    // Word boundaries stop a name such as r12 from matching inside a longer token.
    static const std::regex name("\\br[0-9]+\\b");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    return names;
}

class PrintPdfTest : public PrintTest {
protected:
    void TearDown() override {
        // Setting KV_KEEP_PDF keeps the PDF and the PNG for inspection.
        if (!getenv("KV_KEEP_PDF")) {
            std::filesystem::remove(path);
            std::filesystem::remove(png);
        }
        PrintTest::TearDown();
    }
    // Prints the chart into a PDF, a page an A4 sheet with a margin.
    void PrintPdf() {
        HDC dc = CreatePdfPrinterDC(path);
        StartDoc(dc, "chart");
        StartPage(dc);
        // Page 1 is started above. Each later page first closes the previous one, so every printer
        // page holds exactly one page of the print.
        gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
            [dc](TkvGant_ComBasic* g, int no, int& height, int& width, bool&, bool&) {
                if (no > 1) {
                    EndPage(dc);
                    StartPage(dc);
                }
                // The usable size is the device's size less the margin that the request's origin
                // takes.
                height = GetDeviceCaps(dc, VERTRES) - kMargin;
                width = GetDeviceCaps(dc, HORZRES) - kMargin;
                g->HdcToUseOnNewPage = static_cast<int>(dc);
            });
        request.aHDC = dc;
        request.X = request.Y = kMargin;
        request.xScale = request.yScale = kScale;
        request.theTreewidth = 120;
        request.thePixLengthOfScale = 560;
        request.thePixHeightOfScale = 45;
        try {
            Print();
        } catch (...) {
            // The document is aborted and request.aHDC cleared, so TearDown does not delete this
            // DC a second time.
            AbortDoc(dc);
            DeleteDC(dc);
            request.aHDC = 0;
            throw;
        }
        EndPage(dc);
        EndDoc(dc);
        DeleteDC(dc);
        request.aHDC = 0;
    }
    int Pages() {
        const std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
        const size_t at = info.find("Pages:");
        // Six is the length of "Pages:", and stoi skips the spaces after it. A missing line gives
        // -1.
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }
    std::string PageText(int n) {
        // -layout keeps the rows in the order they stand on the page.
        return Shell("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + path +
                     "' - 2>/dev/null");
    }
    // Page 1 as a picture at the printer's resolution, on a memory DC.
    HDC RenderFirstPage() {
        // With -singlefile, pdftoppm adds the .png suffix to this stem itself.
        const std::string stem = png.substr(0, png.size() - 4);
        Shell("pdftoppm -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile -png '" + path + "' '" + stem +
              "'");
        HBITMAP bitmap = LoadBitmapPNG(png);
        // Both handles go into the fixture's lists so that TearDown frees them.
        bitmaps.push_back(bitmap);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        pages.push_back(dc);
        return dc;
    }
    // Device x of a date, as the printed scale maps it.
    int X(double days) { return kMargin + RoundPixel(120 * kScale) + RoundPixel(days * 28 * kScale); }

    // The process id in the name keeps test processes that run at the same time from sharing
    // files.
    std::string path =
        (std::filesystem::temp_directory_path() / ("kv_print_" + std::to_string(getpid()) + ".pdf")).string();
    std::string png =
        (std::filesystem::temp_directory_path() / ("kv_print_" + std::to_string(getpid()) + ".png")).string();
};

TEST_F(PrintPdfTest, AGridChartOnA4PagesHoldsEachRowOnceInOrderWithTheScaleOnEveryPage) {
    GridMode();
    gant->DrawLongLines = true;
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    for (int i = 0; i < 120; ++i) {
        nodes.push_back(GridRow());
        // Items sit on r2, r6, r10 and so on. For i = 1 the item runs from day 3 to day 6, which
        // is the one the pixel checks below use.
        if (i % 4 == 1) {
            TkvDataEntity_GantTime* item =
                gant->AddTimeItem(gant->RowList->FindRowFromGridNode(nodes.back()), 0);
            item->Start = Day0 + 2 + i % 9;
            item->Stop = item->Start + 3;
            item->Color = kItem;
            item->DoInfoPush();
        }
    }
    // Focus is given so the print has to show that it leaves the focus rectangle off.
    gant->GA()->SetFocus();
    Paint();
    PrintPdf();

    const int pages = Pages();
    ASSERT_GE(pages, 2);
    EXPECT_NE(Shell("pdfinfo '" + path + "'").find("595.2 x 841.92 pts (A4)"), std::string::npos);
    std::vector<std::string> all;
    for (int p = 1; p <= pages; ++p) {
        const std::string text = PageText(p);
        std::vector<std::string> rows = RowNames(text);
        EXPECT_FALSE(rows.empty()) << p;
        all.insert(all.end(), rows.begin(), rows.end());
        EXPECT_NE(text.find("2024"), std::string::npos) << "scale labels on page " << p;
    }
    EXPECT_EQ(all, Names(1, 120)) << "every row once, in order";

    HDC page = RenderFirstPage();
    EXPECT_EQ(PixelAt(page, 40, 40), ColorToRGB(clWhite)) << "the margin";
    EXPECT_EQ(PixelAt(page, 2400, 3400), ColorToRGB(clWhite)) << "right of and below the printout";
    // The area starts below the margin and the scaled 45-pixel scale. Each row is 20 scaled
    // pixels, so rowMiddle(1) is the centre of r2.
    const int areaTop = kMargin + RoundPixel(45 * kScale);
    const int rowHeight = RoundPixel(20 * kScale);
    auto rowMiddle = [&](int row) { return areaTop + RoundPixel((row + 0.5) * 20 * kScale); };
    // Row 2 holds an item from day 3 to day 6; rows 1 and 3 are stripes.
    EXPECT_EQ(PixelAt(page, X(4.5), rowMiddle(1)), ColorToRGB(kItem));
    for (int row : {0, 2})
        for (int dx : {0, 1})
            EXPECT_EQ(PixelAt(page, X(15.5) + dx, rowMiddle(row)), ColorToRGB(clGray)) << "a solid stripe";
    EXPECT_EQ(PixelAt(page, X(15.5), rowMiddle(3)), ColorToRGB(clWhite));
    // Half a row plus 2 below r2's middle lands in r3, a gray stripe that the item must not reach.
    EXPECT_EQ(PixelAt(page, X(4.5), rowMiddle(1) + rowHeight / 2 + 2), ColorToRGB(clGray))
        << "the item stays in its row";
    // The long lines of the area continue the scale's upper marks: every
    // dark column of a white row has a dark pixel at the scale's bottom.
    int lines = 0;
    const int y = rowMiddle(3);
    // Scans the white row r4 across the chart, 3 pixels in from each end. A pixel whose low byte
    // is at most 0x80 counts as part of a dark line.
    for (int x = X(0) + 3; x < X(20) - 3; ++x) {
        if ((PixelAt(page, x, y) & 0xFF) > 0x80) continue;
        ++lines;
        bool marked = false;
        for (int dx = -2; dx <= 2 && !marked; ++dx)
            marked = PixelAt(page, x + dx, areaTop - 4) != ColorToRGB(clWhite);
        EXPECT_TRUE(marked) << x;
    }
    EXPECT_GE(lines, 2);
    // No dotted focus rectangle along the area's edge.
    int dots = 0;
    const int focusY = areaTop + RoundPixel(2 * kScale);
    // A dotted rectangle would change colour at almost every pixel of this line, while lines and
    // items add only a few changes.
    for (int x = X(0) + 10; x < X(20) - 10; ++x)
        dots += PixelAt(page, x, focusY) != PixelAt(page, x + 1, focusY);
    EXPECT_LT(dots, 20);
}

TEST_F(PrintPdfTest, ATreeChartPaginatesIntoTheDocument) {
    // Without GridMode the fixture prints tree nodes, and 150 rows need more than one A4 page.
    for (int i = 0; i < 150; ++i)
        TreeRow();
    Paint();
    PrintPdf();
    const int pages = Pages();
    ASSERT_GE(pages, 2);
    std::vector<std::string> all;
    for (int p = 1; p <= pages; ++p) {
        std::vector<std::string> rows = RowNames(PageText(p));
        EXPECT_FALSE(rows.empty()) << p;
        all.insert(all.end(), rows.begin(), rows.end());
    }
    EXPECT_EQ(all, Names(1, 150));
}

} // namespace
} // namespace kv::test
