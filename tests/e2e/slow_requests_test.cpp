// Requests that never end, seen from outside on many connections at once: a
// browser's form whose announced body drips in a byte at a time, which the
// request timeout (shortened here) ends however busy the drip keeps it; and a
// request with a zero byte in its line, which the program could never read,
// refused at once on either port whether its blank line came or not.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvane_process.h"
#include "settings/https_certificate.h"
#include "tests/support/tool_output.h"

namespace {

using e2e::CorvaneProcess;
using namespace std::string_literals;

constexpr int kRequestTimeoutMs = 2'000;
constexpr int kConnections = 20;

std::string preferences() {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"HTTPS port\" Type=\"1\">@HTTPS_PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Request timeout\" Type=\"1\">" +
           std::to_string(kRequestTimeoutMs) + "</Preference>\r\n\t</Group>\r\n</Preferences>";
}

// What became of one connection of slow_requests.py.
struct Outcome {
    bool closed = false;
    double seconds = 0;   // from its opening to the server's end of it
    std::string status;   // the answer's status line, "-" for none
};

// kConnections connections that send head and then one byte every
// intervalMs, each until the server ends it or limitSeconds have passed;
// over TLS when secure.
std::vector<Outcome> dripped(const CorvaneProcess& server, bool secure, const std::string& head, int intervalMs,
                             int limitSeconds) {
    const std::string headFile = server.folder() + "/head";
    std::ofstream(headFile, std::ios::binary) << head;
    const std::string certificate = secure ? server.folder() + "/" + corvane::kHttpsCertificateFileName : "-";
    const int port = secure ? server.httpsPort() : server.port();
    std::istringstream printed(corvane::test::outputOf(
        "/usr/bin/python3 '" SLOW_REQUESTS "' " + std::to_string(port) + " '" + certificate + "' " +
        std::to_string(kConnections) + " " + std::to_string(intervalMs) + " " + std::to_string(limitSeconds) +
        " < '" + headFile + "'"));
    std::vector<Outcome> outcomes;
    for (std::string word; printed >> word;) {
        Outcome outcome;
        if (word == "closed") {
            outcome.closed = true;
            printed >> outcome.seconds >> std::ws;
            std::getline(printed, outcome.status);
        }
        outcomes.push_back(outcome);
    }
    return outcomes;
}

class SlowRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.output();
        ASSERT_TRUE(server.awaitOutput("serving browsers over HTTPS")) << server.output();
    }
    CorvaneProcess server{preferences()};
};

TEST_F(SlowRequests, AFormWhoseAnnouncedBodyDripsIsClosedAtTheRequestTimeout) {
    const std::string head =
        "POST /Login/ HTTP/1.1\r\nHost: localhost\r\nUser-Agent: Browser/1.0\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nUsername=";
    // Four bytes a second: the body would take minutes, and the connection
    // is never idle.
    const std::vector<Outcome> outcomes = dripped(server, true, head, 250, 3 * kRequestTimeoutMs / 1000);
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kConnections)) << server.output();
    for (const Outcome& outcome : outcomes) {
        ASSERT_TRUE(outcome.closed);
        EXPECT_EQ(outcome.status, "-") << "closed without an answer";
        // Timed from the end of the handshake, a little after the connection.
        EXPECT_GT(outcome.seconds, (kRequestTimeoutMs - 500) / 1000.0);
    }
}

TEST_F(SlowRequests, ARequestWithAZeroByteIsRefusedAtOnceOnEitherPort) {
    struct Case {
        const char* name;
        bool secure;
        std::string head;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"a phone's, blank line and all", false, "GET /\0 HTTP/1.0\r\n\r\n"s, "HTTP/1.0 400 Bad Request"},
        {"a phone's, its line unended", false, "GET /\0 HTTP/1.0"s, "HTTP/1.0 400 Bad Request"},
        {"a browser's", true, "GET /\0 HTTP/1.0\r\n\r\n"s, "HTTP/1.0 400 Bad Request"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A byte every 10 s after it, as such a client keeps the request alive.
        const std::vector<Outcome> outcomes = dripped(server, test.secure, test.head, 10'000, 3 * kRequestTimeoutMs / 1000);
        ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kConnections)) << server.output();
        for (const Outcome& outcome : outcomes) {
            ASSERT_TRUE(outcome.closed);
            EXPECT_EQ(outcome.status, test.status);
            EXPECT_LT(outcome.seconds, kRequestTimeoutMs / 1000.0) << "answered at once, not timed out";
        }
    }
}

}  // namespace
