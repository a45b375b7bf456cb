// TCustomTreeView's paint: the rows, their lines, buttons, images and labels.
#include "platform/ui/TCustomTreeView.h"

#include <algorithm>

#include "platform/ui/TScrollBar.h"
#include "platform/ui/TTreeLabelEdit.h"

namespace kv {

void TCustomTreeView::Paint() {
    m_paintRequested = false;
    UpdateScrollBars();
    TCanvas& canvas = Canvas();
    TRect area = RowsRect();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    // The whole client area is cleared to the background; rows paint over it.
    canvas.FillRect(ClientRect());
    // With both bars visible, the corner square between them is filled with button face.
    if (m_vertBar->Visible() && m_horzBar->Visible()) {
        canvas.Brush().SetColor(clBtnFace);
        canvas.FillRect({area.Right, area.Bottom, ClientRect().Right, ClientRect().Bottom});
    }
    int rows = static_cast<int>(m_rows.size());
    int extent = m_horzExtent;
    // Rows painted from m_topRow until one starts at or below the area's bottom.
    for (int row = m_topRow; row < rows; ++row) {
        TRect r = RowRect(row);
        if (r.Top >= area.Bottom) break;
        TTreeNode* node = m_rows[row];
        PaintRow(canvas, node, row);
        // A custom-draw handler changed the nodes: the rows are painted again.
        if (!m_rowsValid) {
            m_paintRequested = false;
            InvalidateView();
            // m_rows is no longer valid, so the loop stops.
            break;
        }
        TRect text = TextRectOf(node, row);
        // Extent in content coordinates: label right edge plus scroll offset minus area left; e.g.
        // right 300, offset 50, left 0 gives 350.
        extent = std::max(extent, text.Right + m_horzPos - area.Left);
    }
    if (extent != m_horzExtent) {
        // The widest label seen so far sets the horizontal range.
        m_horzExtent = extent;
        // Second call applies the new horizontal range.
        UpdateScrollBars();
    }
}

void TCustomTreeView::PaintLines(TCanvas& canvas, TTreeNode* Node, const TRect& row) {
    int column = ColumnOf(Node);
    // Column 0 nodes get no lines.
    if (column == 0) return;
    int yMid = row.Top + row.Height() / 2;
    // Every line x is shifted by the horizontal scroll position.
    int left = row.Left - m_horzPos;
    // The gaps of the dots show what lies beneath.
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetColor(LineColor);
    canvas.Pen().SetStyle(psDot);
    canvas.Pen().SetWidth(1);
    // Connector at the middle of the column before the node's own; e.g. column 2, indent 19: left
    // + 19 + 9 = left + 28.
    int x = left + (column - 1) * m_indent + m_indent / 2;
    // The node's own connector: up to the sibling or parent above, down to the next sibling.
    bool up = Node->m_prev || Node->m_parent;
    if (up) {
        canvas.MoveTo(x, row.Top);
        canvas.LineTo(x, yMid);
    }
    if (Node->m_next) {
        canvas.MoveTo(x, yMid);
        canvas.LineTo(x, row.Bottom);
    }
    canvas.MoveTo(x, yMid);
    // Horizontal stub from the connector to where the node's image or label begins.
    canvas.LineTo(left + column * m_indent, yMid);
    // Ancestors with siblings still to come carry a line through the row.
    int c = column - 1;
    // Walks ancestors outward, one column left per step; an ancestor at column c draws its line at
    // the middle of column c - 1.
    for (TTreeNode* a = Node->m_parent; a && c > 0; a = a->m_parent, --c) {
        // An ancestor that is a last sibling leaves its column blank.
        if (!a->m_next) continue;
        int ax = left + (c - 1) * m_indent + m_indent / 2;
        canvas.MoveTo(ax, row.Top);
        canvas.LineTo(ax, row.Bottom);
    }
}

void TCustomTreeView::PaintButton(TCanvas& canvas, TTreeNode* Node, const TRect& row) {
    int column = ColumnOf(Node);
    // Only nodes with children outside column 0 get a button, centred on the connector.
    if (column == 0 || !Node->HasChildren()) return;
    int yMid = row.Top + row.Height() / 2;
    int x = row.Left - m_horzPos + (column - 1) * m_indent + m_indent / 2;
    TRect box{x - ButtonHalf, yMid - ButtonHalf, x + ButtonHalf + 1, yMid + ButtonHalf + 1};
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWindow);
    canvas.FillRect(box);
    canvas.Brush().SetColor(LineColor);
    canvas.FrameRect(box);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetColor(clWindowText);
    // Horizontal stroke always; a collapsed node adds the vertical stroke, making a plus.
    canvas.MoveTo(x - 2, yMid);
    canvas.LineTo(x + 3, yMid);
    if (!Node->m_expanded) {
        canvas.MoveTo(x, yMid - 2);
        canvas.LineTo(x, yMid + 3);
    }
}

void TCustomTreeView::PaintRow(TCanvas& canvas, TTreeNode* Node, int Row) {
    TRect row = RowRect(Row);
    bool selected = Node == m_selected;
    // Editor focus counts as view focus, so the selection keeps its focused look during a label
    // edit.
    bool focused = Focused() || (m_editor && m_editor->Focused());
    TCustomDrawState state;
    if (selected) state += cdsSelected;
    if (selected && focused) state += cdsFocused;
    const bool hot = m_hotTrack && Node == m_hotNode;
    if (hot) state += cdsHot;

    // What the item is drawn with unless the custom-draw hooks change it.
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    // An unfocused selection shows in button face unless m_hideSelection hides it.
    if (selected && (focused || !m_hideSelection)) {
        canvas.Brush().SetColor(focused ? clHighlight : clBtnFace);
        canvas.Font().SetColor(focused ? clHighlightText : Font().Color());
    }
    if (hot) {
        // Drawn as a link, readable on the selection's colour too.
        canvas.Font().SetStyle(canvas.Font().Style() | fsUnderline);
        if (!selected) canvas.Font().SetColor(clHighlight);
    }
    TTreeViewNotify pre;
    pre.Code = NM_CUSTOMDRAW;
    pre.DrawStage = CDDS_ITEMPREPAINT;
    pre.DrawState = state;
    pre.ItemNew = Node;
    TAliveGuard alive(this);
    NodeWatch watch(*this, Node);
    LRESULT answer = Notify(pre);
    // m_rowsValid false means the handler changed the nodes; Paint sees it and repaints.
    if (!alive.Alive() || !watch.Alive() || !m_rowsValid) return;
    // CDRF_SKIPDEFAULT means the handler drew the item; the post-paint notification still follows.
    if (answer != CDRF_SKIPDEFAULT) {
        // Read after the pre-paint handler, so its brush and font changes take effect.
        TColor background = canvas.Brush().Color();
        TColor textColor = canvas.Font().Color();
        TFont font;
        font.Assign(canvas.Font());
        if (m_showLines) PaintLines(canvas, Node, row);
        if (m_showButtons) PaintButton(canvas, Node, row);
        // Font restored after lines and button drawing.
        canvas.Font().Assign(font);
        int column = ColumnOf(Node);
        int x = row.Left + column * m_indent - m_horzPos;
        if (m_images) {
            // Selected nodes use m_selectedIndex; an index out of the list's range draws no image.
            int index = selected ? Node->m_selectedIndex : Node->m_imageIndex;
            if (index >= 0 && index < m_images->Count())
                m_images->Draw(canvas.Handle(), x, row.Top + (row.Height() - m_images->Height()) / 2, index);
        }
        int width = canvas.TextWidth(Node->m_text);
        // Measured width kept on the node.
        Node->m_textWidth = width;
        x += ImageWidth();
        TRect text{x, row.Top, x + width + 4, row.Bottom};
        // With m_rowSelect the fill and focus rectangle reach the row's right edge; otherwise the
        // text plus 4 px.
        TRect fill = m_rowSelect ? TRect{x, row.Top, row.Right, row.Bottom} : text;
        // Fills only a colour other than the control's, which Paint already laid down.
        if (background != Color()) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(background);
            canvas.FillRect(fill);
        }
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(textColor);
        // Text 2 px in, centred vertically by the height of "Xg".
        canvas.TextOut(x + 2, row.Top + (row.Height() - canvas.TextHeight("Xg")) / 2, Node->m_text);
        if (selected && focused) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.DrawFocusRect(fill);
        }
    }
    // Same notification as the pre-paint one; only the stage changes.
    TTreeViewNotify post = pre;
    post.DrawStage = CDDS_ITEMPOSTPAINT;
    Notify(post);
}

} // namespace kv
