#pragma once
// A tree control on a shown form, with helpers that build entities and read
// what the nodes show.
#include <string>
#include <vector>

#include "tests/platform/ui/UiTest.h"
#include "tree/TkvTree_ComBasic.h"

namespace kv::test {

class TreeTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tree = new TkvTree_ComBasic(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(10, 10, 300, 180); // ten rows of 18
        Headless::Pump();
    }

    // A new entity with a text, under parent (nil: a root).
    TkvDataEntity_Tree* Add(TkvDataEntity_Tree* parent, const std::string& text) {
        TkvDataEntity_Tree* e = tree->AddEntity(parent);
        e->SetText(text);
        return e;
    }
    // Runs the pass the next paint would run.
    void Sync() { tree->SyncNow(); }
    // The texts of the visible rows, in order.
    std::vector<std::string> Rows() {
        Sync();
        std::vector<std::string> rows;
        for (int r = 0; r < tree->VisibleRowCount(); ++r)
            rows.push_back(tree->VisibleRow(r)->Text());
        return rows;
    }
    // The texts of a node's children.
    static std::vector<std::string> Children(TTreeNode* node) {
        std::vector<std::string> texts;
        for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling())
            texts.push_back(c->Text());
        return texts;
    }
    TPoint LabelOf(TkvDataEntity_Tree* e) {
        Sync();
        TRect r = e->Node()->DisplayRect(true);
        return At(*tree, r.Left + 3, r.Top + 5);
    }
    // A click with modifier keys held.
    void ClickWith(TkvDataEntity_Tree* e, std::initializer_list<UINT> keys, bool right = false) {
        TPoint p = LabelOf(e);
        for (UINT k : keys)
            Headless::KeyDown(k);
        Headless::Click(p, right ? MouseButton::Right : MouseButton::Left);
        for (UINT k : keys)
            Headless::KeyUp(k);
        Headless::Pump();
        clock.Advance(2000); // no double click with the next one
    }
    std::vector<std::string> SelectedTexts() {
        std::vector<std::string> texts;
        for (int r = 0; r < tree->VisibleRowCount(); ++r)
            if (auto* e = static_cast<TkvDataEntity_Tree*>(tree->VisibleRow(r)->Data()); e && e->Selected())
                texts.push_back(e->Text());
        return texts;
    }

    TkvTree_ComBasic* tree = nullptr;
};

} // namespace kv::test
