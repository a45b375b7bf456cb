#pragma once
// A thin bar aligned to one side of its parent; dragging it resizes the
// sibling that lies on that side. While the mouse moves, the new place is
// shown by inverting the parent's pixels (a line, or a hatched bar), or the
// sibling is resized live, or nothing is shown until the release. It needs
// no form around it and follows no keyboard during a drag.
#include "platform/ui/TGraphicControl.h"

namespace kv {

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

using TSplitterCanResizeEvent = TMethod<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TkvSplitter : public TGraphicControl {
public:
    explicit TkvSplitter(TComponent* AOwner);
    ~TkvSplitter() override;

    // Also turns the split cursor to the direction of the new side.
    void SetAlign(TAlign align);
    bool Beveled() const { return m_beveled; }
    void SetBeveled(bool value);
    // The smallest size the resized control may get while dragging; at
    // least 1 (EInvalidArgument otherwise).
    int MinSize() const { return m_minSize; }
    void SetMinSize(int value);
    TResizeStyle ResizeStyle() const { return m_resizeStyle; }
    void SetResizeStyle(TResizeStyle value) { m_resizeStyle = value; }
    // Whether a drag is under way.
    bool Sizing() const { return m_targetControl != nullptr; }

    // May change or refuse a proposed size (hides the control's own OnCanResize).
    TSplitterCanResizeEvent OnCanResize;
    // A resize was applied or a drag ended.
    TNotifyEvent OnMoved;
    // Called at the end of painting.
    TNotifyEvent OnPaint;

    static constexpr int kDefaultMinSize = 30;
    static constexpr int kDefaultWidth = 3;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

    // True unless OnCanResize refuses; the handler may change NewSize.
    virtual bool AskCanResize(int& NewSize);
    // AskCanResize, then a size at or below MinSize collapses to 0.
    virtual bool CheckNewSize(int& NewSize);
    // Closes the drag (when there is one) and reports OnMoved.
    virtual void EndSizing();

private:
    bool Vertical() const { return Align() == alLeft || Align() == alRight; }
    bool ShowsLine() const { return m_resizeStyle == rsLine || m_resizeStyle == rsPattern; }
    TControl* FindTarget() const;
    int TargetSize() const;
    void ComputeSizes(int X, int Y, int& Split, int& NewSize) const;
    void ApplySize();
    void ToggleXorLine();
    void OpenXorDC();
    void CloseXorDC();
    // Ends a drag without reporting it: the target went away, or the splitter does.
    void AbandonSizing();

    bool m_beveled = false;
    int m_minSize = kDefaultMinSize;
    TResizeStyle m_resizeStyle = rsPattern;

    TControl* m_targetControl = nullptr; // not owned: the sibling being resized during a drag
    TPoint m_grabPoint;
    int m_sizeLimit = 0;
    int m_pendingSize = 0;
    int m_appliedSize = -1;
    int m_lineOffset = 0;
    HDC m_xorDC = 0; // the parent window's DC during a drag
    HWND m_xorWindow = 0;
    bool m_xorLineShown = false;
    HBRUSH m_hatchBrush = 0; // owned, while a patterned drag lasts
    HGDIOBJ m_savedBrush = 0;
};

} // namespace kv
