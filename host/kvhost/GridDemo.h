#pragma once
// kvhost grid [--window] [--png FILE]: the grid view over 100,000 rows that
// load as they come into view, with a header row, an info column, a tree
// column, merged group cells, check boxes, wrapped notes, a sort arrow and a
// selection.
//   --window    the grid in a window on the X display until it is closed
//   --png FILE  the grid as it is first drawn, written to FILE; then ends
// Without either, the window when $DISPLAY opens, else the picture out/grid.png.
int GridDemo(int argc, char** argv);
