// kvhost: runs scenarios against the controls from the command line.
//   kvhost demo        shows what the library can do so far (ends in the scaler demo);
//                      "kvhost demo PROGRAM ARGS" runs one of the programs below
//   kvhost version     prints the library version
//   kvhost splitter [--window] [--png FILE]
//                      a left panel, a splitter and a right area to resize by dragging
//   kvhost widgets [--window] [--png FILE]
//                      builds the framework's widgets window; --window shows it on
//                      the X display until it is closed, --png writes what it shows
//   kvhost scaler      the date scaler in a window, or drawn to PNG files
//   kvhost schema      the schedule view in a window, or drawn to PNG files
//   kvhost grid        the grid view over 100,000 loadable rows, in a window or to PNG
//   kvhost tree [--window] [--png FILE]
//                      the tree control with a few hundred entities
//   kvhost gantt       the Gantt chart in a window, or drawn to a PNG file
#include <cstdio>
#include <cstring>

#include "host/kvhost/DemoWindow.h"
#include "host/kvhost/GanttDemo.h"
#include "host/kvhost/GridDemo.h"
#include "host/kvhost/ScalerDemo.h"
#include "host/kvhost/SchemaDemo.h"
#include "host/kvhost/SplitterDemo.h"
#include "host/kvhost/TreeDemo.h"
#include "host/kvhost/WidgetsWindow.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Version.h"
#include "platform/win/Headless.h"
#include "platform/win/Win.h"
#include "platform/win/X11Display.h"

namespace {

int Demo(int argc, char** argv) {
    std::printf("kvMorvax %s\n", kv::LibraryVersion());
    std::printf("The controls are not built yet; this demo runs the parts that exist.\n");
    // The run-time library: one date in the labels a time scale would write, in two locales.
    const kv::TDateTime sample = kv::EncodeDate(2024, 2, 29) + kv::EncodeTime(14, 5, 0, 0);
    for (kv::LCID locale : {kv::LOCALE_EN_US, kv::LOCALE_DE_DE}) {
        const kv::TFormatSettings fs = kv::LocaleFormatSettings(locale);
        std::printf("  %s | %s | %s | %s\n", kv::FormatDateTime("dddddd", sample, fs).c_str(),
                    kv::FormatDateTime("c", sample, fs).c_str(),
                    kv::FormatDateTime("mmmm yyyy", sample, fs).c_str(),
                    kv::Format(fs, "%n", 1234567.891).c_str());
    }
    return ScalerDemo(argc, argv);
}

int Widgets(int argc, char** argv) {
    bool window = false;
    const char* png = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            std::fprintf(stderr, "kvhost widgets: unknown argument '%s'\n", argv[i]);
            return 2;
        }
    }
    if (window && !kv::UseX11Display()) {
        std::fprintf(stderr, "kvhost widgets: cannot open the X display\n");
        return 1;
    }
    auto form = kvhost::BuildWidgetsWindow();
    form->Show();
    if (png && !kvhost::WritePicture(*form, png)) {
        std::fprintf(stderr, "kvhost widgets: cannot write %s\n", png);
        return 1;
    }
    if (window && !png) kvhost::RunUntilClosed(*form);
    form.reset();
    if (window) kv::CloseX11Display();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "demo";
    // "demo widgets --window" is "widgets --window": ./run demo passes its arguments on.
    if (std::strcmp(command, "demo") == 0 && argc > 2 &&
        (std::strcmp(argv[2], "scaler") == 0 || std::strcmp(argv[2], "splitter") == 0 ||
         std::strcmp(argv[2], "widgets") == 0 || std::strcmp(argv[2], "grid") == 0 ||
         std::strcmp(argv[2], "schema") == 0 || std::strcmp(argv[2], "tree") == 0 ||
         std::strcmp(argv[2], "gantt") == 0)) {
        ++argv;
        --argc;
        command = argv[1];
    }
    if (std::strcmp(command, "demo") == 0) return Demo(argc, argv);
    if (std::strcmp(command, "scaler") == 0) return ScalerDemo(argc, argv);
    if (std::strcmp(command, "schema") == 0) return SchemaDemo(argc, argv);
    if (std::strcmp(command, "splitter") == 0) return SplitterDemo(argc, argv);
    if (std::strcmp(command, "grid") == 0) return GridDemo(argc, argv);
    if (std::strcmp(command, "widgets") == 0) return Widgets(argc, argv);
    if (std::strcmp(command, "tree") == 0) return TreeDemo(argc, argv);
    if (std::strcmp(command, "gantt") == 0) return GanttDemo(argc, argv);
    if (std::strcmp(command, "version") == 0) {
        std::printf("%s\n", kv::LibraryVersion());
        return 0;
    }
    std::fprintf(stderr, "kvhost: unknown command '%s'\n", command);
    return 2;
}
