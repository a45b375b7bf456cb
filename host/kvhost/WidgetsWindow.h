#pragma once
// The widgets window of `kvhost widgets`: a form with panels, scroll bars, a
// page control, a popup menu and a timer, as the framework draws them.
#include <memory>

#include "platform/ui/TForm.h"

namespace kvhost {

std::unique_ptr<kv::TForm> BuildWidgetsWindow();

// kvhost widgets [--window] [--png FILE]: the window on the X display until it
// is closed, or what it shows written to a PNG file.
int WidgetsProgram(int argc, char** argv);

} // namespace kvhost
