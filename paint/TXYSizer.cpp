/*
 * Implements the drag handle: MouseDown records where inside the handle it was grabbed and where
 * the handle stood, MouseMove moves it and shows the guides through the grab point, and MouseUp
 * reports the distance moved and hides the guides again.
 */
#include "paint/TXYSizer.h"

namespace kv {

TXYSizer::TXYSizer(TComponent* AOwner) : TPanel(AOwner) {
    SetBounds(Left(), Top(), kSize, kSize);
    // Without an owner the sizer owns its guides itself.
    TComponent* guideOwner = AOwner ? AOwner : this;
    m_horizontalGuide = NewGuide(guideOwner);
    m_verticalGuide = NewGuide(guideOwner);
}

TPanel* TXYSizer::NewGuide(TComponent* owner) {
    auto* guide = new TPanel(owner); // freed by its owner
    guide->SetVisible(false);
    guide->SetCaption("");
    return guide;
}

void TXYSizer::Paint() {
    TPanel::Paint();
    Canvas().Brush().SetStyle(bsSolid);
    Canvas().Brush().SetColor(clBlack);
    Canvas().FillRect(ClientRect());
}

void TXYSizer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TPanel::MouseDown(button, shift, x, y);
    m_grabX = x;
    m_grabY = y;
    m_startLeft = Left();
    m_startTop = Top();
}

void TXYSizer::MouseMove(TShiftState shift, int x, int y) {
    TPanel::MouseMove(shift, x, y);
    TWinControl* parent = Parent();
    // Only a drag with the left button held moves anything.
    if (!parent || !shift.Contains(ssLeft)) return;
    // p is the mouse point in parent coordinates; a point inside a margin band drops the whole
    // move, so the handle stops short of the edge.
    const TPoint p{Left() + x, Top() + y};
    const TRect allowed{LeftMargin, TopMargin, parent->Width() - RightMargin,
                        parent->Height() - BottomMargin};
    if (!allowed.Contains(p)) return;
    // Keeps the grab point under the mouse: grabbed at x 2, mouse now at x 10, so Left grows by 8.
    SetBounds(Left() + x - m_grabX, Top() + y - m_grabY, Width(), Height());

    const int inset = kGuideInset, thick = kGuideThickness;
    m_horizontalGuide->SetParent(parent);
    m_horizontalGuide->SetBounds(inset, Top() + m_grabY, parent->Width() - 2 * inset, thick);
    m_verticalGuide->SetParent(parent);
    m_verticalGuide->SetBounds(Left() + m_grabX, inset, thick, parent->Height() - 2 * inset);
    m_horizontalGuide->SetVisible(true);
    m_verticalGuide->SetVisible(true);
}

void TXYSizer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TPanel::MouseUp(button, shift, x, y);
    // Measured from the position saved at MouseDown: Left 100 then, 130 now, so x is 30.
    if (OnResize) OnResize(this, TPoint{Left() - m_startLeft, Top() - m_startTop});
    m_horizontalGuide->SetVisible(false);
    m_verticalGuide->SetVisible(false);
}

} // namespace kv
