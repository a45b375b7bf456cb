#pragma once
// kvhost scaler [--window [--png FILE] | --png-dir DIR]: the date scaler.
//   --window      a window on the X display: rows on the left, a splitter, and
//                 the scaler above a plain area to pan, zoom and step
//   --png FILE    the window as it is first drawn, written to FILE; then ends
//   --png-dir DIR every look of the scaler drawn to PNG files in DIR
// Without either, the window when $DISPLAY opens, else the pictures in out/.
int ScalerDemo(int argc, char** argv);
