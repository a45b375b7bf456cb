/*
 * Looks up kvhost's programs by name, prints the general usage and each program's help, and parses
 * a program's command line against the options it declares. ParseOptions reads from argv[2] on.
 * Bare words fill the required positional names in the order they are declared. Dashed words are
 * matched against option names by their first word. On any mismatch it calls UsageError, which
 * prints the problem and then the program's help, or the general usage, on stderr and returns exit
 * code 2.
 */
#include <algorithm>
#include <cstring>

#include "host/kvhost/Programs.h"

namespace kvhost {

namespace {

// The width starts at the length of --help so the closing --help row lines up too; with one option
// '--png FILE' the width becomes 10 and every name is padded to 10.
void PrintOptions(const std::vector<ProgramOption>& options, std::FILE* out) {
    std::size_t width = std::strlen("--help");
    for (const ProgramOption& o : options)
        width = std::max(width, std::strlen(o.Name));
    for (const ProgramOption& o : options)
        std::fprintf(out, "  %-*s  %s\n", int(width), o.Name, o.Help);
    std::fprintf(out, "  %-*s  %s\n", int(width), "--help", "this text");
}

} // namespace

const Program* FindProgram(const std::string& name) {
    for (const Program& p : Programs())
        if (name == p.Name) return &p;
    return nullptr;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: kvhost PROGRAM [OPTIONS]\n"
                      "       kvhost help [PROGRAM]   (also --help, -h; PROGRAM --help gives its options)\n"
                      "\n"
                      "programs:\n");
    std::size_t width = 0;
    for (const Program& p : Programs())
        width = std::max(width, std::strlen(p.Name));
    for (const Program& p : Programs()) {
        std::fprintf(out, "  %-*s  %s\n", int(width), p.Name, p.Summary);
        // A program with an empty synopsis gets no second line; otherwise the synopsis sits four
        // columns further in, under the summary column.
        if (*p.Synopsis) std::fprintf(out, "  %-*s    %s\n", int(width), "", p.Synopsis);
    }
}

void PrintProgramHelp(const Program& program, std::FILE* out) {
    std::fprintf(out, "usage: kvhost %s%s%s\n%s\n\n", program.Name, *program.Synopsis ? " " : "",
                 program.Synopsis, program.Summary);
    PrintOptions(program.Options, out);
}

std::optional<ProgramOptions> ParseOptions(const char* program, int argc, char** argv) {
    static const std::vector<ProgramOption> none;
    const Program* p = FindProgram(program);
    // An unknown program declares no options, so any argument after its name is refused as
    // unknown.
    const std::vector<ProgramOption>& declared = p ? p->Options : none;
    std::vector<const ProgramOption*> required;
    for (const ProgramOption& o : declared)
        if (o.Name[0] != '-') required.push_back(&o);
    std::size_t next_required = 0;
    ProgramOptions given;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Once every positional is filled, a further bare word falls through to the option lookup
        // and is refused as unknown.
        if (arg[0] != '-' && next_required < required.size()) {
            given.Given[required[next_required++]->Name] = arg;
            continue;
        }
        const ProgramOption* known = nullptr;
        for (const ProgramOption& o : declared)
            if (o.Name[0] == '-' && arg == std::string(o.Name, std::strcspn(o.Name, " "))) known = &o;
        if (!known) {
            UsageError(program, "unknown option '" + arg + "'");
            return std::nullopt;
        }
        const bool takes_value = std::strchr(known->Name, ' ') != nullptr;
        if (takes_value && i + 1 >= argc) {
            UsageError(program, arg + " needs a value (" + known->Name + ")");
            return std::nullopt;
        }
        // A flag is stored with an empty value; a repeated option keeps its last value.
        given.Given[arg] = takes_value ? argv[++i] : "";
    }
    if (next_required < required.size()) {
        UsageError(program, std::string("needs ") + required[next_required]->Name);
        return std::nullopt;
    }
    return given;
}

int UsageError(const char* program, const std::string& problem) {
    std::fprintf(stderr, "kvhost %s: %s\n", program, problem.c_str());
    if (const Program* p = FindProgram(program))
        PrintProgramHelp(*p, stderr);
    else
        PrintUsage(stderr);
    return 2;
}

} // namespace kvhost
