#include "paint/TkvOffscreenPaint.h"

#include <algorithm>
#include <climits>

#include "paint/AmbientUserMode.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Math.h"
#include "platform/win/Win.h"

namespace kv {

namespace {

// How close to an edge a hovering drag has to come to scroll.
constexpr int AutoScrollMargin = 5;

// Runs a step of the clean-up after a failure without letting a second
// failure replace the first one.
template <class F> void Quietly(F step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace

bool IsWindowsNT() {
    return true;
}

TkvOffscreenPaint::TkvOffscreenPaint(TComponent* AOwner) : TCustomPanel(AOwner) {
    m_bufferDC = CreateCompatibleDC(0);
    m_bufferCanvas = std::make_unique<TCanvas>(m_bufferDC);
    // The whole client area is drawn by us: an invalidation never needs an erase.
    m_controlStyle += csOpaque;
    SetFullRepaint(true);
    SetCaption("");
}

TkvOffscreenPaint::~TkvOffscreenPaint() {
    if (m_hostWindow) RemoveFreeNotification(m_hostWindow);
    m_hostWindow = nullptr;
    m_hostObject.Reset();
    m_bufferCanvas.reset();
    Quietly([&] { DeleteDC(m_bufferDC); });
    if (m_bufferBitmap) Quietly([&] { DeleteObject(m_bufferBitmap); });
    if (m_spareDC) Quietly([&] { DeleteDC(m_spareDC); });
    if (m_spareBitmap) Quietly([&] { DeleteObject(m_spareBitmap); });
}

void TkvOffscreenPaint::PaintContent() {
    if (OnPaint) OnPaint(this);
}

void TkvOffscreenPaint::CopyToScreen() {
    TControlCanvas& screen = Canvas();
    screen.Acquire();
    const int w = Width(), h = Height();
    const int copyWidth = std::max(0, w - m_reservedRight);
    const int copyHeight = std::max(0, h - m_reservedBottom);
    if (copyWidth > 0 && copyHeight > 0)
        BitBlt(screen.Handle(), 0, 0, copyWidth, copyHeight, m_bufferDC, 0, 0, SRCCOPY);
    // Between two scroll bars lies a square that neither of them covers.
    if (m_reservedRight > 0 && m_reservedBottom > 0) {
        const TColor previous = screen.Brush().Color();
        screen.Brush().SetColor(clBtnFace);
        screen.FillRect(TRect{w - m_reservedRight, h - m_reservedBottom, w, h});
        screen.Brush().SetColor(previous);
    }
}

void TkvOffscreenPaint::BeginUpdate() {
    ++m_updateCount;
}

void TkvOffscreenPaint::EndUpdate() {
    --m_updateCount;
    Invalidate();
}

void TkvOffscreenPaint::Invalidate() {
    if (m_invalidateCount > 0) {
        if (m_invalidateCount < INT_MAX) ++m_invalidateCount;
        return;
    }
    m_invalidateCount = 1;
    TCustomPanel::Invalidate();
    // Without a window nothing was asked of the window system; the next
    // request must ask again, or the control would never paint.
    if (!HandleAllocated()) m_invalidateCount = 0;
}

void TkvOffscreenPaint::Repaint() {
    if (m_updateCount > 0) return;
    // Paint now, even if an earlier request's invalid area was used up
    // without a paint of ours.
    m_invalidateCount = 0;
    TCustomPanel::Repaint();
}

TCanvas& TkvOffscreenPaint::DrawCanvas() {
    if (IsPrinting() && m_printCanvas) return *m_printCanvas;
    return *m_bufferCanvas;
}

void TkvOffscreenPaint::EndPrint() {
    if (m_printNesting <= 0) return; // an EndPrint without its BeginPrint
    if (--m_printNesting > 0) return;
    // Screen paints were skipped while printing, and a skipped paint still
    // used up the window's invalid area; ask the window system again.
    m_invalidateCount = 0;
    Invalidate();
}

void TkvOffscreenPaint::ScalePrintFont() {
    if (!IsPrinting()) return;
    TFont& font = DrawCanvas().Font();
    int fontSize = font.Size();
    bool defaultResize = true;
    if (OnPrintResizeFont) {
        OnPrintResizeFont(this, fontSize, defaultResize);
        if (!defaultResize) {
            font.SetSize(fontSize);
            return;
        }
    }
    font.SetSize(RoundPixel(PrintScaleY() * fontSize * m_printFontFactor));
}

void TkvOffscreenPaint::MeasurePrintFontFactor() {
    TCanvas& canvas = DrawCanvas();
    canvas.Font().SetSize(8);
    const int height = canvas.TextHeight("X");
    m_printFontFactor = height == 0 ? 1.0 : 13.0 / height;
}

void TkvOffscreenPaint::ResizeBuffer(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (m_bufferBitmap && m_bufferSize.cx == width && m_bufferSize.cy == height) return;
    HBITMAP bitmap = CreateBitmap(width, height);
    SelectObject(m_bufferDC, bitmap);
    if (m_bufferBitmap) DeleteObject(m_bufferBitmap);
    m_bufferBitmap = bitmap;
    m_bufferSize = TSize{width, height};
    // A spare of the old size would never serve again.
    if (m_spareBitmap) {
        // The DC lets go of the big image only for another one.
        HBITMAP tiny = CreateBitmap(1, 1);
        SelectObject(m_spareDC, tiny);
        DeleteObject(tiny);
        DeleteObject(m_spareBitmap);
        m_spareBitmap = 0;
        m_spareSize = TSize{};
    }
}

void TkvOffscreenPaint::ResetBufferTools() {
    m_bufferCanvas->Font().Assign(Font());
    // Content drawn last time may have left the brush hollow; the background is always filled.
    m_bufferCanvas->Brush().SetStyle(bsSolid);
    m_bufferCanvas->Brush().SetColor(Color());
}

void TkvOffscreenPaint::PrepareBuffer() {
    ResizeBuffer(Width(), Height());
    ResetBufferTools();
    m_bufferCanvas->FillRect(TRect{0, 0, Width(), Height()});
}

void TkvOffscreenPaint::ScrollBuffer(const TRect& Area, int DY) {
    const int w = m_bufferSize.cx, h = m_bufferSize.cy;
    const TRect area = Area.Intersect(TRect{0, 0, w, h});
    if (DY == 0 || area.IsEmpty()) return;
    if (!m_spareDC) m_spareDC = CreateCompatibleDC(0);
    if (!m_spareBitmap || m_spareSize.cx != w || m_spareSize.cy != h) {
        HBITMAP bitmap = CreateBitmap(w, h);
        SelectObject(m_spareDC, bitmap);
        if (m_spareBitmap) DeleteObject(m_spareBitmap);
        m_spareBitmap = bitmap;
        m_spareSize = TSize{w, h};
    }
    auto copy = [&](const TRect& to, int fromTop) {
        if (!to.IsEmpty())
            BitBlt(m_spareDC, to.Left, to.Top, to.Width(), to.Height(), m_bufferDC, to.Left, fromTop,
                   SRCCOPY);
    };
    // Around the area the image stays where it is; inside it every row
    // comes from DY rows above (below for a negative DY).
    copy({0, 0, w, area.Top}, 0);
    copy({0, area.Bottom, w, h}, area.Bottom);
    copy({0, area.Top, area.Left, area.Bottom}, area.Top);
    copy({area.Right, area.Top, w, area.Bottom}, area.Top);
    const TRect moved{area.Left, std::max(area.Top, area.Top + DY), area.Right,
                      std::min(area.Bottom, area.Bottom + DY)};
    copy(moved, moved.Top - DY);
    // The two bitmaps change places; the DC, and so the handle hosts draw
    // from, stays the same.
    SelectObject(m_bufferDC, m_spareBitmap);
    SelectObject(m_spareDC, m_bufferBitmap);
    std::swap(m_bufferBitmap, m_spareBitmap);
    std::swap(m_bufferSize, m_spareSize);
}

void TkvOffscreenPaint::Paint() {
    // While printing the window keeps its last image; EndPrint asks for a new one.
    if (IsPrinting()) return;
    m_invalidateCount = 0;
    ++m_paintCount;
    bool done = false;
    if (m_bufferBitmap && m_bufferSize.cx == Width() && m_bufferSize.cy == Height()) {
        ResetBufferTools();
        done = PaintChangesOnly();
    }
    if (!done) {
        PrepareBuffer();
        PaintContent();
    }
    CopyToScreen();
}

void TkvOffscreenPaint::PaintToHdc(HDC DC, int X, int Y, double ScaleX, double ScaleY, bool Scaled) {
    SetPrintScaleX(ScaleX);
    SetPrintScaleY(ScaleY);
    const int W = Width(), H = Height();
    const int left = Left(), top = Top();
    bool printing = false;
    int savedDC = 0;

    // Undoes what was done, newest first; also after a failure, without
    // letting a failing step hide the failure that brought us here.
    auto restore = [&] {
        if (m_printCanvas) {
            m_printCanvas->SetHandle(0); // the DC gets its own tools back below
            m_printCanvas.reset();
        }
        // Origin, clip region and selected tools, as the caller had them.
        if (savedDC) Quietly([&] { RestoreDC(DC, savedDC); });
        ApplyBoundsRect(TRect{left, top, left + W, top + H});
        if (printing) EndPrint();
    };

    try {
        // A caller's scale may be anything; the layout stays a size a control can have.
        auto scaled = [](double scale, int size) {
            return std::clamp(RoundPixel(scale * size), 0, MaxControlCoordinate);
        };
        const int width = Scaled ? scaled(PrintScaleX(), W) : W;
        const int height = Scaled ? scaled(PrintScaleY(), H) : H;
        ApplyBoundsRect(TRect{left, top, left + width, top + height});
        m_printCanvas = std::make_unique<TCanvas>();
        BeginPrint();
        printing = true;
        savedDC = SaveDC(DC);
        SetViewportOrgEx(DC, X, Y);
        m_printCanvas->SetHandle(DC);
        const TRect clip =
            Scaled ? TRect{X, Y, RoundPixel(W * PrintScaleX() + X), RoundPixel(H * PrintScaleY() + Y)}
                   : TRect{X, Y, X + W, Y + H};
        HRGN region = CreateRectRgnIndirect(clip);
        SelectClipRgn(DC, region); // the DC keeps a copy
        DeleteObject(region);
        MeasurePrintFontFactor();
        PaintContent();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TkvOffscreenPaint::AttachHost(IUnknown* HostObject, TWinControl* HostWindow, TTabHandler TabHandler) {
    m_hostObject = ComPtr<IUnknown>(HostObject);
    if (m_hostWindow != HostWindow) {
        if (m_hostWindow) RemoveFreeNotification(m_hostWindow);
        m_hostWindow = HostWindow;
        if (m_hostWindow) FreeNotification(m_hostWindow);
    }
    m_tabHandler = std::move(TabHandler);
}

int TkvOffscreenPaint::AutoScrollDirection(int X, int Y, int Width, int Height, int ReservedRight,
                                           int ReservedBottom) {
    if (Y < AutoScrollMargin) return 0;
    if (Y > Height - AutoScrollMargin - ReservedBottom) return 1;
    if (X < AutoScrollMargin) return 2;
    if (X > Width - AutoScrollMargin - ReservedRight) return 3;
    return -1;
}

void TkvOffscreenPaint::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    const int direction = AutoScrollDirection(x, y, Width(), Height(), m_reservedRight, m_reservedBottom);
    if (direction >= 0) DragAutoScroll(static_cast<uint8_t>(direction));
    TCustomPanel::DragOver(source, x, y, state, accept);
}

void TkvOffscreenPaint::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation == opRemove && component == m_hostWindow) m_hostWindow = nullptr;
}

bool TkvOffscreenPaint::HostInUserMode(const TMessage& message) const {
    if (!m_hostObject || !IsMouseMessage(message.Msg)) return true;
    return AmbientUserMode(m_hostObject.Get());
}

void TkvOffscreenPaint::ForwardMouseToHost(TMessage& message) {
    if (!m_hostWindow || !m_hostWindow->HandleAllocated() || !HandleAllocated()) return;
    LPARAM lParam = message.LParam;
    // The wheel's point is in screen coordinates already.
    if (message.Msg != WM_MOUSEWHEEL) {
        // Signed: a captured mouse may be left of or above us. The message's
        // point lies inside our frame; the host's window procedure takes its
        // own frame off again.
        TPoint p = PointFromLParam(lParam) + TPoint{FrameWidth(), FrameWidth()};
        MapWindowPoints(m_handle, m_hostWindow->Handle(), p);
        lParam = LParamFromPoint(p);
    }
    message.Result = SendMessage(m_hostWindow->Handle(), message.Msg, message.WParam, lParam);
}

void TkvOffscreenPaint::WndProc(TMessage& message) {
    // A designer selects and moves the whole control; its parts take no clicks.
    if (!HostInUserMode(message)) {
        ForwardMouseToHost(message);
        return;
    }
    if (m_hostWindow && message.Msg == WM_KEYDOWN && message.WParam == VK_TAB && m_tabHandler) {
        m_tabHandler(true);
        return;
    }
    switch (message.Msg) {
    case WM_ERASEBKGND:
        // Never erase: the next paint shows the whole buffer instead.
        if (HandleAllocated()) {
            const TRect all{0, 0, Width(), Height()};
            InvalidateRect(m_handle, &all, false);
        }
        message.Result = 1;
        return;
    case WM_SETFOCUS:
    case CM_FOCUSCHANGED: {
        TAliveGuard alive(this); // OnEnter may free the area
        TCustomPanel::WndProc(message);
        if (alive.Alive()) Invalidate();
        return;
    }
    case WM_KILLFOCUS:
        Invalidate();
        TCustomPanel::WndProc(message);
        return;
    case CM_WANTSPECIALKEY:
        if (SpecialKeys.test(message.WParam & 0xFF))
            message.Result = 1;
        else if (m_tabHandler && message.WParam == VK_TAB && m_tabHandler(false))
            message.Result = 1;
        else
            message.Result = 0;
        return;
    case WM_MOUSEWHEEL: {
        TAliveGuard alive(this); // the wheel events may free the area
        TCustomPanel::WndProc(message);
        if (alive.Alive() && OnWheelMessage) OnWheelMessage(message);
        return;
    }
    default:
        TCustomPanel::WndProc(message);
    }
}

} // namespace kv
