#pragma once
// A small black handle dragged in both directions at once. While it is
// dragged, two guide lines run through the grab point across the whole
// parent; when the drag ends the owner is told how far the handle moved and
// lays itself out anew (the handle does not move back by itself).
#include "platform/ui/TPanel.h"

namespace kv {

class TXYSizer;

using TOnResize = TMethod<void(TXYSizer* Sender, const TPoint& theNewPoint)>;

class TXYSizer : public TPanel {
public:
    explicit TXYSizer(TComponent* AOwner);

    // The bands along the parent's edges into which the mouse cannot drag the handle.
    int TopMargin = 5;
    int LeftMargin = 5;
    int RightMargin = 5;
    int BottomMargin = 5;

    // The drag ended; theNewPoint is the distance moved (x, y). Hides the
    // control's own OnResize, which reports size changes.
    TOnResize OnResize;

    // The guides, for those who lay out or test the sizer.
    TPanel* HorizontalGuide() const { return m_horizontalGuide; }
    TPanel* VerticalGuide() const { return m_verticalGuide; }

    static constexpr int kSize = 5;
    static constexpr int kGuideThickness = 2;
    static constexpr int kGuideInset = 5;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TPanel* NewGuide(TComponent* owner);

    // Owned by the sizer's own owner (by the sizer when it has none).
    TPanel* m_horizontalGuide = nullptr;
    TPanel* m_verticalGuide = nullptr;
    int m_grabX = 0;
    int m_grabY = 0;
    int m_startLeft = 0;
    int m_startTop = 0;
};

} // namespace kv
