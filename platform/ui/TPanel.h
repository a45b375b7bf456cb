#pragma once
// TPanel: the panel as forms and composite controls use it.
#include "platform/ui/TCustomPanel.h"

namespace kv {

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

} // namespace kv
