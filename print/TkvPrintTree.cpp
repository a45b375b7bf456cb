// The tree part of a printed page.
#include "print/TkvPrintTree.h"

#include <algorithm>
#include <cmath>

#include "gantt/TkvGant_ComBasic.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Math.h"

namespace kv {

// The control's own tree uses its item height, at least 1. Another tree with images uses the image
// height plus 2. Otherwise the height stays 18.
TkvPrintTree::TkvPrintTree(TCustomTreeView* Tree, TkvGant_ComBasic* Gantt) : m_tree(Tree) {
    if (Gantt && Tree == Gantt->TreeView())
        m_rowHeight = std::max(1, Tree->ItemHeight());
    else if (Tree && Tree->Images())
        m_rowHeight = Tree->Images()->Height() + 2;
}

TkvPrintTree::~TkvPrintTree() = default;

void TkvPrintTree::Print(HDC DC, int& UsedHeight, int& UsedWidth, int& RowCount, TTreeNode* StartNode,
                         int Width, double YScale, double XScale, int Top, int Left, int PageHeight,
                         TTreeNode*& Last, bool& Full) {
    m_scaleX = XScale;
    m_scaleY = YScale;
    Last = nullptr;
    Full = false;
    const double rowHeight = m_rowHeight * YScale;
    const bool limited = PageHeight >= 0;
    // Walks the rows that go on the page first: the height and the clip
    // follow from them.
    TTreeNode* first = StartNode ? StartNode : m_tree->Items().GetFirstNode();
    int rows = 0;
    // The first pass counts the rows. A row is added only if one more row would still end at or
    // above PageHeight, and the first row is always added. Example: Top 100, row 20, PageHeight
    // 165: rows end at 140, 160, then 180, which sets Full, so 3 rows fit.
    for (TTreeNode* node = first; node && (RowCount < 0 || rows < RowCount); node = node->GetNextVisible()) {
        if (limited && rows > 0 && Top + RoundPixel((rows + 1) * rowHeight) > PageHeight) {
            Full = true;
            break;
        }
        Last = node;
        ++rows;
    }
    UsedWidth = RoundPixel(Width * XScale);
    UsedHeight = RoundPixel(rows * rowHeight);
    // A single row taller than the room left is cut to that room.
    if (limited && rows == 1 && Top + UsedHeight > PageHeight) UsedHeight = std::max(0, PageHeight - Top);

    const int saved = SaveDC(DC);
    // On every path the destructor detaches the canvas from the DC before freeing it, then
    // restores the DC.
    struct Release {
        TkvPrintTree& self;
        HDC dc;
        int saved;
        ~Release() {
            if (self.m_canvas) {
                self.m_canvas->SetHandle(0);
                self.m_canvas.reset();
            }
            RestoreDC(dc, saved);
        }
    } release{*this, DC, saved};
    // The part lands at (Left, Top) of the device and draws nowhere else.
    SetViewportOrgEx(DC, Left, Top);
    IntersectClipRect(DC, 0, 0, UsedWidth, UsedHeight);
    m_canvas = std::make_unique<TCanvas>(DC);
    m_canvas->Brush().SetStyle(bsClear);
    int i = 0;
    // The second pass draws exactly the rows counted.
    for (TTreeNode* node = first; node && i < rows; node = node->GetNextVisible(), ++i)
        DrawNode(node, RoundPixel(i * rowHeight));
    RowCount = rows;
}

void TkvPrintTree::DrawNode(TTreeNode* Node, int Top) {
    TFont& font = m_canvas->Font();
    font.Assign(m_tree->Font());
    font.SetHeight(RoundPixel(m_tree->Font().Height() * m_scaleY));
    // Indent follows the node's level plus 3 pixels, scaled.
    int left = RoundPixel((Node->Level() * m_tree->Indent() + 3) * m_scaleX);
    if (ImageList* images = m_tree->Images(); images && Node->ImageIndex() >= 0) {
        const TRect box{left, Top, left + RoundPixel(images->Width() * m_scaleX),
                        Top + RoundPixel(images->Height() * m_scaleY)};
        images->StretchDraw(m_canvas->Handle(), box, Node->ImageIndex());
        left = box.Right + RoundPixel(3 * m_scaleX);
    }
    const int lineHeight = m_canvas->TextHeight("X");
    // The text is centred vertically in the scaled row, never above its top.
    m_canvas->TextOut(left, Top + std::max(0, (RoundPixel(m_rowHeight * m_scaleY) - lineHeight) / 2),
                      Node->Text());
}

} // namespace kv
