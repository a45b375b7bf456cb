#pragma once
// A canvas on the screen DC with a given font, for measuring text outside
// painting (a hint's size, a menu's width, tab widths). The DC goes back to
// the window system when the canvas goes, however the measuring ends.
#include "platform/gdi/Canvas.h"

namespace kv {

class TMeasureCanvas : public TCanvas {
public:
    explicit TMeasureCanvas(const TFont& font);
    ~TMeasureCanvas();
};

} // namespace kv
