#pragma once
// kvhost demo [PROGRAM [OPTIONS]]: what the library can do so far, ending in
// the scaler program with the options given; kvhost version: the version.
namespace kvhost {

int Demo(int argc, char** argv);
int Version(int argc, char** argv);

} // namespace kvhost
