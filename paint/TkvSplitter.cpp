/*
 * Lets the user drag a thin aligned bar to resize the sibling that lies on its aligned side.
 * MouseDown finds that sibling with FindTarget, works out the largest size the parent can give it,
 * and opens the parent window's DC. MouseMove turns each pointer position into a clamped size and
 * a bar offset through ComputeSizes and CheckNewSize, then either redraws the inverted bar or
 * applies the size at once. MouseUp applies the last size and ends the drag. The target pointer,
 * the DC and the hatch brush last for one drag only, and AbandonSizing releases them; the
 * destructor and the target's removal notice both reach it.
 */
#include "paint/TkvSplitter.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/TWinControl.h"
#include "platform/win/Cursors.h"
#include "platform/win/PaintApi.h"

namespace kv {

namespace {

// Black and white pixels in turn: inverted onto the parent, every other pixel changes.
HBRUSH CreateHatchPatternBrush() {
    // The colour alternates by the parity of x + y, so neighbouring pixels in a row or a column
    // always differ, giving a checkerboard.
    COLORREF pixels[8 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[y * 8 + x] = (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    HBITMAP pattern = CreateBitmap(8, 8, pixels);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}

} // namespace

// New splitters sit on the left, 3 pixels wide, with the horizontal split cursor and the parent's
// colour.
TkvSplitter::TkvSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetWidth(kDefaultWidth);
    SetCursor(crHSplit);
    SetParentColor(true);
}

TkvSplitter::~TkvSplitter() {
    // A splitter destroyed mid-drag still has to release the parent's DC, the hatch brush and its
    // free notification on the target.
    AbandonSizing();
}

void TkvSplitter::SetAlign(TAlign align) {
    TControl::SetAlign(align);
    // The cursor is only changed while it is one of the two split cursors, so a cursor chosen by
    // the user survives a change of side.
    if (Cursor() == crHSplit || Cursor() == crVSplit)
        SetCursor(align == alTop || align == alBottom ? crVSplit : crHSplit);
}

void TkvSplitter::SetBeveled(bool value) {
    m_beveled = value;
    Repaint();
}

void TkvSplitter::SetMinSize(int value) {
    // Values of 0 or below are refused before they are stored, so m_minSize keeps its old value.
    if (value < 1) throw EInvalidArgument("MinSize must be at least 1");
    m_minSize = value;
}

void TkvSplitter::Paint() {
    TCanvas& canvas = Canvas();
    const TRect client = ClientRect();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(client);
    if (m_beveled) {
        // The bevel rect is drawn twice, first shifted by (1,1) in the highlight colour and then
        // by (-1,-1) in the shadow colour, so that the two frames overlap offset.
        TRect r = Vertical() ? client.Inflate(-1, 2) : client.Inflate(2, -1);
        r = r.Offset(1, 1);
        canvas.Brush().SetColor(clBtnHighlight);
        canvas.FrameRect(r);
        r = r.Offset(-2, -2);
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FrameRect(r);
    }
    // At design time a dotted outline is added so that the splitter can still be seen when it
    // matches its parent's colour.
    if (ComponentState().Contains(csDesigning)) {
        canvas.Pen().SetStyle(psDot);
        canvas.Pen().SetMode(pmXor);
        canvas.Pen().SetColor(static_cast<TColor>(0xFFD8CE));
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(client);
    }
    if (OnPaint) OnPaint(this);
}

TControl* TkvSplitter::FindTarget() const {
    TWinControl* parent = Parent();
    // With no parent there are no siblings, so MouseDown gets no target and starts no drag.
    if (!parent) return nullptr;
    TPoint p;
    switch (Align()) {
    case alLeft:
        // The probe point lies one pixel outside the splitter on its aligned side; for example,
        // alLeft with Left 100 probes x = 99.
        p = {Left() - 1, Top()};
        break;
    case alRight:
        p = {Left() + Width(), Top()};
        break;
    case alTop:
        p = {Left(), Top() - 1};
        break;
    case alBottom:
        p = {Left(), Top() + Height()};
        break;
    default:
        return nullptr;
    }
    // A collapsed neighbour has no width (or height); widened by a pixel
    // towards the splitter's far side it can still be grabbed and opened again.
    const bool towardsStart = Align() == alLeft || Align() == alTop;
    // The first visible, enabled sibling in Controls order that holds the probe point wins.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* control = parent->Controls(i);
        if (control == this || !control->Visible() || !control->Enabled()) continue;
        TRect r = control->BoundsRect();
        // For example, a collapsed left neighbour with Left = Right = 100 becomes [99,100) and
        // then holds the probe at x = 99.
        if (r.Width() == 0) (towardsStart ? r.Left : r.Right) += towardsStart ? -1 : 1;
        if (r.Height() == 0) (towardsStart ? r.Top : r.Bottom) += towardsStart ? -1 : 1;
        if (r.Contains(p)) return control;
    }
    return nullptr;
}

int TkvSplitter::TargetSize() const {
    return Vertical() ? m_targetControl->Width() : m_targetControl->Height();
}

void TkvSplitter::ComputeSizes(int X, int Y, int& Split, int& NewSize) const {
    // Split is the pointer's travel from the grab point along the axis that the splitter moves on.
    Split = Vertical() ? X - m_grabPoint.X : Y - m_grabPoint.Y;
    int size = 0;
    switch (Align()) {
    case alLeft:
        size = m_targetControl->Width() + Split;
        break;
    case alRight:
        size = m_targetControl->Width() - Split;
        break;
    case alTop:
        size = m_targetControl->Height() + Split;
        break;
    case alBottom:
        size = m_targetControl->Height() - Split;
        break;
    default:
        break;
    }
    NewSize = size;
    // MinSize is applied first and m_sizeLimit second, so when the two conflict the limit decides.
    if (NewSize < m_minSize) NewSize = m_minSize;
    // The room in the parent bounds it last: a MinSize the parent cannot hold
    // must not push the target beyond the parent.
    if (NewSize > m_sizeLimit) NewSize = m_sizeLimit;
    // The line stops where the size stopped.
    if (NewSize != size) Split += Align() == alRight || Align() == alBottom ? size - NewSize : NewSize - size;
}

bool TkvSplitter::AskCanResize(int& NewSize) {
    bool accept = true;
    if (OnCanResize) OnCanResize(this, NewSize, accept);
    return accept;
}

bool TkvSplitter::CheckNewSize(int& NewSize) {
    const bool accept = AskCanResize(NewSize);
    // ComputeSizes never returns less than MinSize, so dragging down to the minimum collapses the
    // target to 0.
    if (accept && NewSize <= m_minSize) NewSize = 0;
    return accept;
}

void TkvSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    // It also removes the free notification and the DC that the earlier drag left behind.
    AbandonSizing(); // a press whose release never came
    m_targetControl = FindTarget();
    m_grabPoint = {x, y};
    // With no target, m_grabPoint is still stored but no DC is opened, and MouseMove and MouseUp
    // then return early.
    if (!m_targetControl) return;
    m_targetControl->FreeNotification(this);
    // Someone else may have resized the target since the last drag; the
    // size the user drags to must then be applied even if it was applied before.
    if (TargetSize() != m_appliedSize) m_appliedSize = -1;

    // Parent is not null here, because FindTarget returns no target without a parent.
    TWinControl* parent = Parent();
    const bool vertical = Vertical();
    int others = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* control = parent->Controls(i);
        const TAlign a = control->Align();
        // Every side-aligned control is summed, the target and the splitter itself included.
        if (vertical && (a == alLeft || a == alRight)) others += control->Width();
        if (!vertical && (a == alTop || a == alBottom)) others += control->Height();
    }
    const int room = vertical ? parent->ClientWidth() : parent->ClientHeight();
    // Never below 0, however crowded the parent: a size is never negative.
    m_sizeLimit = std::max(0, room - m_minSize - others + TargetSize());
    ComputeSizes(x, y, m_lineOffset, m_pendingSize);
    OpenXorDC();
    // The starting bar is drawn without asking CheckNewSize, at the grab offset.
    if (ShowsLine()) ToggleXorLine();
}

void TkvSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!shift.Contains(ssLeft) || !m_targetControl) return;
    int split = 0, newSize = 0;
    ComputeSizes(x, y, split, newSize);
    if (!CheckNewSize(newSize)) return;
    // The old bar is inverted again to erase it before the offset changes, because drawing the
    // same bar twice restores the pixels.
    if (ShowsLine() && m_xorLineShown) ToggleXorLine();
    m_pendingSize = newSize;
    m_lineOffset = split;
    if (m_resizeStyle == rsUpdate) ApplySize();
    // ApplySize fires OnMoved, and the handler may free the target; the removal notice then ends
    // the drag, so no bar is drawn.
    if (ShowsLine() && m_targetControl) ToggleXorLine();
}

void TkvSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!m_targetControl) return;
    if (m_xorLineShown) ToggleXorLine();
    // When the size is applied here, OnMoved fires in ApplySize and then again in EndSizing.
    ApplySize();
    EndSizing();
}

void TkvSplitter::ApplySize() {
    // An unchanged size causes no layout, no repaint and no OnMoved.
    if (!m_targetControl || m_pendingSize == m_appliedSize) return;
    TControl* target = m_targetControl;
    switch (Align()) {
    case alTop:
        target->SetHeight(m_pendingSize);
        break;
    case alLeft:
        target->SetWidth(m_pendingSize);
        break;
    case alBottom:
    case alRight: {
        // The far edge stays; only the near one moves. Laid out once, after both.
        TWinControl* parent = Parent();
        // Alignment is held off while both the position and the size change, and it is turned back
        // on even if SetBounds throws.
        parent->DisableAlign();
        try {
            // The bottom edge is kept. For example, top 300 and height 100 resized to 150 give top
            // 250.
            if (Align() == alBottom)
                target->SetBounds(target->Left(), target->Top() + target->Height() - m_pendingSize,
                                  target->Width(), m_pendingSize);
            else
                target->SetBounds(target->Left() + target->Width() - m_pendingSize, target->Top(),
                                  m_pendingSize, target->Height());
        } catch (...) {
            parent->EnableAlign();
            throw;
        }
        parent->EnableAlign();
        break;
    }
    default:
        break;
    }
    Repaint();
    // The size is recorded only after the bounds were set, so a throwing SetBounds leaves the size
    // to be applied again.
    m_appliedSize = m_pendingSize;
    if (OnMoved) OnMoved(this);
}

void TkvSplitter::EndSizing() {
    if (m_targetControl) AbandonSizing();
    if (OnMoved) OnMoved(this);
}

void TkvSplitter::AbandonSizing() {
    if (m_xorLineShown) ToggleXorLine();
    if (m_targetControl) {
        // The notification is removed before the pointer is cleared, so that a later free of the
        // sibling no longer reaches this splitter.
        m_targetControl->RemoveFreeNotification(this);
        m_targetControl = nullptr;
    }
    CloseXorDC();
}

void TkvSplitter::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == m_targetControl) {
        // The pointer is cleared first, so that AbandonSizing does not ask a control that is being
        // removed to drop its notification.
        m_targetControl = nullptr;
        AbandonSizing();
    }
}

void TkvSplitter::OpenXorDC() {
    TWinControl* parent = Parent();
    m_xorWindow = parent->Handle();
    // The parent's DC is used because the bar is drawn across the parent's client area at the
    // splitter's bounds; DCX_CLIPSIBLINGS keeps sibling windows untouched.
    m_xorDC = GetDCEx(m_xorWindow, 0, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    if (m_resizeStyle == rsPattern) {
        if (!m_hatchBrush) m_hatchBrush = CreateHatchPatternBrush();
        // The brush that was selected before is kept so that CloseXorDC can restore it.
        m_savedBrush = SelectObject(m_xorDC, m_hatchBrush);
    }
}

void TkvSplitter::CloseXorDC() {
    if (m_xorDC) {
        // The saved brush goes back into the DC before the hatch brush is deleted, so that no
        // selected object is deleted.
        if (m_savedBrush) SelectObject(m_xorDC, m_savedBrush);
        ReleaseDC(m_xorWindow, m_xorDC);
    }
    m_xorDC = 0;
    m_xorWindow = 0;
    m_savedBrush = 0;
    if (m_hatchBrush) DeleteObject(m_hatchBrush);
    m_hatchBrush = 0;
}

void TkvSplitter::ToggleXorLine() {
    // The flag flips even without a DC, so it follows the number of toggles and later calls still
    // pair up.
    m_xorLineShown = !m_xorLineShown;
    if (!m_xorDC) return;
    const TRect bar =
        Vertical() ? BoundsRect().Offset(m_lineOffset, 0) : BoundsRect().Offset(0, m_lineOffset);
    // PATINVERT XORs the brush pattern onto the pixels, so a second call on the same offset undoes
    // the first.
    PatBlt(m_xorDC, bar.Left, bar.Top, bar.Width(), bar.Height(), PATINVERT);
}

} // namespace kv
