#pragma once
// kvhost's programs: one table entry each. The usage texts, `kvhost help`,
// every program's --help and the answer to an unknown program or option are
// all written from the table, so a program joins kvhost by adding its entry.
#include <cstdio>
#include <string>
#include <vector>

namespace kvhost {

struct ProgramOption {
    const char* Name; // as typed, with its value: "--png FILE"
    const char* Help; // one line
};

struct Program {
    const char* Name;
    const char* Summary;  // one line
    const char* Synopsis; // how the options combine: "[--window] [--png FILE]"
    std::vector<ProgramOption> Options;
    // Runs the program; argv[1] is its name and its options follow. Returns the exit status.
    int (*Run)(int argc, char** argv);
};

// Every program, in the order the usage lists them.
const std::vector<Program>& Programs();

// The program of that name; nullptr when there is none.
const Program* FindProgram(const std::string& name);
// The list of programs with one line each and their options.
void PrintUsage(std::FILE* out);
// One program's synopsis, summary and options.
void PrintProgramHelp(const Program& program, std::FILE* out);
// For a program that cannot use its arguments: says why on standard error,
// then gives the program's usage there. Returns the exit status 2.
int UsageError(const char* program, const std::string& problem);

} // namespace kvhost
