#pragma once
// TScrollbar_kv: the grid view's scroll bar, a standard bar whose window is a
// control parent, so that a host can take it out of the view (the Gantt chart
// does) without the bar taking the focus away.
#include "platform/ui/TScrollBar.h"

namespace kv {

constexpr uint32_t WS_EX_CONTROLPARENT_KV = 0x10000;

class TScrollbar_kv : public TScrollBar {
public:
    using TScrollBar::TScrollBar;
    // Whether a scroll handler is set (MakeVisible moves only such bars).
    bool HasScrollHandler() const { return static_cast<bool>(OnScroll); }

protected:
    void CreateParams(TCreateParams& params) override;
};

} // namespace kv
