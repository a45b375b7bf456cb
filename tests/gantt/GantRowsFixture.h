#pragma once
// The Gantt control with three top-level rows a, b and c, painted.
#include "tests/gantt/GantFixture.h"

namespace kv::test {

class GantRowsTest : public GantTest {
protected:
    void SetUp() override {
        GantTest::SetUp();
        a = Node(nullptr, "a");
        b = Node(nullptr, "b");
        c = Node(nullptr, "c");
        Paint();
    }
    // The vertical middle of a node's row.
    int Mid(TkvDataEntity_Tree* node) {
        TRect r = RowOf(node)->Rect;
        return (r.Top + r.Bottom) / 2;
    }

    TkvDataEntity_Tree *a = nullptr, *b = nullptr, *c = nullptr;
};

} // namespace kv::test
