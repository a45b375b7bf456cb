// kvhost: runs scenarios against the controls from the command line. Its
// programs and their options are listed in Programs.cpp; `kvhost --help`
// prints them.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/kvhost/Programs.h"

namespace {

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "help") == 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kvhost;
    if (argc < 2 || IsHelp(argv[1])) {
        // "kvhost help scaler" is "kvhost scaler --help".
        if (argc > 2) {
            const Program* program = FindProgram(argv[2]);
            if (!program) return UsageError(argv[2], "no such program");
            PrintProgramHelp(*program, stdout);
            return 0;
        }
        PrintUsage(stdout);
        return 0;
    }
    // "demo widgets --window" is "widgets --window": ./run demo passes its arguments on.
    if (std::strcmp(argv[1], "demo") == 0 && argc > 2 && std::strcmp(argv[2], "demo") != 0 &&
        FindProgram(argv[2])) {
        ++argv;
        --argc;
    }
    const Program* program = FindProgram(argv[1]);
    if (!program) {
        std::fprintf(stderr, "kvhost: unknown program '%s'\n", argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintProgramHelp(*program, stdout);
            return 0;
        }
    // Arguments the table does not declare never reach the program.
    if (!ParseOptions(program->Name, argc, argv)) return 2;
    return program->Run(argc, argv);
}
