#pragma once
// TkvOffscreenPaint: the panel every drawn area of the library derives from.
// A screen paint redraws the whole content into an off-screen bitmap and
// copies it to the window in one block, so the user never sees an erased or
// half-drawn control; the same content paints into any other DC at an origin
// and a scale, which is how drawn areas print. It also carries what all
// drawn areas share: coalesced invalidation, an update lock, repaint on focus
// change, claimed navigation keys, auto-scroll while a drag hovers near an
// edge, a raw wheel hook, font scaling for printing, and the hooks of an
// ActiveX host (design-mode mouse forwarding and Tab cycling).
#include <bitset>
#include <cstdint>
#include <memory>

#include "paint/UpdateBracket.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/TCustomPanel.h"

namespace kv {

class TkvOffscreenPaint;

// Asked when a font is scaled for printing. A handler may change FontSize;
// setting DefaultResize to false makes FontSize the final size.
using TOnPrintResizeFont = TMethod<void(TkvOffscreenPaint* caller, int& FontSize, bool& DefaultResize)>;
// The raw wheel message, after the framework's wheel events.
using TWheelMessageEvent = TMethod<void(TMessage& Message)>;
// Tab cycling of the hosting composite: with Perform false it only answers
// whether it would take the key; with true it moves the focus.
using TTabHandler = TMethod<bool(bool Perform)>;

// Whether text goes out as wide characters and striped backgrounds use a
// bitmap brush. Always so here: text is Unicode throughout.
bool IsWindowsNT();

class TkvOffscreenPaint : public TCustomPanel {
public:
    explicit TkvOffscreenPaint(TComponent* AOwner);
    ~TkvOffscreenPaint() override;

    // Draws the whole content on DrawCanvas. The default fires OnPaint.
    virtual void PaintContent();
    // Copies the buffer to the window, leaving the reserved strips alone.
    virtual void CopyToScreen();
    // A framework drag hovers near an edge: 0 top, 1 bottom, 2 left, 3 right.
    virtual void DragAutoScroll(uint8_t Direction) {}
    virtual void BeginUpdate();
    // Releases one level of the lock and invalidates, whatever the level now is.
    virtual void EndUpdate();
    // Runs Change inside one level of the lock, released also when Change fails.
    template <class F> void Updating(F&& Change) { InUpdateBracket(*this, std::forward<F>(Change)); }
    // Paints the content into DC with its point (0, 0) at (X, Y). Scaled lays
    // the content out at the scaled size. The DC comes back as it was, the
    // bounds and the print nesting too, also when painting fails.
    virtual void PaintToHdc(HDC DC, int X, int Y, double ScaleX, double ScaleY, bool Scaled);

    // Any number of calls between two screen paints cost one system invalidation.
    void Invalidate() override;
    // Nothing while an update lock is held.
    void Repaint() override;

    // Where PaintContent draws: the print canvas while PaintToHdc runs, else the buffer.
    TCanvas& DrawCanvas();
    // The window itself, for the few drawings straight onto the screen.
    TCanvas& ScreenCanvas() { return Canvas(); }

    bool IsPrinting() const { return m_printNesting > 0; }
    bool HasPrintCanvas() const { return m_printCanvas != nullptr; }
    void BeginPrint() { ++m_printNesting; }
    // The last one invalidates, so the screen image is rebuilt at screen size.
    void EndPrint();

    // The scale of the current print; a stored 0 reads as 1.
    double PrintScaleX() const { return m_printScaleX == 0 ? 1.0 : m_printScaleX; }
    double PrintScaleY() const { return m_printScaleY == 0 ? 1.0 : m_printScaleY; }
    void SetPrintScaleX(double value) { m_printScaleX = value; }
    void SetPrintScaleY(double value) { m_printScaleY = value; }
    // What pixel constants are multiplied by: the print scale while printing, else 1.
    double EffectiveScaleX() const { return IsPrinting() ? PrintScaleX() : 1.0; }
    double EffectiveScaleY() const { return IsPrinting() ? PrintScaleY() : 1.0; }

    // Rescales DrawCanvas's font for printing; nothing on screen.
    void ScalePrintFont();
    // The device-resolution factor for fonts on DrawCanvas: 13 over the
    // height of an 8-point "X", or 1 when that measures 0.
    void MeasurePrintFontFactor();
    double PrintFontFactor() const { return m_printFontFactor; }
    void SetPrintFontFactor(double value) { m_printFontFactor = value; }

    // The logical bounds only: the window neither moves nor resizes.
    void ApplyBoundsRect(const TRect& R) { UpdateBoundsRect(R); }
    // Sizes the buffer to the control and fills it with Color.
    void PrepareBuffer();

    // The ActiveX control object hosting the composite (a counted
    // reference), its window (not owned; forgotten when it is freed) and the
    // composite's Tab cycling.
    void AttachHost(IUnknown* HostObject, TWinControl* HostWindow, TTabHandler TabHandler);
    IUnknown* HostObject() const { return m_hostObject.Get(); }
    TWinControl* HostWindow() const { return m_hostWindow; }

    // Virtual-key codes the control takes as plain keys instead of letting
    // the form use them for focus navigation.
    std::bitset<256> SpecialKeys;

    // Strips at the right and bottom edge that the screen copy leaves to the
    // scroll bars lying there; 0 for none.
    int ReservedRight() const { return m_reservedRight; }
    void SetReservedRight(int value) { m_reservedRight = value; }
    int ReservedBottom() const { return m_reservedBottom; }
    void SetReservedBottom(int value) { m_reservedBottom = value; }

    int UpdateCount() const { return m_updateCount; }
    int InvalidateCount() const { return m_invalidateCount; }
    // Screen paints so far, prints not counted: an owner tells by it whether
    // another area painted since it last looked.
    int PaintCount() const { return m_paintCount; }
    int PrintNesting() const { return m_printNesting; }

    // Which edge a drag hovering at client point (X, Y) scrolls towards,
    // vertical edges first; -1 for none.
    static int AutoScrollDirection(int X, int Y, int Width, int Height, int ReservedRight,
                                   int ReservedBottom);

    TWheelMessageEvent OnWheelMessage;
    TOnPrintResizeFont OnPrintResizeFont;
    // OnPaint (inherited from the panel) is fired by the default PaintContent.

protected:
    // A derived area may bring the buffer up to date from what the last
    // screen paint left in it, moving what only moved and drawing what
    // changed; it answers false to have the whole content drawn anew. The
    // buffer has the control's size and fresh tools when this is asked.
    virtual bool PaintChangesOnly() { return false; }
    // Moves the buffer's pixels inside Area down by DY rows (up for a
    // negative DY); the rest of the buffer stays as it is, and rows of Area
    // that nothing moved into are left for the caller to draw. The moved
    // image is made in a second bitmap that then takes the first one's
    // place in the same DC, so the buffer's handle stays what hosts know.
    void ScrollBuffer(const TRect& Area, int DY);

    void Paint() override;
    void WndProc(TMessage& message) override;
    void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
    void Notification(TComponent* component, TOperation operation) override;

    // False for a mouse message while the host is in design mode.
    bool HostInUserMode(const TMessage& message) const;
    // Sends a mouse message on to the host window, its point in the host's coordinates.
    void ForwardMouseToHost(TMessage& message);

private:
    void ResizeBuffer(int width, int height);
    // The buffer's canvas with the control's font and a solid brush of its colour.
    void ResetBufferTools();

    ComPtr<IUnknown> m_hostObject;
    TWinControl* m_hostWindow = nullptr; // not owned
    TTabHandler m_tabHandler;
    HDC m_bufferDC = 0;         // owned: the memory DC holding Buffer
    HBITMAP m_bufferBitmap = 0; // owned
    HDC m_spareDC = 0;          // owned: holds the bitmap the next scroll draws into
    HBITMAP m_spareBitmap = 0;  // owned
    TSize m_spareSize;
    TSize m_bufferSize;
    std::unique_ptr<TCanvas> m_bufferCanvas;
    std::unique_ptr<TCanvas> m_printCanvas; // only while PaintToHdc runs
    int m_updateCount = 0;
    int m_printNesting = 0;
    int m_reservedRight = 0;
    int m_reservedBottom = 0;
    int m_invalidateCount = 0;
    int m_paintCount = 0;
    double m_printScaleX = 0;
    double m_printScaleY = 0;
    double m_printFontFactor = 1;
};

} // namespace kv
