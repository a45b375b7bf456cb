/*
 * Builds kvhost's table of programs, one entry per program, each with its name, a one-line
 * summary, a synopsis of how its options combine, its options with one line of help each, and the
 * function that runs it. The table lives in a function-local static, so it is built on the first
 * call and every later call returns a reference to the same vector for the rest of the run.
 * Options named without a leading '-', such as PROGID, are arguments the program requires. The
 * "version" entry declares no options and has an empty synopsis.
 */
#include "host/kvhost/Programs.h"

#include "host/kvhost/ContainerDemo.h"
#include "host/kvhost/DemoProgram.h"
#include "host/kvhost/GanttDemo.h"
#include "host/kvhost/GridDemo.h"
#include "host/kvhost/ScalerDemo.h"
#include "host/kvhost/SchemaDemo.h"
#include "host/kvhost/SplitterDemo.h"
#include "host/kvhost/TreeDemo.h"
#include "host/kvhost/WidgetsWindow.h"

namespace kvhost {

// Kept in alphabetical order of the names.
const std::vector<Program>& Programs() {
    // Each entry fills Program's fields in their declared order: Name, Summary, Synopsis, Options,
    // Run. The vector's order is the order in which the programs are listed, so a new entry goes
    // where its name falls alphabetically. An option's name is the form it is typed in: "--png
    // FILE" declares an option that takes a value and "--window" one that takes none. A synopsis
    // and its option list are separate strings and must be kept in step by hand.
    static const std::vector<Program> programs = {
        {"container",
         "embeds a registered control in a window as its container and prints its events",
         "PROGID [--server LIB] [--design] [--size WxH] [--resize WxH] [--click X,Y] [--png FILE] [--window]",
         {{"PROGID", "the programmatic id of the control's class"},
          {"--server LIB", "the server library, registered for the run"},
          {"--design", "answers the ambient user mode as a designer"},
          {"--size WxH", "the window's client size"},
          {"--resize WxH", "resizes the window once the control is in"},
          {"--click X,Y", "clicks the control there"},
          {"--png FILE", "writes what the window shows to FILE"},
          {"--window", "shows the window on the X display until it is closed"}},
         ContainerDemo},
        {"demo",
         "the Gantt chart in a window, or without a display every control drawn into out/; "
         "\"demo PROGRAM ...\" runs one of the other programs",
         "[PROGRAM [OPTIONS] | GANTT OPTIONS]",
         {{"--window", "as in the gantt program"},
          {"--png FILE", "as in the gantt program"},
          {"--png-dir DIR", "as in the gantt program"}},
         Demo},
        {"gantt",
         "the Gantt chart: a tree of phases and tasks beside the date scale, with their bars; the nine item "
         "styles with their texts; links of every style and option",
         "[--window [--grid | --links | --peer] [--png FILE] | --png-dir DIR | --pdf FILE]",
         {{"--window", "shows the item styles on the X display to pan, zoom and scroll, to move, copy, "
                       "resize and re-row items, and to link them"},
          {"--grid", "the window shows the project beside its grid (columns Task, Type, Start, End) instead"},
          {"--links", "the window shows the links chart instead"},
          {"--peer", "the window shows 100,000 grid rows instead, each item linked to the next row's"},
          {"--png FILE", "the window as it is first drawn, written to FILE; then ends"},
          {"--pdf FILE", "the project beside its grid printed to FILE: A4 landscape pages at 300 dpi, each "
                         "task linked to the next"},
          {"--png-dir DIR", "the chart drawn to DIR/gantt-tree.png, in grid mode to DIR/gantt-grid.png, rows "
                            "with lanes to DIR/gantt-lanes.png, the item styles to DIR/gantt-styles.png and "
                            "the links to DIR/gantt-links.png"}},
         GanttDemo},
        {"grid",
         "the grid view over 100,000 rows that load as they come into view",
         "[--window] [--png FILE]",
         {{"--window", "the grid in a window on the X display until it is closed"},
          {"--png FILE", "the grid as it is first drawn, written to FILE; then ends"}},
         GridDemo},
        {"scaler",
         "the date scaler in a window to pan, zoom and step, or drawn to PNG files",
         "[--window [--png FILE] | --png-dir DIR]",
         {{"--window", "a window on the X display: rows, a splitter and the scaler above a plain area"},
          {"--png FILE", "the window as it is first drawn, written to FILE; then ends"},
          {"--png-dir DIR", "every look of the scaler drawn to PNG files in DIR, without a display"}},
         ScalerDemo},
        {"schema",
         "the schedule view: a working week in day columns and room columns, with items",
         "[--window [--png FILE] | --png-dir DIR]",
         {{"--window", "a window on the X display; F or the space bar flips the view"},
          {"--png FILE", "the window as it is first drawn, written to FILE; then ends"},
          {"--png-dir DIR", "the view in both orientations, drawn to PNG files in DIR"}},
         SchemaDemo},
        {"splitter",
         "a left panel, a splitter and a right area to resize by dragging",
         "[--window] [--png FILE]",
         {{"--window", "shows the window on the X display until it is closed"},
          {"--png FILE", "writes what the window shows to FILE (without --window: after a drag)"}},
         SplitterDemo},
        {"tree",
         "the tree control with a few hundred entities, their images and a selection",
         "[--window] [--png FILE]",
         {{"--window", "shows the window on the X display until it is closed"},
          {"--png FILE",
           "writes what the window shows to FILE (without a display: tree.png when none is named)"}},
         TreeDemo},
        {"version", "prints the library version", "", {}, Version},
        {"widgets",
         "the framework's widgets: panels, scroll bars, pages, a popup menu and a timer",
         "[--window] [--png FILE]",
         {{"--window", "shows the window on the X display until it is closed"},
          {"--png FILE", "writes what the window shows to FILE"}},
         WidgetsProgram},
    };
    // The vector is const and static, so its entries never move once built, and references or
    // pointers to them stay valid for the whole run.
    return programs;
}

} // namespace kvhost
