#pragma once
// What travels with a drag of the framework's own drag and drop. A control's
// OnStartDrag may hand out its own drag object (it keeps owning it); without
// one the framework drags a TDragControlObject of the source control.
#include "platform/ui/Controls.h"

namespace kv {

class TControl;

class TDragObject : public TObject {
public:
    // The cursor over a target that accepts (or refuses) the drop.
    virtual TCursor GetDragCursor(bool accepted, int x, int y) const { return accepted ? crDrag : crNoDrop; }
    // The target's last answer.
    bool DropAccepted() const { return m_accepted; }

private:
    friend class TDragManager;
    bool m_accepted = false;
};

// The framework's default drag object: a control is dragged; targets see the
// control itself as Source.
class TDragControlObject : public TDragObject {
public:
    explicit TDragControlObject(TControl* control) : m_control(control) {}
    TControl* Control() const { return m_control; }
    TCursor GetDragCursor(bool accepted, int x, int y) const override;

private:
    TControl* m_control; // not owned
};

} // namespace kv
