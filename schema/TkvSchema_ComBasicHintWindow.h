#pragma once
// A hint of the schedule view: repaints itself whenever its text changes.
#include "platform/ui/THintWindow.h"

namespace kv {

class TkvSchema_ComBasicHintWindow : public THintWindow {
public:
    explicit TkvSchema_ComBasicHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

protected:
    void TextChanged() override {
        THintWindow::TextChanged();
        Invalidate();
    }
};

} // namespace kv
