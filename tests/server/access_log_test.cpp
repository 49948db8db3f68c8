/*
 * Checks the access log at two levels: formatLogStamp alone with fixed times, and AccessLog
 * writing real files in a temporary folder. The file tests share one connection and one request,
 * change the part they are about, log an event and read the whole file back. As the stamp of a
 * real event depends on the clock, kLine checks its form while the remaining parts are compared as
 * text.
 */
#include "server/access_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Takes calendar numbers and shifts them to what std::tm holds: 2004 and 7 become 104 and 6. The
// weekday, with 0 for Sunday, is stored as given and not worked out from the date.
std::tm makeTime(int year, int month, int day, int weekday, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_wday = weekday;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(AccessLogStamp, UsesEnglishNamesAndTwoDigitFields) {
    const struct {
        std::tm time;
        const char* stamp;
    } cases[] = {
        {makeTime(2004, 7, 5, 1, 9, 3, 7), "[Monday, July 05, 2004 - 09:03:07]"},
        {makeTime(1999, 12, 31, 5, 23, 59, 59), "[Friday, December 31, 1999 - 23:59:59]"},
        {makeTime(2023, 1, 1, 0, 0, 0, 0), "[Sunday, January 01, 2023 - 00:00:00]"},
        {makeTime(2024, 9, 14, 6, 12, 30, 45), "[Saturday, September 14, 2024 - 12:30:45]"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatLogStamp(c.time), c.stamp);
}

TEST(AccessLogStamp, AnImpossibleTimeGivesAnEmptyStamp) {
    // Month 13 becomes tm_mon 12, one past December.
    EXPECT_EQ(formatLogStamp(makeTime(2004, 13, 5, 1, 9, 3, 7)), "");
    // Weekday 7 is one past Saturday, while the date itself is valid.
    EXPECT_EQ(formatLogStamp(makeTime(2004, 7, 5, 7, 9, 3, 7)), "");
}

class AccessLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        logPath = (folder / "logfile.txt").string();
        connection.peerAddress = "10.1.2.3";
        connection.peerHost = "gw.example.net";
        request.UserAgent = "Nokia6310i/1.0";
        // Percent-encoded as in a request; the log is expected to show it decoded, as "/Tools/My
        // Option".
        request.Path = "/Tools/My%20Option";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Opened in binary so that CR LF stays visible. A file that does not exist reads as an empty
    // string.
    std::string contents() const {
        std::ifstream in(logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    AccessLog enabledLog() const { return AccessLog({true, logPath}); }

    fs::path folder;
    std::string logPath;
    ConnectionRecord connection{};
    ParsedRequest request;
};

// The stamp, the address part, the browser in parentheses, the event, CR LF.
const std::regex kLine(
    R"(\[(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day, (January|February|March|April|May|June|July|August|September|October|November|December) \d\d, \d{4} - \d\d:\d\d:\d\d\])"
    R"(   \[10\.1\.2\.3 - gw\.example\.net\]   \(([^\r\n]*)\)   ([^\r\n]*)\r\n)");

// Codes 0 and 6 lie just outside the known events and must write nothing, so seven calls leave
// five lines.
TEST_F(AccessLogFile, WritesOneLinePerEventWithItsText) {
    const AccessLog log = enabledLog();
    const struct {
        int32_t code;
        const char* text;
    } events[] = {
        {LogEvent::BadPassword, "Bad password"},
        {LogEvent::GoodPassword, "Good password"},
        {LogEvent::Accessed, "Accessed - /Tools/My Option"},
        {LogEvent::DeviceBanned, "Device banned"},
        {LogEvent::LoggedOut, "User logged out"},
        {0, nullptr},
        {6, nullptr},
    };
    for (const auto& event : events) log.logEvent(event.code, request, connection);

    const std::string text = contents();
    std::size_t lines = 0;
    auto it = std::sregex_iterator(text.begin(), text.end(), kLine);
    std::size_t consumed = 0;
    for (; it != std::sregex_iterator(); ++it, ++lines) {
        // Stops before the entries whose text is null could be compared.
        ASSERT_LT(lines, 5u);
        // A regex search skips over text that does not match. Requiring each match to begin where
        // the last one ended, and the last to end with the file, shows that nothing else was
        // written.
        EXPECT_EQ(static_cast<std::size_t>(it->position()), consumed) << "lines follow each other without gaps";
        consumed += static_cast<std::size_t>(it->length());
        EXPECT_EQ((*it)[3], "Nokia6310i/1.0");
        EXPECT_EQ((*it)[4], events[lines].text);
    }
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(consumed, text.size());
}

TEST_F(AccessLogFile, AppendsToWhatIsThere) {
    { std::ofstream(logPath, std::ios::binary) << "earlier line\r\n"; }
    enabledLog().logEvent(LogEvent::GoodPassword, request, connection);
    const std::string text = contents();
    ASSERT_EQ(text.rfind("earlier line\r\n", 0), 0u);
    // The earlier line takes 12 characters plus CR LF, so the new one starts at 14.
    EXPECT_TRUE(std::regex_match(text.substr(14), kLine));
}

TEST_F(AccessLogFile, AnEmptyUserAgentGivesEmptyParentheses) {
    request.UserAgent.clear();
    enabledLog().logEvent(LogEvent::LoggedOut, request, connection);
    const std::string text = contents();
    EXPECT_TRUE(std::regex_match(text, kLine)) << text;
    EXPECT_NE(text.find("]   ()   User logged out\r\n"), std::string::npos);
}

// CR and LF each become one space, which is why two spaces are expected. In the path they arrive
// as %0D%0A, so the replacement has to work on the decoded text.
TEST_F(AccessLogFile, LineBreaksFromThePhoneCannotForgeLines) {
    request.UserAgent = "Evil\r\n[Monday, July 05, 2004 - 09:03:07]   [1.1.1.1 - x]   (y)   Good password";
    request.Path = "/Tools/a%0D%0Ab";
    enabledLog().logEvent(LogEvent::Accessed, request, connection);
    const std::string text = contents();
    // regex_match has to cover the whole file, so a second line would make it fail.
    EXPECT_TRUE(std::regex_match(text, kLine)) << text;
    EXPECT_NE(text.find("(Evil  [Monday"), std::string::npos);
    EXPECT_NE(text.find("Accessed - /Tools/a  b\r\n"), std::string::npos);
}

// Null texts count as empty, while the brackets and the dash between them stay.
TEST_F(AccessLogFile, MissingConnectionTextsLeaveTheirPlacesEmpty) {
    connection.peerAddress = nullptr;
    connection.peerHost = nullptr;
    enabledLog().logEvent(LogEvent::BadPassword, request, connection);
    EXPECT_NE(contents().find("   [ - ]   (Nokia6310i/1.0)   Bad password\r\n"), std::string::npos);
}

TEST_F(AccessLogFile, ADisabledLogNeitherCreatesNorTouchesTheFile) {
    // The path is valid and writable, so the flag alone keeps the file from appearing.
    const AccessLog disabled({false, logPath});
    for (int32_t code = 1; code <= 5; ++code) disabled.logEvent(code, request, connection);
    EXPECT_FALSE(fs::exists(logPath));

    { std::ofstream(logPath, std::ios::binary) << "kept"; }
    disabled.logEvent(LogEvent::BadPassword, request, connection);
    EXPECT_EQ(contents(), "kept");
}

// None of the three paths can be opened as a file. logEvent has to return without throwing, and
// the empty folder at the end shows that the missing subfolder was not created either.
TEST_F(AccessLogFile, FailuresAreSilent) {
    AccessLog({true, ""}).logEvent(LogEvent::BadPassword, request, connection);
    // The log file setting names a folder, and a file in a folder that does not exist.
    AccessLog({true, folder.string()}).logEvent(LogEvent::BadPassword, request, connection);
    AccessLog({true, (folder / "missing" / "log.txt").string()}).logEvent(LogEvent::BadPassword, request, connection);
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace corvane
