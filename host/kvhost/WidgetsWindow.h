#pragma once
// The widgets window of `kvhost widgets`: a form with panels, scroll bars, a
// page control, a popup menu and a timer, as the framework draws them.
#include <memory>

#include "platform/ui/TForm.h"

namespace kvhost {

std::unique_ptr<kv::TForm> BuildWidgetsWindow();

} // namespace kvhost
