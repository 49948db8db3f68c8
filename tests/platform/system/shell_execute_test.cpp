// Windows paths mapped into the Windows-path root, Windows command lines
// split into arguments, and programs started without a shell.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/shell_execute.h"

namespace {

namespace fs = std::filesystem;

struct MappingCase {
    const char* path;
    const char* mapped;  // "@" stands for the root
};

// The root is a setting shared by the whole process, so it is cleared after each case to keep it
// out of other tests.
class WindowsPathMapping : public ::testing::TestWithParam<MappingCase> {
protected:
    void SetUp() override { platform::setWindowsRoot("/roots/win"); }
    void TearDown() override { platform::setWindowsRoot(""); }
};

TEST_P(WindowsPathMapping, MapsDrivePathsAndLeavesOthers) {
    std::string expected = GetParam().mapped;
    // Expands the table's shorthand: "@/d" becomes "/roots/win/d". An entry without "@" is
    // compared as it stands, which is how the table says that a path is left alone.
    if (expected.rfind("@", 0) == 0) expected = "/roots/win" + expected.substr(1);
    EXPECT_EQ(platform::mapWindowsPath(GetParam().path), expected);
}

// The drive letter becomes a lower-case folder, and doubled, "." and trailing separators vanish.
// Paths without a drive keep even their backslashes, as "relative\name" shows.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsPathMapping,
    ::testing::Values(
        MappingCase{"C:\\Program Files\\Windows Playdeck\\wmplayer.exe", "@/c/Program Files/Windows Playdeck/wmplayer.exe"},
        MappingCase{"c:/Music/a.m3u", "@/c/Music/a.m3u"}, MappingCase{"D:\\", "@/d"}, MappingCase{"E:", "@/e"},
        MappingCase{"C:\\a\\\\b\\.\\c\\", "@/c/a/b/c"}, MappingCase{"C:\\a\\..\\b", "@/c/b"},
        // ".." never climbs out of the drive, as on Windows.
        MappingCase{"C:\\..\\..\\etc\\passwd", "@/c/etc/passwd"},
        MappingCase{"/home/me/a.m3u", "/home/me/a.m3u"}, MappingCase{"relative\\name", "relative\\name"},
        MappingCase{"http://example.com/", "http://example.com/"}));

TEST(WindowsRoot, ComesFromTheSettingThenTheEnvironmentThenBesideTheProgram) {
    // Both higher-ranking sources are emptied first, so that the fallback beside the program can
    // be seen at all.
    unsetenv("CORVANE_WINDOWS_ROOT");
    platform::setWindowsRoot("");
    EXPECT_EQ(platform::windowsRoot(), fs::read_symlink("/proc/self/exe").parent_path().string() + "/windows");
    setenv("CORVANE_WINDOWS_ROOT", "/from/env/", 1);
    // The trailing slash of the variable is dropped, so paths can be appended with a slash of
    // their own.
    EXPECT_EQ(platform::windowsRoot(), "/from/env");
    platform::setWindowsRoot("/from/setting");
    // The variable is still set here, which shows that the setting wins over it.
    EXPECT_EQ(platform::windowsRoot(), "/from/setting");
    platform::setWindowsRoot("");
    unsetenv("CORVANE_WINDOWS_ROOT");
}

struct SplitCase {
    const char* line;
    std::vector<std::string> arguments;
};

class CommandLineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplitting, SplitsAsWindowsDoes) {
    EXPECT_EQ(platform::splitCommandLine(GetParam().line), GetParam().arguments);
}

// Backslashes are special only in front of a quote. There each pair yields one backslash, and an
// odd one left over makes the quote literal: two and a quote give one backslash and open a quoted
// part, three and a quote give a backslash and a quote character. Inside quotes, a doubled quote
// stands for one. Shell characters have no meaning and stay ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSplitting,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"  \t ", {}}, SplitCase{"a b\tc", {"a", "b", "c"}},
                      SplitCase{"\"C:\\My Music\\a b.m3u\"", {"C:\\My Music\\a b.m3u"}},
                      SplitCase{"\"\"", {""}}, SplitCase{"a\"b c\"d e", {"ab cd", "e"}},
                      SplitCase{"a\\\\b", {"a\\\\b"}}, SplitCase{"a\\\"b", {"a\"b"}},
                      SplitCase{"a\\\\\"b c\"", {"a\\b c"}}, SplitCase{"a\\\\\\\"b", {"a\\\"b"}},
                      SplitCase{"\"a\"\"b\"", {"a\"b"}}, SplitCase{"\"unclosed arg", {"unclosed arg"}},
                      SplitCase{"; rm -rf / | $(x)", {";", "rm", "-rf", "/", "|", "$(x)"}}));

// Quoting and splitting must be exact inverses. The hard cases are the empty argument, which would
// vanish without quotes, and a trailing backslash, which would escape the closing quote if it were
// not doubled.
TEST(ArgumentQuoting, EveryArgumentSplitsBackWhole) {
    for (const std::string argument : {"plain", "", "with space", "quote\"inside", "ends\\", "C:\\dir\\",
                                       "two\\\\\"x", "tab\there"}) {
        EXPECT_EQ(platform::splitCommandLine(platform::quoteArgument(argument)), std::vector<std::string>{argument})
            << argument;
    }
    EXPECT_EQ(platform::quoteArgument("plain"), "plain");
}

class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/shex-XXXXXX";
        folder = mkdtemp(pattern);
        platform::setWindowsRoot(folder + "/win");
    }
    void TearDown() override {
        platform::setWindowsRoot("");
        fs::remove_all(folder);
    }
    // A program that writes its arguments and working folder, one a line, to a file.
    void writeProgram(const std::string& path, const std::string& output) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << output
                            << ".tmp'\nmv '" << output << ".tmp' '" << output << "'\n";
        chmod(path.c_str(), 0755);
    }
    // Looks up to 500 times at 10 ms intervals, about five seconds. If the file never appears the
    // result is an empty string, and the caller's comparison fails.
    static std::string waitForFile(const std::string& path) {
        for (int look = 0; look < 500 && !fs::exists(path); ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder;
};

TEST_F(ShellExecute, StartsAProgramAtItsWindowsPathWithSplitArgumentsInItsFolder) {
    writeProgram(folder + "/win/c/Program Files/Tool/tool.exe", folder + "/out");
    std::string error;
    ASSERT_TRUE(platform::shellExecute("C:\\Program Files\\Tool\\tool.exe",
                                       "\"/music/My List.m3u\" $(touch " + folder + "/pwned) ;x", folder, &error))
        << error;
    // The first line is the working folder, then one line for each argument. The quoted name stays
    // whole, while "$(touch" and the path after it arrive as two plain arguments.
    EXPECT_EQ(waitForFile(folder + "/out"), folder + "\n/music/My List.m3u\n$(touch\n" + folder + "/pwned)\n;x\n");
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
}

TEST_F(ShellExecute, HandsDocumentsToTheDesktopsOpenerAndReportsMissingFiles) {
    // The desktop's opener, stood in for in PATH.
    writeProgram(folder + "/bin/xdg-open", folder + "/opened");
    const std::string savedPath = std::getenv("PATH");
    setenv("PATH", (folder + "/bin:" + savedPath).c_str(), 1);
    fs::create_directories(folder + "/win/c");
    std::ofstream(folder + "/win/c/note.txt") << "x";
    std::string error;
    EXPECT_TRUE(platform::shellExecute("C:\\note.txt", "ignored", "", &error)) << error;
    const std::string opened = waitForFile(folder + "/opened");
    // The line break in front skips the working folder on the first line and makes the match a
    // whole argument.
    EXPECT_NE(opened.find("\n" + folder + "/win/c/note.txt\n"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("ignored"), std::string::npos);

    EXPECT_FALSE(platform::shellExecute("C:\\Program Files\\Missing\\missing.exe", "", "", &error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
    setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
