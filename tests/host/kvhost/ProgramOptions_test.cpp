// Reading a program's arguments by its table entry, against a table of two
// made-up programs: one with options only, one with a required argument.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/kvhost/Programs.h"

namespace kvhost {

// Stands in for kvhost's own table in this test program.
const std::vector<Program>& Programs() {
    // In this table, "--png FILE" is an option that takes a value and "--window" is a flag. The
    // cases expect PROGID to be a required positional argument.
    static const std::vector<Program> programs = {
        {"show",
         "a window or a picture",
         "[--window] [--png FILE]",
         {{"--window", ""}, {"--png FILE", ""}},
         nullptr},
        {"embed", "a control by its id", "PROGID [--design]", {{"PROGID", ""}, {"--design", ""}}, nullptr},
    };
    return programs;
}

} // namespace kvhost

namespace kv::test {
namespace {

// The whole argv goes through, including "kvhost" at index 0, with program given separately.
std::optional<kvhost::ProgramOptions> ParseOptionsFor(const std::string& program, std::vector<char*>& argv) {
    return kvhost::ParseOptions(program.c_str(), int(argv.size()), argv.data());
}

struct Case {
    std::vector<std::string> Args; // the program's name first
    bool Accepted;
    // Names as written in the table mapped to their values, with an empty value for a flag.
    std::map<std::string, std::string> Given; // when accepted
    std::string Says;                         // when refused: the first line on standard error
};

TEST(ProgramOptionsTest, ReadsWhatTheTableDeclaresAndRefusesTheRest) {
    // A value is taken as given even when it looks like an option ("--png --window"). A positional
    // argument may stand before or after options. A program missing from the table accepts no
    // options at all.
    const Case cases[] = {
        {{"show"}, true, {}, ""},
        {{"show", "--window", "--png", "a.png"}, true, {{"--window", ""}, {"--png", "a.png"}}, ""},
        {{"show", "--png", "--window"}, true, {{"--png", "--window"}}, ""},
        {{"show", "--png"}, false, {}, "kvhost show: --png needs a value (--png FILE)"},
        {{"show", "--png=a.png"}, false, {}, "kvhost show: unknown option '--png=a.png'"},
        {{"show", "picture"}, false, {}, "kvhost show: unknown option 'picture'"},
        {{"show", ""}, false, {}, "kvhost show: unknown option ''"},
        {{"embed", "kv.Control", "--design"}, true, {{"PROGID", "kv.Control"}, {"--design", ""}}, ""},
        {{"embed", "--design", "kv.Control"}, true, {{"PROGID", "kv.Control"}, {"--design", ""}}, ""},
        {{"embed", "--design"}, false, {}, "kvhost embed: needs PROGID"},
        {{"embed", "kv.Control", "other"}, false, {}, "kvhost embed: unknown option 'other'"},
        {{"nosuch", "--x"}, false, {}, "kvhost nosuch: unknown option '--x'"},
    };
    for (const Case& c : cases) {
        // The pointers refer to strings in c.Args, which outlive the parse.
        std::vector<char*> argv{const_cast<char*>("kvhost")};
        for (const std::string& a : c.Args)
            argv.push_back(const_cast<char*>(a.c_str()));
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        ::testing::internal::CaptureStderr();
        const auto options = ParseOptionsFor(c.Args[0], argv);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(options.has_value(), c.Accepted) << err;
        if (c.Accepted) {
            EXPECT_EQ(options->Given, c.Given);
            EXPECT_EQ(err, "");
        } else {
            // Only the first line is compared exactly. The usage text must appear on a later line.
            EXPECT_EQ(err.substr(0, err.find('\n')), c.Says);
            EXPECT_NE(err.find("\nusage: kvhost "), std::string::npos) << "the usage follows";
        }
    }
}

} // namespace
} // namespace kv::test
