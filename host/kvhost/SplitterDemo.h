#pragma once
// kvhost splitter [--window] [--png FILE]: a plain left panel, a splitter and
// a right area that the user resizes by dragging.
int SplitterDemo(int argc, char** argv);
