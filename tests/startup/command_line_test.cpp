// The program's command line as one text, and which texts are the
// "/Minimized" switch: only that exact text, as the whole command line.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/instance_messages.h"

namespace {

// Builds argv as main receives it: program name first, null pointer last and not counted. For "a
// b" and "c" the vector holds 4 entries and argc is 3. The pointers refer to the strings in the
// by-value parameter, which lives until the call has returned.
std::string joined(std::vector<std::string> arguments) {
    std::vector<const char*> argv{"Corvane"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return corvane::joinCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

// The argv here leaves out the program name, and so does the expected text: no arguments give an
// empty command line.
struct Arguments {
    std::vector<std::string> argv;
    std::string commandLine;
    bool minimized;
};

// Shown beside the test's name: the arguments, each in brackets, a tab as \t.
[[maybe_unused]] void PrintTo(const Arguments& c, std::ostream* out) {
    if (c.argv.empty()) *out << "no arguments";
    for (const std::string& argument : c.argv) {
        *out << "[";
        for (char ch : argument) *out << (ch == '\t' ? std::string("\\t") : std::string(1, ch));
        *out << "]";
    }
}

class CommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(CommandLine, IsJoinedAsWindowsShowsItAndIsTheSwitchOnlyWhenItIsExactlyMinimized) {
    const Arguments& c = GetParam();
    const std::string text = joined(c.argv);
    EXPECT_EQ(text, c.commandLine);
    // The switch is tested on the joined text, not on the arguments, so quotes added by the
    // joining also prevent a match.
    EXPECT_EQ(corvane::isMinimizedSwitch(text), c.minimized);
}

// A blank or tab puts the argument in quotes, and an empty argument appears as a pair of quotes;
// either way the text differs from the bare switch.
INSTANTIATE_TEST_SUITE_P(
    Switch, CommandLine,
    ::testing::Values(Arguments{{"/Minimized"}, "/Minimized", true},
                      Arguments{{}, "", false},
                      Arguments{{"/minimized"}, "/minimized", false},
                      Arguments{{"/MINIMIZED"}, "/MINIMIZED", false},
                      Arguments{{"/Minimized "}, "\"/Minimized \"", false},  // the blank inside the argument
                      Arguments{{" /Minimized"}, "\" /Minimized\"", false},
                      Arguments{{"/Minimized", ""}, "/Minimized \"\"", false},
                      Arguments{{"/Minimized", "/Minimized"}, "/Minimized /Minimized", false},
                      Arguments{{"Minimized"}, "Minimized", false},
                      Arguments{{"-Minimized"}, "-Minimized", false},
                      Arguments{{"/Minimized\t"}, "\"/Minimized\t\"", false}));

// Backslashes are doubled only before a quote. Two backslashes and a quote become five and a
// quote: four for the pair, one to escape the quote. A trailing backslash doubles before the
// closing quote, while the one in a\b stays single.
INSTANTIATE_TEST_SUITE_P(
    Quoting, CommandLine,
    ::testing::Values(Arguments{{"a b", "c"}, "\"a b\" c", false},
                      Arguments{{"say \"hi\""}, "\"say \\\"hi\\\"\"", false},
                      Arguments{{"C:\\Program Files\\"}, "\"C:\\Program Files\\\\\"", false},
                      Arguments{{"a\\\\\"b"}, "\"a\\\\\\\\\\\"b\"", false},
                      Arguments{{"a\\b"}, "a\\b", false}));

TEST(InstanceMessages, AreTheNumbersEveryProcessRegistersForTheirNames) {
    EXPECT_EQ(corvane::wakeMessage(), platform::registerWindowMessage("{A3D58E20-7C14-4B6F-8A2D-19E6F4C07B95}"));
    EXPECT_EQ(corvane::closeMessage(), platform::registerWindowMessage("{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}"));
    EXPECT_NE(corvane::wakeMessage(), corvane::closeMessage());
    // Registered messages start at 0xC000, so this also rules out 0, the result of a failed
    // registration.
    EXPECT_GE(corvane::wakeMessage(), 0xC000u);
    EXPECT_GE(corvane::closeMessage(), 0xC000u);
    // The legacy wheel message is never registered on current systems.
    EXPECT_EQ(corvane::mouseWheelMessage(), 0u);
}

}  // namespace
