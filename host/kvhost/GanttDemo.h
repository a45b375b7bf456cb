#pragma once
// kvhost gantt [--window [--grid | --links | --peer] [--png FILE] | --png-dir DIR | --pdf FILE]:
// the Gantt chart. A small building project in the tree, each task's bar where
// its dates fall, the date scaler above and the scroll bar at the right; a
// chart of the nine item styles, each item with its texts, two of them
// selected; and links of every style and start/finish option.
//   --window      the styles chart in a window on the X display: drag the
//                 scaler to pan, Ctrl-drag it to zoom, drag the splitter,
//                 resize the window, scroll; move, copy, resize and re-row
//                 items; link mode links two items
//   --grid        the window shows the project beside its grid (columns Task,
//                 Type, Start, End) instead
//   --links       the window shows the links chart instead; hovering a link names it
//   --peer        the window shows 100,000 grid rows instead, each item
//                 linked to the next row's
//   --png FILE    the window as it is first drawn, written to FILE; then ends
//   --png-dir DIR the project drawn to DIR/gantt-tree.png, in grid mode (columns
//                 Task, Type, Start, End) to DIR/gantt-grid.png, three crews
//                 whose overlapping jobs take lanes to DIR/gantt-lanes.png, and
//                 the styles chart to DIR/gantt-styles.png, the links chart
//                 to DIR/gantt-links.png
//   --pdf FILE    the project beside its grid printed to FILE, A4 landscape
//                 pages at 300 dpi, each task linked to the next
// Without any, the window when $DISPLAY opens, else the pictures in out/.
int GanttDemo(int argc, char** argv);

// The demo's first day (2024-03-04, a Monday) and its colours (0x00BBGGRR).
constexpr double kGanttDemoFirstDay = 45355;
constexpr unsigned kGanttDemoBack = 0xF7F3EF;
constexpr unsigned kGanttDemoPhase = 0x8C5A2E;
constexpr unsigned kGanttDemoTask = 0xE0A060;
constexpr unsigned kGanttDemoMilestone = 0x3030C0;
constexpr unsigned kGanttDemoPyjamas = 0xEDE6DE;
constexpr unsigned kGanttDemoUser = 0x70B070;
