/*
 * Runs the framework's own drag and drop as one process-wide manager. Begin records the source and
 * captures the mouse; HandleMessage then takes the capture window's mouse and key messages,
 * starting the drag once the cursor passes the threshold, moving it through MoveTo, and ending it
 * through End on release, Escape, another button or a lost capture. MoveTo sends leave, enter and
 * move DragOver calls to the control under the cursor and sets the cursor from the drag object;
 * End sends the final leave, the drop and the end notice. ControlDestroying clears every pointer
 * to a control being freed, including those End still uses.
 */
#include "platform/ui/TDragManager.h"

#include <cstdlib>

#include "platform/ui/TWinControl.h"

namespace kv {

TCursor TDragControlObject::GetDragCursor(bool accepted, int, int) const {
    // An accepted drop shows the source control's own DragCursor.
    return accepted ? m_control->DragCursor() : crNoDrop;
}

TDragManager& TDragManager::Instance() {
    static TDragManager manager;
    return manager;
}

TControl* FindDragTarget(TPoint screen, bool allowDisabled) {
    HWND h = WindowFromPoint(screen);
    TWinControl* w = nullptr;
    // Walks up the parents of the window under the point until one belongs to a framework control.
    for (; h && !w; h = GetParent(h))
        w = TWinControl::FindControl(h);
    if (!w) return nullptr;
    // A child control at the point wins over the windowed control.
    if (TControl* g = w->ControlAtPos(w->ScreenToClient(screen), allowDisabled)) return g;
    // A disabled windowed control counts only with allowDisabled.
    return allowDisabled || w->Enabled() ? w : nullptr;
}

void TDragManager::Begin(TControl* source, bool immediate, int threshold) {
    // Ignored while End runs its handlers.
    if (!source || m_ending) return;
    // A pending drag is cancelled before a new one begins.
    if (m_source) End(false);
    m_source = source;
    m_target = nullptr;
    m_started = false;
    m_threshold = threshold;
    // Start position for the threshold test in HandleMessage.
    m_startPos = GetCursorPos();
    HWND h = source->WindowHandleForInput();
    if (h && GetCapture() != h) SetCapture(h);
    // Without immediate the drag starts only once the mouse passes the threshold.
    if (immediate) Start();
}

void TDragManager::Start() {
    m_started = true;
    // Saved so End or ControlDestroying can restore it.
    m_savedCursor = GetCursor();
    TDragObject* object = nullptr;
    TControl* source = m_source;
    source->DoStartDrag(object);
    if (m_source != source) return; // the handler ended or destroyed the drag
    if (!object) {
        // Without an object from the handler, the manager owns a default control object, freed in
        // End.
        m_ownObject = std::make_unique<TDragControlObject>(source);
        object = m_ownObject.get();
    }
    m_object = object;
    // The first MoveTo sends the initial dsDragEnter.
    MoveTo(GetCursorPos());
}

TObject* TDragManager::SourceForTargets() const {
    // For the default object targets see the control itself; a handler's own object is passed as
    // it is.
    if (m_object && m_object == m_ownObject.get()) return m_ownObject->Control();
    return m_object;
}

void TDragManager::SendDragOver(TControl* target, TPoint screen, TDragState state, bool& accept) {
    TPoint p = target->ScreenToClient(screen);
    // Reset so a target that never answers refuses the drop.
    accept = false;
    target->DragOver(SourceForTargets(), p.X, p.Y, state, accept);
}

void TDragManager::MoveTo(TPoint screen) {
    m_lastPos = screen;
    TControl* target = FindDragTarget(screen, false);
    bool accept = false;
    // A new target gets leave to the old one and enter to the new one; the same target gets a
    // move.
    if (target != m_target) {
        if (m_target) {
            bool ignored = false;
            SendDragOver(m_target, screen, dsDragLeave, ignored);
            if (!m_source || !m_object) return; // a handler ended the drag
            // The leave handler may have freed or moved the control under the mouse.
            target = FindDragTarget(screen, false);
        }
        m_target = target;
        if (target && m_source) SendDragOver(target, screen, dsDragEnter, accept);
    } else if (target) {
        SendDragOver(target, screen, dsDragMove, accept);
    }
    if (!m_source || !m_object) return; // a handler ended the drag
    // Accepted only with a target; the cursor is asked with target client coordinates, or screen
    // coordinates without one.
    m_object->m_accepted = accept && m_target;
    TPoint p = m_target ? m_target->ScreenToClient(screen) : screen;
    kv::SetCursor(m_object->GetDragCursor(m_object->m_accepted, p.X, p.Y));
}

void TDragManager::End(bool drop) {
    if (!m_source || m_ending) return;
    m_ending = true;
    TControl* source = m_source;
    TControl* target = m_target;
    bool started = m_started;
    // Decided before the state is cleared: a started drag, a drop request, a target and its last
    // acceptance.
    bool accepted = started && drop && target && m_object && m_object->m_accepted;
    TObject* sourceObject = SourceForTargets();
    TPoint screen = GetCursorPos();
    // Cleared up front so Pending() is false during the handlers.
    m_source = nullptr;
    m_target = nullptr;
    m_started = false;
    // ControlDestroying can null these while the handlers run, so each later use rechecks them.
    m_endingSource = source;
    m_endingTarget = target;

    source->m_controlState -= csLButtonDown;
    source->m_controlState -= csClicked;
    if (GetCaptureControl() == source) source->SetMouseCapture(false);
    HWND h = source->WindowHandleForInput();
    if (h && GetCapture() == h) ReleaseCapture();
    if (started) kv::SetCursor(m_savedCursor);

    // The target gets a final leave before the drop.
    if (started && m_endingTarget) {
        bool ignored = false;
        TPoint p = m_endingTarget->ScreenToClient(screen);
        m_endingTarget->DragOver(sourceObject, p.X, p.Y, dsDragLeave, ignored);
    }
    TPoint at = m_endingTarget ? m_endingTarget->ScreenToClient(screen) : TPoint{};
    if (accepted && m_endingTarget) m_endingTarget->DragDrop(sourceObject, at.X, at.Y);
    // DoEndDrag gets the target only for an accepted drop, otherwise null.
    if (started && m_endingSource) m_endingSource->DoEndDrag(accepted ? m_endingTarget : nullptr, at.X, at.Y);

    m_object = nullptr;
    // Only the default object is destroyed; a handler's own object is not.
    m_ownObject.reset();
    m_endingSource = nullptr;
    m_endingTarget = nullptr;
    m_ending = false;
}

bool TDragManager::HandleMessage(HWND hwnd, const TMessage& message) {
    // Only messages for the source's input window while a drag is pending and not ending.
    if (!m_source || m_ending || m_source->WindowHandleForInput() != hwnd) return false;
    switch (message.Msg) {
    case WM_MOUSEMOVE: {
        TPoint pos = GetCursorPos();
        if (!m_started) {
            // Below the threshold on both axes the move passes on; e.g. threshold 5: 4 right and 4
            // down passes, 5 right starts.
            if (std::abs(pos.X - m_startPos.X) < m_threshold && std::abs(pos.Y - m_startPos.Y) < m_threshold)
                return false;
            Start();
            // Start's MoveTo covers this move, so it is consumed.
            return true;
        }
        MoveTo(pos);
        return true;
    }
    case WM_LBUTTONUP:
        if (!m_started) {
            // A release before the start cancels but lets the message through for normal click
            // handling.
            End(false);
            return false;
        }
        End(true);
        return true;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Other buttons cancel only a started drag.
        if (!m_started) return false;
        End(false);
        return true;
    case WM_KEYDOWN:
        if (!m_started || message.WParam != VK_ESCAPE) return false;
        End(false);
        return true;
    case WM_CAPTURECHANGED:
        // A lost capture ends without drop; the message still passes on.
        End(false);
        return false;
    default:
        // Once started, the remaining mouse messages are consumed.
        return m_started && IsMouseMessage(message.Msg);
    }
}

void TDragManager::ControlDestroying(TControl* control) {
    if (control == m_endingSource) m_endingSource = nullptr;
    if (control == m_endingTarget) m_endingTarget = nullptr;
    if (control == m_target) m_target = nullptr;
    if (control == m_source) {
        // The source goes: the drag ends without telling it anything.
        HWND h = control->WindowHandleForInput();
        // The cursor saved by Start is restored.
        if (m_started) kv::SetCursor(m_savedCursor);
        m_source = nullptr;
        m_target = nullptr;
        m_started = false;
        m_object = nullptr;
        m_ownObject.reset();
        if (h && GetCapture() == h) ReleaseCapture();
    }
}

} // namespace kv
