#pragma once
// kvhost schema [--window [--png FILE] | --png-dir DIR]: the schedule view.
// A working week in seven day columns and three room columns, with items.
//   --window      a window on the X display; F or the space bar flips the view
//   --png FILE    the window as it is first drawn, written to FILE; then ends
//   --png-dir DIR the view drawn in both orientations to
//                 DIR/schema-normal.png and DIR/schema-flipped.png
// Without either, the window when $DISPLAY opens, else the pictures in out/.
int SchemaDemo(int argc, char** argv);

// The demo's colours (0x00BBGGRR): pale blue-grey columns, every second a shade
// darker, so the white bookings stand out.
constexpr unsigned kSchemaDemoBackground = 0xF5F0EC;
constexpr unsigned kSchemaDemoStripe = 0xE6DCD2;
