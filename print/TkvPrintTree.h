#pragma once
// TkvPrintTree: the tree on the left of a printed Gantt page, drawn as the
// rows' labels indented by level at the print scale. One is made per print;
// it walks the rows the tree shows from a start row, as many as are asked
// for and, with a page height, as many as fit, and tells which row the next
// page starts after.
#include <memory>

#include "platform/gdi/Canvas.h"
#include "platform/ui/TCustomTreeView.h"

namespace kv {

class TkvGant_ComBasic;

class TkvPrintTree {
public:
    // Tree is the view printed; Gantt, when given, is the control whose
    // tree it is (its rows' height is then the row height).
    TkvPrintTree(TCustomTreeView* Tree, TkvGant_ComBasic* Gantt);
    ~TkvPrintTree();
    TkvPrintTree(const TkvPrintTree&) = delete;
    TkvPrintTree& operator=(const TkvPrintTree&) = delete;

    // Prints on DC with the part's top left at (Left, Top) in the DC's
    // device pixels; its canvas and the DC's origin and clip are released
    // and restored on every path. RowCount is the rows wanted (negative for
    // all) and comes back as the rows printed. A PageHeight of 0 or more
    // limits the part to the rows that fit above it (the first always goes
    // on, cut); Full tells whether rows were left over, Last is the last row
    // printed.
    void Print(HDC DC, int& UsedHeight, int& UsedWidth, int& RowCount, TTreeNode* StartNode, int Width,
               double YScale, double XScale, int Top, int Left, int PageHeight, TTreeNode*& Last, bool& Full);

    int RowHeight() const { return m_rowHeight; }

private:
    void DrawNode(TTreeNode* Node, int Top);

    TCustomTreeView* m_tree; // not owned
    int m_rowHeight = 18;
    double m_scaleX = 1;
    double m_scaleY = 1;
    std::unique_ptr<TCanvas> m_canvas; // only while Print runs
};

} // namespace kv
