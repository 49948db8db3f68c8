// An access log that cannot be written is said once, its lost lines are
// counted, and the count is said when it is written again or at the end.

#include "server/access_log_failures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/access_log.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// One event's outcome: written, or not with an errno; "end" finishes.
struct Step {
    const char* file;
    int error;  // 0: written
    bool lineLost = true;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    bool finish;
    std::string output;
    std::vector<std::string> notices;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class AccessLogFailuresTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(AccessLogFailuresTest, SaysEachFailureOnceAndCountsItsLines) {
    const SequenceCase& c = GetParam();
    std::ostringstream out;
    std::vector<std::string> notices;
    AccessLogFailures failures(out);
    failures.setNotice([&](const std::string& text) { notices.push_back(text); });
    for (const Step& step : c.steps) {
        if (step.error == 0) {
            failures.written(step.file);
        } else {
            failures.notWritten(step.file, step.error, step.lineLost);
        }
    }
    if (c.finish) failures.finish();
    EXPECT_EQ(out.str(), c.output);
    ASSERT_EQ(notices.size(), c.notices.size());
    for (std::size_t i = 0; i < notices.size(); ++i) {
        EXPECT_NE(notices[i].find(c.notices[i]), std::string::npos) << notices[i];
        EXPECT_NE(notices[i].find("Options"), std::string::npos) << "the notice says what to do: " << notices[i];
    }
}

const std::string kCannot = "Corvane: cannot write the access log ";
const std::string kServed = "; phones are served as before, and the lines not written are counted\n";

INSTANTIATE_TEST_SUITE_P(
    Sequences, AccessLogFailuresTest,
    testing::Values(
        SequenceCase{"a log that works says nothing", {{"/l", 0}, {"/l", 0}}, true, "", {}},
        SequenceCase{"three failures are said once and counted at the end",
                     {{"/l", EACCES}, {"/l", EACCES}, {"/l", ENOSPC}},
                     true,
                     kCannot + "/l: Permission denied" + kServed +
                         "Corvane: at the end, 3 lines of the access log could not be written to /l\n",
                     {"/l\nPermission denied"}},
        SequenceCase{"written again after two failures",
                     {{"/l", ENOENT}, {"/l", ENOENT}, {"/l", 0}, {"/l", 0}},
                     true,
                     kCannot + "/l: No such file or directory" + kServed +
                         "Corvane: the access log /l is written again; 2 lines could not be written to it before\n",
                     {"/l\nNo such file or directory"}},
        SequenceCase{"a failure after it worked again is said again",
                     {{"/l", EACCES}, {"/l", 0}, {"/l", EACCES}},
                     false,
                     kCannot + "/l: Permission denied" + kServed +
                         "Corvane: the access log /l is written again; 1 line could not be written to it before\n" +
                         kCannot + "/l: Permission denied" + kServed,
                     {"/l\n", "/l\n"}},
        SequenceCase{"another file that fails is a failure of its own",
                     {{"/a", EACCES}, {"/b", EROFS}, {"/b", EROFS}},
                     true,
                     kCannot + "/a: Permission denied" + kServed +
                         "Corvane: 1 line of the access log could not be written to /a\n" + kCannot +
                         "/b: Read-only file system" + kServed +
                         "Corvane: at the end, 2 lines of the access log could not be written to /b\n",
                     {"/a\n", "/b\n"}},
        SequenceCase{"another file that works names the one that failed",
                     {{"/a", EACCES}, {"/b", 0}},
                     true,
                     kCannot + "/a: Permission denied" + kServed +
                         "Corvane: the access log /b is written again; 1 line could not be written to /a before\n",
                     {"/a\n"}},
        SequenceCase{"an event without a line loses none",
                     {{"/l", EACCES, false}, {"/l", 0}},
                     true,
                     kCannot + "/l: Permission denied" + kServed + "Corvane: the access log /l is written again\n",
                     {"/l\n"}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return "sequence" + std::to_string(info.index); });

// The log itself reports what became of each line to the failures it was given.
TEST(AccessLogFailuresOfAFile, AreHeardFromTheLogAndEndOnceTheFileCanBeWritten) {
    char pattern[] = "/tmp/corvane-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const std::string file = (folder / "logs" / "access.log").string();
    // A plain file where the folder should be stops even root.
    std::ofstream(folder / "logs") << "not a folder";
    std::ostringstream out;
    AccessLogFailures failures(out);
    ConnectionRecord connection{};
    ParsedRequest request;
    const AccessLog log({true, file}, &failures);

    log.logEvent(LogEvent::GoodPassword, request, connection);
    log.logEvent(LogEvent::BadPassword, request, connection);
    EXPECT_EQ(failures.linesLost(), 2);
    EXPECT_EQ(out.str(), kCannot + file + ": Not a directory" + kServed);

    fs::remove(folder / "logs");
    fs::create_directory(folder / "logs");
    log.logEvent(LogEvent::LoggedOut, request, connection);
    EXPECT_EQ(failures.linesLost(), 0);
    EXPECT_NE(out.str().find("the access log " + file + " is written again; 2 lines could not be written to it"),
              std::string::npos)
        << out.str();
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("User logged out\r\n"), std::string::npos);
    EXPECT_EQ(written.find("Good password"), std::string::npos) << "lost lines are counted, never written late";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace corvane
