// The request cycle on a connection: a request answered once it is complete,
// however the plug-in cuts it into pieces, and only once.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "server/browser_session.h"
#include "server/kept_answer.h"
#include "server/request_cycle.h"
#include "server/request_parser.h"
#include "server/sha1_hex.h"

namespace corvane {
namespace {

constexpr const char* kAgent = "Phone/1.0";
const std::string kRequest =
    "GET / HTTP/1.0\r\nCookie: ID10=key1\r\nUser-Agent: Phone/1.0\r\nAccept: text/vnd.wap.wml\r\n\r\n";

// What the plug-in was asked to send, and how each answer ends. It leaves
// the record open, as the connection plug-in does while an answer is still
// being written. Only a plug-in that keeps connections is asked to keep one.
std::vector<std::string> sentAnswers;
std::vector<int32_t> sentEnds;
int32_t canKeepAnswer = 0;
void recordSend(ConnectionRecord*, const char* bytes, int32_t count, int32_t closeAfter) {
    if (canKeepAnswer == 0) {
        EXPECT_EQ(closeAfter, CV_SEND_CLOSE);
    }
    sentAnswers.emplace_back(bytes, static_cast<std::size_t>(count));
    sentEnds.push_back(closeAfter);
}
int32_t answerCanKeep(ConnectionRecord*) { return canKeepAnswer; }

class ConnectionData : public ::testing::Test {
protected:
    ConnectionData() {
        sentAnswers.clear();
        sentEnds.clear();
        canKeepAnswer = 0;
        UserRecord anna;
        anna.Name = "anna";
        anna.Security = 10;
        UidRecord phone;
        phone.Host = "127.0.0.1";
        phone.Type = KeySource::Cookie;
        phone.Digest = identityDigest("key1", kAgent);
        anna.Identities.push_back(phone);
        // and by the cookie of a browser on the secure listener
        UidRecord browser = phone;
        browser.Digest = identityDigest("browser-key", "Browser/2.0");
        anna.Identities.push_back(browser);
        users.push_back(anna);
        group.ID = kProgramGroupId;
        group.setBool("Single user", false);
        plugin.Send = recordSend;
        context.Menus = &menus;
        context.Users = &users;
        context.SingleUser = &singleUser;
        context.ProgramGroup = &group;
        context.Connection = &plugin;
        context.SecurePort = 8443;
        connection.peerAddress = "127.0.0.1";
        connection.localAddress = "127.0.0.1";
        connection.peerHost = "127.0.0.1";
        onConnectionAccepted(&connection);
    }
    ~ConnectionData() override { connection.release(connection.userData); }

    // The bytes as the plug-in hands them over: a 16-bit count, then the bytes.
    void receive(const std::string& bytes) {
        std::vector<char> block(sizeof(uint16_t) + bytes.size());
        const auto count = static_cast<uint16_t>(bytes.size());
        std::memcpy(block.data(), &count, sizeof count);
        std::memcpy(block.data() + sizeof count, bytes.data(), bytes.size());
        onConnectionData(context, block.data(), &connection);
    }

    MenuList menus;
    std::vector<UserRecord> users;
    UserRecord singleUser;
    PreferenceGroup group;
    ConnectionPlugin plugin;
    ServerContext context;
    ConnectionRecord connection{};
};

TEST_F(ConnectionData, AWholeRequestIsAnsweredAsTheRequestCycleAnswersIt) {
    receive(kRequest);
    ASSERT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(sentAnswers[0], answerRequest(context, kRequest, connection));
    EXPECT_NE(sentAnswers[0].find("Log out anna"), std::string::npos) << "the phone is known by its cookie";
}

// Each request is parsed into the buffers of the one answered before it:
// the phone known before must not lend the next one its key or agent.
TEST_F(ConnectionData, ThePhoneAnsweredBeforeLendsTheNextOneNothing) {
    const std::string strangers[] = {
        "GET / HTTP/1.0\r\nUser-Agent: Phone/1.0\r\nAccept: text/vnd.wap.wml\r\n\r\n",
        "GET / HTTP/1.0\r\nCookie: ID10=key1\r\nAccept: text/vnd.wap.wml\r\n\r\n",
    };
    for (const std::string& stranger : strangers) {
        SCOPED_TRACE(stranger);
        sentAnswers.clear();
        for (const std::string& request : {kRequest, stranger}) {
            connection.release(connection.userData);
            onConnectionAccepted(&connection);
            receive(request);
        }
        ASSERT_EQ(sentAnswers.size(), 2u);
        EXPECT_NE(sentAnswers[0].find("Log out anna"), std::string::npos);
        EXPECT_EQ(sentAnswers[1].find("Log out"), std::string::npos) << "the stranger was taken for anna";
    }
}

TEST_F(ConnectionData, ARequestInPiecesIsAnsweredOnceItsHeadersEnd) {
    const std::string whole = answerRequest(context, kRequest, connection);
    // Cut inside the request line, inside a header, and between the two line
    // ends of the blank line.
    for (const std::size_t cut : {std::size_t{3}, kRequest.find("ID10") + 2, kRequest.size() - 1}) {
        SCOPED_TRACE(cut);
        connection.release(connection.userData);
        onConnectionAccepted(&connection);
        sentAnswers.clear();
        receive(kRequest.substr(0, cut));
        EXPECT_TRUE(sentAnswers.empty());
        receive(kRequest.substr(cut));
        ASSERT_EQ(sentAnswers.size(), 1u);
        EXPECT_EQ(sentAnswers[0], whole);
    }
}

TEST_F(ConnectionData, WhatArrivesAfterTheRequestGetsNoSecondAnswer) {
    receive(kRequest);
    receive("GET /Logout/ HTTP/1.0\r\nCookie: ID10=key1\r\nUser-Agent: Phone/1.0\r\n\r\n");
    receive("\r\n");
    EXPECT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(users[0].Identities.size(), 2u) << "the later request was not carried out";
}

// A browser's log-out form, which forgets the browser's identity once its
// token has been read from the body.
std::string logoutForm(const std::string& body) {
    return "POST /Logout/ HTTP/1.1\r\nUser-Agent: Browser/2.0\r\nCookie: CorvaneSession=browser-key\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(ConnectionData, ABrowsersFormIsAnsweredOnceItsBodyHasArrived) {
    connection.port = 8443;
    const std::string form = logoutForm(std::string(kFormTokenField) + "=" + formToken("browser-key"));
    const std::size_t bodyStart = form.find("\r\n\r\n") + 4;
    // The headers alone, then part of the body: nothing is answered yet.
    receive(form.substr(0, bodyStart));
    EXPECT_TRUE(sentAnswers.empty());
    receive(form.substr(bodyStart, 5));
    EXPECT_TRUE(sentAnswers.empty());
    receive(form.substr(bodyStart + 5));
    ASSERT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(sentAnswers[0].rfind("HTTP/1.0 302 Found\r\n", 0), 0u) << sentAnswers[0];
    EXPECT_EQ(users[0].Identities.size(), 1u) << "the browser logged out";
}

TEST_F(ConnectionData, ABodyPastTheLimitIsNotWaitedForNorRead) {
    connection.port = 8443;
    const std::string body =
        std::string(kFormTokenField) + "=" + formToken("browser-key") + "&x=" + std::string(kMaxFormBodyBytes, 'a');
    const std::string form = logoutForm(body);
    receive(form.substr(0, form.find("\r\n\r\n") + 4));
    ASSERT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(sentAnswers[0].rfind("HTTP/1.0 403 Forbidden\r\n", 0), 0u) << sentAnswers[0];
    EXPECT_EQ(users[0].Identities.size(), 2u);
}

TEST_F(ConnectionData, OnThePhonesPortAPostsHeadersAreTheWholeRequest) {
    // The WML listener answers as it always did, without waiting for a body.
    const std::string form = logoutForm("x=1");
    receive(form.substr(0, form.find("\r\n\r\n") + 4));
    ASSERT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(sentAnswers[0].rfind("HTTP/1.0 200 OK\r\nContent-Type: text/html", 0), 0u) << "the page for browsers without WML";
}

// Text is read up to a zero byte: one before the request's end would keep it
// from ever ending, so it is refused at once with 400 and nothing is carried
// out; one after the end changes nothing.
TEST_F(ConnectionData, AZeroByteBeforeTheRequestEndsIsRefusedAtOnce) {
    using namespace std::string_literals;
    const std::string form = logoutForm(std::string(kFormTokenField) + "=" + formToken("browser-key"));
    const std::size_t bodyStart = form.find("\r\n\r\n") + 4;
    struct Case {
        const char* name;
        int32_t port;
        std::vector<std::string> pieces;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"in the request line", 0, {"GET /\0 HTTP/1.0\r\n\r\n"s}, true},
        {"in the request line, the rest to come", 0, {"GET /\0 HTTP/1.0"s, "\r\n", "\r\n"}, true},
        {"in a header of a later piece", 0, {"GET / HTTP/1.0\r\n", "Cookie: ID10=key1\0\r\n\r\n"s}, true},
        {"a piece that is only one", 0, {"GET / HTTP/1.0\r\n", "\0"s}, true},
        {"in a browser's form body", 8443, {form.substr(0, bodyStart + 3) + '\0' + form.substr(bodyStart + 3)}, true},
        {"in a browser's head", 8443, {"GET /\0 HTTP/1.1\r\n\r\n"s}, true},
        {"after a phone's blank line", 0, {kRequest + '\0'}, false},
        {"after a browser's whole form", 8443, {form + '\0'}, false},
    };
    const std::vector<UserRecord> before = users;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        connection.release(connection.userData);
        onConnectionAccepted(&connection);
        connection.port = test.port;
        users = before;
        sentAnswers.clear();
        for (const std::string& piece : test.pieces) receive(piece);
        receive("\r\n\r\n");  // what follows gets no second answer
        ASSERT_EQ(sentAnswers.size(), 1u);
        EXPECT_EQ(sentAnswers[0].rfind("HTTP/1.0 400 Bad Request\r\n", 0) == 0, test.refused) << sentAnswers[0];
        if (test.refused) {
            EXPECT_EQ(users[0].Identities.size(), 2u) << "nothing was carried out";
        }
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

const std::string kBrowserGet =
    "GET / HTTP/1.1\r\nHost: pc:8443\r\nUser-Agent: Browser/2.0\r\nCookie: CorvaneSession=browser-key\r\n\r\n";

// A browser's HTTP/1.1 connection stays when the plug-in can keep it: the
// answer says HTTP/1.1 and no close. Everything else ends as it always did,
// and the phones' port answers with the very bytes it always did.
TEST_F(ConnectionData, ABrowsersConnectionIsKeptOnlyWhenTheRequestAndThePluginAllowIt) {
    struct Case {
        const char* name;
        int32_t port;
        std::string request;
        bool pluginKeeps;  // the plug-in has CanKeep, and it says yes
        bool kept;
    };
    const auto withHeader = [](const std::string& line) {
        return "GET / HTTP/1.1\r\nUser-Agent: Browser/2.0\r\nCookie: CorvaneSession=browser-key\r\n" + line +
               "\r\n\r\n";
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1", 8443, kBrowserGet, true, true},
        {"Connection: keep-alive", 8443, withHeader("Connection: keep-alive"), true, true},
        {"Connection: close", 8443, withHeader("Connection: close"), true, false},
        {"close among other options, in capitals", 8443, withHeader("connection: Upgrade, CLOSE"), true, false},
        {"a body in chunks", 8443, withHeader("Transfer-Encoding: chunked"), true, false},
        {"HTTP/1.0", 8443, "GET / HTTP/1.0\r\nUser-Agent: Browser/2.0\r\nCookie: CorvaneSession=browser-key\r\n\r\n",
         true, false},
        {"the plug-in cannot keep it", 8443, kBrowserGet, false, false},
        {"two requests at once", 8443, kBrowserGet + kBrowserGet, true, false},
        {"the phones' port", 0, "GET / HTTP/1.1\r\nCookie: ID10=key1\r\nUser-Agent: Phone/1.0\r\n"
                                "Accept: text/vnd.wap.wml\r\n\r\n", true, false},
    };
    plugin.CanKeep = answerCanKeep;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        connection.release(connection.userData);
        onConnectionAccepted(&connection);
        connection.port = test.port;
        sentAnswers.clear();
        sentEnds.clear();
        canKeepAnswer = test.pluginKeeps ? 1 : 0;
        receive(test.request);
        ASSERT_EQ(sentAnswers.size(), 1u);
        const std::string asBuilt = answerRequest(context, test.request, connection);
        if (test.kept) {
            EXPECT_EQ(sentEnds[0], CV_SEND_KEEP);
            EXPECT_EQ(sentAnswers[0].rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << sentAnswers[0];
            EXPECT_EQ(sentAnswers[0].find("Connection: close"), std::string::npos) << sentAnswers[0];
        } else {
            EXPECT_EQ(sentEnds[0], CV_SEND_CLOSE);
            EXPECT_EQ(sentAnswers[0], asBuilt);
        }
    }
    // Without CanKeep no connection is kept.
    plugin.CanKeep = nullptr;
    connection.release(connection.userData);
    onConnectionAccepted(&connection);
    connection.port = 8443;
    sentEnds.clear();
    receive(kBrowserGet);
    EXPECT_EQ(sentEnds, std::vector<int32_t>{CV_SEND_CLOSE});
}

// After a kept answer the next request on the connection is answered like
// the first, a form that comes in pieces once its body is there.
TEST_F(ConnectionData, TheNextRequestOnAKeptConnectionIsAnsweredInTurn) {
    plugin.CanKeep = answerCanKeep;
    canKeepAnswer = 1;
    connection.port = 8443;
    receive(kBrowserGet);
    receive(kBrowserGet);
    const std::string form = logoutForm(std::string(kFormTokenField) + "=" + formToken("browser-key"));
    const std::size_t bodyStart = form.find("\r\n\r\n") + 4;
    receive(form.substr(0, bodyStart));
    EXPECT_EQ(sentAnswers.size(), 2u);
    receive(form.substr(bodyStart));
    ASSERT_EQ(sentAnswers.size(), 3u);
    EXPECT_EQ(sentEnds, (std::vector<int32_t>{CV_SEND_KEEP, CV_SEND_KEEP, CV_SEND_KEEP}));
    EXPECT_NE(sentAnswers[1].find("Log out anna"), std::string::npos) << sentAnswers[1];
    EXPECT_EQ(sentAnswers[2].rfind("HTTP/1.1 302 Found\r\n", 0), 0u) << sentAnswers[2];
    EXPECT_EQ(users[0].Identities.size(), 1u) << "the browser logged out";
}

// Only an answer whose header tells its length can be followed by another
// on the same connection.
TEST(KeptAnswer, TheHeaderSaysHttp11AndNoCloseWhenItTellsTheLength) {
    struct Case {
        std::string answer;
        bool kept;
        std::string keptAnswer;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.0 200 OK\r\nConnection: close\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\nhi", true,
         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\nhi"},
        {"HTTP/1.0 404 Not Found\r\nConnection: close\r\nContent-type: image/gif\r\nContent-length: 0\r\n\r\n", true,
         "HTTP/1.1 404 Not Found\r\nContent-type: image/gif\r\nContent-length: 0\r\n\r\n"},
        {"HTTP/1.0 302 Found\r\nLocation: /\r\nContent-Length: 0\r\n\r\n", true,
         "HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 0\r\n\r\n"},
        {"HTTP/1.0 200 OK\r\nConnection: close\r\nContent-Type: text/vnd.wap.wml\r\n\r\n<wml/>", false, ""},
        {"HTTP/1.0 200 OK\r\nX-Note: Content-Length: 5\r\n\r\nhello", false, ""},
        {"HTTP/1.0 200 OK\r\n\r\nContent-Length: 5\r\n\r\n", false, ""},
        {"<wml>Content-Length: 5\r\n\r\n", false, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer);
        std::string answer = test.answer;
        EXPECT_EQ(keepConnectionIn(answer), test.kept);
        EXPECT_EQ(answer, test.kept ? test.keptAnswer : test.answer);
    }
}

}  // namespace
}  // namespace corvane
