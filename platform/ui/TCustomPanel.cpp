/*
 * Draws a panel and tells layout how much room its frames take. On a change, each bevel or border
 * setter stores the value and calls Changed, which realigns the children and repaints; Alignment
 * only repaints. AdjustClientRect and Paint use the same insets, so children sit inside the
 * painted frames.
 */
#include "platform/ui/TCustomPanel.h"

#include "platform/ui/Frame3D.h"

namespace kv {

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                      csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::Changed() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (value == m_bevelInner) return;
    m_bevelInner = value;
    Changed();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    if (value == m_bevelOuter) return;
    m_bevelOuter = value;
    Changed();
}

void TCustomPanel::SetBevelWidth(int value) {
    // Bevel width is at least 1 and border width at least 0; the clamped value is compared, so an
    // out-of-range value equal to the current one after clamping changes nothing.
    if (value < 1) value = 1;
    if (value == m_bevelWidth) return;
    m_bevelWidth = value;
    Changed();
}

void TCustomPanel::SetBorderWidth(int value) {
    if (value < 0) value = 0;
    if (value == m_borderWidth) return;
    m_borderWidth = value;
    Changed();
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (value == m_alignment) return;
    m_alignment = value;
    Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
    TCustomControl::AdjustClientRect(rect);
    int inset = m_borderWidth;
    // Example: border 2 with both bevels on at width 1 shrinks each side by 4.
    if (m_bevelOuter != bvNone) inset += m_bevelWidth;
    if (m_bevelInner != bvNone) inset += m_bevelWidth;
    rect = rect.Inflate(-inset, -inset);
}

namespace {

void Bevel(HDC dc, TRect& rect, TBevelCut cut, int width) {
    if (cut == bvNone) return;
    // A cut other than lowered or raised draws in the face colour on both sides.
    TColor top = cut == bvLowered ? clBtnShadow : cut == bvRaised ? clBtnHighlight : clBtnFace;
    TColor bottom = cut == bvLowered ? clBtnHighlight : cut == bvRaised ? clBtnShadow : clBtnFace;
    Frame3D(dc, rect, top, bottom, width);
}

} // namespace

void TCustomPanel::Paint() {
    TControlCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    TRect rect = ClientRect();
    Bevel(dc, rect, m_bevelOuter, m_bevelWidth);
    Frame3D(dc, rect, Color(), Color(), m_borderWidth);
    Bevel(dc, rect, m_bevelInner, m_bevelWidth);
    FillColor(dc, rect, Color());
    if (!Caption().empty()) {
        canvas.Font().Assign(Font());
        canvas.Brush().SetStyle(bsClear);
        uint32_t format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        format |= m_alignment == taCenter ? DT_CENTER : m_alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
        TRect text = rect;
        canvas.DrawText(Caption(), text, format);
        // The brush goes back to solid so later drawing on the canvas fills again.
        canvas.Brush().SetStyle(bsSolid);
    }
    // Raised after the frames and caption, so a handler draws over them.
    if (OnPaint) OnPaint(this);
}

} // namespace kv
