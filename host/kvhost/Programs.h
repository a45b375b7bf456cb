#pragma once
// kvhost's programs: one table entry each. The usage texts, `kvhost help`,
// every program's --help and the answer to an unknown program or option are
// all written from the table, so a program joins kvhost by adding its entry.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvhost {

struct ProgramOption {
    // As typed, with its value: "--png FILE", "--window"; a name without a
    // leading '-' ("PROGID") is an argument that must be given, in its place
    // among the others of its kind.
    const char* Name;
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
// The options given to a program: each option's name ("--png", "PROGID")
// with its value, or "" for an option that takes none.
struct ProgramOptions {
    std::map<std::string, std::string> Given;

    bool Has(const std::string& name) const { return Given.contains(name); }
    // The option's value; "" when it was not given.
    std::string Value(const std::string& name) const {
        const auto found = Given.find(name);
        return found == Given.end() ? std::string() : found->second;
    }
};
// Reads argv[2...] as the program's table entry declares its options ("--png
// FILE" takes a value, "--window" none, "PROGID" is required). For anything
// else, an option without its value or a required argument missing, answers
// with UsageError and gives nullopt. kvhost checks every program's arguments
// so before running it.
std::optional<ProgramOptions> ParseOptions(const char* program, int argc, char** argv);

// For a program that cannot use its arguments: says why on standard error,
// then gives the program's usage there. Returns the exit status 2.
int UsageError(const char* program, const std::string& problem);

} // namespace kvhost
