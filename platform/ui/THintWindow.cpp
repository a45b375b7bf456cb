/*
 * Shows a hint as a borderless top-level popup. CalcHintRect measures the wrapped text on a screen
 * canvas to size the window. ActivateHint stores the text as the caption, places the window at a
 * screen rectangle and raises it. Paint draws a one-pixel frame and the caption inside a margin.
 * Showing and hiding go through the visible flag, which VisibleChanged turns into show calls that
 * do not activate the window.
 */
#include "platform/ui/THintWindow.h"

#include "platform/ui/Frame3D.h"
#include "platform/ui/TMeasureCanvas.h"

namespace kv {

namespace {
constexpr int kMargin = 2; // text inside the one-pixel frame
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle += csOpaque;
    SetVisible(false);
    SetColor(clInfoBk);
    Font().SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // A popup style with no parent window makes the hint a free top-level window, so
    // ActivateHint's rectangle is in screen coordinates.
    params.Style = WS_POPUP | WS_CLIPSIBLINGS;
    params.WndParent = 0;
    params.WinClassName = "KvHintWindow";
}

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
    TMeasureCanvas canvas(Font());
    TRect r{0, 0, maxWidth, 0};
    // DT_CALCRECT draws nothing: it stretches r's right and bottom edges to the text's extent,
    // wrapping lines at maxWidth.
    canvas.DrawText(hint, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    // Each side adds the margin and the one-pixel frame. For example, text 100 by 13 gives a rect
    // of 100+6+2=108 by 13+6=19.
    return {0, 0, r.Right + 2 * (kMargin + 1) + 2, r.Bottom + 2 * (kMargin + 1)};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
    SetCaption(hint);
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    HWND h = Handle();
    // Raised to the top of the z-order without activation, so the focused window keeps the
    // keyboard.
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetVisible(true);
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    SetVisible(false);
}

bool THintWindow::IsHintShown() const {
    return Visible() && HandleAllocated() && IsWindowVisible(m_handle);
}

void THintWindow::VisibleChanged() {
    // Shown without activation, whatever the default for top-level windows is.
    if (HandleAllocated()) ShowWindow(m_handle, Visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void THintWindow::Paint() {
    TControlCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    TRect r = ClientRect();
    FillColor(dc, r, Color());
    Frame3D(dc, r, clInfoText, clInfoText, 1);
    r = r.Inflate(-kMargin, -kMargin);
    canvas.Font().Assign(Font());
    // A clear brush lets the text sit on the filled background. The brush is restored to solid
    // afterwards.
    canvas.Brush().SetStyle(bsClear);
    canvas.DrawText(Caption(), r, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    canvas.Brush().SetStyle(bsSolid);
}

} // namespace kv
