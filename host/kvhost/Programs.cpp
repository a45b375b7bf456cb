#include "host/kvhost/Programs.h"

#include "host/kvhost/DemoProgram.h"
#include "host/kvhost/ScalerDemo.h"
#include "host/kvhost/SplitterDemo.h"
#include "host/kvhost/WidgetsWindow.h"

namespace kvhost {

// Kept in alphabetical order of the names.
const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {"demo",
         "shows what the library can do so far; \"demo PROGRAM ...\" runs one of the other programs",
         "[PROGRAM [OPTIONS] | SCALER OPTIONS]",
         {{"--window", "as in the scaler program"},
          {"--png FILE", "as in the scaler program"},
          {"--png-dir DIR", "as in the scaler program"}},
         Demo},
        {"scaler",
         "the date scaler in a window to pan, zoom and step, or drawn to PNG files",
         "[--window [--png FILE] | --png-dir DIR]",
         {{"--window", "a window on the X display: rows, a splitter and the scaler above a plain area"},
          {"--png FILE", "the window as it is first drawn, written to FILE; then ends"},
          {"--png-dir DIR", "every look of the scaler drawn to PNG files in DIR, without a display"}},
         ScalerDemo},
        {"splitter",
         "a left panel, a splitter and a right area to resize by dragging",
         "[--window] [--png FILE]",
         {{"--window", "shows the window on the X display until it is closed"},
          {"--png FILE", "writes what the window shows to FILE (without --window: after a drag)"}},
         SplitterDemo},
        {"version", "prints the library version", "", {}, Version},
        {"widgets",
         "the framework's widgets: panels, scroll bars, pages, a popup menu and a timer",
         "[--window] [--png FILE]",
         {{"--window", "shows the window on the X display until it is closed"},
          {"--png FILE", "writes what the window shows to FILE"}},
         WidgetsProgram},
    };
    return programs;
}

} // namespace kvhost
