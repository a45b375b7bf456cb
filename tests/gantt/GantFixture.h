#pragma once
// A Gantt control on a shown form, its scaler at 20 pixels a day from a
// fixed Monday, with helpers that add tree nodes and items.
#include <string>

#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvGrid.h"
#include "grid/TkvGrid_Column.h"
#include "paint/TDoLater.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {

class GantTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form->SetBounds(20, 20, 640, 400);
        gant = new TkvGant_ComBasic(form.get());
        gant->SetParent(form.get());
        gant->SetBounds(0, 0, 600, 360);
        SetRange(Day0, Day0 + 20);
        Headless::Pump();
    }

    // The chart's grid with two 60-pixel columns, "Task" (with the tree's
    // buttons) and "Type".
    TkvGrid* AddTaskAndTypeColumns() {
        TkvGrid* grid = gant->Grid();
        for (const char* title : {"Task", "Type"}) {
            TkvGrid_Column* column = grid->AddColumn();
            column->SetHeaderText(title);
            column->SetWidth(60);
        }
        grid->Columns().Items(0)->SetTreeButton(true);
        grid->ApplyColumns();
        return grid;
    }

    // The scaler shows First..Last across the Gantt area.
    void SetRange(TDateTime First, TDateTime Last) {
        gant->BeginUpdate();
        gant->SetStart(First);
        gant->SetStop(Last);
        gant->EndUpdate();
    }
    TkvDataEntity_Tree* Node(TkvDataEntity_Tree* parent = nullptr, const std::string& text = "row") {
        TkvDataEntity_Tree* e = gant->TreeView()->AddEntity(parent);
        e->SetText(text);
        return e;
    }
    TkvDataEntity_GantTime* Item(TkvDataEntity_Tree* node, double from, double to, int layer = 0) {
        TkvDataEntity_GantTime* item = gant->AddGantTime(node, layer);
        item->Start = Day0 + from;
        item->Stop = Day0 + to;
        item->DoInfoPush();
        return item;
    }
    // Paints the Gantt area now, as the next screen paint would.
    void Paint() {
        Headless::Pump();
        gant->GA()->Repaint();
    }
    TGantRow* RowOf(TkvDataEntity_Tree* node) { return gant->RowList->FindRowFromTreeNode(node); }
    int Pixel(double days) { return gant->DateScaler()->DateToPixel(Day0 + days); }

    const TDateTime Day0 = EncodeDate(2024, 3, 4);
    TkvGant_ComBasic* gant = nullptr;
};

} // namespace kv::test
