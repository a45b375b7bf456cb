#pragma once
// TCustomPanel: a container with bevels and a centred caption. The outer
// bevel, the border width and the inner bevel lie inside the client area,
// in that order, and children are laid out inside them.
#include "platform/ui/TCustomControl.h"

namespace kv {

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    // Whether a resize repaints the whole panel (it always does here; kept for callers that set it).
    bool FullRepaint() const { return m_fullRepaint; }
    void SetFullRepaint(bool value) { m_fullRepaint = value; }

    // Fired at the end of painting.
    TNotifyEvent OnPaint;

protected:
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;

private:
    void Changed();

    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    TAlignment m_alignment = taCenter;
    bool m_fullRepaint = true;
};

} // namespace kv
