/*
 * Implements the demo and version commands. Demo prints the library version and hands the command
 * line to the Gantt program when options follow the command or DISPLAY is set and non-empty.
 * Otherwise it runs each control's program in turn, with a built command line that draws into
 * out/, and answers 1 if any of them failed.
 */
#include "host/kvhost/DemoProgram.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/kvhost/GanttDemo.h"
#include "host/kvhost/GridDemo.h"
#include "host/kvhost/Programs.h"
#include "host/kvhost/ScalerDemo.h"
#include "host/kvhost/SchemaDemo.h"
#include "host/kvhost/TreeDemo.h"
#include "platform/rtl/Version.h"

namespace kvhost {
namespace {

// Runs a program as if kvhost had been called with these words.
int RunAs(int (*program)(int, char**), std::vector<std::string> words) {
    // argv points into the strings of words, so words is taken by value and must outlive the call;
    // a null entry ends the array, as in a real main.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return program(static_cast<int>(words.size()), argv.data());
}

} // namespace

int Demo(int argc, char** argv) {
    std::printf("kvMorvax %s\n", kv::LibraryVersion());
    // Options, or a display to show it on: the Gantt chart.
    const char* display = std::getenv("DISPLAY");
    // For example, "kvhost demo --window" has argc 3 and goes to the Gantt program even without a
    // display.
    if (argc > 2 || (display && *display)) return GanttDemo(argc, argv);
    // Without a display: every control drawn into out/.
    std::printf("No display: the controls are drawn into out/.\n");
    std::error_code error;
    // A failure to create out/ is ignored here; error only keeps the call from throwing.
    std::filesystem::create_directories("out", error);
    int failures = 0;
    // Each comparison adds 1 for a failing program, and every program runs even after an earlier
    // one failed.
    failures += RunAs(GanttDemo, {"kvhost", "gantt", "--png-dir", "out"}) != 0;
    failures += RunAs(GanttDemo, {"kvhost", "gantt", "--pdf", "out/gantt.pdf"}) != 0;
    failures += RunAs(GridDemo, {"kvhost", "grid", "--png", "out/grid.png"}) != 0;
    failures += RunAs(TreeDemo, {"kvhost", "tree", "--png", "out/tree.png"}) != 0;
    failures += RunAs(SchemaDemo, {"kvhost", "schema", "--png-dir", "out"}) != 0;
    failures += RunAs(ScalerDemo, {"kvhost", "scaler", "--png-dir", "out"}) != 0;
    return failures == 0 ? 0 : 1;
}

int Version(int argc, char** argv) {
    if (!ParseOptions("version", argc, argv)) return 2;
    std::printf("%s\n", kv::LibraryVersion());
    return 0;
}

} // namespace kvhost
