#pragma once
// kvhost demo [PROGRAM [OPTIONS] | GANTT OPTIONS]: the Gantt chart in a window
// when there is a display (or options for it are given); without a display,
// every control drawn into out/. kvhost version: the version.
namespace kvhost {

int Demo(int argc, char** argv);
int Version(int argc, char** argv);

} // namespace kvhost
