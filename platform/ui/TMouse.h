#pragma once
// The process-wide mouse settings of the framework: how a drag starts.
#include "platform/ui/Controls.h"

namespace kv {

class TMouse {
public:
    // Whether automatic drags start at the press instead of after DragThreshold pixels.
    bool DragImmediate() const { return m_dragImmediate; }
    void SetDragImmediate(bool value) { m_dragImmediate = value; }
    // How far, in pixels along either axis, the mouse moves before a pending drag starts.
    int DragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(int value) { m_dragThreshold = value < 0 ? 0 : value; }
    TPoint CursorPos() const { return GetCursorPos(); }

private:
    bool m_dragImmediate = true;
    int m_dragThreshold = 5;
};

// The one instance (GUI thread).
TMouse& Mouse();

} // namespace kv
