// kvhost: runs scenarios against the controls from the command line.
//   kvhost demo        shows what the library can do so far
//   kvhost version     prints the library version
#include <cstdio>
#include <cstring>

#include "platform/rtl/Version.h"

namespace {

int Demo() {
    std::printf("kvMorvax %s\n", kv::LibraryVersion());
    std::printf("The controls are not built yet; this demo runs the parts that exist.\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "demo";
    if (std::strcmp(command, "demo") == 0) return Demo();
    if (std::strcmp(command, "version") == 0) {
        std::printf("%s\n", kv::LibraryVersion());
        return 0;
    }
    std::fprintf(stderr, "kvhost: unknown command '%s'\n", command);
    return 2;
}
