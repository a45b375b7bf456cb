#pragma once
// kvhost tree [--window] [--png FILE]: the tree control with a few hundred
// entities, their images, a selection of several and grid lines. Without a
// display the picture goes to FILE (tree.png when none is named).
int TreeDemo(int argc, char** argv);
