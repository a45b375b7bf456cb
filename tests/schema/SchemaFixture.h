#pragma once
// A schedule view 600 x 400 on a form, laid out, with helpers to add
// columns of given sizes, to press and drag on its headers and to read the
// header sizes back.
#include <vector>

#include "schema/TkvSchema_ComBasic.h"
#include "tests/platform/ui/UiTest.h"

namespace kv::test {

class SchemaTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form->SetBounds(20, 20, 640, 440);
        schema = new TkvSchema_ComBasic(form.get());
        schema->SetParent(form.get());
        schema->SetBounds(0, 0, 600, 400);
        Headless::Pump();
    }

    // Flips the view (or not) and lets the layout run.
    void View(bool flipped) {
        schema->SetFlipView(flipped);
        Headless::Pump();
    }
    // Adds columns of these sizes in the current view.
    void AddColumns(const std::vector<int>& sizes) {
        for (int size : sizes) {
            TkvDataEntity_SchemaColumn* column = schema->AddColumn();
            column->SetWidth(size);
        }
        Headless::Pump();
    }
    TkvDataEntity_SchemaColumn* Col(int i) { return schema->Columns->Column(i); }
    std::vector<int> Sections() const {
        std::vector<int> w;
        for (int i = 0; i < schema->Header->Sections().Count(); ++i)
            w.push_back(schema->Header->Sections().Items(i)->Width());
        return w;
    }
    std::vector<int> Rows() const {
        std::vector<int> h;
        for (int i = 0; i < schema->FlippedHeader->RowCount(); ++i)
            h.push_back(schema->FlippedHeader->RowHeights(i));
        return h;
    }
    // What the current view's header shows for each column.
    std::vector<int> Shown() const { return schema->FlipView() ? Rows() : Sections(); }
    std::vector<int> OwnSizes() {
        std::vector<int> s;
        for (int i = 0; i < schema->Columns->Count(); ++i)
            s.push_back(schema->FlipView() ? Col(i)->FlippedSize : Col(i)->NormalSize);
        return s;
    }
    // The header of the current view and a point on it across the columns.
    TControl& HeaderControl() const {
        return schema->FlipView() ? static_cast<TControl&>(*schema->FlippedHeader) : *schema->Header;
    }
    TPoint OnHeader(int across) const {
        return schema->FlipView() ? At(*schema->FlippedHeader, 10, across) : At(*schema->Header, across, 8);
    }
    void Press(int across) {
        Headless::MouseDown(OnHeader(across));
        Headless::Pump();
    }
    void Release(int across) {
        Headless::MouseUp(OnHeader(across));
        Headless::Pump();
    }
    void DragBorder(int from, int to) {
        Press(from);
        Headless::MouseMove(OnHeader(to));
        Headless::Pump();
        Release(to);
    }
    // Where the border after column i lies on the current view's header.
    int BorderAfter(int i) {
        int start, end;
        schema->ColumnExtent(i, start, end);
        return schema->FlipView() ? end - 1 : end;
    }

    TkvSchema_ComBasic* schema = nullptr; // owned by the form
};

} // namespace kv::test
