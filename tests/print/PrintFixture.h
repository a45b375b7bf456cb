#pragma once
// A Gantt control ready to print: in grid mode a grid with a tree column and
// rows 20 pixels apart, or tree nodes in tree mode; a request at (0, 0),
// scale 1, a scale 45 pixels high; pages recorded one DC each.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "grid/TkvDataEntity_GridTreeNode.h"
#include "grid/TkvGridTree.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/RecordingDC.h"
#include "print/TkvPrintGantt.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {

class PrintTest : public GantTest {
protected:
    void SetUp() override {
        GantTest::SetUp();
        grid = AddTaskAndTypeColumns();
        request.theTreewidth = 120;
        request.theStartDate = Day0;
        request.theStopDate = Day0 + 20;
        request.thePixLengthOfScale = 400;
        request.thePixHeightOfScale = 45;
    }
    void TearDown() override {
        for (HDC dc : pages)
            DeleteDC(dc);
        if (request.aHDC) DeleteDC(request.aHDC);
        for (HBITMAP b : bitmaps)
            DeleteObject(b);
        GantTest::TearDown();
    }

    void GridMode() {
        gant->SetUseGridNotTree(true);
        gant->SetGrid_HasHeaders(false);
        Headless::Pump();
    }
    // A grid row named "r<N>", N counting every row made so far from 1.
    TkvDataEntity_GridTreeNode* GridRow(TkvDataEntity_GridTreeNode* parent = nullptr) {
        TkvDataList* list = parent ? static_cast<TkvDataList*>(parent->ChildList())
                                   : static_cast<TkvDataList*>(grid->GridTree()->RootList());
        auto* node = static_cast<TkvDataEntity_GridTreeNode*>(list->Add());
        const int row = node->RowItem->Index();
        grid->SetRowHeight(row, 20);
        if (auto* data = dynamic_cast<TBabSimpleCellStringData*>(
                grid->CellAtIndex(grid->Root().FixedCols(), row)->Data()))
            data->SetText("r" + std::to_string(++made));
        return node;
    }
    TkvDataEntity_Tree* TreeRow(TkvDataEntity_Tree* parent = nullptr) {
        return Node(parent, "r" + std::to_string(++made));
    }

    // Every page goes to a recording DC of its own; the handler answers the
    // page height given and stops after MaxPages.
    void PagesOf(int PageHeight, int MaxPages = 1000) {
        gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
            [this, PageHeight, MaxPages](TkvGant_ComBasic* g, int no, int& height, int&, bool& goahead,
                                         bool&) {
                pageNumbers.push_back(no);
                if (no > MaxPages) {
                    goahead = false;
                    return;
                }
                height = PageHeight;
                pages.push_back(CreateRecordingDC());
                g->HdcToUseOnNewPage = static_cast<int>(pages.back());
            });
    }
    void Print() {
        if (!request.aHDC) request.aHDC = CreateRecordingDC();
        if (gant->UseGridNotTree())
            TkvPrintGantt::PrintGridMode(gant, request, usedWidth, usedHeight);
        else
            TkvPrintGantt::PrintTreeMode(gant, request, usedWidth, usedHeight);
    }
    // A white page of the given size in a memory DC; freed with the fixture.
    HDC Paper(int Width, int Height, TPoint Origin = {0, 0}) {
        HBITMAP bitmap = CreateBitmap(Width, Height);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        bitmaps.push_back(bitmap);
        TCanvas paper(dc);
        paper.Brush().SetColor(clWhite);
        paper.FillRect({0, 0, Width, Height});
        paper.SetHandle(0);
        SetViewportOrgEx(dc, Origin.X, Origin.Y);
        return dc;
    }
    // Pages on paper instead of recording DCs, the same rows on each
    // whatever the origin.
    void PaperPagesOf(int PageHeight, TPoint Origin = {0, 0}) {
        gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
            [this, PageHeight, Origin](TkvGant_ComBasic* g, int no, int& height, int&, bool&, bool&) {
                pageNumbers.push_back(no);
                // The page is measured from the device's top: the host's
                // margin takes room of its own.
                height = PageHeight + Origin.Y;
                pages.push_back(Paper(800, height, Origin));
                g->HdcToUseOnNewPage = static_cast<int>(pages.back());
            });
    }
    static COLORREF PixelAt(HDC dc, int X, int Y) {
        TCanvas canvas(dc);
        COLORREF c = canvas.Pixel(X, Y);
        canvas.SetHandle(0);
        return c;
    }
    static RecordingDC& Recording(HDC dc) { return dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)); }
    // The row names drawn on a DC, in drawing order.
    static std::vector<std::string> RowsDrawn(HDC dc) {
        std::vector<std::string> rows;
        static const std::regex name("r[0-9]+");
        for (const RecordedPrimitive& p : Recording(dc).Primitives())
            if (std::regex_match(p.text, name)) rows.push_back(p.text);
        return rows;
    }
    static std::vector<std::string> Names(int from, int to) {
        std::vector<std::string> names;
        for (int i = from; i <= to; ++i)
            names.push_back("r" + std::to_string(i));
        return names;
    }

    TkvGrid* grid = nullptr;
    int made = 0;
    TPrintToHdcRequest request;
    int usedWidth = 0, usedHeight = 0;
    std::vector<HDC> pages;
    std::vector<int> pageNumbers;
    std::vector<HBITMAP> bitmaps;
};

} // namespace kv::test
