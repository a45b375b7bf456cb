#pragma once
// The drag in progress (one per process, GUI thread): started by BeginDrag,
// fed with the mouse messages of the window that holds the capture, ended by
// the button release (drop), Escape or a lost capture (cancel).
#include <memory>

#include "platform/ui/TDragObject.h"

namespace kv {

class TControl;

class TDragManager {
public:
    static TDragManager& Instance();

    void Begin(TControl* source, bool immediate, int threshold);
    // Ends the drag; with drop, the target under the mouse gets the drop if it accepts.
    void End(bool drop);
    bool Pending() const { return m_source != nullptr; }
    bool Active() const { return m_source != nullptr && m_started; }
    TControl* Source() const { return m_source; }
    TControl* Target() const { return m_target; }
    TDragObject* DragObject() const { return m_object; }

    // A mouse or key message of window hwnd: answers true when the drag consumed it.
    bool HandleMessage(HWND hwnd, const TMessage& message);
    // A control is being destroyed: no reference to it survives.
    void ControlDestroying(TControl* control);

private:
    void Start();
    void MoveTo(TPoint screen);
    TObject* SourceForTargets() const;
    void SendDragOver(TControl* target, TPoint screen, TDragState state, bool& accept);

    TControl* m_source = nullptr;       // not owned
    TControl* m_target = nullptr;       // not owned
    TControl* m_endingSource = nullptr; // while End runs its handlers; cleared if freed
    TControl* m_endingTarget = nullptr;
    TDragObject* m_object = nullptr;
    std::unique_ptr<TDragControlObject> m_ownObject;
    TPoint m_startPos;
    TPoint m_lastPos;
    int m_threshold = 5;
    bool m_started = false;
    bool m_ending = false;
    TCursor m_savedCursor = crDefault;
};

// The control (windowed or not) under a screen point, or null.
TControl* FindDragTarget(TPoint screen, bool allowDisabled);

} // namespace kv
