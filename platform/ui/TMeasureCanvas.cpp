/*
 * Borrows the screen DC for a canvas in a given font and gives the DC back when the canvas is
 * destroyed.
 */
#include "platform/ui/TMeasureCanvas.h"

#include "platform/win/PaintApi.h"

namespace kv {

TMeasureCanvas::TMeasureCanvas(const TFont& font) : TCanvas(GetDC(0)) {
    Font().Assign(font);
}

TMeasureCanvas::~TMeasureCanvas() {
    HDC dc = Handle();
    SetHandle(0);
    ReleaseDC(0, dc);
}

} // namespace kv
