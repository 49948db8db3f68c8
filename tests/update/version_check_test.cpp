/*
 * Covers the version check in three layers: reading values out of the version text, deciding
 * whether a record counts as newer, and fetching the file over HTTP. The fetching tests start a
 * loopback server with a fixed answer, run checkForNewerVersion against it and then look both at
 * the returned record and at the requests the server noted. An empty optional stands for a version
 * that is not newer as well as for a failed fetch, so some tests count the requests to tell the
 * two apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/loopback_http_server.h"
#include "update/version_check.h"

namespace corvane {
namespace {

using corvane::test::LoopbackHttpServer;

struct ValueCase {
    std::string text;
    std::string key;
    std::string expected;
};

class VersionValue : public ::testing::TestWithParam<ValueCase> {};

// A value ends at the first line feed or at the end of the text. Carriage returns are dropped
// wherever they stand, so "a\rb\r\n" gives "ab". A missing key and a key without a value both give
// "".
TEST_P(VersionValue, RunsToTheLineFeedWithoutCarriageReturns) {
    EXPECT_EQ(versionValue(GetParam().text, GetParam().key), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionValue,
    ::testing::Values(ValueCase{"Changes: fixes\r\nVersionText: 1.1\r\n", "Changes: ", "fixes"},
                      ValueCase{"Changes: a\rb\r\n", "Changes: ", "ab"},
                      ValueCase{"VersionText: 1.0 Final", "VersionText: ", "1.0 Final"},
                      ValueCase{"Changes: first\nChanges: second\n", "Changes: ", "first"},
                      ValueCase{"VersionMajor: 2\n", "Changes: ", ""},
                      // The key's trailing blank belongs to it.
                      ValueCase{"Changes:none\n", "Changes: ", ""},
                      ValueCase{"Changes: \n", "Changes: ", ""},
                      // A key is found anywhere, even inside another line.
                      ValueCase{"x Changes: inner\n", "Changes: ", "inner"}));

TEST(VersionFile, GivesEveryField) {
    const VersionRecord record = parseVersionFile(
        "VersionMajor: 1\r\nVersionMinor: 2\r\nVersionBeta: 0\r\nChanges: Faster menus\r\nVersionText: 1.2 Final\r\n");
    EXPECT_EQ(record.major, 1);
    EXPECT_EQ(record.minor, 2);
    EXPECT_EQ(record.beta, 0);
    EXPECT_EQ(record.changes, "Faster menus");
    EXPECT_EQ(record.versionText, "1.2 Final");
}

TEST(VersionFile, WithoutTheKeysIsZerosAndEmptyTextsThatCountAsNewer) {
    const VersionRecord record = parseVersionFile("<html>Not Found</html>");
    EXPECT_EQ(record.major, 0);
    EXPECT_EQ(record.minor, 0);
    EXPECT_EQ(record.beta, 0);
    EXPECT_EQ(record.changes, "");
    EXPECT_EQ(record.versionText, "");
    EXPECT_TRUE(offeredAsNewer(record));
}

TEST(VersionFile, EndsAtItsFirstNul) {
    // The explicit length keeps the text behind the embedded NUL, where a plain const char* would
    // stop. The two lines are 16 characters each and the NUL makes 33, so 34 also takes in the
    // literal's own terminator.
    const VersionRecord record = parseVersionFile(std::string("VersionMajor: 3\n\0VersionMinor: 4\n", 34));
    EXPECT_EQ(record.major, 3);
    EXPECT_EQ(record.minor, 0);
}

struct NewerCase {
    int32_t major, minor, beta;
    bool offered;
};

class Newer : public ::testing::TestWithParam<NewerCase> {};

// The fields are tested one by one and not as an ordered version number. In the table a record is
// dropped when major is at most 1, minor at most 0 and beta is below 5 but not 0. So 0.9 beta 4 is
// offered although it is older than 1.0, and beta 0 is offered even in 1.0.
TEST_P(Newer, DiscardsOnlyEarlyBetasOfOnePointZeroAndOlder) {
    VersionRecord record;
    record.major = GetParam().major;
    record.minor = GetParam().minor;
    record.beta = GetParam().beta;
    EXPECT_EQ(offeredAsNewer(record), GetParam().offered)
        << record.major << "." << record.minor << " beta " << record.beta;
}

INSTANTIATE_TEST_SUITE_P(Versions, Newer,
                         ::testing::Values(NewerCase{1, 0, 3, false}, NewerCase{1, 0, 5, true}, NewerCase{1, 0, 0, true},
                                           NewerCase{1, 1, 3, true}, NewerCase{1, 0, 4, false},
                                           NewerCase{1, 0, 1, false}, NewerCase{1, 0, 2, false},
                                           NewerCase{1, 0, -1, false}, NewerCase{0, 9, 4, true},
                                           NewerCase{0, 0, 4, false}, NewerCase{2, 0, 1, true},
                                           NewerCase{1, -1, 2, false}));

HostAndPort loopback(const LoopbackHttpServer& server) { return splitHostAndPort(server.hostValue()); }

TEST(VersionCheck, AsksForTheFileWithItsAgentAndReferrer) {
    LoopbackHttpServer server(LoopbackHttpServer::okAnswer(
        "VersionMajor: 1\r\nVersionMinor: 1\r\nVersionBeta: 0\r\nChanges: New skins\r\nVersionText: 1.1\r\n"));
    const std::optional<VersionRecord> newer = checkForNewerVersion(loopback(server));
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->minor, 1);
    EXPECT_EQ(newer->changes, "New skins");
    EXPECT_EQ(newer->versionText, "1.1");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // rfind with position 0 can match only at the very start, so this is a prefix test for the
    // request line.
    EXPECT_EQ(request.rfind("GET /NewestVersion.txt HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Corvane Version Checker\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nReferer: 1.0 Beta 2\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("Accept:"), std::string::npos) << request;
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

TEST(VersionCheck, ThrowsAwayAVersionThatIsNotNewer) {
    LoopbackHttpServer server(LoopbackHttpServer::okAnswer(
        "VersionMajor: 1\r\nVersionMinor: 0\r\nVersionBeta: 3\r\nChanges: x\r\nVersionText: 1.0 Beta 3\r\n"));
    EXPECT_FALSE(checkForNewerVersion(loopback(server)).has_value());
    // The one request shows that the record was fetched and then dropped; a failed connection
    // would also have given an empty result.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(VersionCheck, ReadsNoMoreThanTheLimit) {
    // The version text's value would run past byte 19,999; what lies beyond is never read.
    std::string body = "VersionBeta: 0\n";
    // The first line takes 15 characters, the key 9 and "END" 3, so the filler brings the body
    // exactly to the limit. With a limit of 19,999 that is 19,972 filler characters and a value of
    // 19,975. No line feed follows before the limit, so reading on would show up as "ENDMORE" and
    // a version text of "late".
    body += "Changes: " + std::string(kVersionFileLimit - body.size() - 9 - 3, 'c') + "END";
    ASSERT_EQ(body.size(), kVersionFileLimit);
    body += "MORE\nVersionText: late\n";
    LoopbackHttpServer server(LoopbackHttpServer::okAnswer(body));
    const std::optional<VersionRecord> newer = checkForNewerVersion(loopback(server));
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->changes.size(), kVersionFileLimit - 15 - 9);
    EXPECT_EQ(newer->changes.substr(newer->changes.size() - 3), "END");
    EXPECT_EQ(newer->versionText, "");
}

TEST(VersionCheck, GoesDirectlyWhateverProxyTheEnvironmentNames) {
    LoopbackHttpServer server(LoopbackHttpServer::okAnswer("VersionBeta: 0\nVersionText: 2.0\n"));
    // A proxy that does not exist: a request through it would fail.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    const std::optional<VersionRecord> newer = checkForNewerVersion(loopback(server));
    // The variables are removed before the first ASSERT, which leaves the test at once on failure
    // and would otherwise leave the dead proxy set for later tests in this process.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->versionText, "2.0");
}

TEST(VersionCheck, IsAbandonedWhenTheHostCannotBeReached) {
    EXPECT_FALSE(checkForNewerVersion(HostAndPort{"127.0.0.1", corvane::test::unusedLoopbackPort()}).has_value());
}

TEST(VersionCheck, GivesUpOnAHostThatNeverAnswersWellBeforeTheShutDownWait) {
    LoopbackHttpServer server("", LoopbackHttpServer::Mode::Silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(checkForNewerVersion(loopback(server)).has_value());
    const auto waited = std::chrono::steady_clock::now() - start;
    // One noted request means the check did connect and send, so the time measured is the wait for
    // an answer and not a refused connection.
    EXPECT_EQ(server.requests().size(), 1u);
    // The main window waits 10 s for the monitor thread; the check must end inside that.
    EXPECT_LT(waited, std::chrono::milliseconds(9'000));
}

struct HostCase {
    std::string value;
    std::string name;
    uint16_t port;
};

class HostValue : public ::testing::TestWithParam<HostCase> {};

// A port is split off only when what follows the colon is a number from 1 to 65535. Otherwise the
// whole text stays the host name, colon included, and the port is 80: "mirror.example:65536" is
// kept as it stands.
TEST_P(HostValue, MayEndInAPort) {
    const HostAndPort host = splitHostAndPort(GetParam().value);
    EXPECT_EQ(host.host, GetParam().name);
    EXPECT_EQ(host.port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Values, HostValue,
                         ::testing::Values(HostCase{"update.corvane.example", "update.corvane.example", 80},
                                           HostCase{"127.0.0.1:8080", "127.0.0.1", 8080},
                                           HostCase{"mirror.example:65535", "mirror.example", 65535},
                                           HostCase{"mirror.example:0", "mirror.example:0", 80},
                                           HostCase{"mirror.example:65536", "mirror.example:65536", 80},
                                           HostCase{"mirror.example:", "mirror.example:", 80},
                                           HostCase{"mirror.example:8o", "mirror.example:8o", 80}));

}  // namespace
}  // namespace corvane
