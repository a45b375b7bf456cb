/*
 * Places a TkvGrid of 400 by 300 on a shown headless form and gives tests helpers to build it and
 * read it back. AddColumn sets header, width and kind, then calls ApplyColumns so the grid's cells
 * follow the column list. AddRow appends a loaded row and writes its texts from the first
 * non-fixed column. Text and ColumnTexts read what the grid shows through CellText. Paint
 * invalidates and pumps so drawing is done before Pixel reads the client area.
 */
#pragma once
// A column grid on a shown form, with helpers to add columns and rows.
#include <memory>
#include <string>
#include <vector>

#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {

class KvGridTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form->SetBounds(20, 20, 700, 500);
        grid = std::make_unique<TkvGrid>(nullptr);
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 400, 300);
        Headless::Pump();
    }
    void TearDown() override {
        grid.reset();
        UiTest::TearDown();
    }

    TkvGrid_Column* AddColumn(const std::string& header, int width = 80, TColumnKind kind = tckSimpleEdit) {
        TkvGrid_Column* column = grid->AddColumn();
        column->SetHeaderText(header);
        column->SetWidth(width);
        column->SetKind(kind);
        // Applying after each column keeps the grid in step, so the next helper call can use the
        // new column's index.
        grid->ApplyColumns();
        return column;
    }
    // Adds a row at the end and fills its cells.
    void AddRow(const std::vector<std::string>& texts) {
        TBabGridCellForViewer& root = grid->Root();
        // The index is read before Add, so it is the new row's: a header plus 2 rows gives Count
        // 3, and the new row is 3.
        const int row = root.YAxis().Count();
        root.YAxis().Add();
        for (size_t c = 0; c < texts.size(); ++c)
            SetText(static_cast<int>(c) + root.FixedCols(), row, texts[c]);
    }
    void SetText(int col, int row, const std::string& text) {
        if (auto* data =
                dynamic_cast<TBabSimpleCellStringData*>(grid->Root().Matrix().Cell(col, row)->Data()))
            data->SetText(text);
    }
    std::string Text(int col, int row) { return grid->CellText(grid->Root().Matrix().Cell(col, row)); }
    // The texts of a column below the header, top to bottom.
    std::vector<std::string> ColumnTexts(int col) {
        std::vector<std::string> out;
        TAxisContentList& y = grid->Root().YAxis();
        // Starting at FixedCount leaves the header rows out.
        for (int r = y.FixedCount(); r < y.Count(); ++r)
            out.push_back(Text(col, r));
        return out;
    }
    void Paint() {
        grid->Invalidate();
        Headless::Pump();
    }
    uint32_t Pixel(int x, int y) {
        // Same border calculation as the view fixture: half of outer width minus client width.
        const int frame = (grid->Width() - grid->ClientWidth()) / 2;
        return Headless::PixelAt(grid->Handle(), {x + frame, y + frame});
    }

    std::unique_ptr<TkvGrid> grid;
};

} // namespace kv::test
