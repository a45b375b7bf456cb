/*
 * Lends a control a DC outside painting. Acquire records the DC it takes in m_ownDC and
 * m_ownWindow; FreeHandle releases only that one, and SetHandle frees it before binding a caller's
 * DC.
 */
#include "platform/ui/TControlCanvas.h"

#include "platform/ui/TWinControl.h"

namespace kv {

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetHandle(HDC dc) {
    // Rebinding the DC already held keeps it owned; any other DC, or 0, first releases the one the
    // canvas took.
    if (dc != Handle()) FreeHandle();
    TCanvas::SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
    if (!m_ownDC) return;
    HDC dc = m_ownDC;
    HWND window = m_ownWindow;
    m_ownDC = 0;
    m_ownWindow = 0;
    if (Handle() == dc) TCanvas::SetHandle(0);
    ReleaseDC(window, dc);
}

void TControlCanvas::Acquire() {
    if (Handle()) return;
    HWND window = 0;
    TPoint origin;
    TRect clip;
    if (auto* w = dynamic_cast<TWinControl*>(m_control)) {
        window = w->HandleAllocated() ? w->Handle() : 0;
        // f is both frame sides together, so f / 2 moves the origin onto the client area: width
        // 108 with client width 100 gives (4, 4).
        int f = w->Width() - w->ClientWidth();
        origin = {f / 2, f / 2};
        clip = w->ClientRect();
    } else if (m_control->Parent() && m_control->Parent()->HandleAllocated()) {
        TWinControl* p = m_control->Parent();
        window = p->Handle();
        int f = (p->Width() - p->ClientWidth()) / 2;
        origin = {m_control->Left() + f, m_control->Top() + f};
        clip = m_control->ClientRect();
    }
    HDC dc = GetDC(window);
    if (!dc) return;
    if (window) {
        SetViewportOrgEx(dc, origin.X, origin.Y);
        IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
    }
    m_ownDC = dc;
    m_ownWindow = window;
    TCanvas::SetHandle(dc);
}

} // namespace kv
