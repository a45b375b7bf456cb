// kvhost's usage: the list of programs on request, each program's options,
// and the answer to a program or option it does not know.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Status stays -1 unless the process exited normally; Out and Err hold everything written to the
// two streams.
struct Outcome {
    int Status = -1;
    std::string Out, Err;
};

// Reads the whole file into one string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome RunKvhost(const std::string& args) {
    // Each case of the suite may run in a process of its own, beside the others.
    const fs::path dir =
        fs::path(::testing::TempDir()) /
        (std::string("kvhost-usage-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The directory is named after the current test, and each run overwrites the out and err files
    // of the previous run in that test.
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    const std::string command = "cd '" + dir.string() + "' && env -u DISPLAY " + KVHOST_PATH + " " + args +
                                " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    Outcome outcome;
    // A process ended by a signal reports -1, which matches none of the expected statuses 0 or 2.
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.Out = ReadFile(out);
    outcome.Err = ReadFile(err);
    return outcome;
}

bool StartsWith(const std::string& text, const std::string& start) {
    // rfind starting at position 0 can only match at the very start, so this is true exactly when
    // text begins with start.
    return text.rfind(start, 0) == 0;
}

// The names of the programs in the usage text: the first word of each line
// indented by two under "programs:".
std::vector<std::string> ProgramNames(const std::string& usage) {
    std::vector<std::string> names;
    // The text must contain "programs:"; otherwise find returns npos and substr throws
    // std::out_of_range.
    std::istringstream lines(usage.substr(usage.find("programs:")));
    std::string line;
    // Program lines have exactly two spaces of indent, while option lines indented further are
    // skipped; "  scaler  ..." gives "scaler", and a name with no space after it runs to the end
    // of the line.
    while (std::getline(lines, line))
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

TEST(KvhostUsageTest, EveryWayOfAskingListsTheProgramsOnStandardOutput) {
    // The empty argument list counts as asking too: kvhost with no program must print the same
    // usage with status 0.
    for (const char* args : {"", "help", "--help", "-h"}) {
        SCOPED_TRACE(std::string("kvhost ") + args);
        const Outcome o = RunKvhost(args);
        EXPECT_EQ(o.Status, 0);
        EXPECT_TRUE(StartsWith(o.Out, "usage: kvhost PROGRAM")) << o.Out;
        EXPECT_EQ(o.Err, "");
        const std::vector<std::string> names = ProgramNames(o.Out);
        for (const char* known : {"demo", "scaler", "splitter", "version", "widgets"})
            EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;
        // The general usage includes each program's option line, here the scaler's.
        EXPECT_NE(o.Out.find("[--window [--png FILE] | --png-dir DIR]"), std::string::npos)
            << "each program's options under its line";
    }
}

TEST(KvhostUsageTest, EveryProgramListedExplainsItsOptions) {
    // The program names come from kvhost's own help, so every program added to the usage is
    // checked here without changing the test.
    for (const std::string& name : ProgramNames(RunKvhost("--help").Out)) {
        for (const std::string& args : {name + " --help", name + " -h", "help " + name}) {
            SCOPED_TRACE(args);
            const Outcome o = RunKvhost(args);
            EXPECT_EQ(o.Status, 0);
            EXPECT_TRUE(StartsWith(o.Out, "usage: kvhost " + name)) << o.Out;
            EXPECT_NE(o.Out.find("--help"), std::string::npos);
            EXPECT_EQ(o.Err, "");
        }
    }
}

TEST(KvhostUsageTest, WhatItDoesNotKnowIsAnsweredOnStandardErrorWithStatusTwo) {
    // One refused command line: the first line expected on standard error and how the usage
    // printed after it begins.
    struct Case {
        const char* Args;
        const char* Says;  // the first line on standard error; "" when the usage is
        const char* Usage; // how the usage begins
    };
    const Case cases[] = {
        {"bogus", "kvhost: unknown program 'bogus'", "usage: kvhost PROGRAM"},
        {"--bogus", "kvhost: unknown program '--bogus'", "usage: kvhost PROGRAM"},
        {"help bogus", "kvhost bogus: no such program", "usage: kvhost PROGRAM"},
        {"scaler --bogus", "kvhost scaler: unknown option '--bogus'", "usage: kvhost scaler"},
        {"scaler --png-dir", "kvhost scaler: --png-dir needs a value (--png-dir DIR)",
         "usage: kvhost scaler"},
        {"scaler --png-dir x --window", "", "usage: kvhost scaler"},
        {"splitter --png", "kvhost splitter: --png needs a value (--png FILE)", "usage: kvhost splitter"},
        {"widgets extra", "kvhost widgets: unknown option 'extra'", "usage: kvhost widgets"},
        {"widgets --window=yes", "kvhost widgets: unknown option '--window=yes'", "usage: kvhost widgets"},
        {"version extra", "kvhost version: unknown option 'extra'", "usage: kvhost version"},
        {"demo --bogus", "kvhost demo: unknown option '--bogus'", "usage: kvhost demo"},
        {"demo widgets --png-dir x", "kvhost widgets: unknown option '--png-dir'", "usage: kvhost widgets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const Outcome o = RunKvhost(c.Args);
        EXPECT_EQ(o.Status, 2);
        EXPECT_EQ(o.Out.find("usage:"), std::string::npos) << "nothing of it on standard output";
        EXPECT_TRUE(StartsWith(o.Err, c.Says)) << o.Err;
        // With a message the usage starts after its first newline, otherwise at the start; for
        // "scaler --png-dir x --window" standard error must begin with "usage: kvhost scaler".
        const std::size_t usage = *c.Says ? o.Err.find('\n') + 1 : 0;
        EXPECT_TRUE(StartsWith(o.Err.substr(usage), c.Usage)) << o.Err;
    }
}

} // namespace
} // namespace kv::test
