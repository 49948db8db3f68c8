// The HTTP GET call against a server of the test's own on loopback.

#include "platform/http_get.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/platform/core/worker_window.h"
#include "tests/support/loopback_http_server.h"

namespace platform {
namespace {

using corvane::test::LoopbackHttpServer;

// The path goes in exactly as given, without encoding. The limit of 100 bytes leaves room for the
// short default body; tests about limits or timeouts override these fields.
HttpGetRequest requestTo(uint16_t port, std::string path) {
    HttpGetRequest request;
    request.host = "127.0.0.1";
    request.port = port;
    request.path = std::move(path);
    request.agent = "Test Agent";
    request.referrer = "1.0 Beta 2";
    request.maxBytes = 100;
    request.timeoutMs = 3000;
    return request;
}

TEST(HttpGet, SendsThePathAsItIsWithAgentAndReferrerAndNoCache) {
    LoopbackHttpServer server;
    const HttpGetResult result = httpGet(requestTo(server.port(), "/a/../Comment.php?EMail=x%40y%2Ez&T=a%20b"));
    ASSERT_TRUE(result.answered) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The path must keep its "/a/../" and its "%2E": neither is resolved or decoded on the
    // way.
    EXPECT_EQ(head.rfind("GET /a/../Comment.php?EMail=x%40y%2Ez&T=a%20b HTTP/1.1\r\n", 0), 0u) << head;
    // The leading line break ties the match to the start of a header line, so the same text inside
    // another header's value would not count.
    EXPECT_NE(head.find("\r\nUser-Agent: Test Agent\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nReferer: 1.0 Beta 2\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nPragma: no-cache\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Accept:"), std::string::npos) << head;
    EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
}

TEST(HttpGet, KeepsAtMostTheByteLimitOfTheBody) {
    const std::string body(5000, 'b');
    LoopbackHttpServer server("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + body);
    HttpGetRequest request = requestTo(server.port(), "/NewestVersion.txt");
    request.maxBytes = 1999;
    const HttpGetResult result = httpGet(request);
    ASSERT_TRUE(result.answered) << result.error;
    // Of the 5000 bytes sent, the first 1999 are kept. Reaching the limit still counts as an
    // answer, not as an error.
    EXPECT_EQ(result.body, body.substr(0, 1999));
}

TEST(HttpGet, AnErrorStatusIsAnAnswerAndARedirectIsNotFollowed) {
    // The target is on port 1 and not on this server, so a followed redirect would show in the
    // answer or its status, not in the request count.
    LoopbackHttpServer server("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n");
    const HttpGetResult result = httpGet(requestTo(server.port(), "/r"));
    ASSERT_TRUE(result.answered) << result.error;
    EXPECT_EQ(result.status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpGet, ARefusedConnectionFails) {
    const HttpGetResult result = httpGet(requestTo(corvane::test::unusedLoopbackPort(), "/"));
    EXPECT_FALSE(result.answered);
    EXPECT_FALSE(result.error.empty());
}

TEST(HttpGet, AHostThatNeverAnswersFailsWhenTheTransferTimesOut) {
    LoopbackHttpServer server("", LoopbackHttpServer::Mode::Silent);
    HttpGetRequest request = requestTo(server.port(), "/");
    request.timeoutMs = 500;
    // The server holds the line until it is destroyed, after this returns:
    // only the transfer's timeout can end the call.
    const HttpGetResult result = httpGet(request);
    EXPECT_FALSE(result.answered);
    EXPECT_FALSE(result.error.empty());
    // The request did reach the server, so the failure above was not a refused connection.
    EXPECT_TRUE(server.waitForRequests(1, 1000));
}

TEST(HttpGet, RefusesHostsThatAreNotPlainNames) {
    LoopbackHttpServer server;
    // Apart from the empty one, each host holds a character that would change the meaning of an
    // address built from it: a path, a user name, a second port, a space or a fragment.
    for (const char* host : {"", "127.0.0.1/x", "user@127.0.0.1", "127.0.0.1:1", "a b", "127.0.0.1#"}) {
        HttpGetRequest request = requestTo(server.port(), "/");
        request.host = host;
        EXPECT_FALSE(httpGet(request).answered) << host;
    }
    HttpGetRequest noSlash = requestTo(server.port(), "x");
    EXPECT_FALSE(httpGet(noSlash).answered);
    EXPECT_TRUE(server.requests().empty());
}

constexpr UINT kDone = WM_APP + 0x21;

// Waits up to five seconds for the window to have count messages kDone.
bool doneCount(testing::WorkerWindow& window, std::size_t count) {
    const testing::MessageLog& log = window.log();
    for (int round = 0; round < 500 && log.count(kDone) < count; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log.count(kDone) == count;
}

TEST(BackgroundHttpGet, PostsItsOutcomeOnceToTheWindowAndKeepsTheResult) {
    LoopbackHttpServer server;
    struct Case {
        const char* what;
        uint16_t port;
        WPARAM answered;
    };
    const Case cases[] = {{"answered", server.port(), 1}, {"refused", corvane::test::unusedLoopbackPort(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::WorkerWindow window;
        BackgroundHttpGet get(requestTo(c.port, "/Comment.php?x=1"), window.hwnd(), kDone);
        ASSERT_TRUE(doneCount(window, 1));
        const auto entries = window.log().entries();
        const auto done = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == kDone; });
        EXPECT_EQ(done->wParam, c.answered);
        EXPECT_EQ(done->lParam, 0);
        const HttpGetResult result = get.result();
        EXPECT_EQ(result.answered, c.answered == 1) << result.error;
        EXPECT_EQ(result.body, c.answered == 1 ? "ok" : "");
        EXPECT_EQ(result.error.empty(), c.answered == 1);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

// Dropped while the host holds the line without a word: the transfer is
// given up, and the window hears nothing of it, also later.
TEST(BackgroundHttpGet, DroppedItIsGivenUpAndTellsNobody) {
    LoopbackHttpServer server("", LoopbackHttpServer::Mode::Silent);
    testing::WorkerWindow window;
    HttpGetRequest request = requestTo(server.port(), "/");
    request.timeoutMs = 300;
    {
        BackgroundHttpGet get(request, window.hwnd(), kDone);
        ASSERT_TRUE(server.waitForRequests(1, 5000));
    }
    // Past the request's own timeout, when a transfer left to run would have ended and posted.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * request.timeoutMs));
    EXPECT_EQ(window.log().count(kDone), 0u);
}

}  // namespace
}  // namespace platform
