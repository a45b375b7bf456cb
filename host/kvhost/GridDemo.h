#pragma once
// kvhost grid [--window] [--png FILE]: the column grid over 20,000 work
// packages whose rows load as they come into view: a header row, an info
// column, a tree of packages, parts and steps, merged phases, check boxes, a
// sorted date column, nested checkpoint grids and a last column that fills
// the width.
//   --window    the grid in a window on the X display until it is closed
//   --png FILE  the grid as it is first drawn, written to FILE; then ends
// Without either, the window when $DISPLAY opens, else the picture out/grid.png.
int GridDemo(int argc, char** argv);
